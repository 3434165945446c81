// The planner area's forms while the program runs (null before CreatePlannerForms and
// after FreePlannerForms), for the tests that drive them from the main window.
#pragma once

namespace app {

class TCalDialog;
class Tmealtype;
class TCouponForm;
class TAisleEditor;

TCalDialog* MealPlannerForm();
Tmealtype* MealTypeForm();
TCouponForm* CouponFormOf();
TAisleEditor* AisleEditorForm();

}  // namespace app
