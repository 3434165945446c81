// The planner area's forms while the program runs (null before CreatePlannerForms and
// after FreePlannerForms), for the tests that drive them from the main window.
#pragma once

namespace app {

class TCalDialog;
class Tmealtype;

TCalDialog* MealPlannerForm();
Tmealtype* MealTypeForm();

}  // namespace app
