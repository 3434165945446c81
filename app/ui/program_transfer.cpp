// Makes and frees the import and export commands' forms and connects them to the main window.
#include <memory>

#include "app/ui/chooserdlg.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/transfer_forms.h"

namespace app {

namespace {
std::unique_ptr<Tchooserdlg> importChooser;
}  // namespace

Tchooserdlg* ImportChooser() { return importChooser.get(); }

void CreateTransferForms(Program&) { importChooser = std::make_unique<Tchooserdlg>(nullptr); }

void FreeTransferForms() { importChooser.reset(); }

}  // namespace app
