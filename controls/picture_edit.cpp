// The editing commands of a picture field (see picture_model.h): the mask model for text,
// numbers, dates and times, and the single-character model for Char, Boolean and YesNo.
#include <algorithm>

#include "controls/command_codes.h"
#include "controls/date_util.h"
#include "controls/mask_chars.h"
#include "controls/picture_model.h"

namespace controls {

namespace {

// A control character (or DEL, which Ctrl+Backspace types) is taken only after ccCtrlChar.
bool IsControlChar(char ch) {
  // Ctrl+Backspace types DEL.
  constexpr unsigned char kDel = 0x7F;
  return static_cast<unsigned char>(ch) < ' ' || static_cast<unsigned char>(ch) == kDel;
}

// MaskEdit keeps the selection for these commands instead of collapsing it.
bool IsExtendCommand(uint16_t c) {
  switch (c) {
    case ccExtendEnd: case ccExtendHome: case ccExtendLeft: case ccExtendRight: case ccExtWordLeft:
    case ccExtWordRight:
      return true;
    default: return false;
  }
}

// Commands that only move the caret; leaving one side of the decimal point for the other
// lines that side up.
bool IsCaretMove(uint16_t c) {
  switch (c) {
    case ccLeft: case ccRight: case ccHome: case ccEnd: case ccWordLeft: case ccWordRight: case ccMouse:
      return true;
    default: return false;
  }
}

// These types have a single editable position, edited by SingleCharEdit.
bool IsSingleCharType(uint8_t t) { return t == fdChar || t == fdBoolean || t == fdYesNo; }

// Bytes from here up are removed from number pastes along with ASCII letters.
constexpr unsigned char kFirstHighByte = 0x80;

}  // namespace

void TPictureModel::ExecuteEdit(uint16_t command, TEditMsg& msg) {
  if (command == NoCommand) {
    state_ |= efsKeyNotHandled | efsCharAccepted;
    return;
  }
  if (IsSingleCharType(dataType_)) {
    SingleCharEdit(command, msg);
    return;
  }
  // Every command but ccCtrlChar removes the floating format once. efsFloatFormatRemoved stays set
  // until Restore clears it.
  if (command != ccCtrlChar && !Has(efsFloatFormatRemoved)) RemoveFloatingFormat();
  MaskEdit(command, msg);
}

void TPictureModel::MaskEdit(uint16_t command, TEditMsg& msg) {
  const std::string before = text_;
  const int caretBefore = caret_;
  const int first = FirstEditablePos(), last = LastEditablePos();
  bool keepSel = IsExtendCommand(command);
  switch (command) {
    case ccBack:
      if (HasSelection()) DeleteSelection();
      else if (caret_ > first) {
        // Backspace steps left over literals, then deletes at the new caret, pulling the rest of
        // its group left.
        caret_ = LeftOverLiterals(caret_ - 1);
        if (caret_ < EndOfText()) DeleteAt(caret_);
      }
      break;
    case ccCompleteDate: CompleteDateTime(true); break;
    case ccCompleteTime: CompleteDateTime(false); break;
    case ccCopy: case ccNothing: case PartialPair: break;
    case ccCtrlChar: SetFlag(efsCtrlCharPending, true); break;
    case ccCut: DeleteSelection(); break;
    case ccDec: DecreaseValue(true, 1); break;
    case ccInc: IncreaseValue(true, 1); break;
    case ccDel:
      if (HasSelection()) DeleteSelection();
      else if (caret_ < EndOfText()) DeleteAt(caret_);
      break;
    case ccDelBol: {
      // Shifts the group left by the distance from its start, padding with blanks. Group "ABCDE"
      // with the caret two in gives "CDE  ", with the caret at the group start.
      const int s = GroupStart(caret_), e = GroupEnd(s);
      const int n = caret_ - s;
      for (int i = s; i <= e; ++i) text_[static_cast<size_t>(i)] = i + n <= e ? text_[static_cast<size_t>(i + n)] : ' ';
      caret_ = s;
      break;
    }
    case ccDelEol:
      // Blanks only from an editable caret to the end of its group.
      if (caret_ <= last && !IsLiteral(caret_))
        for (int i = caret_; i <= GroupEnd(caret_); ++i) text_[static_cast<size_t>(i)] = ' ';
      break;
    case ccDelLine:
      CaretToHome();
      for (int i = 0; i < maxLength_; ++i)
        if (!IsLiteral(i)) text_[static_cast<size_t>(i)] = ' ';
      break;
    case ccDelWord:
      if (HasSelection()) DeleteSelection();
      else if (caret_ < EndOfText()) {
        // Skips the word and the blanks after it within the group, then pulls the rest left by
        // that count. "AB  CD" from its start gives "CD    ".
        const int e = GroupEnd(caret_);
        int p = caret_;
        while (p <= e && text_[static_cast<size_t>(p)] != ' ') ++p;
        while (p <= e && text_[static_cast<size_t>(p)] == ' ') ++p;
        const int n = p - caret_;
        for (int i = caret_; i <= e; ++i) text_[static_cast<size_t>(i)] = i + n <= e ? text_[static_cast<size_t>(i + n)] : ' ';
      }
      break;
    case ccDown:
    case ccUp: {
      const bool up = command == ccUp;
      if (AutoAdvanceUpDown) up ? host_->HostMoveToPrevField() : host_->HostMoveToNextField();
      else if (ArrowIncDec && !ReadOnly) up ? IncreaseValue(true, 1) : DecreaseValue(true, 1);
      else {
        TEditMsg m;
        // The fallback runs as Left or Right. Returning here stops the tail below from running a
        // second time.
        MaskEdit(up ? ccLeft : ccRight, m);
        return;
      }
      break;
    }
    case ccEnd: MoveCaretToEnd(); break;
    case ccHome: caret_ = first; break;
    case ccExtendEnd: ExtendTo(maxLength_, 1); break;
    case ccExtendHome: ExtendTo(0, -1); break;
    case ccExtendLeft: ExtendTo(selAnchor_ - 1, -1); break;
    case ccExtendRight: ExtendTo(selAnchor_ + 1, 1); break;
    case ccExtWordLeft: ExtendTo(WordLeft(selAnchor_), -1); break;
    // The max makes word-extension to the right move at least one position.
    case ccExtWordRight: ExtendTo(std::max(selAnchor_ + 1, WordRight(selAnchor_)), 1); break;
    case ccIns: SetFlag(efsInsertMode, !InsertMode()); break;
    case ccLeft:
      if (caret_ > first) caret_ = LeftOverLiterals(caret_ - 1);
      else if (AutoAdvanceLeftRight) host_->HostMoveToPrevField();
      break;
    case ccRight:
      if (caret_ <= last) caret_ = RightOverLiterals(caret_ + 1);
      else if (AutoAdvanceLeftRight) host_->HostMoveToNextField();
      break;
    case ccPaste: Paste(msg.Text); break;
    case ccRestore:
      Restore();
      SetFlag(efsFloatFormatRemoved, false);
      keepSel = true;
      break;
    case ccWordLeft:
      if (caret_ <= first) {
        if (AutoAdvanceLeftRight) host_->HostMoveToPrevField();
      } else {
        caret_ = WordLeft(caret_);
      }
      break;
    case ccWordRight: {
      const int p = WordRight(caret_);
      // Past the last word, the first press goes to the end of the field. Later presses move to
      // the next field, or else keep the caret within the field.
      if (p > last) {
        if (caret_ <= last && caret_ < EndOfText()) caret_ = last + 1;
        else if (AutoAdvanceLeftRight) host_->HostMoveToNextField();
        else caret_ = std::max(caret_, std::min(p, last + 1));
      } else {
        caret_ = p;
      }
      break;
    }
    case ccChar: TypeChar(msg.Ch); break;
    case ccMouse: {
      // Shift+click extends the selection. A plain click is clamped to the editable range and to
      // the end of the text, then skipped over literals.
      const int anchor = std::clamp(msg.Pos, 0, static_cast<int>(maxLength_));
      if (msg.Shift) {
        ExtendTo(anchor, anchor < selAnchor_ ? -1 : 1);
        keepSel = true;
      } else {
        caret_ = RightOverLiterals(std::clamp(std::min(anchor, EndOfText()), first, last + 1));
      }
      break;
    }
    case ccMouseMove:
      ExtendTo(std::clamp(msg.Pos, 0, static_cast<int>(maxLength_)), msg.Pos < selAnchor_ ? -1 : 1);
      keepSel = true;
      break;
    case ccDblClk: {
      keepSel = true;
      // Float fields select everything. Other fields select the word under the click plus its
      // trailing blanks.
      if (IsFloatType(dataType_)) {
        SetSelection(0, maxLength_);
        break;
      }
      int s = std::clamp(msg.Pos, 0, static_cast<int>(maxLength_) - 1);
      while (s > 0 && text_[static_cast<size_t>(s - 1)] != ' ') --s;
      int e = s;
      while (e < maxLength_ && text_[static_cast<size_t>(e)] != ' ') ++e;
      while (e < maxLength_ && text_[static_cast<size_t>(e)] == ' ') ++e;
      selStart_ = s, selEnd_ = e, selAnchor_ = e;
      caret_ = std::clamp(e, first, last + 1);
      break;
    }
    default: SetFlag(efsKeyNotHandled, true); break;
  }
  if (!keepSel) CollapseSelection();
  // Only caret moves realign the number, and only when the caret crossed the decimal point.
  if (IsCaretMove(command)) FixDecimalCrossing(caretBefore);
  host_->HostUpdateScroll();
  if (text_ != before) Changed();
  host_->HostInvalidate();
}

void TPictureModel::FixDecimalCrossing(int before) {
  const int dp = DecimalPos();
  if (dp < 0 || !IsNumericType(dataType_)) return;
  // Crossing either way realigns. With the point at 5, a caret moving from 3 to 6 calls
  // AlignDecimal.
  if ((before <= dp) != (caret_ <= dp)) AlignDecimal();
}

void TPictureModel::DeleteAt(int pos) {
  // Literal or out-of-range positions are ignored. Otherwise the group closes up and a blank fills
  // its end.
  if (pos < 0 || pos >= maxLength_ || IsLiteral(pos)) return;
  const int e = GroupEnd(pos);
  for (int i = pos; i < e; ++i) text_[static_cast<size_t>(i)] = text_[static_cast<size_t>(i + 1)];
  text_[static_cast<size_t>(e)] = ' ';
}

bool TPictureModel::InsertAt(int pos, char ch, bool beepWhenFull) {
  const int e = GroupEnd(pos);
  // Without InsertPushes, a full group refuses the character and nothing changes. With it, the
  // group's last character is pushed out. At the group end the character simply overwrites.
  if (pos < e) {
    if (!InsertPushes && text_[static_cast<size_t>(e)] != ' ') {
      if (beepWhenFull) Beep();
      return false;
    }
    for (int i = e; i > pos; --i) text_[static_cast<size_t>(i)] = text_[static_cast<size_t>(i - 1)];
  }
  text_[static_cast<size_t>(pos)] = ch;
  return true;
}

// Blanks the editable positions in the selection, then closes up the run the selection ends in.
// Run "ABCDEF" with positions 1..2 of the run selected gives "ADEF  ".
void TPictureModel::DeleteSelection() {
  if (!HasSelection()) return;
  const int first = FirstEditablePos(), last = LastEditablePos();
  const int s = selStart_, e = std::min<int>(selEnd_, maxLength_);
  for (int i = s; i < e; ++i)
    if (!IsLiteral(i)) text_[static_cast<size_t>(i)] = ' ';
  // Close up the run the selection ends in.
  if (e <= last && !IsLiteral(e)) {
    const int runEnd = GroupEnd(e);
    const int runStart = GroupStart(e);
    int target = std::max(s, runStart);
    if (target < first) target = first;
    std::string tail = text_.substr(static_cast<size_t>(e), static_cast<size_t>(runEnd - e + 1));
    for (int i = target; i <= runEnd; ++i) {
      const size_t k = static_cast<size_t>(i - target);
      text_[static_cast<size_t>(i)] = k < tail.size() ? tail[k] : ' ';
    }
  }
  // The caret goes to the selection start, or to the first editable position, past any literals.
  caret_ = RightOverLiterals(std::max(s, first));
  CollapseSelection();
}

char TPictureModel::PrevCharFor(int pos) const {
  // The start of a group counts as following a blank, so case rules that act after a space (such
  // as 'x') apply at each group.
  if (pos <= 0 || pos == GroupStart(pos)) return ' ';
  return text_[static_cast<size_t>(pos - 1)];
}

char TPictureModel::DecidingMaskChar(int pos) const {
  // Floating positions are judged by the mask character of the last editable position.
  return IsFloatingPos(pos) ? MaskAt(LastEditablePos()) : MaskAt(pos);
}

void TPictureModel::TypeChar(char ch) {
  if (!Has(efsCharAccepted)) return;
  SetFlag(efsCharAccepted, false);
  const int dp = DecimalPos();
  if (IsNumericType(dataType_)) {
    if (ch == intl_->DecimalChar) {
      // With a point in the mask, the decimal character aligns the number and puts the caret after
      // the point. Without one, it becomes '.'. A '.' that is not the decimal character beeps.
      if (dp >= 0) {
        if (HasSelection()) DeleteSelection();
        AlignDecimal();
        caret_ = RightOverLiterals(dp + 1);
        return;
      }
      ch = '.';
    } else if (ch == '.') {
      Beep();
      return;
    }
  }
  // A control character is taken only right after ccCtrlChar, and only for that one character.
  if (IsControlChar(ch) && !Has(efsCtrlCharPending)) {
    Beep();
    return;
  }
  SetFlag(efsCtrlCharPending, false);
  const int last = LastEditablePos();
  // Over a selection, the character goes where the selection starts.
  const int at = HasSelection() ? RightOverLiterals(std::max(selStart_, FirstEditablePos())) : caret_;
  if (at > last) {
    if (AutoAdvanceChar) host_->HostMoveToNextField();
    else Beep();
    return;
  }
  // Checked before the selection is deleted, so a refused character leaves the text untouched. The
  // case rule may change `ch` here.
  if (!IsValidMaskChar(DecidingMaskChar(at), ch, true, PrevCharFor(at), *intl_, *user_)) {
    Beep();
    return;
  }
  if (HasSelection()) DeleteSelection();
  if (!InsertMode()) text_[static_cast<size_t>(caret_)] = ch;
  else if (!InsertAt(caret_, ch, true)) return;
  caret_ = RightOverLiterals(caret_ + 1);
  if (caret_ > last && AutoAdvanceChar) host_->HostMoveToNextField();
}

void TPictureModel::Paste(const std::string& text) {
  // Fields that take more than numbers lay the text in as it is, whatever the result.
  if (!NumberOnly()) {
    LayInPasted(text);
    return;
  }
  // Letters are no part of a number where the mask takes none: they are left out, and what
  // remains must be a number the field takes whole (a text of letters alone is no number).
  std::string digits = text;
  if (!MaskHas('E') && !MaskHas('K'))
    std::erase_if(digits, [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || u >= kFirstHighByte;
    });
  const size_t a = digits.find_first_not_of(' ');
  const std::string number =
      a == std::string::npos ? "" : digits.substr(a, digits.find_last_not_of(' ') - a + 1);
  const std::string keptText = text_;
  const int keptCaret = caret_;
  // A text of letters alone beeps. A blank paste is laid in as empty text, which only clears a
  // selection. Example: "USD 12" becomes "12".
  const bool lettersOnly = number.empty() && digits.size() != text.size();
  if (!lettersOnly && LayInPasted(number)) return;
  // Failure puts back the text and caret.
  text_ = keptText;
  caret_ = keptCaret;
  Beep();
}

// Returns true only when every character found its place. Blanks, stray points, a repeated decimal
// character and refused characters all make the paste partial.
bool TPictureModel::LayInPasted(const std::string& text) {
  if (HasSelection()) DeleteSelection();
  const int last = LastEditablePos();
  const int dp = DecimalPos();
  bool whole = true, pointSeen = false;
  size_t i = 0;
  // Literals the pasted text repeats at the start of the mask are passed over.
  if (caret_ <= FirstEditablePos())
    for (int p = 0; p < maxLength_ && Flag(p) != mfEditable && i < text.size(); ++p) {
      // Floating positions match a pasted blank.
      const bool matches = text[i] == text_[static_cast<size_t>(p)] || (IsFloatingPos(p) && text[i] == ' ');
      if (!matches) break;
      ++i;
    }
  for (; i < text.size() && caret_ <= last; ++i) {
    char ch = text[i];
    if (IsLiteral(caret_)) {
      // A literal in the text that matches the mask is passed over. Otherwise the caret skips the
      // literals and tries the character at the next editable position.
      if (ch == text_[static_cast<size_t>(caret_)]) {
        ++caret_;
        continue;
      }
      caret_ = RightOverLiterals(caret_);
      if (caret_ > last) break;
    }
    if (NumericLike() && ch == ' ') {
      whole = false;
      continue;
    }
    if (IsNumericType(dataType_)) {
      if (ch == intl_->DecimalChar && dp >= 0) {
        whole = whole && !pointSeen;
        pointSeen = true;
        // The decimal character aligns the number and moves the caret to the fraction side.
        AlignDecimal();
        caret_ = RightOverLiterals(dp + 1);
        continue;
      }
      if (ch == '.' && intl_->DecimalChar != '.') {
        whole = false;
        continue;
      }
    }
    const bool taken = static_cast<unsigned char>(ch) >= ' ' &&
                       IsValidMaskChar(DecidingMaskChar(caret_), ch, true, PrevCharFor(caret_), *intl_, *user_) &&
                       InsertAt(caret_, ch, false);
    // A blank that was taken still advances the caret but makes the paste partial.
    if (!taken || ch == ' ') {
      whole = false;
      if (!taken) continue;
    }
    ++caret_;
  }
  // Literals the pasted text repeats after the last editable position.
  for (int p = caret_; i < text.size() && p < maxLength_ && IsLiteral(p) && text[i] == text_[static_cast<size_t>(p)]; ++p)
    ++i;
  // The caret is left past literals and never beyond the last editable position plus one.
  caret_ = std::min(RightOverLiterals(caret_), last + 1);
  return whole && i == text.size();
}

void TPictureModel::ExtendTo(int anchor, int direction) {
  // The fixed end is the end opposite the anchor. With 2..5 and the anchor at 5, ExtendTo(6) gives
  // 2..6. The direction sets which way the caret skips literals.
  const int fixed = selAnchor_ == selStart_ ? selEnd_ : selStart_;
  selAnchor_ = std::clamp(anchor, 0, static_cast<int>(maxLength_));
  selStart_ = std::min(fixed, selAnchor_);
  selEnd_ = std::max(fixed, selAnchor_);
  const int first = FirstEditablePos(), last = LastEditablePos();
  int c = std::clamp(selAnchor_, first, last + 1);
  if (direction < 0) c = LeftOverLiterals(c);
  else c = RightOverLiterals(c);
  caret_ = c;
}

// Passes literals and blanks, then the word itself, never going below the first editable position.
int TPictureModel::WordLeft(int pos) const {
  const int first = FirstEditablePos();
  int p = pos - 1;
  while (p > first && IsLiteral(p)) --p;
  while (p > first && text_[static_cast<size_t>(p)] == ' ') --p;
  while (p >= first && !IsLiteral(p) && text_[static_cast<size_t>(p)] != ' ') --p;
  return std::max(p + 1, first);
}

int TPictureModel::WordRight(int pos) const {
  const int last = LastEditablePos();
  int p = pos;
  // Inside the text, passes the word, then blanks, then literals. Beyond the text, jumps to the
  // start of the next group.
  if (pos < EndOfText()) {
    while (p <= last && !IsLiteral(p) && text_[static_cast<size_t>(p)] != ' ') ++p;
    while (p <= last && !IsLiteral(p) && text_[static_cast<size_t>(p)] == ' ') ++p;
    while (p <= last && IsLiteral(p)) ++p;
    return p;
  }
  p = GroupEnd(std::min(pos, last)) + 1;
  while (p <= last && IsLiteral(p)) ++p;
  return p;
}

void TPictureModel::CompleteDateTime(bool date) {
  // Only for a matching date or time field, and only when the current date or time string fills
  // the mask exactly.
  if (dataType_ != (date ? fdDate : fdTime)) return;
  const std::string now = date ? intl_->DateToDateString(mask_, CurrentDate(), false)
                               : intl_->TimeToTimeString(mask_, TimeNow(), false);
  if (now.size() != maxLength_) return;
  const int first = FirstEditablePos(), last = LastEditablePos();
  // A whole-field selection takes the full string. Otherwise only the group at the selection start
  // is filled from the same positions, and the caret moves to the next group.
  if (selStart_ <= first && selEnd_ > last) {
    text_ = now;
    MoveCaretToEnd();
    return;
  }
  const int at = RightOverLiterals(std::max(selStart_, first));
  if (at > last) return;
  const int s = GroupStart(at), e = GroupEnd(at);
  for (int i = s; i <= e; ++i) text_[static_cast<size_t>(i)] = now[static_cast<size_t>(i)];
  caret_ = RightOverLiterals(e + 1);
}

// The caret is held at the single editable position. A character replaces it, Inc and Dec step it,
// and any extending command selects everything.
void TPictureModel::SingleCharEdit(uint16_t command, TEditMsg& msg) {
  const std::string before = text_;
  const int first = FirstEditablePos();
  caret_ = first;
  bool keepSel = false;
  switch (command) {
    case ccChar: {
      if (!Has(efsCharAccepted)) break;
      SetFlag(efsCharAccepted, false);
      char ch = msg.Ch;
      if (IsControlChar(ch) && !Has(efsCtrlCharPending)) {
        Beep();
        break;
      }
      SetFlag(efsCtrlCharPending, false);
      if (IsValidMaskChar(MaskAt(first), ch, true, ' ', *intl_, *user_)) {
        text_[static_cast<size_t>(first)] = ch;
        if (AutoAdvanceChar) host_->HostMoveToNextField();
      } else {
        Beep();
      }
      break;
    }
    case ccLeft: case ccWordLeft:
      if (AutoAdvanceLeftRight) host_->HostMoveToPrevField();
      break;
    case ccRight: case ccWordRight:
      if (AutoAdvanceLeftRight) host_->HostMoveToNextField();
      break;
    case ccUp: case ccDown: {
      const bool up = command == ccUp;
      if (AutoAdvanceUpDown) up ? host_->HostMoveToPrevField() : host_->HostMoveToNextField();
      else if (AutoAdvanceLeftRight) up ? host_->HostMoveToPrevField() : host_->HostMoveToNextField();
      break;
    }
    case ccInc: IncDecValue(true, 1); break;
    case ccDec: IncDecValue(true, -1); break;
    case ccPaste: {
      std::string t = msg.Text;
      // A paste the length of the field that starts like the field's text loses its literal
      // prefix. The first acceptable character is then taken.
      if (t.size() == maxLength_ && !t.empty() && t[0] == text_[0]) t.erase(0, static_cast<size_t>(first));
      for (char ch : t)
        if (IsValidMaskChar(MaskAt(first), ch, true, ' ', *intl_, *user_)) {
          text_[static_cast<size_t>(first)] = ch;
          break;
        }
      break;
    }
    case ccRestore: Restore(); keepSel = true; break;
    case ccCtrlChar: SetFlag(efsCtrlCharPending, true); break;
    case ccDel: case ccCopy: case ccNothing: case PartialPair: case ccMouse: break;
    case ccExtendEnd: case ccExtendHome: case ccExtendLeft: case ccExtendRight: case ccExtWordLeft:
    case ccExtWordRight: case ccMouseMove: case ccDblClk:
      SetSelection(0, maxLength_);
      keepSel = true;
      break;
    default: SetFlag(efsKeyNotHandled, true); break;
  }
  caret_ = first;
  if (!keepSel) CollapseSelection();
  host_->HostUpdateScroll();
  if (text_ != before) Changed();
  host_->HostInvalidate();
}

}  // namespace controls
