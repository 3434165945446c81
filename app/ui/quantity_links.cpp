// The program's quantity context joined to its owners (see quantity_links.h).
#include "app/ui/quantity_links.h"

#include <string>

#include "app/program_state.h"
#include "app/ui/editdlg.h"
#include "platform/base/dialogs.h"
#include "platform/ui/messaging.h"

namespace app {

namespace {
constexpr int kToggledBit = 1;
}  // namespace

void TakeProgramQuantitySwitches(recipe::QuantityContext& ctx) {
  ctx.Cvt2Gals = Options.Cvt2Gals;
  ctx.Cvt2Can10 = Options.Cvt2Can10 && !Options.Cvt2Gals;
  ctx.CapsLockOn = (platform::GetKeyState(platform::VK_CAPITAL) & kToggledBit) != 0;
  if (editdlg != nullptr) {
    ctx.USButton = editdlg->USButton->Checked();
    ctx.Menucapword = editdlg->Menucapword->Checked();
  } else {
    ctx.USButton = USMeasures();
    ctx.Menucapword = Options.CapWord;
  }
}

void ConnectProgramQuantities() {
  recipe::QuantityContext& ctx = recipe::ProgramQuantityContext();
  ctx.TakeSwitches = TakeProgramQuantitySwitches;
  ctx.ShowNotice = [](std::string_view text) {
    platform::Dialogs().MessageBox(std::string(text), "", platform::MessageKind::Information,
                                   platform::MessageButtons::OK);
  };
}

// The context as it was before the program took it: no hooks, the built-in switches.
void DisconnectProgramQuantities() { recipe::ProgramQuantityContext() = recipe::QuantityContext{}; }

}  // namespace app
