// Word buffers over the text of controls, and the checked text that joins a buffer to
// the control's modified flag. TCEBuffer works on a standard edit or memo control: it
// copies the control's text (in code page 437) and writes replacements back through the
// control's selection, so the control's undo and caret behave as after typing.
//
// A replacement made by the checker leaves the control's modified flag as it was: the
// check loop reads the flag to notice the user typing while the dialog is up.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "spell/buffer.h"
#include "spell/check_loop.h"

namespace spell {

// What the buffers over controls add: the control's modified flag and the screen point
// of the current word (for moving the dialog out of its way).
class TControlBuffer : public TPCharBuffer {
 public:
  virtual bool GetModified() = 0;
  virtual void SetModified(bool modified) = 0;
  virtual platform::TPoint GetWordPoint() = 0;
  platform::TControl* Owner() const { return static_cast<platform::TControl*>(const_cast<void*>(Control)); }

 protected:
  explicit TControlBuffer(platform::TControl* control) : TPCharBuffer(control, text_) {}
  // The control's text as loaded, in code page 437.
  std::string text_;
};

class TCEBuffer : public TControlBuffer {
 public:
  // `control` is a TEdit or a TMemo (see IsEditControl).
  explicit TCEBuffer(platform::TWinControl* control);
  static bool IsEditControl(const platform::TControl* control);

  int32_t GetTextSize() override;
  void LoadText() override;
  void SelectWord() override;
  void ReplaceWord(std::string_view NewWord) override;
  bool GetModified() override;
  void SetModified(bool modified) override;
  platform::TPoint GetWordPoint() override;

 private:
  std::string ControlText() const;
};

// A control's text as the check loop sees it.
class TControlText : public TCheckedText {
 public:
  explicit TControlText(std::unique_ptr<TControlBuffer> buffer) : buffer_(std::move(buffer)) {}
  TAbsBuffer& Words() override { return *buffer_; }
  bool Modified() const override { return buffer_->GetModified(); }
  void SetModified(bool modified) override { buffer_->SetModified(modified); }
  TControlBuffer& Buffer() { return *buffer_; }

 private:
  std::unique_ptr<TControlBuffer> buffer_;
};

}  // namespace spell
