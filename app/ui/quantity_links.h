// The program's quantity context joined to its owners: the limit notice in a plain message
// box, and the switches taken as each operation begins from the settings in force
// (gallons, #10 cans), the recipe editor (U.S./metric, "Capitalize each word") and the
// keyboard (Caps Lock). Made with the forms, undone before they go.
#pragma once

#include "recipe/quantity_context.h"

namespace app {

// The switches of the moment into `ctx` (what TakeSwitches does).
void TakeProgramQuantitySwitches(recipe::QuantityContext& ctx);
void ConnectProgramQuantities();
void DisconnectProgramQuantities();

}  // namespace app
