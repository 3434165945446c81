// The forms of spell checking: made at start-up, connected to the main window and the editor,
// freed at the end (see program_areas.h).
#include "app/ui/program.h"
#include "app/ui/program_areas.h"

namespace app {

void CreateSpellForms(Program&) {}
void FreeSpellForms() {}

}  // namespace app
