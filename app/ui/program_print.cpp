// The forms of printing, preview, cards, RTF and HTML output: made at start-up, connected to
// the main window and the editor, freed at the end (see program_areas.h).
#include "app/ui/program.h"
#include "app/ui/program_areas.h"

namespace app {

void CreatePrintForms(Program&) {}
void FreePrintForms() {}

}  // namespace app
