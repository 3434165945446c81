// Fuzz target: random key commands, typed characters, mouse positions and pasted text fed
// to a picture field or a numeric field of every data type. No input may crash a field or
// break its text (one character per position, caret and selection inside it), and a value
// that validates must read back within the field's range.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/command_codes.h"
#include "controls/numeric_field_model.h"
#include "controls/picture_field_model.h"

namespace {

using namespace controls;

class FuzzHost : public TFieldHost {
 public:
  int32_t HostControllerEpoch() const override { return 1950; }
};

// Masks a field may carry besides its type's default.
const char* const kMasks[] = {
    nullptr, "(999) 999-9999", "$#,###,###.##", "#####.##", "xxxxxxxxxxx", "dd-NNN-yyyy", "99:99", "KKKK",
    "iiii.ii", "!!!-aaa", "##.##", "#######.##p", "iiiiiig", "cc###.##CC", "bbbbbbbb", "OOOO",
};
constexpr size_t kMaskCount = sizeof kMasks / sizeof kMasks[0];

const uint16_t kCommands[] = {
    ccBack, ccCompleteDate, ccCompleteTime, ccCtrlChar, ccCut, ccDec, ccDel, ccDelBol, ccDelEol, ccDelLine,
    ccDelWord, ccDown, ccEnd, ccExtendEnd, ccExtendHome, ccExtendLeft, ccExtendRight, ccExtWordLeft,
    ccExtWordRight, ccHome, ccInc, ccIns, ccLeft, ccPaste, ccRestore, ccRight, ccUp, ccWordLeft, ccWordRight,
    ccMouse, ccMouseMove, ccDblClk, NoCommand, ccChar, 300,
};
constexpr size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

void CheckShape(const TEntryFieldModel& f) {
  const int len = static_cast<int>(f.EditText().size());
  if (len != f.MaxLength()) __builtin_trap();
  if (f.CaretPos() < 0 || f.CaretPos() > len) __builtin_trap();
  if (f.SelStart() < 0 || f.SelStart() > f.SelEnd() || f.SelEnd() > len) __builtin_trap();
}

void CheckValueInRange(TEntryFieldModel& f) {
  const uint8_t t = f.DataType();
  if (f.ValidateValue() != oeOk) return;
  uint8_t buf[256] = {};
  f.TransferData(std::span<uint8_t>(buf, f.DataSize()), true);
  const std::span<const uint8_t> v(buf, f.DataSize());
  if (IsIntegerType(t) || t == fdDate || t == fdTime) {
    const int64_t x = ReadLE(v, t == fdDate || t == fdTime || IntTypeSigned(t));
    if ((t == fdDate || t == fdTime) && x == -1) return;  // a blank date or time is valid
    if (x < RangeCellInt(f.RangeLow()) || x > RangeCellInt(f.RangeHigh())) __builtin_trap();
  } else if (IsFloatType(t)) {
    const long double x = ReadFloatValue(t, v);
    if (x < RangeCellFloat(t, f.RangeLow()) || x > RangeCellFloat(t, f.RangeHigh())) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  FuzzHost host;
  const bool numeric = data[0] & 1;
  std::unique_ptr<TEntryFieldModel> field;
  if (numeric) {
    field = std::make_unique<TNumericFieldModel>();
    field->SetDataType(static_cast<uint8_t>(fdLongInt + (data[1] % 10)));
  } else {
    field = std::make_unique<TPictureFieldModel>();
    field->SetDataType(static_cast<uint8_t>(data[1] % kFieldDataTypeCount));
  }
  field->SetHost(&host);
  if (const char* mask = kMasks[(data[0] >> 1) % kMaskCount]) field->SetPictureMask(mask);
  field->InsertPushes = data[2] & 1;
  field->AutoSelect = data[2] & 2;
  field->EnterFocus(false, false);
  CheckShape(*field);
  for (size_t i = 3; i + 1 < size; i += 2) {
    const uint16_t cmd = kCommands[data[i] % kCommandCount];
    TEditMsg msg;
    msg.Ch = static_cast<char>(data[i + 1]);
    msg.Pos = static_cast<int>(data[i + 1]) - 16;
    msg.Shift = data[i] & 0x80;
    if (cmd == ccPaste) {
      const size_t n = std::min<size_t>(data[i + 1] % 24, size - i - 2);
      msg.Text.assign(reinterpret_cast<const char*>(data + i + 2), n);
      i += n;
    }
    if (cmd == ccChar) {
      TEditMsg none;
      field->PerformCommand(NoCommand, none);  // a typed key first translates to no command
    }
    field->PerformCommand(cmd, msg);
    CheckShape(*field);
  }
  CheckValueInRange(*field);
  field->ExitFocus(true);
  CheckShape(*field);
  return 0;
}
