// The numeric field (see numeric_field_model.h).
#include "controls/numeric_field_model.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "controls/command_codes.h"
#include "controls/component_strings.h"
#include "controls/mask_chars.h"
#include "controls/ovc_exceptions.h"

namespace controls {

namespace {

// Sizes ShortestText's buffer at four times this, 160 characters. A fixed-form double longer than
// that makes to_chars fail, and the text then comes from FormatFixed(v, 0).
constexpr int kMaxShortestDigits = 40;

// The selection-extending commands. ExecuteEdit answers each of them by selecting the whole field,
// because this number is only ever edited at its end.
bool IsExtend(uint16_t c) {
  switch (c) {
    case ccExtendLeft: case ccExtendRight: case ccExtendHome: case ccExtendEnd: case ccExtWordLeft:
    case ccExtWordRight:
      return true;
    default: return false;
  }
}

// The shortest text that reads back as `v` ("12.5", "0.1"), never in exponent form.
std::string ShortestText(long double v) {
  // The value is narrowed to double first. Fixed form with no precision gives the shortest digits
  // that read back to the same double, so 12.5 gives "12.5". Only a value too long for the buffer
  // makes the call fail.
  char buf[kMaxShortestDigits * 4];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed);
  if (ec != std::errc()) return FormatFixed(v, 0);
  return std::string(buf, end);
}

// A number as a person pastes it: the sign apart, the digits with '.' for the point and
// without leading zeros in the integer part or trailing zeros in the fraction ("" for 0).
struct PastedNumber {
  bool negative = false;
  // Holds only '0'..'9' and at most one '.', as produced by PlainDigits and then trimmed.
  std::string digits;
};

// Strips spaces only, not tabs. An empty or all-blank text gives an empty view.
std::string_view TrimmedBlanks(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Digits with at most one `decimalChar`, at least one digit; nullopt for anything else.
std::optional<std::string> PlainDigits(std::string_view body, char decimalChar) {
  // The user's decimal character becomes '.'. With ',' as the decimal character, "12,50" gives
  // "12.50", "1,2,3" gives nullopt (second point) and "," alone gives nullopt (no digit).
  std::string out;
  bool point = false, digit = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      out += c;
      digit = true;
    } else if (c == decimalChar && !point) {
      out += '.';
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return out;
}

// At most one sign form applies, tried in this order: parentheses, a leading '+' or '-', a
// trailing '-'. A sign left inside the body fails PlainDigits, so "(-5)" and "-5-" are not
// numbers. Trace: "( 012.50 )" becomes negative with body "012.50", then "12.50", then "12.5".
std::optional<PastedNumber> ReadPastedNumber(std::string_view text, char decimalChar) {
  std::string_view body = TrimmedBlanks(text);
  PastedNumber n;
  if (body.size() >= 2 && body.front() == '(' && body.back() == ')') {
    n.negative = true;
    body = TrimmedBlanks(body.substr(1, body.size() - 2));
  } else if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
    n.negative = body.front() == '-';
    body.remove_prefix(1);
  } else if (!body.empty() && body.back() == '-') {
    n.negative = true;
    body.remove_suffix(1);
  }
  const std::optional<std::string> digits = PlainDigits(body, decimalChar);
  if (!digits) return std::nullopt;
  std::string d = *digits;
  // find_first_not_of gives npos for "000", and the min turns that into erasing everything. "0.5"
  // keeps its point and becomes ".5", the form number_ holds.
  d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
  // Trailing zeros go only when there is a point, so "100" keeps its zeros. d.back() is safe here
  // because d still holds the '.'. "5.00" becomes "5." and then "5".
  if (d.find('.') != std::string::npos) {
    while (d.back() == '0') d.pop_back();
    if (d.back() == '.') d.pop_back();
  }
  n.digits = d;
  // A negative zero ("-0", "(0.00)") becomes plain zero.
  if (d.empty()) n.negative = false;
  return n;
}

}  // namespace

// Starts as a LongInt field over a ten-position '#' mask. The text is built from NumberText, which
// gives "0" for the empty number.
TNumericFieldModel::TNumericFieldModel() : TPictureModel(fkNumeric) {
  dataType_ = fdLongInt;
  // The field type is the mark plus the data type's offset from fdLongInt. SetDataType keeps the
  // same relation.
  fieldType_ = kNumericTypeMark + 0;
  CaretToEnd = false;
  InsertPushes = false;
  TrimBlanks = false;
  rangeLow_ = DefaultRangeLow(fdLongInt);
  rangeHigh_ = DefaultRangeHigh(fdLongInt);
  SetPictureMaskText("##########");
  RebuildText();
}

// Signed integer types get 'i', which also takes '-'. Unsigned ones get '9'. Float types fall to
// '#', which also takes '-' and '.'.
std::string TNumericFieldModel::DefaultMask(uint8_t t) {
  switch (t) {
    case fdLongInt: case fdComp: return "iiiiiiiiii";
    case fdWord: return "99999";
    case fdSmallInt: return "iiiiii";
    case fdByte: return "999";
    case fdShortInt: return "iiii";
    default: return "##########";
  }
}

void TNumericFieldModel::SetDataType(uint8_t t) {
  // Checked before anything changes, so a refused type leaves the field as it was.
  if (!IsNumericType(t)) throw EOvcException(GetComponentString(34188));
  dataType_ = t;
  fieldType_ = static_cast<uint8_t>(kNumericTypeMark + (t - fdLongInt));
  rangeLow_ = DefaultRangeLow(t);
  rangeHigh_ = DefaultRangeHigh(t);
  SetPictureMaskText(DefaultMask(t));
  SetFlag(efsFloatType, IsFloatType(t));
  // A new type discards the number; the field then shows 0.
  ClearNumber();
  RebuildText();
}

// An empty mask or the current one is ignored. The number is saved as text and then re-entered
// through PasteNumber, so what the new mask cannot hold is dropped. Example: "12345" under mask
// "999" keeps "123".
void TNumericFieldModel::SetPictureMask(const std::string& mask) {
  if (mask.empty() || mask == pictureMask_) return;
  const std::string keep = NumberText();
  SetPictureMaskText(mask);
  number_.clear();
  negative_ = false;
  PasteNumber(keep);
  RebuildText();
}

// --- The number and its text ------------------------------------------------------------

std::string TNumericFieldModel::NumberText() const {
  std::string s = number_.empty() ? "0" : number_;
  // Supplies the integer zero the stored form leaves out: a negative ".5" reads "-0.5".
  if (s[0] == '.') s.insert(0, "0");
  if (negative_) s.insert(0, "-");
  return s;
}

// The display text is always rebuilt from the number. MergeWithPicture lays it into the mask.
void TNumericFieldModel::RebuildText() { text_ = MergeWithPicture(NumberText()); }

void TNumericFieldModel::ClearNumber() {
  number_.clear();
  negative_ = false;
}

// The inverse of RebuildText, used after commands that change text_ by other paths: TransferData,
// Restore and focus entry. All blanks go, and the sign counts only as the first character. Trace:
// "  -012.50" gives a negative "12.5".
void TNumericFieldModel::ReadNumberFromText() {
  std::string s = StripPicture(text_);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  negative_ = !s.empty() && s[0] == '-';
  if (negative_) s.erase(0, 1);
  const size_t nz = s.find_first_not_of('0');
  // An all-zero text leaves npos, and then everything is erased, giving the empty number.
  s.erase(0, nz == std::string::npos ? s.size() : nz);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  number_ = s;
  if (number_.empty()) negative_ = false;
}

// Integer types are read as a 32-bit integer in the radix of the mask. Others go through
// ParseFloat. On false, callers treat the value as 0 or as invalid.
bool TNumericFieldModel::ParseValue(long double& v) const {
  std::string s = StripPicture(text_);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  if (IsIntegerType(dataType_)) {
    int32_t i = 0;
    if (!TextToLongInt(s, RadixOfMask(mask_), i)) return false;
    v = i;
    return true;
  }
  return ParseFloat(s, v, true);
}

// Counts editable positions before the decimal point, or over the whole mask when it has none.
// Four editable positions before the point and two after give 4 here and 2 from FracCapacity.
int TNumericFieldModel::IntCapacity() const {
  const int dp = DecimalPos();
  const int end = dp >= 0 ? dp : maxLength_;
  int n = 0;
  for (int i = 0; i < end; ++i)
    if (Flag(i) == mfEditable) ++n;
  return n;
}

int TNumericFieldModel::FracCapacity() const {
  const int dp = DecimalPos();
  // Without a point the fraction is limited only by the total-length check in AcceptChar.
  if (dp < 0) return maxLength_;
  int n = 0;
  for (int i = dp + 1; i < maxLength_; ++i)
    if (Flag(i) == mfEditable) ++n;
  return n;
}

// --- Values -----------------------------------------------------------------------------

uint16_t TNumericFieldModel::TransferData(std::span<uint8_t> data, bool get) {
  // An empty span transfers nothing and returns 0; a short one throws. On get, text that does not
  // parse stores 0. Integers are truncated through int64 into DataSize little-endian bytes. A
  // float its type refuses is stored as 0.
  if (data.empty()) return 0;
  if (data.size() < DataSize()) throw EInvalidDataType();
  const uint8_t t = dataType_;
  if (get) {
    long double v = 0;
    if (!ParseValue(v)) v = 0;
    if (IsIntegerType(t)) WriteLE(data.first(DataSize()), static_cast<int64_t>(v));
    else if (!WriteFloatValue(t, v, data)) WriteFloatValue(t, 0, data);
    return DataSize();
  }
  std::string s;
  if (IsIntegerType(t)) {
    s = std::to_string(ReadLE(data.first(DataSize()), IntTypeSigned(t)));
  } else {
    const long double v = ReadFloatValue(t, data);
    // The text is chosen as follows: Comp has no fraction; a mask with a point gets as many
    // decimals as it has fraction positions; otherwise DecimalPlaces when set, else the shortest
    // form.
    const int dp = DecimalPos();
    if (t == fdComp) s = FormatFixed(v, 0);
    else if (dp >= 0) s = FormatFixed(v, FracCapacity());
    else if (DecimalPlaces != 0) s = FormatFixed(v, DecimalPlaces);
    else s = ShortestText(v);
  }
  ClearNumber();
  // The text is then entered as typing would enter it, so digits beyond the mask's capacity are
  // dropped.
  PasteNumber(s);
  RebuildText();
  // IncDecValue sets efsValidating, which skips this block. A step then keeps the modified state
  // and the selection, as an edit does.
  if (!Has(efsValidating)) {
    SetModified(false);
    CollapseSelection();
    if (!Has(efsHasFocus)) SetFlag(efsInvalid, false);
    host_->HostInvalidate();
  }
  return DataSize();
}

// CheckNumber's code goes through RunUserValidation, which gives the final result.
uint16_t TNumericFieldModel::ValidateValue() { return RunUserValidation(CheckNumber()); }

// Integers are compared with the range cells as integers. Floats must also be storable in their
// type; the 10-byte scratch buffer is written only to learn that.
uint16_t TNumericFieldModel::CheckNumber() const {
  const uint8_t t = dataType_;
  uint16_t code = oeOk;
  long double v = 0;
  if (!ParseValue(v)) {
    code = oeInvalidNumber;
  } else if (IsIntegerType(t)) {
    if (v < RangeCellInt(rangeLow_) || v > RangeCellInt(rangeHigh_)) code = oeRangeError;
  } else {
    std::array<uint8_t, 10> b{};
    if (v < RangeCellFloat(t, rangeLow_) || v > RangeCellFloat(t, rangeHigh_) || !WriteFloatValue(t, v, b))
      code = oeRangeError;
  }
  return code;
}

// The wrap argument is not used. A step that would leave the range, or text that does not parse,
// does nothing and gives no beep. Example: Byte 255 with high 255, plus 1, gives 256, which is
// over the range, so nothing changes.
void TNumericFieldModel::IncDecValue(bool wrap, long double delta) {
  (void)wrap;
  long double v = 0;
  if (!ParseValue(v)) return;
  const uint8_t t = dataType_;
  const long double x = v + delta;
  const long double lo = IsIntegerType(t) ? RangeCellInt(rangeLow_) : RangeCellFloat(t, rangeLow_);
  const long double hi = IsIntegerType(t) ? RangeCellInt(rangeHigh_) : RangeCellFloat(t, rangeHigh_);
  if (x < lo || x > hi) return;
  std::array<uint8_t, 10> b{};
  if (IsIntegerType(t)) WriteLE(std::span<uint8_t>(b.data(), DataSize()), static_cast<int64_t>(x));
  else if (!WriteFloatValue(t, x, b)) return;
  state_ |= efsValidating;  // keep the modified flags: this is an edit
  TransferData(std::span<uint8_t>(b.data(), DataSize()), false);
  state_ &= ~efsValidating;
}

// --- Editing ------------------------------------------------------------------------------

void TNumericFieldModel::Advance(bool forward, bool typed) {
  // Moving back depends only on AutoAdvanceLeftRight. Moving forward depends on AutoAdvanceChar
  // after typing and on AutoAdvanceLeftRight otherwise.
  if (!forward) {
    if (AutoAdvanceLeftRight) host_->HostMoveToPrevField();
    return;
  }
  if (typed ? AutoAdvanceChar : AutoAdvanceLeftRight) host_->HostMoveToNextField();
}

// The number only grows at its end, as on a calculator. A blank is always refused. The point is
// taken once, and only for non-integer types with fraction room.
bool TNumericFieldModel::AcceptChar(char ch) {
  const int dot = static_cast<int>(number_.find('.'));
  const bool hasDot = dot >= 0;
  if (ch == ' ') return false;
  if (ch == '.') {
    if (hasDot || FracCapacity() == 0 || IsIntegerType(dataType_)) return false;
    number_ += '.';
    return true;
  }
  const int intDigits = hasDot ? dot : static_cast<int>(number_.size());
  if (ch == '-') {
    // A second '-' clears the sign again. The sign needs a free integer position: with IntCapacity
    // 4, "123" takes it but "1234" does not.
    if (negative_) {
      negative_ = false;
      return true;
    }
    // The sign takes a position of the integer part.
    if (Length() >= maxLength_ || intDigits + 1 > IntCapacity()) return false;
    negative_ = true;
    return true;
  }
  if (ch < '0' || ch > '9') return false;
  const bool full = Length() >= maxLength_;
  // A one-position field replaces its digit instead of refusing it, so it can be retyped without
  // deleting first.
  if (full && maxLength_ == 1) {
    number_ = std::string(1, ch);
    return true;
  }
  if (full) return false;
  // Each side of the point has its own limit, and the sign counts against the integer side.
  if (hasDot ? static_cast<int>(number_.size()) - dot - 1 >= FracCapacity()
             : intDigits + (negative_ ? 1 : 0) >= IntCapacity())
    return false;
  // A leading zero is not stored but counts as accepted, so typing '0' into an empty field gives
  // no beep and the field still shows 0.
  if (ch == '0' && number_.empty()) return true;
  number_ += ch;
  return true;
}

void TNumericFieldModel::TypeChar(char ch) {
  // Each character is gated by efsCharAccepted, which this call clears.
  if (!Has(efsCharAccepted)) return;
  SetFlag(efsCharAccepted, false);
  if (static_cast<unsigned char>(ch) < ' ') {
    Beep();
    return;
  }
  // Typing over a selection replaces the whole number.
  if (selEnd_ > selStart_) {
    ClearNumber();
    CollapseSelection();
  }
  // The user's decimal character becomes '.'. A '.' typed while another decimal character is in
  // use is ignored silently.
  if (ch == intl_->DecimalChar) ch = '.';
  else if (ch == '.') return;  // another decimal character is in use
  // '-' is still let through on a full field because it may clear the sign. A one-position field
  // goes on to AcceptChar, which replaces its digit.
  if (ch != '-' && Length() + 1 > maxLength_ && maxLength_ > 1) {
    if (AutoAdvanceChar) host_->HostMoveToNextField();
    else Beep();
    return;
  }
  if (!MaskTakes(ch) || !AcceptChar(ch)) {
    Beep();
    return;
  }
  // Filling the last position moves on when AutoAdvanceChar is set.
  if (ch != '-' && Length() == maxLength_ && AutoAdvanceChar) host_->HostMoveToNextField();
}

bool TNumericFieldModel::MaskTakes(char ch) const {
  // Digits enter at the right, so every character is judged by the mask character of the last
  // editable position.
  const char maskChar = MaskAt(LastEditablePos());
  if (ch == '.') return MaskHas('.') || maskChar == '#';
  // Checked on a copy with no case rule, so `ch` itself never changes.
  char probe = ch;
  return IsValidMaskChar(maskChar, probe, false, ' ', *intl_, *user_);
}

void TNumericFieldModel::PasteWholeNumber(const std::string& text, bool hadSelection) {
  // A blank paste clears the number only when something was selected. Any other paste always
  // replaces the number, selected or not.
  if (TrimmedBlanks(text).empty()) {
    if (hadSelection) ClearNumber();
    return;
  }
  const std::string keptNumber = number_;
  const bool keptNegative = negative_;
  const std::optional<PastedNumber> pasted = ReadPastedNumber(text, intl_->DecimalChar);
  // Typed in as a person would: the sign first, then the digits, each one checked.
  ClearNumber();
  // Each character must pass both checks.
  bool ok = pasted.has_value();
  if (ok && pasted->negative) ok = MaskTakes('-') && AcceptChar('-');
  if (ok)
    for (char ch : pasted->digits) {
      ok = MaskTakes(ch) && AcceptChar(ch);
      if (!ok) break;
    }
  if (ok) {
    RebuildText();
    // Comparing with the pasted digits catches digits that AcceptChar returned true for without
    // storing. The range check then runs on the new text. Trace: "(12)" is typed as '-', '1', '2'.
    ok = number_ == pasted->digits && CheckNumber() == oeOk;
  }
  if (ok) return;
  // Any failure puts back both the number and its text.
  number_ = keptNumber;
  negative_ = keptNegative;
  RebuildText();
  Beep();
}

// state_ is saved and restored around the loop. A '-' after the number has begun, or a second '-',
// is skipped so it cannot clear the sign. Leading zeros are skipped. Characters that AcceptChar
// refuses are dropped without a beep.
void TNumericFieldModel::PasteNumber(const std::string& text) {
  const uint32_t keep = state_;
  for (char ch : text) {
    if (ch == intl_->DecimalChar) ch = '.';
    if (ch == '-' && (!number_.empty() || negative_)) continue;
    if (ch == '0' && number_.empty()) continue;
    AcceptChar(ch);
  }
  state_ = keep;
}

void TNumericFieldModel::ExecuteEdit(uint16_t command, TEditMsg& msg) {
  // NoCommand marks the key unhandled and allows the next character.
  if (command == NoCommand) {
    state_ |= efsKeyNotHandled | efsCharAccepted;
    return;
  }
  const std::string beforeNumber = number_;
  const bool beforeNeg = negative_;
  const std::string beforeText = text_;
  const bool hadSel = selEnd_ > selStart_;
  bool keepSel = false;
  switch (command) {
    case ccChar: TypeChar(msg.Ch); break;
    case ccBack: case ccDel:
      // Backspace and Delete both remove the last stored character, because there is no caret
      // position inside the number. A lone "0" counts as empty, so the sign goes with it.
      if (hadSel) ClearNumber();
      else if (!number_.empty()) number_.pop_back();
      if (number_ == "0") number_.clear();
      if (number_.empty()) negative_ = false;
      break;
    case ccCut: case ccDelWord:
      if (hadSel) ClearNumber();
      break;
    case ccDelLine: ClearNumber(); break;
    // Inc and Dec change text_ through TransferData, so the number is read back afterwards.
    case ccDec: IncDecValue(false, -1); ReadNumberFromText(); break;
    case ccInc: IncDecValue(false, 1); ReadNumberFromText(); break;
    // Up and Down move to another field, or step the value, or otherwise act like Left and Right,
    // with Down moving forward.
    case ccDown: case ccUp: {
      const bool up = command == ccUp;
      if (AutoAdvanceUpDown) up ? host_->HostMoveToPrevField() : host_->HostMoveToNextField();
      else if (ArrowIncDec && !ReadOnly) {
        IncDecValue(false, up ? 1 : -1);
        ReadNumberFromText();
      } else {
        Advance(!up, false);
      }
      break;
    }
    case ccLeft: case ccWordLeft: Advance(false, false); break;
    case ccRight: case ccWordRight: Advance(true, false); break;
    case ccIns:
      if (!ForceOvertype) SetFlag(efsInsertMode, !InsertMode());
      break;
    case ccPaste: PasteWholeNumber(msg.Text, hadSel); break;
    case ccRestore:
      // Restore resets text_, so the number is read back from it.
      Restore();
      ReadNumberFromText();
      break;
    // Caret commands do nothing because the caret stays at the end.
    case ccHome: case ccEnd: case ccCopy: case ccCtrlChar: case ccNothing: case PartialPair: break;
    case ccMouse: break;
    case ccDblClk: case ccMouseMove:
      // Double-click selects everything. A mouse move only keeps a selection that already exists.
      if (command == ccDblClk) {
        SelectAll();
        keepSel = true;
      } else {
        keepSel = hadSel;
      }
      break;
    default:
      if (IsExtend(command)) {
        SelectAll();
        keepSel = true;
      } else {
        SetFlag(efsKeyNotHandled, true);
      }
  }
  // Text is rebuilt only when the number or sign changed. Changed fires only when the visible text
  // differs.
  if (number_ != beforeNumber || negative_ != beforeNeg) RebuildText();
  MoveCaretToEnd();
  if (!keepSel) CollapseSelection();
  host_->HostUpdateScroll();
  if (text_ != beforeText) Changed();
  host_->HostInvalidate();
}

// The caret sits just past the last position.
void TNumericFieldModel::MoveCaretToEnd() { caret_ = maxLength_; }

// The requested position is ignored. The caret moves only while the field has focus.
void TNumericFieldModel::SetCaretPosition(int) {
  if (!Has(efsHasFocus)) return;
  MoveCaretToEnd();
  host_->HostUpdateScroll();
}

void TNumericFieldModel::EnterFocus(bool byMouse, bool keepModified) {
  // The number is read from the shown text before the base class runs, so editing starts from the
  // displayed value. The caret is then put back at the end.
  ReadNumberFromText();
  TPictureModel::EnterFocus(byMouse, keepModified);
  MoveCaretToEnd();
}

std::string TNumericFieldModel::GetDisplayString() const {
  // The base string has one character for each mask character other than 'p' and 'g'; k walks it
  // alongside the mask.
  std::string base = TEntryFieldModel::GetDisplayString();
  if (Uninitialized && !Has(efsHasFocus)) return std::string();
  const bool neg = base.find('-') != std::string::npos;
  std::string out;
  size_t k = 0;
  for (char m : pictureMask_) {
    // 'p' turns the minus signs already written, and any still to come, into '(' and closes with
    // ')'. Trace: mask "iiiip", base " -12" gives " (12)", then "(12)".
    if (m == 'p') {
      if (neg) {
        std::replace(out.begin(), out.end(), '-', '(');
        std::replace(base.begin() + static_cast<long>(k), base.end(), '-', '(');
        out += ')';
      } else {
        out += ' ';
      }
    } else if (m == 'g') {
      out += neg ? '-' : ' ';
      std::replace(out.begin(), out.end(), '-', ' ');
      if (neg) out.back() = '-';
      std::replace(base.begin() + static_cast<long>(k), base.end(), '-', ' ');
    } else if (k < base.size()) {
      out += base[k++];
    }
  }
  // The result is trimmed, and an all-blank result becomes empty.
  const size_t a = out.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return out.substr(a, out.find_last_not_of(' ') - a + 1);
}

}  // namespace controls
