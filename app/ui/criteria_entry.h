// Criteria typed into the recipe editor: the editor shows the criteria record with its
// three criteria boxes ("Marked", "Pictures", "Sound"), its second button becomes
// "Reset" (which empties the form), the main window's record commands are off while it
// runs, and everything is put back afterwards.
#pragma once

#include <string>

#include "app/recipe_search.h"

namespace app {

class TBrowser;

struct CriteriaPrompt {
  std::string Caption;
  // The "Marked" box asks for the zipped cookbooks instead (search across cookbooks).
  bool ZippedBox = false;
};

struct CriteriaAnswer {
  bool Ok = false;     // closed with OK: `criteria` holds what was typed
  bool Reset = false;  // "Reset" was pressed
};

// Shows the editor modally over `criteria`; on OK the criteria take the editor's content.
// Afterwards CurRecipe is the highlighted recipe again, whatever the answer.
CriteriaAnswer EnterCriteria(TBrowser& window, SearchCriteria& criteria, const CriteriaPrompt& prompt);

}  // namespace app
