// The printing forms' links to the rest of the program.
#include "app/ui/print_form_links.h"

#include "platform/base/program_hook.h"

namespace app {

TPrintFormLinks& PrintFormLinks() {
  static TPrintFormLinks links;
  // Every link is the program's to set (the report file writer with the others).
  static const platform::ProgramHookCheck set("app::PrintFormLinks", [] {
    return links.PaperMode && links.SetCardPosition && links.EditorPrinting && links.ShowConfigurationEditor &&
           links.SettingsChanged && links.RptCreate != nullptr;
  });
  return links;
}

recipe::PaperMode CurrentPaperMode() {
  const TPrintFormLinks& links = PrintFormLinks();
  return links.PaperMode ? links.PaperMode() : recipe::PaperMode::Page;
}

bool CardMode() { return CurrentPaperMode() != recipe::PaperMode::Page; }

}  // namespace app
