// What the printing forms (card chooser, report setup, preview, cookbook options) need from
// the rest of the program: the paper the print run lays out for, where the chosen card goes,
// the configuration editor, and whether the recipe editor's print command is running. The
// print area fills these in when it makes the forms; an empty entry means "not connected"
// and the forms then behave as for paper and do nothing further.
#pragma once

#include <cstdint>
#include <functional>

#include "recipe/report/recipe_print_settings.h"

namespace reports {
class TBaseReport;
}

namespace app {

struct TPrintFormLinks {
  // The paper the printout being made is laid out for (empty: a page).
  std::function<recipe::PaperMode()> PaperMode;
  // Receives the card position chosen in the card chooser (1 top, 2 middle, 3 bottom).
  std::function<void(std::uint16_t)> SetCardPosition;
  // True while the recipe editor's print command runs the printout.
  std::function<bool()> EditorPrinting;
  // Runs the configuration editor modally.
  std::function<void()> ShowConfigurationEditor;
  // Tells the configuration editor that a printing font or wrap width was changed
  // elsewhere, so that it shows (and keeps) the new value.
  std::function<void()> SettingsChanged;
  // The main window's report-file writer, which takes the copies chosen in the setup form.
  reports::TBaseReport* RptCreate = nullptr;
};

TPrintFormLinks& PrintFormLinks();

// The links' answers, with the fallbacks for empty entries.
recipe::PaperMode CurrentPaperMode();
bool CardMode();

}  // namespace app
