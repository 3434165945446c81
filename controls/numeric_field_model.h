// The numeric field: a number typed from the right, as on a calculator, held apart from
// its mask as digits (with at most one point) and a negative flag, and laid into the
// mask for display. A paste is taken as one number: "12.5", " -7 ", "(12)" or "12-" (as a
// 'p' or 'g' mask shows a negative value) with the user's decimal character; it replaces
// the field's number when every character of it could be typed there and the value lies
// in the range, and is refused whole otherwise, so a paste never leaves another number. A 'p' in the mask shows a negative number in parentheses, a 'g'
// shows its minus sign at that place; neither takes a position of the edit text.
#pragma once

#include "controls/picture_model.h"

namespace controls {

class TNumericFieldModel : public TPictureModel {
 public:
  TNumericFieldModel();

  // Data types LongInt .. Comp (4..13); others raise EOvcException.
  void SetDataType(uint8_t dataType) override;
  void SetPictureMask(const std::string& mask) override;
  static std::string DefaultMask(uint8_t dataType);

  const std::string& Number() const { return number_; }
  bool Negative() const { return negative_; }

  uint16_t TransferData(std::span<uint8_t> data, bool get) override;
  uint16_t ValidateValue() override;
  void IncDecValue(bool wrap, long double delta) override;
  void ExecuteEdit(uint16_t command, TEditMsg& msg) override;
  void MoveCaretToEnd() override;
  void CaretToHome() override { MoveCaretToEnd(); }
  void SetCaretPosition(int pos) override;
  void EnterFocus(bool byMouse, bool keepModified) override;
  std::string GetDisplayString() const override;

 private:
  // The number text with its sign ("-12.5"), "0" for an empty number.
  std::string NumberText() const;
  void ReadNumberFromText();
  void RebuildText();
  bool ParseValue(long double& v) const;
  void TypeChar(char ch);
  bool AcceptChar(char ch);
  // True when the mask lets `ch` ('.' for the decimal point) into the number.
  bool MaskTakes(char ch) const;
  // Lays `text` in as typing would, dropping what typing would refuse (the program's own
  // value texts, already made to fit).
  void PasteNumber(const std::string& text);
  // A person's paste (or window text): the number `text` reads as becomes the field's
  // number when typing could enter it whole and it lies in the range; otherwise a beep and
  // the number stays. A blank text only empties a selected number.
  void PasteWholeNumber(const std::string& text, bool hadSelection);
  // Not a number (257), out of range (256), or 0.
  uint16_t CheckNumber() const;
  void ClearNumber();
  void Advance(bool forward, bool typed);
  int IntCapacity() const;
  int FracCapacity() const;
  int Length() const { return static_cast<int>(number_.size()) + (negative_ ? 1 : 0); }

  std::string number_;
  bool negative_ = false;
};

}  // namespace controls
