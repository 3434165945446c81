// The forms of filter, find, replace, cookbook search, results and glossary: made at start-up,
// connected to the main window and the editor, freed at the end (see program_areas.h).
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/search_links.h"
#include "app/ui/small_dialogs.h"

namespace app {

void CreateSearchForms(Program& program) {
  ResetSearchCommands();
  SearchLinks& links = TheSearchLinks();
  // The status window is made after the areas' forms: it is looked up when a walk starts.
  links.ProgressForm = [&program] { return program.StatForm.get(); };
}

void FreeSearchForms() {
  TheSearchLinks() = SearchLinks{};
  ResetSearchCommands();
}

}  // namespace app
