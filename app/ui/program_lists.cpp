// Makes and frees the supporting-list, maintenance and help commands' forms and connects them to the main window.
#include "app/ui/program.h"
#include "app/ui/program_areas.h"

namespace app {

void CreateListForms(Program&) {}
void FreeListForms() {}

}  // namespace app
