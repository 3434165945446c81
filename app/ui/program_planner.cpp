// The forms of coupons, store aisle editor and meal planner: made at start-up, connected to
// the main window and the editor, freed at the end (see program_areas.h).
#include "app/ui/program.h"
#include "app/ui/program_areas.h"

namespace app {

void CreatePlannerForms(Program&) {}
void FreePlannerForms() {}

}  // namespace app
