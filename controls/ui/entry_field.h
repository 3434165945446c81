// TOvcBaseEntryField: the window of a single-line data-entry field. It owns the field's
// editing model (controls/entry_model.h) and gives it what a window has: keys translated
// through the controller's command tables, the mouse, focus entry and exit with
// validation, error reports posted to itself, the clipboard, window text, the caret,
// horizontal scrolling, double-buffered painting and the context menu.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/entry_model.h"
#include "controls/ui/caret.h"
#include "controls/ui/colors.h"
#include "controls/ui/controller.h"
#include "platform/ui/menus.h"

namespace controls {

// Private messages of a field.
enum : platform::UINT {
  EFM_REPORTERROR = 32512,  // wParam = error code; posted by a field to itself
  EFM_FIELDERROR = 32513,
  EFM_GETDATASIZE = 32515,
};

using TUserCommandEvent = std::function<void(platform::TObject* Sender, uint16_t Command)>;
using TUserValidationEvent = std::function<void(platform::TObject* Sender, uint16_t& ErrorCode)>;

class TOvcBaseEntryField : public TOvcBase, protected TFieldHost {
 public:
  TOvcBaseEntryField(platform::TComponent* owner, std::unique_ptr<TEntryFieldModel> model);
  ~TOvcBaseEntryField() override;

  TEntryFieldModel& Model() const { return *model_; }

  // Value access (EInvalidDataType when the type does not fit).
  std::string AsString() const { return model_->AsString(); }
  virtual void SetAsString(const std::string& s) { model_->SetAsString(s); }
  int32_t AsInteger() const { return model_->AsInteger(); }
  void SetAsInteger(int32_t v) { model_->SetAsInteger(v); }
  long double AsFloat() const { return model_->AsFloat(); }
  void SetAsFloat(long double v) { model_->SetAsFloat(v); }
  bool AsBoolean() const { return model_->AsBoolean(); }
  void SetAsBoolean(bool v) { model_->SetAsBoolean(v); }
  int32_t AsDate() const { return model_->AsDate(); }
  void SetAsDate(int32_t d) { model_->SetAsDate(d); }
  int32_t AsTime() const { return model_->AsTime(); }
  void SetAsTime(int32_t t) { model_->SetAsTime(t); }
  uint16_t GetValue(std::span<uint8_t> data) { return model_->GetValue(data); }
  void SetValue(std::span<const uint8_t> data) { model_->SetValue(data); }
  std::string GetEditText() const { return model_->GetEditText(); }
  void SetEditText(const std::string& s);

  // The control's text is the field's string value; setting it goes through WM_SETTEXT.
  std::string Caption() const override;
  void SetCaption(const std::string& text) override;

  uint16_t MaxLength() const { return model_->MaxLength(); }
  void SetMaxLength(uint16_t v);
  std::string RangeHi() const { return model_->RangeHi(); }
  std::string RangeLo() const { return model_->RangeLo(); }
  void SetRangeHi(const std::string& s) { model_->SetRangeHi(s); }
  void SetRangeLo(const std::string& s) { model_->SetRangeLo(s); }
  bool ReadOnly() const { return model_->ReadOnly; }
  void SetReadOnly(bool v);

  // Selection and caret.
  int SelStart() const { return model_->SelStart(); }
  int SelLength() const { return model_->SelEnd() - model_->SelStart(); }
  void SetSelStart(int v);
  void SetSelLength(int v);
  void SetSelection(int start, int end);
  void SelectAll();
  // The caret index; -1 without the focus.
  int CurrentPosition() const;
  void MoveCaret(int n);
  void MoveCaretHome();
  void MoveCaretToEnd();
  void SetCaretPosition(int pos) { model_->SetCaretPosition(pos); }
  int DisplayOffset() const { return displayOffset_; }

  // Validation.
  bool ValidateField(bool allowSoft);
  uint16_t ValidateSelf(bool report);
  bool IsValid();
  bool Modified() const { return model_->Modified(); }
  void SetModified(bool v) { model_->SetModified(v); }
  bool Invalid() const { return model_->Has(efsInvalid); }
  void IncreaseValue(bool wrap, long double delta);
  void DecreaseValue(bool wrap, long double delta);
  void Restore();
  // The text held now starts a new piece of work (a new record put into the form): Restore
  // goes back to it, and the next focus entry is a fresh one even when the focus last left
  // the form (which a hidden form's fields all did).
  void StartWork();
  // A table hides its open cell editor and takes the focus for a moment while the cells move
  // under it. Held, the field neither validates nor enters again when the focus goes and
  // comes back, so its text, caret, selection and saved text stay as they were; the hold
  // ends when the focus is back, or with false when it will not come back (the edit ended).
  void HoldThroughFocusLoss(bool hold);

  // Looks and options of the window.
  TOvcColors DisabledColors{platform::clWindow, platform::clGrayText};
  TOvcColors ErrorColors{platform::clRed, platform::clBlack};
  TOvcColors HighlightColors{platform::clHighlight, platform::clHighlightText};
  platform::TColor ControlCharColor = platform::clRed;
  int32_t TextMargin = 2;
  TOvcCaretPair& Carets() { return carets_; }

  platform::TNotifyEvent OnChange;
  TValidationErrorEvent OnError;
  TUserCommandEvent OnUserCommand;
  TUserValidationEvent OnUserValidation;

  // The context menu last shown (null before the first right click).
  platform::TPopupMenu* ContextMenu() const { return contextMenu_.get(); }

  // Draws the field as the window shows it into a `w` x `h` area.
  void PaintField(platform::TCanvas& canvas, int w, int h);

  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;
  void Loaded() override;

 protected:
  void CreateWnd() override;
  void Paint() override;
  void BoundsChanged() override;
  // Range texts wait for the data type and mask of the layout.
  std::string pendingRangeHi_, pendingRangeLo_;

  // TFieldHost.
  void HostBeep() override;
  void HostMoveToNextField() override;
  void HostMoveToPrevField() override;
  void HostChanged() override;
  void HostUserCommand(uint16_t command) override;
  void HostUserValidation(uint16_t& errorCode) override;
  int32_t HostControllerEpoch() const override;
  void HostInvalidate() override;
  void HostUpdateScroll() override;
  // True for the editor of a data table's cell, whose keys include the grid's table.
  virtual bool EditsTableCell() const { return false; }

 private:
  void KeyDown(platform::WPARAM key, bool sys);
  void CharMsg(char c);
  void Perform(uint16_t command, TEditMsg& msg);
  void SetFocusMsg(platform::HWND losing);
  void KillFocusMsg(platform::HWND gaining);
  void MouseDownMsg(platform::LPARAM lParam, platform::WPARAM keys);
  void ReportError(uint16_t code);
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void SetTextMsg(const char* text);
  void ShowContextMenu(int x, int y);
  bool UpdateScroll();
  int PositionFromX(int x);
  int TextTop() const;
  int CharWidthAt(const std::string& s, int i);
  bool SameForm(platform::HWND wnd) const;

  std::unique_ptr<TEntryFieldModel> model_;
  TOvcCaretPair carets_;
  std::unique_ptr<platform::TPopupMenu> contextMenu_;
  int displayOffset_ = 0;
  bool rightToLeftDisplay_ = false;
  bool errorReported_ = false;
  bool reportPending_ = false;
  bool focusLeft_ = false;
  bool holdState_ = false;  // the focus goes for a moment and comes back (HoldThroughFocusLoss)
  bool reentry_ = false;
  bool enteredByMouse_ = false;
  std::string lastPainted_;
  int lastSelStart_ = 0, lastSelEnd_ = 0;
};

// Registers "TOvcPictureField" and "TOvcNumericField" (and the controller) for layouts.
void RegisterEntryFieldClasses();

}  // namespace controls
