// Picture-mask editing: every mask position is an editable position, a floating position
// ('$' or ',', where the currency string and thousands separators float) or a literal,
// and the caret, deletions and insertions move only over editable positions. Holds the
// position flags, the merge of a plain value into the mask and the strip back, the
// decimal alignment of number masks, and the editing commands of a picture field.
//
// A mask longer than the field's MaxLength is cut; a shorter one is extended by
// repeating its last character.
#pragma once

#include <string>
#include <vector>

#include "controls/entry_model.h"

namespace controls {

enum : uint8_t { mfLiteral = 0, mfEditable = 1, mfFloating = 2 };

class TPictureModel : public TEntryFieldModel {
 public:
  explicit TPictureModel(uint8_t fieldKind);

  // The mask as installed (for a picture field without 'p' and 'g'); the text is cleared.
  void SetPictureMaskText(const std::string& mask);
  void SetMaxLength(uint16_t value) override;

  std::string GetEditText() const override;
  void SetEditText(const std::string& s) override;

  // Lays `value` into the mask and answers the edit text; strips an edit text back.
  std::string MergeWithPicture(const std::string& value) const;
  std::string StripPicture(const std::string& editText) const;
  void AlignDecimal();
  // Editable positions before and after the point (with the point counted in Digits).
  void GetNumberLayout(int& digits, int& decimals) const;
  bool IsLiteral(int pos) const { return Flag(pos) == mfLiteral; }
  bool IsFloatingPos(int pos) const { return Flag(pos) == mfFloating; }
  uint8_t Flag(int pos) const;
  char MaskAt(int pos) const;
  int FloatCount() const { return floatCount_; }
  // Takes the floating currency and separators out of the text for editing.
  virtual void RemoveFloatingFormat();

  int FirstEditablePos() const override;
  // Every editable position holds a blank.
  bool IsEmpty() const override;
  int LastEditablePos() const;
  int EndOfText() const;
  int DecimalPos() const;
  bool MaskHas(char c) const { return mask_.find(c) != std::string::npos; }
  bool NumericLike() const;
  // Every editable position takes only the characters of a number ("999", "99:99",
  // "iiiii", "####.##"): a paste there leaves out the letters (where the mask takes none)
  // and is then taken whole or refused.
  bool NumberOnly() const;

  void MoveCaretToEnd() override;
  void CaretToHome() override;
  void SetCaretPosition(int pos) override;
  void EnterFocus(bool byMouse, bool keepModified) override;
  void ExitFocus(bool staysInForm) override;
  std::string GetDisplayString() const override;
  void AdjustOptions() override;

  // The editing commands of a picture field.
  void ExecuteEdit(uint16_t command, TEditMsg& msg) override;

 protected:
  void AnalyseMask();
  void BuildMaskFlags();
  // The working mask: the installed one cut or extended to MaxLength.
  void RebuildWorkingMask();
  std::string Blank() const { return std::string(maxLength_, ' '); }

  // The mask model.
  void MaskEdit(uint16_t command, TEditMsg& msg);
  // The single-character model (Char, Boolean, YesNo).
  void SingleCharEdit(uint16_t command, TEditMsg& msg);
  void TypeChar(char ch);
  // A paste into a number-only field is that number or nothing: when any character of it
  // would be left out (one the mask refuses, a blank inside it, a second decimal point, one
  // more than the field holds) the field beeps and keeps its text. Other fields take what
  // their mask accepts and leave out the rest.
  void Paste(const std::string& text);
  // Lays the pasted characters in at the caret; false when one of them was left out.
  bool LayInPasted(const std::string& text);
  void DeleteSelection();
  void DeleteAt(int pos);
  bool InsertAt(int pos, char ch, bool beepWhenFull);
  void ExtendTo(int anchor, int direction);
  int GroupStart(int pos) const;
  int GroupEnd(int pos) const;
  int RightOverLiterals(int pos) const;
  int LeftOverLiterals(int pos) const;
  int WordLeft(int pos) const;
  int WordRight(int pos) const;
  char PrevCharFor(int pos) const;
  char DecidingMaskChar(int pos) const;
  void FixDecimalCrossing(int before);
  void CompleteDateTime(bool date);
  bool HasSelection() const { return selEnd_ > selStart_; }
  std::string RemoveFloatsFrom(const std::string& s) const;

  std::string mask_;  // working mask, MaxLength characters
  std::vector<uint8_t> flags_;
  int floatCount_ = 0;
};

}  // namespace controls
