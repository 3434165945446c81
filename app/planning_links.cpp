// The installed planning forms.
#include "app/planning_links.h"

namespace app {

namespace {
PlanningForms* installed = nullptr;
}

PlanningForms* Planning() { return installed; }
void SetPlanning(PlanningForms* forms) { installed = forms; }

}  // namespace app
