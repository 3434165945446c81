// The picture field's data types (see picture_field_model.h).
#include "controls/picture_field_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "controls/component_strings.h"
#include "controls/date_util.h"
#include "controls/mask_chars.h"
#include "controls/ovc_exceptions.h"
#include "controls/str_util.h"

namespace controls {

namespace {

constexpr int32_t kZeroDateTimeDay = 109205;  // 30 December 1899
// Width of the two-digit-year window: WriteDate accepts years from EpochInEffect() through
// EpochInEffect() + 99 when the mask has no "yyyy".
constexpr int kYearsInWindow = 99;
// Character codes that IncDecChar steps through when a Char field's RangeLow equals RangeHigh.
constexpr int kFirstCharCode = 1, kLastCharCode = 255;

// Strips only leading and trailing spaces, and an all-space or empty input gives an empty string.
// For "  ab " the first non-space is at 2 and the last at 3, so substr(2, 2) gives "ab".
std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

// fieldType_ carries kPictureTypeMark plus the data type, and the mask starts as the String
// default.
TPictureFieldModel::TPictureFieldModel() : TPictureModel(fkPicture) {
  fieldType_ = kPictureTypeMark + fdString;
  SetPictureMaskText(DefaultMask(fdString, ""));
}

// For Date, the current mask decides whether the built picture gets a four-digit year, so a "yyyy"
// mask keeps its long year across a type change. Every type not listed gets ten '#' positions.
std::string TPictureFieldModel::DefaultMask(uint8_t t, const std::string& currentMask) {
  switch (t) {
    case fdString: return "XXXXXXXXXXXXXXX";
    case fdChar: return "X";
    case fdBoolean: return "B";
    case fdYesNo: return "Y";
    case fdLongInt: case fdComp: return "iiiiiiiiii";
    case fdWord: return "99999";
    case fdSmallInt: return "iiiiii";
    case fdByte: return "999";
    case fdShortInt: return "iiii";
    case fdDate: return DefaultIntlSup().BuildDatePicture(currentMask.find("yyyy") != std::string::npos);
    case fdTime: return DefaultIntlSup().BuildTimePicture(false);
    default: return "##########";
  }
}

void TPictureFieldModel::SetDataType(uint8_t t) {
  // An out-of-range type throws before any state changes, and re-setting the same type keeps the
  // range, decimals and mask as they are.
  if (t >= kFieldDataTypeCount) throw EOvcException(GetComponentString(34188));
  if (t == dataType_) return;
  // Taken before the mask changes so that DefaultMask can see whether the old mask had a
  // four-digit year.
  const std::string old = pictureMask_;
  dataType_ = t;
  fieldType_ = static_cast<uint8_t>(kPictureTypeMark + t);
  rangeLow_ = DefaultRangeLow(t);
  rangeHigh_ = DefaultRangeHigh(t);
  DecimalPlaces = 0;
  // SetPictureMaskText only raises maxLength_ for non-numeric kinds, so dropping it to 1 first
  // lets the length shrink to the new mask.
  maxLength_ = 1;
  SetPictureMaskText(DefaultMask(t, old));
  AdjustOptions();
  // Runs last, after AdjustOptions, so the initial value is merged under the new mask's options.
  SetInitialValue();
}

void TPictureFieldModel::SetPictureMask(const std::string& mask) {
  // An empty mask or an unchanged mask is ignored. Otherwise maxLength_ is reset so the field
  // length follows the new mask even when that mask is shorter.
  if (mask.empty() || mask == pictureMask_) return;
  maxLength_ = 1;
  SetPictureMaskText(mask);
}

void TPictureFieldModel::SetInitDateTime(bool v) {
  initDateTime_ = v;
  // Only Date and Time fields change their value here; other types just record the flag.
  if (dataType_ == fdDate) v ? SetAsDate(CurrentDate()) : SetInitialValue();
  else if (dataType_ == fdTime) v ? SetAsTime(TimeNow()) : SetInitialValue();
}

void TPictureFieldModel::SetInitialValue() {
  // Zero-filled, so Boolean and YesNo, which match none of the branches below, transfer 0, which
  // is False or No.
  std::array<uint8_t, kMaxText + 1> b{};
  const uint8_t t = dataType_;
  if (t == fdString || t == fdDate || t == fdTime) {
    text_ = MergeWithPicture("");
    return;
  }
  if (t == fdChar) {
    const int64_t lo = RangeCellInt(rangeLow_);
    // A Char field starts at RangeLow when that is above a space, and at a space otherwise.
    b[0] = lo > ' ' ? static_cast<uint8_t>(lo) : ' ';
  } else if (IsIntegerType(t)) {
    const int64_t lo = RangeCellInt(rangeLow_), hi = RangeCellInt(rangeHigh_);
    // 0 is used when it lies within [lo, hi], and lo otherwise. For a range of 5..10, 0 < 5 so 5
    // is written; for -3..7 the value is 0.
    WriteLE(std::span<uint8_t>(b.data(), DataSize()), (0 < lo || 0 > hi) ? lo : 0);
  } else if (IsFloatType(t)) {
    const long double lo = RangeCellFloat(t, rangeLow_), hi = RangeCellFloat(t, rangeHigh_);
    WriteFloatValue(t, (0 < lo || 0 > hi) ? lo : 0, b);
  }
  const uint32_t keep = state_ & efsValidating;
  state_ |= efsValidating;  // no caret placing or flag clearing
  TransferData(std::span<uint8_t>(b.data(), DataSize()), false);
  state_ = (state_ & ~efsValidating) | keep;
}

// --- Transfer -------------------------------------------------------------------------

uint16_t TPictureFieldModel::TransferData(std::span<uint8_t> data, bool get) {
  // An empty buffer transfers nothing and returns 0; a non-empty buffer shorter than the type's
  // size throws EInvalidDataType.
  if (data.empty()) return 0;
  if (data.size() < DataSize()) throw EInvalidDataType();
  if (get) {
    GetTyped(data);
    return DataSize();
  }
  SetTyped(data);
  // Outside validation a set also clears the modified flag. With focus it places the caret and
  // either selects all or collapses the selection (efsKeepSelection); without focus it clears
  // efsInvalid.
  if (!Has(efsValidating)) {
    SetModified(false);
    if (Has(efsHasFocus)) {
      PlaceCaretOnEntry();
      host_->HostUpdateScroll();
      if (!Has(efsKeepSelection)) SelectAll();
      else CollapseSelection();
    } else {
      SetFlag(efsInvalid, false);
      CollapseSelection();
    }
    host_->HostInvalidate();
  }
  return DataSize();
}

void TPictureFieldModel::GetTyped(std::span<uint8_t> data) {
  const uint8_t t = dataType_;
  const std::string plain = StrippedText();
  if (t == fdString) {
    std::string s;
    // With TrimBlanks, a field whose editable positions are all blank transfers a zero-length
    // string.
    if (!(TrimBlanks && IsEmpty())) {
      if (StripLiterals) {
        // Walks all maxLength_ positions of text_, which RebuildWorkingMask keeps at exactly
        // maxLength_ characters.
        for (int i = 0; i < maxLength_; ++i)
          if (!IsLiteral(i)) s += text_[static_cast<size_t>(i)];
      } else {
        s = text_;
      }
      if (TrimBlanks) s = Trimmed(s);
    }
    // The length byte caps the copy at kMaxText and at the buffer size minus one; a 10-byte buffer
    // takes at most 9 characters.
    const size_t n = std::min({s.size(), static_cast<size_t>(kMaxText), data.size() - 1});
    data[0] = static_cast<uint8_t>(n);
    std::copy_n(s.begin(), n, data.begin() + 1);
  } else if (t == fdChar) {
    data[0] = static_cast<uint8_t>(plain.empty() ? ' ' : plain[0]);
  } else if (t == fdBoolean || t == fdYesNo) {
    const char c = plain.empty() ? ' ' : UpperChar(plain[0]);
    // Stores 1 only if the upper-cased first character is the locale's True or Yes character;
    // anything else, a blank included, stores 0.
    data[0] = c == (t == fdBoolean ? intl_->TrueChar : intl_->YesChar);
  } else if (IsIntegerType(t)) {
    int32_t v = 0;
    // Text that does not parse in the mask's radix stores 0.
    if (!TextToLongInt(plain, RadixOfMask(mask_), v)) v = 0;
    WriteLE(data.first(DataSize()), v);
  } else if (IsFloatType(t)) {
    long double v = 0;
    // If parsing or storing the number fails, 0 is stored instead.
    if (!ParseFloat(plain, v) || !WriteFloatValue(t, v, data)) WriteFloatValue(t, 0, data);
  } else if (t == fdDate) {
    // Date and Time are read from the full text_ with the mask, not from the stripped text.
    WriteLE(data.first(4), intl_->DateStringToDate(mask_, text_, EpochInEffect()));
  } else {
    WriteLE(data.first(4), intl_->TimeStringToTime(mask_, text_));
  }
}

void TPictureFieldModel::SetTyped(std::span<const uint8_t> data) {
  const uint8_t t = dataType_;
  if (t == fdString) {
    const size_t n = std::min<size_t>(data[0], data.size() - 1);
    const std::string s(reinterpret_cast<const char*>(data.data() + 1), n);
    // A string exactly maxLength_ long is taken as already merged text and copied verbatim; any
    // other length is merged into the picture.
    if (s.size() == maxLength_) text_ = s;
    else text_ = MergeWithPicture(s);
  } else if (t == fdChar) {
    text_ = MergeWithPicture(std::string(1, static_cast<char>(data[0])));
  } else if (t == fdBoolean) {
    text_ = MergeWithPicture(std::string(1, data[0] ? intl_->TrueChar : intl_->FalseChar));
  } else if (t == fdYesNo) {
    text_ = MergeWithPicture(std::string(1, data[0] ? intl_->YesChar : intl_->NoChar));
  } else if (IsIntegerType(t)) {
    const int64_t v = ReadLE(data.first(DataSize()), IntTypeSigned(t));
    // The value is read with the type's signedness and formatted in the mask's radix.
    text_ = MergeWithPicture(LongIntToText(static_cast<int32_t>(v), RadixOfMask(mask_), DataSize()));
  } else if (IsFloatType(t)) {
    const long double v = ReadFloatValue(t, data);
    int digits = 0, decimals = 0;
    GetNumberLayout(digits, decimals);
    std::string s = FormatFixed(v, decimals);
    // With DecimalPlaces set, trailing zeros and a bare point are dropped: "12.500" becomes "12.5"
    // and "3.000" becomes "3".
    if (DecimalPlaces != 0 && s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
    // Text still wider than the field falls back to exponent form with maxLength_ - 8 digits, and
    // never fewer than 1.
    if (s.size() > maxLength_) s = FormatExponent(v, std::max(1, static_cast<int>(maxLength_) - 8));
    text_ = MergeWithPicture(Trimmed(s));
  } else if (t == fdDate) {
    WriteDate(static_cast<int32_t>(ReadLE(data.first(4), true)));
  } else {
    const int32_t v = static_cast<int32_t>(ReadLE(data.first(4), true));
    // kBadTime shows a blank picture; the resize pads or cuts the text to the field length.
    text_ = v == kBadTime ? MergeWithPicture("") : intl_->TimeToTimeString(mask_, v, false);
    text_.resize(maxLength_, ' ');
  }
}

void TPictureFieldModel::WriteDate(int32_t day) {
  // Only masks without "yyyy" are checked against the year window. With an epoch of 1950, a year
  // of 2060 exceeds 2049 and throws, but day 0 and kZeroDateTimeDay blank the field instead.
  if (day != kBadDate && mask_.find("yyyy") == std::string::npos) {
    const int32_t epoch = EpochInEffect();
    int32_t d = 0, m = 0, y = 0;
    DateToDMY(day, d, m, y);
    if (y < epoch || y > epoch + kYearsInWindow) {
      if (day == 0 || day == kZeroDateTimeDay) day = kBadDate;
      else throw EInvalidDateForMask();
    }
  }
  text_ = day == kBadDate ? MergeWithPicture("") : intl_->DateToDateString(mask_, day, false);
  text_.resize(maxLength_, ' ');
}

void TPictureFieldModel::SetAsStringValue(const std::string& s) {
  if (dataType_ == fdDate || dataType_ == fdTime) {
    // Date and Time assignments made during user validation are ignored.
    if (Has(efsInUserValidation)) return;
    int32_t v = kBadDate;
    // Text whose length differs from the mask is not parsed; kBadDate is passed on as it is.
    if (s.size() == mask_.size())
      v = dataType_ == fdDate ? intl_->DateStringToDate(mask_, s, EpochInEffect()) : intl_->TimeStringToTime(mask_, s);
    dataType_ == fdDate ? SetAsDate(v) : SetAsTime(v);
    return;
  }
  SetAsString(s);
}

// --- Validation -----------------------------------------------------------------------

uint16_t TPictureFieldModel::ValidateValue() {
  const uint8_t t = dataType_;
  const std::string plain = StrippedText();
  uint16_t code = oeOk;
  bool writeBack = false;
  std::array<uint8_t, kMaxText + 1> b{};
  if (t == fdString) {
    // String values never fail. With focus, no kept selection and TrimBlanks, the text is
    // re-merged trimmed.
    if (Has(efsHasFocus) && !Has(efsKeepSelection) && TrimBlanks) {
      const std::string s = Trimmed(text_);
      if (s != text_) text_ = MergeWithPicture(s);
    }
  } else if (t == fdChar) {
    const int64_t lo = RangeCellInt(rangeLow_), hi = RangeCellInt(rangeHigh_);
    const uint8_t c = static_cast<uint8_t>(plain.empty() ? ' ' : plain[0]);
    // Equal bounds mean no range, so any character passes.
    if (lo != hi && (c < lo || c > hi)) code = oeRangeError;
  } else if (t == fdBoolean || t == fdYesNo) {
    const char c = plain.empty() ? ' ' : UpperChar(plain[0]);
    const bool ok = t == fdBoolean ? (c == intl_->TrueChar || c == intl_->FalseChar)
                                   : (c == intl_->YesChar || c == intl_->NoChar);
    if (!ok) code = oeRangeError;
  } else if (IsIntegerType(t)) {
    int32_t v = 0;
    if (!TextToLongInt(plain, RadixOfMask(mask_), v)) code = oeInvalidNumber;
    else if (v < RangeCellInt(rangeLow_) || v > RangeCellInt(rangeHigh_)) code = oeRangeError;
    else writeBack = true;
  } else if (IsFloatType(t)) {
    long double v = 0;
    if (!ParseFloat(plain, v, true)) code = oeInvalidNumber;
    else if (v < RangeCellFloat(t, rangeLow_) || v > RangeCellFloat(t, rangeHigh_) || !WriteFloatValue(t, v, b))
      code = oeRangeError;
    else writeBack = true;
  } else {
    const bool date = t == fdDate;
    // A blank Date or Time passes with oeOk and is not written back.
    const bool blank = date ? intl_->DateStringIsBlank(mask_, text_) : Trimmed(StrippedText()).empty();
    if (!blank) {
      const int32_t v = date ? intl_->DateStringToDate(mask_, text_, EpochInEffect()) : intl_->TimeStringToTime(mask_, text_);
      // A negative result means the text did not parse. The range is checked only when RangeHigh
      // is non-zero.
      if (v < 0) code = date ? oeInvalidDate : oeInvalidTime;
      else if (RangeCellInt(rangeHigh_) != 0 && (v < RangeCellInt(rangeLow_) || v > RangeCellInt(rangeHigh_)))
        code = oeRangeError;
      else writeBack = true;
    }
  }
  // A valid number or date is reformatted with focus by running it through the value and back, so
  // the text shows its canonical form.
  if (writeBack && Has(efsHasFocus) && !Has(efsKeepSelection)) {
    GetTyped(std::span<uint8_t>(b.data(), DataSize()));
    SetTyped(std::span<const uint8_t>(b.data(), DataSize()));
    host_->HostInvalidate();
  }
  // Every path, failures included, ends with the code passed to RunUserValidation.
  return RunUserValidation(code);
}

// --- Stepping -------------------------------------------------------------------------

void TPictureFieldModel::AfterStep() {
  // Floating characters are taken out after a step, and ExitFocus puts them back.
  RemoveFloatingFormat();
  Changed();
  host_->HostUpdateScroll();
  host_->HostInvalidate();
}

void TPictureFieldModel::IncDecValue(bool wrap, long double delta) {
  // Stepping is ignored without focus. The caret is saved so it can be restored after the text is
  // rebuilt.
  if (!Has(efsHasFocus)) return;
  const uint8_t t = dataType_;
  const int caret = caret_;
  std::array<uint8_t, kMaxText + 1> b{};
  const std::span<uint8_t> v(b.data(), DataSize());
  // Cleared again before both non-wrapping early returns and at the end. Those early returns skip
  // AfterStep, so nothing is refreshed.
  state_ |= efsKeepSelection;
  // Char steps use only the sign of delta.
  if (t == fdChar) IncDecChar(wrap, delta < 0 ? -1 : 1);
  else if (t == fdBoolean || t == fdYesNo) {
    GetTyped(v);
    // Boolean and YesNo toggle whatever the delta is.
    b[0] = !b[0];
    SetTyped(v);
  } else if (IsIntegerType(t)) {
    GetTyped(v);
    const int64_t lo = RangeCellInt(rangeLow_), hi = RangeCellInt(rangeHigh_);
    int64_t x = ReadLE(v, IntTypeSigned(t));
    const int64_t d = std::llround(delta);
    // Wrapping happens only when the value already sits at the bound it is moving toward;
    // otherwise the step is clamped. With a range of 0..10, 8 + 5 gives 10, and a further +5 with
    // wrap gives 0.
    if ((d > 0 && x >= hi) || (d < 0 && x <= lo)) {
      if (!wrap) return state_ &= ~efsKeepSelection, void();
      x = d > 0 ? lo : hi;
    } else {
      x = std::clamp(x + d, lo, hi);
    }
    WriteLE(v, x);
    SetTyped(v);
  } else if (IsFloatType(t)) {
    GetTyped(v);
    const long double lo = RangeCellFloat(t, rangeLow_), hi = RangeCellFloat(t, rangeHigh_);
    long double x = ReadFloatValue(t, v) + delta;
    if (x > hi || x < lo) {
      if (!wrap) return state_ &= ~efsKeepSelection, void();
      // A float carries its overshoot across: with 0..10, 9.5 + 1 = 10.5 wraps to 0.5, then is
      // clamped into range.
      x = x > hi ? lo + (x - hi) : hi - (lo - x);
      x = std::clamp(x, lo, hi);
    }
    if (WriteFloatValue(t, x, v)) SetTyped(v);
  } else if (t == fdDate || t == fdTime) {
    IncDecDateTime(wrap, static_cast<int>(std::lround(delta)));
  }
  state_ &= ~efsKeepSelection;
  // Clamped because the rebuilt text may be shorter than the saved caret.
  caret_ = std::min(caret, static_cast<int>(maxLength_));
  AfterStep();
}

void TPictureFieldModel::IncDecChar(bool wrap, int delta) {
  int lo = static_cast<int>(RangeCellInt(rangeLow_)), hi = static_cast<int>(RangeCellInt(rangeHigh_));
  // Equal bounds mean no range, so codes 1..255 are used.
  if (lo == hi) lo = kFirstCharCode, hi = kLastCharCode;
  const int at = FirstEditablePos();
  int c = static_cast<uint8_t>(text_[static_cast<size_t>(at)]);
  // At most 256 candidates are tried, starting from the character at the first editable position.
  for (int tries = 0; tries <= kLastCharCode; ++tries) {
    c += delta;
    if (c > hi || c < lo) {
      if (!wrap) return;
      c = c > hi ? lo : hi;
    }
    char ch = static_cast<char>(c);
    const char orig = ch;
    // A candidate that the mask check rejects or would alter is skipped, so only characters the
    // mask takes unchanged are stored.
    if (IsValidMaskChar(MaskAt(at), ch, true, ' ', *intl_, *user_) && ch == orig) {
      text_[static_cast<size_t>(at)] = ch;
      return;
    }
  }
}

void TPictureFieldModel::IncDecDateTime(bool wrap, int delta) {
  const bool date = dataType_ == fdDate;
  const int32_t v = date ? intl_->DateStringToDate(mask_, text_, EpochInEffect()) : intl_->TimeStringToTime(mask_, text_);
  // Text that does not parse leaves the value unchanged.
  if (v < 0) return;
  int pos = std::min<int>(caret_, maxLength_ - 1);
  // A caret on a literal steps the field before it; for example, a caret on the '/' after "dd"
  // steps the day.
  if (IsLiteral(pos) && pos > 0) --pos;
  const char m = MaskAt(pos);
  int64_t lo = RangeCellInt(rangeLow_), hi = RangeCellInt(rangeHigh_);
  // A RangeHigh of 0 means no configured range, so the whole date span or one day of seconds is
  // used.
  if (hi == 0) lo = 0, hi = date ? kLastDate : kSecondsPerDay - 1;
  int64_t x = v;
  if (date) {
    // The mask character under the caret picks the unit. 'y' passes delta in AddMonthsClamped's
    // last argument, and any other character does nothing.
    if (m == 'd' || m == 'D') x = v + delta;
    else if (m == 'm' || m == 'M' || m == 'n' || m == 'N') x = AddMonthsClamped(v, delta, 0);
    else if (m == 'y') x = AddMonthsClamped(v, 0, delta);
    else return;
  } else {
    // For example, 'm' with a delta of -1 subtracts 60 seconds.
    const int unit = (m == 'h' || m == 'H') ? 3600 : (m == 'm' || m == 'M') ? 60 : (m == 's' || m == 'S') ? 1 : 0;
    if (unit == 0) return;
    x = v + static_cast<int64_t>(delta) * unit;
  }
  // Out of range, or negative, either returns without change or jumps to the opposite bound. One
  // hour past 23:00 exceeds the day and wraps to lo.
  if (x < lo || x > hi || x < 0) {
    if (!wrap) return;
    x = x > hi ? lo : hi;
  }
  std::array<uint8_t, 4> b{};
  WriteLE(b, x);
  try {
    SetTyped(b);
  } catch (const EInvalidDateForMask&) {
    // A step out of the two-digit year's window leaves the date as it was.
  }
}

}  // namespace controls
