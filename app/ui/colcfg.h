// The column configurator: how the recipe editor's ingredient table looks (alignment of
// its four columns, kind and style of its grid lines). Its 22 radio buttons are kept in
// section "Columns" of the settings file: "Effect1".."Effect5", "Style1".."Style5" and
// "L1","C1","R1" .. "L4","C4","R4", each the checked state (default unchecked). They are
// read and applied when the dialog is made, applied again on OK and written when it goes.
#pragma once

#include <array>

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace app {

class Teditdlg;

class TColCfg : public platform::TForm {
 public:
  // `editor` is the recipe editor whose table is configured.
  TColCfg(platform::TComponent* owner, Teditdlg* editor);
  ~TColCfg() override;

  platform::TButton* Button1;
  platform::TButton* Button2;
  // In the order of the settings keys: effects, styles, then L/C/R of columns 1..4.
  std::array<platform::TRadioButton*, 22> Radios{};

  void FormCreate(platform::TObject* Sender);
  void Button1Click(platform::TObject* Sender);
  void FormDestroy(platform::TObject* Sender);
  // Applies the checked radio buttons to the editor's table.
  void Apply();

 private:
  Teditdlg* editor_;
};

}  // namespace app
