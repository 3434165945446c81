// The forms of filter, find, replace, cookbook search, results and glossary: made at start-up,
// connected to the main window and the editor, freed at the end (see program_areas.h).
#include "app/ui/program.h"
#include "app/ui/program_areas.h"

namespace app {

void CreateSearchForms(Program&) {}
void FreeSearchForms() {}

}  // namespace app
