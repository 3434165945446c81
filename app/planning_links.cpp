// The entries of the planning forms.
#include "app/planning_links.h"

namespace app {

PlanningForms& Planning() {
  static PlanningForms forms;
  return forms;
}

}  // namespace app
