// Makes and frees the import and export commands' forms and connects them to the main window.
#include "app/ui/program.h"
#include "app/ui/program_areas.h"

namespace app {

void CreateTransferForms(Program&) {}
void FreeTransferForms() {}

}  // namespace app
