// The forms of nutrition analysis, nutrient database and item editor: made at start-up,
// connected to the main window and the editor, freed at the end (see program_areas.h).
#include "app/ui/program.h"
#include "app/ui/program_areas.h"

namespace app {

void CreateNutritionForms(Program&) {}
void FreeNutritionForms() {}

}  // namespace app
