// TOvcSpellDlg: the spell-check component of the recipe editor. Beyond the edit and memo
// controls of TSpellDlg it checks the data-entry fields (one buffer over the field's
// whole text) and the multi-line editor (one paragraph at a time), checks all such
// fields of a form, counts their words, and brings forward the notebook pages a control
// lies on, also those of the notebook control.
//
// Combo boxes are not checked: like any other control they get "Error : Unknown control.".
#pragma once

#include <cstdint>
#include <string>

#include "spell/ui/spell_dlg.h"

namespace controls {
class TOvcBaseEntryField;
}
namespace widgets {
class TOvcCustomEditor;
}

namespace spell {

// The multi-line editor, a paragraph at a time (Paragraph counts from 1).
class TOvcEditorBuffer : public TControlBuffer {
 public:
  explicit TOvcEditorBuffer(widgets::TOvcCustomEditor* editor);
  int32_t Paragraph = 1;

  int32_t GetTextSize() override;
  void LoadText() override;
  std::string GetNextWord() override;
  void SelectWord() override;
  void ReplaceWord(std::string_view NewWord) override;
  bool GetModified() override;
  void SetModified(bool modified) override;
  platform::TPoint GetWordPoint() override;

 private:
  widgets::TOvcCustomEditor* Editor() const;
};

// A data-entry field's whole text (at most 255 characters).
class TOvcFieldBuffer : public TControlBuffer {
 public:
  static constexpr size_t kMaxFieldText = 255;
  explicit TOvcFieldBuffer(controls::TOvcBaseEntryField* field);

  int32_t GetTextSize() override;
  void LoadText() override;
  void SelectWord() override;
  void ReplaceWord(std::string_view NewWord) override;
  bool GetModified() override;
  void SetModified(bool modified) override;
  platform::TPoint GetWordPoint() override;

 private:
  controls::TOvcBaseEntryField* Field() const;
};

class TOvcSpellDlg : public TSpellDlg {
 public:
  explicit TOvcSpellDlg(platform::TComponent* owner) : TSpellDlg(owner) {}

  // Pages of page controls and of notebooks that hold the control become active.
  void BringControlToFront(platform::TControl* control);
  void ShowControlPage(platform::TControl* control) override { BringControlToFront(control); }
  // As CheckControl, for the editor and the entry fields too; selections are kept.
  int SpellCheck(platform::TControl* control);
  // Every edit, memo, editor and entry field child of `parent` whose text is not empty.
  int CheckAllFields(platform::TWinControl* parent, bool showMessage);
  void WordCount(platform::TControl* control, int32_t& words, int32_t& unique);
  void CountWords(platform::TControl* control, int32_t& words, int32_t& unique) override {
    WordCount(control, words, unique);
  }

  static bool IsCheckable(const platform::TControl* control);
};

}  // namespace spell
