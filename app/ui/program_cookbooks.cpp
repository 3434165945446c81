// Makes and frees the cookbook commands' forms (information, compare results) and connects them to the main window.
#include "app/ui/program.h"
#include "app/ui/program_areas.h"

namespace app {

void CreateCookbookForms(Program&) {}
void FreeCookbookForms() {}

}  // namespace app
