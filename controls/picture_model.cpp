// Picture-mask editing (see picture_model.h): positions, merging and stripping, and the
// mask model's editing commands.
#include "controls/picture_model.h"

#include <algorithm>
#include <string_view>

#include "controls/date_util.h"
#include "controls/mask_chars.h"

namespace controls {

namespace {

// Mask bytes in this inclusive range are literals that MergeWithPicture replaces with the user's
// substitution character for that byte.
constexpr uint8_t kFirstSubst = 241, kLastSubst = 248;
// Passed to ForceCase as the previous character.
constexpr char kNoPrevChar = static_cast<char>(255);

bool IsSubst(char c) {
  const uint8_t u = static_cast<uint8_t>(c);
  return u >= kFirstSubst && u <= kLastSubst;
}

// Removes every 'p' and 'g', leaving the mask that positions are counted on.
std::string WithoutMarkers(const std::string& mask) {
  std::string m;
  for (char c : mask)
    if (c != 'p' && c != 'g') m += c;
  return m;
}

}  // namespace

TPictureModel::TPictureModel(uint8_t fieldKind) : TEntryFieldModel(fieldKind) {
  RebuildWorkingMask();
  AnalyseMask();
}

void TPictureModel::SetPictureMaskText(const std::string& mask) {
  // The stored mask is capped at kMaxText characters. Numeric kinds keep their 'p' and 'g' markers
  // in pictureMask_, but the length is always measured without them.
  pictureMask_ = mask.substr(0, kMaxText);
  const std::string working = WithoutMarkers(pictureMask_);
  if (!IsNumericKind()) pictureMask_ = working;
  const uint16_t len = static_cast<uint16_t>(std::max<size_t>(1, working.size()));
  // Non-numeric kinds only grow; numeric kinds match the mask exactly. A numeric "99p9" gives a
  // working mask of "999" and maxLength_ 3.
  if (maxLength_ < len || (IsNumericKind() && maxLength_ != len)) maxLength_ = len;
  // Cleared so that RebuildWorkingMask merges a fresh blank picture at the new length.
  text_.clear();
  RebuildWorkingMask();
  AnalyseMask();
  SetFlag(efsHexChars, MaskHas('K'));
  SetFlag(efsOctalChars, MaskHas('O'));
  SetFlag(efsBinaryChars, MaskHas('b'));
  SetFlag(efsNumericKind, IsNumericKind());
  SetFlag(efsFloatType, IsFloatType(dataType_));
  caret_ = selStart_ = selEnd_ = selAnchor_ = 0;
}

void TPictureModel::SetMaxLength(uint16_t value) {
  const uint16_t len = static_cast<uint16_t>(std::max<size_t>(1, WithoutMarkers(pictureMask_).size()));
  // The field can never be shorter than the mask, and is at least 1.
  TEntryFieldModel::SetMaxLength(std::max(value, len));
  RebuildWorkingMask();
  AnalyseMask();
}

void TPictureModel::RebuildWorkingMask() {
  mask_ = WithoutMarkers(pictureMask_);
  // An empty mask becomes "X". A short mask is extended with its last character, so "99" at length
  // 5 becomes "99999".
  if (mask_.empty()) mask_ = "X";
  if (mask_.size() > maxLength_) mask_.resize(maxLength_);
  while (mask_.size() < maxLength_) mask_ += mask_.back();
  BuildMaskFlags();
  if (text_.size() != maxLength_) text_ = MergeWithPicture("");
}

void TPictureModel::BuildMaskFlags() {
  // One flag per position plus a literal sentinel at index maxLength_, which the counts below
  // exclude.
  flags_.assign(static_cast<size_t>(maxLength_) + 1, mfLiteral);
  for (size_t i = 0; i < maxLength_; ++i) {
    const char m = mask_[i];
    // '$' and ',' are floating positions that hold digits, currency or separators depending on the
    // value.
    flags_[i] = IsEditableMaskChar(m) ? mfEditable : (m == '$' || m == ',') ? mfFloating : mfLiteral;
  }
  floatCount_ = static_cast<int>(std::count(flags_.begin(), flags_.end() - 1, mfFloating));
}

void TPictureModel::AnalyseMask() {
  BuildMaskFlags();
  // The mask is all-editable only with no literal and no floating position; otherwise the options
  // are adjusted for literals.
  const bool allEditable = std::count(flags_.begin(), flags_.end() - 1, mfLiteral) == 0 && floatCount_ == 0;
  SetFlag(efsAllEditable, allEditable);
  if (!allEditable) AdjustOptions();
}

uint8_t TPictureModel::Flag(int pos) const {
  // Positions outside the field read as literal, so scans stop at the edges.
  return pos >= 0 && pos < static_cast<int>(maxLength_) && static_cast<size_t>(pos) < flags_.size() ? flags_[static_cast<size_t>(pos)] : uint8_t{mfLiteral};
}

char TPictureModel::MaskAt(int pos) const {
  return pos >= 0 && pos < static_cast<int>(mask_.size()) ? mask_[static_cast<size_t>(pos)] : 0;
}

bool TPictureModel::NumericLike() const {
  // Decides which of MergeWithPicture's two layouts is used.
  return floatCount_ > 0 || IsNumericKind() || MaskHas('K') || MaskHas('O') || MaskHas('b') || MaskHas('.') ||
         MaskHas('c') || MaskHas('C');
}

bool TPictureModel::NumberOnly() const {
  // Mask characters that take nothing but the characters of a number.
  static constexpr std::string_view kNumberMaskChars = "9i#EKOb";
  bool editable = false;
  for (int i = 0; i < maxLength_; ++i) {
    if (Flag(i) != mfEditable) continue;
    if (kNumberMaskChars.find(MaskAt(i)) == std::string_view::npos) return false;
    editable = true;
  }
  // False for a mask with no editable positions at all.
  return editable;
}

int TPictureModel::FirstEditablePos() const {
  for (int i = 0; i < maxLength_; ++i)
    if (Flag(i) != mfLiteral) return std::min<int>(i + floatCount_, LastEditablePos());
  return 0;
}

bool TPictureModel::IsEmpty() const {
  // Only editable positions count; floating and literal positions are ignored.
  for (int i = 0; i < maxLength_ && static_cast<size_t>(i) < text_.size(); ++i)
    if (Flag(i) == mfEditable && text_[static_cast<size_t>(i)] != ' ') return false;
  return true;
}

int TPictureModel::LastEditablePos() const {
  for (int i = maxLength_ - 1; i >= 0; --i)
    if (Flag(i) != mfLiteral) return i;
  return 0;
}

int TPictureModel::EndOfText() const {
  const int first = FirstEditablePos();
  int i = LastEditablePos();
  while (i >= first && (IsLiteral(i) || text_[static_cast<size_t>(i)] == ' ')) --i;
  return std::max(i + 1, first);
}

int TPictureModel::DecimalPos() const {
  const size_t p = mask_.find('.');
  // The first '.' in the mask is used; there is none when it lies past the last editable position.
  if (p == std::string::npos || static_cast<int>(p) > LastEditablePos()) return -1;
  return static_cast<int>(p);
}

int TPictureModel::GroupStart(int pos) const {
  const int first = FirstEditablePos();
  while (pos - 1 >= first && !IsLiteral(pos - 1)) --pos;
  return pos;
}

int TPictureModel::GroupEnd(int pos) const {
  const int last = LastEditablePos();
  while (pos + 1 <= last && !IsLiteral(pos + 1)) ++pos;
  return pos;
}

int TPictureModel::RightOverLiterals(int pos) const {
  const int last = LastEditablePos();
  while (pos <= last && IsLiteral(pos)) ++pos;
  return pos;
}

int TPictureModel::LeftOverLiterals(int pos) const {
  const int first = FirstEditablePos();
  while (pos > first && IsLiteral(pos)) --pos;
  return std::max(pos, first);
}

// --- Merge and strip ------------------------------------------------------------------

std::string TPictureModel::MergeWithPicture(const std::string& valueIn) const {
  // The literal phase comes first. The first 'c' run gets the left currency right-aligned, and the
  // first 'C' run gets the right currency left-aligned, cut to the run's length. Three 'c' with
  // "$" give "  $", and later runs keep the mask letter.
  const size_t n = maxLength_;
  std::string out(n, ' ');
  // Literals first: currency runs, substitution characters, the mask's own characters.
  bool leftDone = false, rightDone = false;
  for (size_t i = 0; i < n; ++i) {
    const char m = mask_[i];
    if (Flag(static_cast<int>(i)) != mfLiteral) continue;
    out[i] = IsSubst(m) ? user_->SubstChar(static_cast<uint8_t>(m)) : m;
    if ((m == 'c' && !leftDone) || (m == 'C' && !rightDone)) {
      size_t e = i;
      while (e < n && mask_[e] == m) ++e;
      const std::string& cur = m == 'c' ? intl_->CurrencyLtStr : intl_->CurrencyRtStr;
      const size_t run = e - i;
      std::string fill(run, ' ');
      const std::string c = cur.substr(0, run);
      if (m == 'c') fill.replace(run - c.size(), c.size(), c);
      else fill.replace(0, c.size(), c);
      out.replace(i, run, fill);
      (m == 'c' ? leftDone : rightDone) = true;
      i = e - 1;
    }
  }
  // Text layout: value characters fill non-literal positions left to right, or from the right with
  // RightJustify. Missing characters become spaces, and each one is forced to its mask character's
  // case.
  if (!NumericLike()) {
    std::string value = valueIn;
    // A float value longer than the field loses its trailing zeros first.
    if (Has(efsFloatType) && value.size() > n && value.find('.') != std::string::npos) {
      while (!value.empty() && value.back() == '0') value.pop_back();
    }
    auto place = [&](size_t i, size_t vi) {
      char ch = vi < value.size() ? value[vi] : ' ';
      ForceCase(mask_[i], kNoPrevChar, ch, *user_);
      out[i] = ch;
    };
    if (!RightJustify) {
      size_t vi = 0;
      for (size_t i = 0; i < n; ++i)
        if (Flag(static_cast<int>(i)) != mfLiteral) place(i, vi++);
    } else {
      size_t taken = 0;
      for (size_t i = n; i-- > 0;) {
        if (Flag(static_cast<int>(i)) == mfLiteral) continue;
        if (taken < value.size()) place(i, value.size() - 1 - taken++);
        else out[i] = ' ';
      }
    }
    // Every '.' in the output, literals included, becomes the locale's decimal character.
    if (Has(efsFloatType)) std::replace(out.begin(), out.end(), '.', intl_->DecimalChar);
    return out;
  }
  // A number laid right to left from the decimal point.
  std::string v = valueIn;
  v.erase(0, v.find_first_not_of(' ') == std::string::npos ? v.size() : v.find_first_not_of(' '));
  while (!v.empty() && v.back() == ' ') v.pop_back();
  // A leading '-' is taken off as the sign and placed later.
  bool neg = !v.empty() && v[0] == '-';
  if (neg) v.erase(0, 1);
  const int dp = DecimalPos();
  std::string intPart = v, frac;
  if (dp >= 0) {
    const size_t p = v.find('.');
    if (p != std::string::npos) intPart = v.substr(0, p), frac = v.substr(p + 1);
    size_t j = 0;
    // Fraction digits fill left to right after the point, padded with '0', and extras are dropped.
    for (size_t i = static_cast<size_t>(dp) + 1; i < n; ++i)
      if (Flag(static_cast<int>(i)) != mfLiteral) out[i] = j < frac.size() ? frac[j++] : '0';
    out[static_cast<size_t>(dp)] = intl_->DecimalChar;
  }
  const bool radixMask = MaskHas('K') || MaskHas('O') || MaskHas('b');
  const int lastDollar = static_cast<int>(mask_.rfind('$') == std::string::npos ? -1 : mask_.rfind('$'));
  size_t dollars = 0;
  for (size_t i = 0, run = 0; i < mask_.size(); ++i) {
    run = mask_[i] == '$' ? run + 1 : 0;
    dollars = std::max(dollars, run);
  }
  // The currency is CurrencyLtStr cut to the longest '$' run, and is shown only for a non-empty
  // value.
  std::string cur = (MaskHas('$') && !v.empty()) ? intl_->CurrencyLtStr.substr(0, dollars) : std::string();
  size_t k = intPart.size();
  size_t ci = cur.size();
  const int start = dp >= 0 ? dp - 1 : static_cast<int>(n) - 1;
  // Integer digits fill right to left, and only to the right of the last '$'. Once digits run out,
  // positions take currency characters, then the sign once, then '0' for radix masks or a space.
  // With "999.99" and "-3.5" this gives " -3.50".
  for (int i = start; i >= 0; --i) {
    const size_t u = static_cast<size_t>(i);
    const char m = mask_[u];
    const uint8_t f = Flag(i);
    if (f == mfLiteral) continue;
    // Separators are written only while digits remain; otherwise the position falls through to
    // currency, sign or blank.
    if (m == ',' && k > 0 && intl_->CommaChar != 0) {
      out[u] = intl_->CommaChar;
      continue;
    }
    if ((f == mfEditable || m == '$') && k > 0 && i > lastDollar) {
      out[u] = intPart[--k];
      continue;
    }
    if (ci > 0) out[u] = cur[--ci];
    else if (neg) out[u] = '-', neg = false;
    else out[u] = radixMask ? '0' : ' ';
  }
  // An empty integer part shows a '0' before the point, so an empty value under "999.99" gives "
  // 0.00".
  if (dp > 0 && out[static_cast<size_t>(dp) - 1] == ' ') out[static_cast<size_t>(dp) - 1] = '0';
  return out;
}

std::string TPictureModel::StripPicture(const std::string& editText) const {
  // Text of the wrong length is returned unchanged.
  if (editText.size() != maxLength_) return editText;
  const int dp = DecimalPos();
  std::string s;
  for (int i = 0; i < maxLength_; ++i)
    if (Flag(i) != mfLiteral || i == dp) s += editText[static_cast<size_t>(i)];
  if (MaskHas('$')) {
    size_t dollars = 0;
    for (size_t i = 0, run = 0; i < mask_.size(); ++i) {
      run = mask_[i] == '$' ? run + 1 : 0;
      dollars = std::max(dollars, run);
    }
    const std::string cur = intl_->CurrencyLtStr.substr(0, dollars);
    const size_t p = cur.empty() ? std::string::npos : s.find(cur);
    // Only the first occurrence of the cut currency string is removed.
    if (p != std::string::npos) s.erase(p, cur.size());
  }
  // Commas are removed only when the mask has ',' and CommaChar is non-zero, and either the Has
  // test on the float and numeric flags passes or there are floating positions.
  if (MaskHas(',') && intl_->CommaChar != 0 && Has(efsFloatType | efsNumericKind))
    s.erase(std::remove(s.begin(), s.end(), intl_->CommaChar), s.end());
  else if (MaskHas(',') && intl_->CommaChar != 0 && floatCount_ > 0)
    s.erase(std::remove(s.begin(), s.end(), intl_->CommaChar), s.end());
  if (dp >= 0) std::replace(s.begin(), s.end(), intl_->DecimalChar, '.');
  return s;
}

std::string TPictureModel::GetEditText() const { return StripPicture(text_); }

// Input is cut to the field length before merging.
void TPictureModel::SetEditText(const std::string& s) { text_ = MergeWithPicture(s.substr(0, maxLength_)); }

// Right-aligns the integer characters against the point and left-aligns the fraction, padding with
// '0'. "1  .5 " under "999.99" becomes "  1.50".
void TPictureModel::AlignDecimal() {
  const int dp = DecimalPos();
  if (dp < 0) return;
  const int first = FirstEditablePos();
  std::vector<int> intPos;
  std::string digits;
  // Starts floatCount_ before the first editable position so that floating positions take part.
  for (int i = std::max(0, first - floatCount_); i < dp; ++i) {
    if (IsLiteral(i)) continue;
    intPos.push_back(i);
    if (text_[static_cast<size_t>(i)] != ' ') digits += text_[static_cast<size_t>(i)];
  }
  for (size_t k = intPos.size(); k-- > 0;) {
    const size_t fromEnd = intPos.size() - 1 - k;
    text_[static_cast<size_t>(intPos[k])] = fromEnd < digits.size() ? digits[digits.size() - 1 - fromEnd] : ' ';
  }
  if (dp > 0 && !IsLiteral(dp - 1) && text_[static_cast<size_t>(dp) - 1] == ' ') text_[static_cast<size_t>(dp) - 1] = '0';
  std::vector<int> fracPos;
  std::string fdigits;
  for (int i = dp + 1; i < maxLength_; ++i) {
    if (IsLiteral(i)) continue;
    fracPos.push_back(i);
    if (text_[static_cast<size_t>(i)] != ' ') fdigits += text_[static_cast<size_t>(i)];
  }
  for (size_t k = 0; k < fracPos.size(); ++k) text_[static_cast<size_t>(fracPos[k])] = k < fdigits.size() ? fdigits[k] : '0';
}

// Decimals are the editable positions after the point, or DecimalPlaces when there is none. For
// "9,999.99" that is 2 decimals and 5 digits plus 3 (point and decimals), giving 8.
void TPictureModel::GetNumberLayout(int& digits, int& decimals) const {
  const int dp = DecimalPos();
  decimals = 0;
  if (dp >= 0) {
    for (int i = dp + 1; i < maxLength_; ++i)
      if (Flag(i) == mfEditable) ++decimals;
  } else {
    decimals = DecimalPlaces;
  }
  digits = 0;
  const int end = dp >= 0 ? dp : maxLength_;
  int i = 0;
  while (i < end && Flag(i) != mfEditable) ++i;
  for (; i < end; ++i)
    if (Flag(i) == mfEditable || mask_[static_cast<size_t>(i)] == ',') ++digits;
  if (decimals > 0) digits += decimals + 1;
}

std::string TPictureModel::RemoveFloatsFrom(const std::string& s) const {
  // The part before the point: its digits right-aligned over the editable and floating
  // positions, with the currency string and separators taken out.
  std::string out = s;
  const int dp = DecimalPos();
  const int end = dp >= 0 ? dp : maxLength_;
  std::vector<int> pos;
  std::string chars;
  for (int i = 0; i < end; ++i) {
    if (IsLiteral(i)) continue;
    pos.push_back(i);
    chars += s[static_cast<size_t>(i)];
  }
  std::string cur = intl_->CurrencyLtStr;
  // The whole CurrencyLtStr is removed, not a run-length cut; a space separator is not removed
  // here but is dropped with the other spaces. "$1,234.56" under "$9,999.99" becomes " 1234.56".
  if (MaskHas('$') && !cur.empty()) {
    size_t p = chars.find(cur);
    if (p != std::string::npos) chars.erase(p, cur.size());
  }
  if (intl_->CommaChar != 0 && intl_->CommaChar != ' ')
    chars.erase(std::remove(chars.begin(), chars.end(), intl_->CommaChar), chars.end());
  chars.erase(std::remove(chars.begin(), chars.end(), ' '), chars.end());
  for (size_t k = pos.size(); k-- > 0;) {
    const size_t fromEnd = pos.size() - 1 - k;
    out[static_cast<size_t>(pos[k])] = fromEnd < chars.size() ? chars[chars.size() - 1 - fromEnd] : ' ';
  }
  return out;
}

void TPictureModel::RemoveFloatingFormat() {
  const bool radix = MaskHas('K') || MaskHas('O') || MaskHas('b');
  // Masks with neither floating positions nor radix characters are left alone. Radix-only masks
  // set the flag without changing the text.
  if (floatCount_ == 0 && !radix) return;
  // Tells ExitFocus to merge the floating characters back.
  SetFlag(efsFloatFormatRemoved, true);
  if (floatCount_ > 0) text_ = RemoveFloatsFrom(text_);
  host_->HostInvalidate();
}

// --- Caret and focus ----------------------------------------------------------------------

void TPictureModel::MoveCaretToEnd() {
  // Moves past literals, but never beyond the last editable position.
  caret_ = EndOfText();
  const int last = LastEditablePos();
  while (caret_ < last && IsLiteral(caret_)) ++caret_;
}

void TPictureModel::CaretToHome() { caret_ = FirstEditablePos(); }

void TPictureModel::SetCaretPosition(int pos) {
  // Ignored without focus. A position before the field goes to the first editable one and a
  // position beyond it to last + 1; others move left over literals.
  if (!Has(efsHasFocus)) return;
  const int first = FirstEditablePos(), last = LastEditablePos();
  if (pos < first) caret_ = first;
  else if (pos <= last) caret_ = LeftOverLiterals(pos);
  else caret_ = last + 1;
  CollapseSelection();
  host_->HostUpdateScroll();
}

void TPictureModel::EnterFocus(bool byMouse, bool keepModified) {
  // The flags are rebuilt before the base focus handling reads them.
  BuildMaskFlags();
  TEntryFieldModel::EnterFocus(byMouse, keepModified);
}

void TPictureModel::ExitFocus(bool staysInForm) {
  // Alignment runs before the base ExitFocus, and only for modified picture fields with a point.
  if (Modified() && fieldKind_ == fkPicture && DecimalPos() >= 0) AlignDecimal();
  TEntryFieldModel::ExitFocus(staysInForm);
  if (Has(efsFloatFormatRemoved) && staysInForm) {
    SetFlag(efsFloatFormatRemoved, false);
    // Merging the stripped text again puts back the floating format removed during stepping.
    text_ = MergeWithPicture(StripPicture(text_));
    host_->HostInvalidate();
  }
}

std::string TPictureModel::GetDisplayString() const {
  std::string s = TEntryFieldModel::GetDisplayString();
  // An uninitialized field shows blanks until it has focus.
  if (Uninitialized && !Has(efsHasFocus)) return std::string(maxLength_, ' ');
  if (!PasswordMode && PadChar == ' ') return s;
  // Padding and password characters touch only editable positions: blanks become PadChar, and with
  // PasswordMode other characters become PasswordChar.
  for (int i = 0; i < static_cast<int>(s.size()); ++i) {
    if (Flag(i) != mfEditable) continue;
    char& c = s[static_cast<size_t>(i)];
    if (c == ' ') c = PadChar;
    else if (PasswordMode) c = PasswordChar;
  }
  return s;
}

void TPictureModel::AdjustOptions() {
  // A picture String field with any literal has RightJustify and TrimBlanks forced off, and the
  // base adjustment is skipped. The sentinel flag is excluded from the count.
  if (fieldKind_ == fkPicture && dataType_ == fdString &&
      std::count(flags_.begin(), flags_.end() - (flags_.empty() ? 0 : 1), mfLiteral) > 0) {
    RightJustify = false;
    TrimBlanks = false;
    return;
  }
  TEntryFieldModel::AdjustOptions();
}

}  // namespace controls
