// The entry-field model's common part (see entry_model.h): options, ranges, selection,
// typed values, validation steps, command dispatch, focus entry and exit.
#include "controls/entry_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "controls/command_codes.h"
#include "controls/component_strings.h"
#include "controls/date_util.h"
#include "controls/mask_chars.h"
#include "controls/ovc_exceptions.h"
#include "controls/str_util.h"

namespace controls {

namespace {

// Character range limits with codes below this (space and control characters) are shown as
// "#code": space (32) gives "#32", while 'A' (65) gives "A".
constexpr uint8_t kFirstPrintable = 33;
// The date picture of a range limit is cut to this many characters before the limit is formatted
// with it.
constexpr size_t kMaxRangeDatePicture = 40;
// Added to a control character so the display shows a letter in its place: code 1 plus 64 gives
// 'A'.
constexpr char kCtrlCharOffset = 64;

// Strips only spaces, at both ends; an empty or all-space string gives an empty string, so "  ab "
// becomes "ab".
std::string TrimmedCopy(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// The commands that would change the text; PerformCommand beeps and drops these on a read-only
// field, while caret and selection moves still run.
bool IsReadOnlyRefused(uint16_t c) {
  switch (c) {
    case ccBack: case ccCtrlChar: case ccCut: case ccDec: case ccDel: case ccDelBol: case ccDelEol:
    case ccDelLine: case ccDelWord: case ccInc: case ccPaste: case ccRestore: case ccChar:
      return true;
    default: return false;
  }
}

}  // namespace

// host_ starts at the model's own noHost_, whose virtuals do nothing, so every host call works
// before SetHost and after SetHost(nullptr).
TEntryFieldModel::TEntryFieldModel(uint8_t fieldKind)
    : host_(&noHost_), pictureMask_("X"), fieldKind_(fieldKind), intl_(&DefaultIntlSup()),
      user_(&DefaultUserData()) {}

void TEntryFieldModel::SetMaxLength(uint16_t value) {
  // Out-of-range lengths are clamped, so 0 becomes 1 and 300 becomes 255; longer text is cut, and
  // shorter text is not padded here.
  maxLength_ = std::clamp<uint16_t>(value, 1, kMaxText);
  if (text_.size() > maxLength_) text_.resize(maxLength_);
}

// An Epoch of 0 defers to the host's controller; the default host also answers 0.
int32_t TEntryFieldModel::EpochInEffect() const { return Epoch != 0 ? Epoch : host_->HostControllerEpoch(); }

void TEntryFieldModel::SetSelection(int start, int end) {
  // A reversed pair leaves the selection unchanged rather than being swapped.
  if (end < start) return;
  const int len = static_cast<int>(text_.size());
  start = std::clamp(start, 0, len);
  end = std::clamp(end, 0, len);
  // A numeric-kind field never has a partial selection: with text length 10, (3, 20) becomes (3,
  // 10) in other kinds but (0, 10) here; an empty selection stays where it is.
  if (IsNumericKind() && end > start) start = 0, end = len;
  selStart_ = start;
  selEnd_ = end;
  // The anchor goes to the end, so a later shift-extension grows from that end.
  selAnchor_ = end;
}

void TEntryFieldModel::SetModified(bool v) {
  SetFlag(efsModified, v);
  // Both flags follow v, so clearing Modified also clears the change-since-entry mark.
  SetFlag(efsChangedSinceEntry, v ? true : false);
}

void TEntryFieldModel::Changed() {
  state_ |= efsModified | efsChangedSinceEntry;
  // The flags are set even while the change notice is suppressed.
  if (!Has(efsSuppressOnChange)) host_->HostChanged();
}

// --- Ranges -------------------------------------------------------------------------

std::string TEntryFieldModel::RangeToText(const TRangeCell& c) const {
  const uint8_t t = dataType_;
  if (t == fdChar) {
    // Only the low byte of the cell is used as the character code.
    const int code = static_cast<int>(RangeCellInt(c) & 0xFF);
    return code >= kFirstPrintable ? std::string(1, static_cast<char>(code)) : "#" + std::to_string(code);
  }
  if (IsIntegerType(t))
    return LongIntToText(static_cast<int32_t>(RangeCellInt(c)), RadixOfMask(pictureMask_), IntTypeSize(t));
  if (IsFloatType(t)) {
    const long double v = RangeCellFloat(t, c);
    const size_t dot = pictureMask_.find('.');
    // Decimals come from the digits after the mask's '.', e.g. "###.##" gives 2; a mask without
    // '.' uses DecimalPlaces.
    const int decimals = dot != std::string::npos ? static_cast<int>(pictureMask_.size() - dot - 1) : DecimalPlaces;
    std::string s = FormatFixed(v, decimals);
    // Exponent form is used when the mask has 'E' or the fixed text would not fit in MaxLength.
    // With 2 decimals and MaxLength 15, the width is min(11, 15) = 11, so the mantissa gets 11 - 8
    // = 3 decimals.
    if (pictureMask_.find('E') != std::string::npos || s.size() > maxLength_) {
      const int width = decimals + 9 < maxLength_ ? decimals + 9 : maxLength_;
      s = FormatExponent(v, std::max(1, width - 8));
    } else if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
    std::replace(s.begin(), s.end(), '.', intl_->DecimalChar);
    return TrimmedCopy(s);
  }
  if (t == fdDate) {
    const int32_t d = static_cast<int32_t>(RangeCellInt(c));
    // A limit holding kBadDate has empty text.
    if (d == kBadDate) return {};
    std::string pic = intl_->BuildDatePicture(true);
    if (pic.size() > kMaxRangeDatePicture) pic.resize(kMaxRangeDatePicture);
    return intl_->DateToDateString(pic, d, false);
  }
  if (t == fdTime) {
    const int32_t s = static_cast<int32_t>(RangeCellInt(c));
    if (s == kBadTime) return {};
    return intl_->TimeToTimeString(intl_->BuildTimePicture(false), s, false);
  }
  // String, Boolean and the other types without limits have empty limit text.
  return {};
}

bool TEntryFieldModel::RangeFromText(const std::string& text, TRangeCell& out) const {
  const uint8_t t = dataType_;
  if (t == fdChar) {
    int code = ' ';
    // "#65" gives code 65. A "#" number that fails to parse or lies outside 0..255 leaves the code
    // at space, a lone "#" is the '#' character itself, and empty text is a space; a Char limit
    // never fails.
    if (text.size() > 1 && text[0] == '#') {
      int32_t v = 0;
      if (TextToLongInt(text.substr(1), TRadix::Decimal, v) && v >= 0 && v <= 255) code = v;
    } else if (!text.empty()) {
      code = static_cast<uint8_t>(text[0]);
    }
    out = IntRangeCell(code);
    return true;
  }
  if (IsIntegerType(t)) {
    int32_t v = 0;
    // Integer limits are read in the radix of the picture mask ('K', 'O' or 'b'), the same radix
    // RangeToText writes.
    if (!TextToLongInt(text, RadixOfMask(pictureMask_), v)) return false;
    // The value must fit the type, so "256" is refused for Byte and "-1" for Word.
    if (v < IntTypeLow(t) || v > IntTypeHigh(t)) return false;
    out = IntRangeCell(v);
    return true;
  }
  if (IsFloatType(t)) {
    std::string s = text;
    // The localized decimal character is put back to '.' before parsing, undoing RangeToText.
    std::replace(s.begin(), s.end(), intl_->DecimalChar, '.');
    long double v = 0;
    // Empty text counts as 0 only for Real; for the other float types it is refused.
    if (!ParseFloat(s, v, t == fdReal)) return false;
    if (std::fabs(v) > FloatTypeLimit(t)) return false;
    return FloatRangeCell(t, v, out);
  }
  if (t == fdDate) {
    const std::string pic = intl_->BuildDatePicture(true);
    // Date and time text must have exactly the length of the full picture before it is converted.
    if (text.size() != pic.size()) return false;
    const int32_t d = intl_->DateStringToDate(pic, text, EpochInEffect());
    if (d == kBadDate) return false;
    out = IntRangeCell(d);
    return true;
  }
  if (t == fdTime) {
    const std::string pic = intl_->BuildTimePicture(false);
    if (text.size() != pic.size()) return false;
    const int32_t s = intl_->TimeStringToTime(pic, text);
    if (s == kBadTime) return false;
    out = IntRangeCell(s);
    return true;
  }
  // Other types get a zero cell and always succeed.
  out = IntRangeCell(0);
  return true;
}

void TEntryFieldModel::SetRangeHi(const std::string& text) {
  TRangeCell c{};
  // The exception is raised before the assignment, so a rejected text leaves the old limit in
  // place.
  if (!RangeFromText(text, c)) throw EInvalidRangeValue(dataType_);
  rangeHigh_ = c;
}

void TEntryFieldModel::SetRangeLo(const std::string& text) {
  TRangeCell c{};
  if (!RangeFromText(text, c)) throw EInvalidRangeValue(dataType_);
  rangeLow_ = c;
}

void TEntryFieldModel::ResetEqualRange() {
  // String has no limits, so it is always reset; other types are reset only when both limits are
  // equal.
  if (dataType_ == fdString || rangeHigh_ == rangeLow_) {
    rangeLow_ = DefaultRangeLow(dataType_);
    rangeHigh_ = DefaultRangeHigh(dataType_);
  }
}

// --- Typed values -------------------------------------------------------------------

void TEntryFieldModel::CheckTypeIn(std::initializer_list<uint8_t> types) const {
  for (uint8_t t : types)
    if (t == dataType_) return;
  // Raised when the current type is none of those listed.
  throw EInvalidDataType();
}

uint16_t TEntryFieldModel::DataSize() const {
  // Only a picture String with StripLiterals is sized from its mask; every other case uses the
  // type's plain size.
  if (fieldKind_ != fkPicture || dataType_ != fdString || !StripLiterals) return DataSizeOf(dataType_, maxLength_);
  const auto kept = std::count_if(pictureMask_.begin(), pictureMask_.end(),
                                  [](char m) { return IsEditableMaskChar(m) || m == '$' || m == ','; });
  // MaxLength minus the mask's literal positions plus the length byte: with a mask of 8
  // characters, 5 of them kept, and MaxLength 8, the size is 8 - 8 + 5 + 1 = 6.
  const auto size = static_cast<long>(maxLength_) - static_cast<long>(pictureMask_.size()) + kept + 1;
  return static_cast<uint16_t>(std::max(1L, size));
}

std::string TEntryFieldModel::AsString() const {
  // Non-string types answer the edit text itself, trimmed when TrimBlanks is set, without going
  // through the typed value.
  if (dataType_ != fdString) return TrimBlanks ? TrimmedCopy(text_) : text_;
  std::array<uint8_t, kMaxText + 1> buf{};
  // TransferData is not const, so the const getter casts. The buffer is length-prefixed: byte 0
  // holds the count and the characters follow.
  const_cast<TEntryFieldModel*>(this)->TransferData(std::span<uint8_t>(buf.data(), DataSize()), true);
  return std::string(reinterpret_cast<const char*>(buf.data() + 1), buf[0]);
}

void TEntryFieldModel::SetAsString(const std::string& s) {
  // While the user validation runs, a new value is ignored.
  if (Has(efsInUserValidation)) return;
  std::array<uint8_t, kMaxText + 1> buf{};
  if (dataType_ == fdString) {
    // The copy is cut to the smaller of 255 and MaxLength.
    const size_t n = std::min<size_t>(s.size(), std::min<size_t>(kMaxText, maxLength_));
    buf[0] = static_cast<uint8_t>(n);
    std::copy_n(s.begin(), n, buf.begin() + 1);
  } else if (dataType_ == fdBoolean || dataType_ == fdYesNo) {
    const char c = s.empty() ? ' ' : UpperChar(s[0]);
    // Only the first character counts, upper-cased and compared with the locale's true or yes
    // character; any other character, or empty text (a space), gives false.
    buf[0] = c == (dataType_ == fdBoolean ? intl_->TrueChar : intl_->YesChar);
  } else {
    TRangeCell cell{};
    if (!RangeFromText(s, cell)) throw EEntryFieldError(GetComponentString(34180));
    if (IsFloatType(dataType_)) {
      if (!WriteFloatValue(dataType_, RangeCellFloat(dataType_, cell), buf))
        throw EEntryFieldError(GetComponentString(34180));
    } else {
      // Integer, Char, Date and Time values are written little-endian in DataSize bytes.
      WriteLE(std::span<uint8_t>(buf.data(), DataSize()), RangeCellInt(cell));
    }
  }
  // Going through SetValue clears the modified flags and repaints, but sends no change notice.
  SetValue(std::span<const uint8_t>(buf.data(), DataSize()));
}

int32_t TEntryFieldModel::AsInteger() const {
  CheckTypeIn({fdLongInt, fdWord, fdSmallInt, fdByte, fdShortInt});
  std::array<uint8_t, 8> b{};
  const_cast<TEntryFieldModel*>(this)->TransferData(std::span<uint8_t>(b.data(), DataSize()), true);
  // The value is widened by the type's sign: bytes FF FF read as 65535 for Word and as -1 for
  // SmallInt.
  return static_cast<int32_t>(ReadLE(std::span<const uint8_t>(b.data(), DataSize()), IntTypeSigned(dataType_)));
}

void TEntryFieldModel::SetAsInteger(int32_t v) {
  CheckTypeIn({fdLongInt, fdWord, fdSmallInt, fdByte, fdShortInt});
  std::array<uint8_t, 8> b{};
  WriteLE(std::span<uint8_t>(b.data(), DataSize()), v);
  SetValue(std::span<const uint8_t>(b.data(), DataSize()));
}

long double TEntryFieldModel::AsFloat() const {
  // Integer types are answered through AsInteger, so AsFloat does not raise for them.
  if (IsIntegerType(dataType_)) return AsInteger();
  CheckTypeIn({fdReal, fdExtended, fdDouble, fdSingle, fdComp});
  // 10 bytes hold the largest float form, Extended.
  std::array<uint8_t, 10> b{};
  const_cast<TEntryFieldModel*>(this)->TransferData(std::span<uint8_t>(b.data(), DataSize()), true);
  return ReadFloatValue(dataType_, b);
}

void TEntryFieldModel::SetAsFloat(long double v) {
  CheckTypeIn({fdReal, fdExtended, fdDouble, fdSingle, fdComp});
  std::array<uint8_t, 10> b{};
  if (!WriteFloatValue(dataType_, v, b)) throw EEntryFieldError(GetComponentString(34180));
  SetValue(std::span<const uint8_t>(b.data(), DataSize()));
}

bool TEntryFieldModel::AsBoolean() const {
  CheckTypeIn({fdBoolean, fdYesNo});
  std::array<uint8_t, 1> b{};
  const_cast<TEntryFieldModel*>(this)->TransferData(b, true);
  return b[0] != 0;
}

void TEntryFieldModel::SetAsBoolean(bool v) {
  CheckTypeIn({fdBoolean, fdYesNo});
  std::array<uint8_t, 1> b{static_cast<uint8_t>(v)};
  SetValue(b);
}

int32_t TEntryFieldModel::AsDate() const {
  CheckTypeIn({fdDate});
  std::array<uint8_t, 4> b{};
  const_cast<TEntryFieldModel*>(this)->TransferData(b, true);
  return static_cast<int32_t>(ReadLE(b, true));
}

void TEntryFieldModel::SetAsDate(int32_t day) {
  CheckTypeIn({fdDate});
  std::array<uint8_t, 4> b{};
  WriteLE(b, day);
  SetValue(b);
}

int32_t TEntryFieldModel::AsTime() const {
  CheckTypeIn({fdTime});
  std::array<uint8_t, 4> b{};
  const_cast<TEntryFieldModel*>(this)->TransferData(b, true);
  return static_cast<int32_t>(ReadLE(b, true));
}

void TEntryFieldModel::SetAsTime(int32_t seconds) {
  CheckTypeIn({fdTime});
  std::array<uint8_t, 4> b{};
  WriteLE(b, seconds);
  SetValue(b);
}

uint16_t TEntryFieldModel::GetValue(std::span<uint8_t> data) {
  // A data type code beyond the known ones raises before any size check.
  if (dataType_ >= kFieldDataTypeCount) throw EOvcException(GetComponentString(34188));
  if (data.size() < DataSize()) throw EInvalidDataType();
  const uint16_t code = ValidateValue();
  // The value is copied out only when validation answers oeOk; the code is returned in every case.
  if (code == oeOk) TransferData(data.first(DataSize()), true);
  return code;
}

void TEntryFieldModel::SetValue(std::span<const uint8_t> data) {
  if (data.size() < DataSize()) throw EInvalidDataType();
  // TransferData takes a writable span, so the caller's bytes are copied into a local buffer
  // first.
  std::array<uint8_t, kMaxText + 1> copy{};
  std::copy_n(data.begin(), DataSize(), copy.begin());
  TransferData(std::span<uint8_t>(copy.data(), DataSize()), false);
  SetModified(false);
  host_->HostInvalidate();
}

// --- Validation ---------------------------------------------------------------------

bool TEntryFieldModel::IsEmpty() const { return text_.find_first_not_of(' ') == std::string::npos; }

uint16_t TEntryFieldModel::CheckValue() {
  uint16_t code = oeOk;
  // A required field fails when it is empty, or when it is marked Uninitialized and has not been
  // modified; a read-only field is never required. Type validation is skipped in that case.
  if (InputRequired && !ReadOnly && (IsEmpty() || (Uninitialized && !Modified()))) {
    code = oeRequiredField;
  } else {
    SetFlag(efsValidating, true);
    code = ValidateValue();
    SetFlag(efsValidating, false);
  }
  // Validation may shorten the text, so the caret is pulled back inside it.
  caret_ = std::min(caret_, static_cast<int>(text_.size()));
  return code;
}

uint16_t TEntryFieldModel::RunUserValidation(uint16_t code) {
  // This guards against re-entry and against suppression. The host may change code through its
  // reference, and the changed code is what returns.
  if (Has(efsInUserValidation) || Has(efsSuppressUserValidation)) return code;
  SetFlag(efsInUserValidation, true);
  host_->HostUserValidation(code);
  SetFlag(efsInUserValidation, false);
  return code;
}

// --- Commands and focus -------------------------------------------------------------

void TEntryFieldModel::PerformCommand(uint16_t command, TEditMsg& msg) {
  // A character command without a character does nothing.
  if (command == ccChar && msg.Ch == 0) return;
  if (ReadOnly && IsReadOnlyRefused(command)) {
    Beep();
    return;
  }
  if (command >= ccUserFirst) {
    host_->HostUserCommand(command);
    // User command codes go to the host, then run as ccNothing, so ExecuteEdit still runs its
    // common steps.
    command = ccNothing;
  }
  ExecuteEdit(command, msg);
}

void TEntryFieldModel::PlaceCaretOnEntry() {
  if (CaretToEnd) MoveCaretToEnd();
  else CaretToHome();
}

void TEntryFieldModel::EnterFocus(bool byMouse, bool keepModified) {
  SetFlag(efsHasFocus, true);
  if (!keepModified) SetModified(false);
  // The entry text is what Restore returns to.
  savedText_ = text_;
  if (!byMouse) PlaceCaretOnEntry();
  if (ForceInsert) SetFlag(efsInsertMode, true);
  // Overtype is set after insert, so it wins when both options are on.
  if (ForceOvertype) SetFlag(efsInsertMode, false);
  // Entry by mouse leaves the caret where the click puts it and never auto-selects.
  if (!byMouse && AutoSelect) SelectAll();
  else CollapseSelection();
}

void TEntryFieldModel::ExitFocus(bool staysInForm) {
  // Once modified, a field is no longer Uninitialized, so CheckValue stops treating it as unset.
  if (Modified()) Uninitialized = false;
  SetFlag(efsHasFocus, false);
  // Focus that goes to another form comes back to the field as it was, selection and all.
  if (!staysInForm) return;
  CaretToHome();
  CollapseSelection();
}

void TEntryFieldModel::Restore() {
  // Before any focus entry or KeepAsSaved there is nothing to restore.
  if (!savedText_) return;
  text_ = *savedText_;
  // The saved text is padded with spaces to MaxLength, or cut to it.
  text_.resize(maxLength_, ' ');
  PlaceCaretOnEntry();
  CollapseSelection();
  SetModified(false);
  host_->HostInvalidate();
  if (!Has(efsSuppressOnChange)) host_->HostChanged();
}

std::string TEntryFieldModel::GetDisplayString() const {
  std::string s = text_;
  for (char& c : s)
    if (c > 0 && c < ' ') c = static_cast<char>(c + kCtrlCharOffset);
  if (IsNumericType(dataType_) && !Has(efsHasFocus) &&
      (ZeroDisplay == TZeroDisplay::zdHide || (ZeroDisplay == TZeroDisplay::zdHideUntilModified && !Modified()))) {
    std::string plain = GetEditText();
    std::replace(plain.begin(), plain.end(), intl_->DecimalChar, '.');
    long double v = 0;
    // The whole display becomes blanks of the same length when the unformatted value equals
    // ZeroDisplayValue.
    if (ParseFloat(plain, v) && v == static_cast<long double>(ZeroDisplayValue)) s.assign(s.size(), ' ');
  }
  return s;
}

void TEntryFieldModel::AdjustOptions() {
  const uint8_t t = dataType_;
  auto off = [](std::initializer_list<bool*> opts) {
    for (bool* o : opts) *o = false;
  };
  // The field kind is checked before the data type, so a numeric-kind field loses these options
  // whatever its type.
  if (fieldKind_ == fkNumeric) {
    off({&CaretToEnd, &ForceInsert, &ForceOvertype, &InsertPushes, &TrimBlanks, &RightJustify, &StripLiterals,
         &RightAlign});
  } else if (t == fdChar || t == fdBoolean || t == fdYesNo) {
    off({&CaretToEnd, &InsertPushes, &ForceInsert, &ForceOvertype, &TrimBlanks, &RightJustify, &StripLiterals});
  } else if (IsNumericType(t)) {
    off({&TrimBlanks, &StripLiterals});
    // A simple field of a numeric type also loses RightJustify; other kinds keep it.
    if (fieldKind_ == fkSimple) RightJustify = false;
  } else if (t == fdDate || t == fdTime) {
    off({&TrimBlanks, &RightJustify, &StripLiterals});
  } else if (fieldKind_ == fkSimple) {
    off({&RightJustify, &StripLiterals});
  }
}

}  // namespace controls
