// The editing model of an entry field, apart from its window: options, data type, picture
// mask, edit text, caret and selection, range limits, the typed value and its checks, and
// the editing commands. The window control (controls/ui/entry_field.h) owns one model and
// turns messages into its commands; it answers the model's requests (beep, next field,
// change notice ...) through TFieldHost. Without a window the model runs the same way,
// which is how the fuzz target drives it.
//
// The edit text holds one character per position (at most 255). Positions are indexes
// into it; the caret stands before a position, so MaxLength means after the last one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "controls/field_types.h"
#include "controls/intl_sup.h"
#include "controls/user_data.h"

namespace controls {

enum class TZeroDisplay : uint8_t { zdShow, zdHide, zdHideUntilModified };

// Flags of the model's State.
enum : uint32_t {
  efsInvalid = 1u << 0,
  efsValidating = 1u << 1,
  efsModified = 1u << 2,
  efsChangedSinceEntry = 1u << 3,
  efsHexChars = 1u << 4,
  efsOctalChars = 1u << 5,
  efsBinaryChars = 1u << 6,
  efsNumericKind = 1u << 7,
  efsAllEditable = 1u << 8,
  efsHasFocus = 1u << 9,
  efsInsertMode = 1u << 10,
  efsCtrlCharPending = 1u << 11,
  efsKeyNotHandled = 1u << 12,
  efsCharAccepted = 1u << 13,
  efsSuppressOnChange = 1u << 14,
  efsKeepSelection = 1u << 15,
  efsInUserValidation = 1u << 16,
  efsSuppressUserValidation = 1u << 17,
  efsFloatType = 1u << 18,
  efsFloatFormatRemoved = 1u << 19,
};

// Commands that are not key commands.
enum : uint16_t {
  ccChar = 249,
  ccMouse = 250,
  ccMouseMove = 251,
  ccDblClk = 253,
  ccNothing = 254,
};

// What a command carries: the typed character, the position under the mouse (with the
// Shift state of the click), or pasted text.
struct TEditMsg {
  char Ch = 0;
  int Pos = 0;
  bool Shift = false;
  std::string Text;
};

class TFieldHost {
 public:
  virtual ~TFieldHost() = default;
  virtual void HostBeep() {}
  virtual void HostMoveToNextField() {}
  virtual void HostMoveToPrevField() {}
  virtual void HostChanged() {}
  virtual void HostUserCommand(uint16_t command) { (void)command; }
  virtual void HostUserValidation(uint16_t& errorCode) { (void)errorCode; }
  virtual int32_t HostControllerEpoch() const { return 0; }
  virtual void HostInvalidate() {}
  // The caret or the text moved: the window brings the caret into view.
  virtual void HostUpdateScroll() {}
};

class TEntryFieldModel {
 public:
  explicit TEntryFieldModel(uint8_t fieldKind);
  virtual ~TEntryFieldModel() = default;
  TEntryFieldModel(const TEntryFieldModel&) = delete;
  TEntryFieldModel& operator=(const TEntryFieldModel&) = delete;

  void SetHost(TFieldHost* host) { host_ = host ? host : &noHost_; }
  TFieldHost& Host() const { return *host_; }

  // Options.
  bool ArrowIncDec = false;
  bool AutoAdvanceChar = false;
  bool AutoAdvanceLeftRight = false;
  bool AutoAdvanceUpDown = false;
  bool AutoSelect = true;
  bool BeepOnError = true;
  bool CaretToEnd = true;
  uint8_t DecimalPlaces = 0;
  int32_t Epoch = 0;
  bool InputRequired = false;
  bool InsertPushes = true;
  bool ForceInsert = false;
  bool ForceOvertype = false;
  char PadChar = ' ';
  char PasswordChar = '*';
  bool PasswordMode = false;
  bool ReadOnly = false;
  bool RightAlign = false;
  bool RightJustify = false;
  bool SoftValidation = false;
  bool StripLiterals = false;
  bool TrimBlanks = true;
  bool Uninitialized = false;
  TZeroDisplay ZeroDisplay = TZeroDisplay::zdShow;
  double ZeroDisplayValue = 0.0;

  uint8_t FieldKind() const { return fieldKind_; }
  uint8_t FieldType() const { return fieldType_; }
  uint8_t DataType() const { return dataType_; }
  // Installs the type's limits, its default mask and MaxLength. A code outside 0..15
  // raises EOvcException ("Parameter value is invalid").
  virtual void SetDataType(uint8_t dataType) = 0;
  const std::string& PictureMask() const { return pictureMask_; }
  // Nothing for an empty or unchanged mask.
  virtual void SetPictureMask(const std::string& mask) = 0;
  uint16_t MaxLength() const { return maxLength_; }
  // 1..255; a picture field never goes below its mask's length.
  virtual void SetMaxLength(uint16_t value);
  // The size of the typed value; a picture String whose literals are stripped holds only
  // the positions of its mask's editable characters (and '$' and ',').
  uint16_t DataSize() const;

  // Range limits and their texts.
  const TRangeCell& RangeHigh() const { return rangeHigh_; }
  const TRangeCell& RangeLow() const { return rangeLow_; }
  void SetRangeHigh(const TRangeCell& c) { rangeHigh_ = c; }
  void SetRangeLow(const TRangeCell& c) { rangeLow_ = c; }
  std::string RangeHi() const { return RangeToText(rangeHigh_); }
  std::string RangeLo() const { return RangeToText(rangeLow_); }
  // EInvalidRangeValue for text that is no value of the type.
  void SetRangeHi(const std::string& text);
  void SetRangeLo(const std::string& text);
  std::string RangeToText(const TRangeCell& c) const;
  bool RangeFromText(const std::string& text, TRangeCell& out) const;
  // Both limits to the type's defaults when they are equal (always for String).
  void ResetEqualRange();

  // Text, caret and selection.
  const std::string& EditText() const { return text_; }
  int CaretPos() const { return caret_; }
  int SelStart() const { return selStart_; }
  int SelEnd() const { return selEnd_; }
  uint32_t State() const { return state_; }
  bool Has(uint32_t flag) const { return (state_ & flag) != 0; }
  void SetFlag(uint32_t flag, bool on) { state_ = on ? (state_ | flag) : (state_ & ~flag); }
  // Nothing when end < start; bounds clamped to the text; a numeric field selects all.
  void SetSelection(int start, int end);
  void SelectAll() { SetSelection(0, kMaxText); }
  bool Modified() const { return Has(efsModified); }
  void SetModified(bool v);
  bool InsertMode() const { return Has(efsInsertMode); }

  // The edit text as a string without the mask's formatting, and from one.
  virtual std::string GetEditText() const = 0;
  virtual void SetEditText(const std::string& s) = 0;

  // Typed values (EInvalidDataType when the type does not fit).
  std::string AsString() const;
  // Nothing while the user validation runs; EEntryFieldError for unfit text.
  void SetAsString(const std::string& s);
  int32_t AsInteger() const;
  void SetAsInteger(int32_t v);
  long double AsFloat() const;
  void SetAsFloat(long double v);
  bool AsBoolean() const;
  void SetAsBoolean(bool v);
  int32_t AsDate() const;
  void SetAsDate(int32_t day);
  int32_t AsTime() const;
  void SetAsTime(int32_t seconds);
  // The type check, then the value into `data` (at least DataSize bytes, else
  // EInvalidDataType); answers the error code.
  uint16_t GetValue(std::span<uint8_t> data);
  // The value from `data` (at least DataSize bytes); modified flags cleared.
  void SetValue(std::span<const uint8_t> data);
  // Moves the value between the text and `data` (get when `get`); answers DataSize.
  virtual uint16_t TransferData(std::span<uint8_t> data, bool get) = 0;

  // Validation: the required-field check, then the type check and the user's.
  uint16_t CheckValue();
  virtual uint16_t ValidateValue() = 0;
  virtual bool IsEmpty() const;
  int32_t EpochInEffect() const;

  // Commands (codes of command_processor.h, plus ccChar .. ccNothing).
  void PerformCommand(uint16_t command, TEditMsg& msg);
  virtual void ExecuteEdit(uint16_t command, TEditMsg& msg) = 0;
  virtual void IncDecValue(bool wrap, long double delta) = 0;
  void IncreaseValue(bool wrap, long double delta) { IncDecValue(wrap, delta); }
  void DecreaseValue(bool wrap, long double delta) { IncDecValue(wrap, -delta); }

  // Caret placement.
  virtual int FirstEditablePos() const { return 0; }
  virtual void MoveCaretToEnd() = 0;
  virtual void CaretToHome() = 0;
  void PlaceCaretOnEntry();
  virtual void SetCaretPosition(int pos) = 0;

  // Focus entry and exit of the window.
  // `keepModified` on a return after the field's own failed validation.
  virtual void EnterFocus(bool byMouse, bool keepModified);
  virtual void ExitFocus(bool staysInForm);
  // Back to the text the field had on entry.
  void Restore();
  // The text held now is what Restore goes back to.
  void KeepAsSaved() { savedText_ = text_; }
  void SetInsertMode(bool v) { SetFlag(efsInsertMode, v); }

  // What the window shows (blanks for a hidden zero, password characters ...).
  virtual std::string GetDisplayString() const;
  // Switches off the options that make no sense for the kind and type.
  virtual void AdjustOptions();

  static constexpr int kMaxText = 255;

 protected:
  void Beep() const {
    if (BeepOnError) host_->HostBeep();
  }
  void Changed();
  void SetCaret(int pos) { caret_ = pos; }
  void CollapseSelection() { selStart_ = selEnd_ = selAnchor_ = caret_; }
  void SetSelRaw(int s, int e) { selStart_ = s, selEnd_ = e; }
  uint16_t RunUserValidation(uint16_t code);
  bool IsNumericKind() const { return fieldKind_ == fkNumeric; }
  void CheckTypeIn(std::initializer_list<uint8_t> types) const;
  std::optional<std::string> RangeValueText(const std::string& text, uint8_t dataType) const;

  TFieldHost* host_;
  std::string text_;
  std::string pictureMask_;
  uint16_t maxLength_ = 15;
  uint8_t dataType_ = fdString;
  uint8_t fieldKind_;
  uint8_t fieldType_ = kPictureTypeMark;
  TRangeCell rangeHigh_{};
  TRangeCell rangeLow_{};
  std::optional<std::string> savedText_;
  int caret_ = 0;
  int selStart_ = 0;
  int selEnd_ = 0;
  int selAnchor_ = 0;
  uint32_t state_ = efsInsertMode | efsKeyNotHandled;
  TOvcIntlSup* intl_;
  TOvcUserData* user_;

 private:
  TFieldHost noHost_;
};

}  // namespace controls
