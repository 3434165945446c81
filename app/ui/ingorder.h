// The ingredient reorder dialog: the recipe's used lines, picked with the mouse (or
// Space on the caret's row) in the order they should take.
#pragma once

#include "app/ingredient_order.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace app {

class Tingorder : public platform::TForm {
 public:
  explicit Tingorder(platform::TComponent* owner);
  ~Tingorder() override;

  platform::TMemo* inglist;
  platform::TButton* OKBtn;
  platform::TButton* CancelBtn;
  platform::TButton* ClearBtn;

  // Fills the list from the editor's lines, with the recipe name as caption.
  void Load(const std::string& recipeName);
  // Shows the dialog; on OK the editor's lines take the new order. True after OK.
  bool Run(const std::string& recipeName);

  void FormActivate(platform::TObject* Sender);
  void inglistClick(platform::TObject* Sender);
  void OKBtnClick(platform::TObject* Sender);
  void CancelBtnClick(platform::TObject* Sender);
  void ClearBtnClick(platform::TObject* Sender);

  const IngredientOrder& Order() const { return order_; }

 private:
  void ShowRows();
  IngredientOrder order_;
};

}  // namespace app
