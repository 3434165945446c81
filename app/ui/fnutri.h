// The nutrition analysis window: the result of the last calculation for the recipe in the
// editor, per serving, for the whole recipe, or for one ingredient, with the shares of the
// main components, the excluded count, and "Add to Recipe", which writes the flagged
// values as one line into the editor's preparation text.
#pragma once

#include <array>

#include "planning/nutrient_record.h"
#include "planning/nutrition_calc.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace app {

inline constexpr int kFirstShareLabel = 33;
inline constexpr int kShareLabels = 11;

class TFnutri : public platform::TForm {
 public:
  explicit TFnutri(platform::TComponent* owner);
  ~TFnutri() override;

  platform::TRadioButton* perserve;
  platform::TRadioButton* pertotal;
  platform::TRadioButton* peringredient;
  platform::TRadioButton* PerIngTotal;
  platform::TSpeedButton* prior;
  platform::TSpeedButton* next;
  platform::TSpeedButton* SpeedButton1;
  platform::TButton* Button1;
  platform::TButton* Button2;
  platform::TLabel* header;
  platform::TLabel* title;
  platform::TLabel* mismatched;
  // r1 .. r31 in display order; r33 .. r43 the shares (their captions beside them).
  std::array<platform::TLabel*, planning::kNutrientCount> Values{};
  std::array<platform::TLabel*, kShareLabels> Shares{};
  std::array<platform::TLabel*, kShareLabels> ShareCaptions{};

  // The editor's ingredient line the per-ingredient modes show (1..50).
  int CurrentIngredient = 1;

  // The mode the radio buttons choose.
  planning::NutritionMode Mode() const;
  // After a calculation: the per-serving choice offered or not (the whole recipe is
  // chosen instead when it goes).
  void OfferPerServing(bool offered);

  void ShowNutritionValues();

  // The first activation of each showing starts on the first ingredient; the window is
  // activated again whenever a dialog of its own closes, and then keeps its place.
  void FormActivate(platform::TObject* Sender);
  void FormHide(platform::TObject* Sender);
  void pertotalClick(platform::TObject* Sender);
  void peringredientClick(platform::TObject* Sender);
  void priorClick(platform::TObject* Sender);
  void nextClick(platform::TObject* Sender);
  void SpeedButton1Click(platform::TObject* Sender);
  void Button1Click(platform::TObject* Sender);
  void Button2Click(platform::TObject* Sender);

 private:
  void Recalculate();
  void EnableStepping();
  void ShowShare(int index, bool shown, double percent);

  bool activatedThisShowing_ = false;
};

}  // namespace app
