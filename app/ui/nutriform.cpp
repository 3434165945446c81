// The excluded-ingredients window (see nutriform.h).
#include "app/ui/nutriform.h"

#include "app/trace.h"
#include "app/ui/nutform.h"

namespace app {

using namespace platform;

// The handlers are added before the layout is loaded, and the controls are looked up after it.
TNutriForm::TNutriForm(TComponent* owner) : TForm(owner) {
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  Events().Add<TNotifyEvent>("FormDestroy", [](TObject*) {});  // written by the destructor
  LoadLayout("NUTRIFORM");
  ScrollBox1 = Find<TScrollBox>("ScrollBox1");
  IngredientList = Find<TListBox>("IngredientList");
}

TNutriForm::~TNutriForm() { TraceDestroying("NutriForm"); }

// Each time the window is activated it is placed left of the nutrient database window, but only
// when that window exists.
void TNutriForm::FormActivate(TObject*) { PlaceLeftOfNutrientWindow(*this); }

}  // namespace app
