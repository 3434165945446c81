// Layout properties of the entry fields, and their class names for form layouts.
#include <algorithm>
#include <map>

#include "controls/ui/caret_layout.h"
#include "controls/ui/meter.h"
#include "controls/ui/picture_field.h"

namespace controls {

using namespace platform;

namespace {

// Returns the enumerator whose ordinal equals the name's index in `names`, so the list must follow
// the enum's declared order. For example, "zdHide" in {"zdShow", "zdHide", "zdHideUntilModified"}
// gives ordinal 1. A name that is not in the list raises EFormLayoutError; there is no default
// value.
template <class Enum>
Enum EnumFromName(const std::string& name, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<Enum>(i);
  throw EFormLayoutError("unknown value " + name);
}

// Only a string of exactly one character is accepted; "" or "ab" raise EFormLayoutError, so
// PadChar and PasswordChar are never set from them.
char LayoutChar(const TLayoutValue& v) {
  const std::string s = LayoutString(v);
  if (s.size() != 1) throw EFormLayoutError("one character expected");
  return s[0];
}

}  // namespace

// Applies one form-layout property to the entry field. Plain values go straight into the model,
// others go through setters or the control's own fields, and names not handled here fall through
// to TOvcBase. Returns true when handled; the CaretIns. and CaretOvr. names return whatever
// SetCaretLayoutProperty reports.
bool TOvcBaseEntryField::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  TEntryFieldModel& m = *model_;
  // A static table, built once, maps each boolean property name to a member pointer of
  // TEntryFieldModel, so all of these flags share the single assignment below instead of needing
  // one branch each.
  static const std::map<std::string, bool TEntryFieldModel::*> flags = {
      {"ArrowIncDec", &TEntryFieldModel::ArrowIncDec}, {"AutoAdvanceChar", &TEntryFieldModel::AutoAdvanceChar},
      {"AutoAdvanceLeftRight", &TEntryFieldModel::AutoAdvanceLeftRight},
      {"AutoAdvanceUpDown", &TEntryFieldModel::AutoAdvanceUpDown}, {"AutoSelect", &TEntryFieldModel::AutoSelect},
      {"BeepOnError", &TEntryFieldModel::BeepOnError}, {"CaretToEnd", &TEntryFieldModel::CaretToEnd},
      {"InputRequired", &TEntryFieldModel::InputRequired}, {"InsertPushes", &TEntryFieldModel::InsertPushes},
      {"ForceInsert", &TEntryFieldModel::ForceInsert}, {"ForceOvertype", &TEntryFieldModel::ForceOvertype},
      {"PasswordMode", &TEntryFieldModel::PasswordMode}, {"RightAlign", &TEntryFieldModel::RightAlign},
      {"RightJustify", &TEntryFieldModel::RightJustify}, {"SoftValidation", &TEntryFieldModel::SoftValidation},
      {"StripLiterals", &TEntryFieldModel::StripLiterals}, {"TrimBlanks", &TEntryFieldModel::TrimBlanks},
      {"Uninitialized", &TEntryFieldModel::Uninitialized},
  };
  // The flag table is searched first, and any name found there is written straight into this
  // field's model through the member pointer. Only names missing from it reach the string
  // comparisons that follow.
  if (auto it = flags.find(name); it != flags.end()) m.*(it->second) = LayoutBool(v);
  else if (name == "ReadOnly") SetReadOnly(LayoutBool(v));
  else if (name == "MaxLength") SetMaxLength(static_cast<uint16_t>(LayoutInt(v)));
  else if (name == "DecimalPlaces") m.DecimalPlaces = static_cast<uint8_t>(LayoutInt(v));
  else if (name == "Epoch") m.Epoch = LayoutInt(v);
  else if (name == "PadChar") m.PadChar = LayoutChar(v);
  else if (name == "PasswordChar") m.PasswordChar = LayoutChar(v);
  else if (name == "TextMargin") TextMargin = LayoutInt(v);
  else if (name == "ControlCharColor") ControlCharColor = LayoutColor(v);
  else if (name == "ZeroDisplay")
    m.ZeroDisplay = EnumFromName<TZeroDisplay>(LayoutIdent(v), {"zdShow", "zdHide", "zdHideUntilModified"});
  else if (name == "RangeHigh" || name == "RangeLow") {
    // The stored limit cells: exactly the ten bytes of the type's representation.
    const std::string& bytes = LayoutBytes(v);
    // The bytes are copied raw into the cell, so the length must equal sizeof(TRangeCell) exactly;
    // any other length raises EFormLayoutError naming the property.
    if (bytes.size() != sizeof(TRangeCell)) throw EFormLayoutError(name + ": ten bytes expected");
    TRangeCell cell{};
    std::copy(bytes.begin(), bytes.end(), cell.begin());
    // One decoding step serves both limits; only the setter differs.
    name == "RangeHigh" ? m.SetRangeHigh(cell) : m.SetRangeLow(cell);
  } else if (name == "ZeroDisplayValue") m.ZeroDisplayValue = LayoutFloat(v);
  else if (name == "RangeHi") pendingRangeHi_ = LayoutString(v);
  else if (name == "RangeLo") pendingRangeLo_ = LayoutString(v);
  else if (name.rfind("CaretIns.", 0) == 0) return SetCaretLayoutProperty(*Carets().InsCaret(), name.substr(9), v);
  else if (name.rfind("CaretOvr.", 0) == 0) return SetCaretLayoutProperty(*Carets().OvrCaret(), name.substr(9), v);
  else if (name == "AutoSize") return true;  // the layout gives the height
  else if (name == "OnChange") OnChange = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnError") OnError = events.Get<TValidationErrorEvent>(LayoutIdent(v));
  else if (name == "OnUserCommand") OnUserCommand = events.Get<TUserCommandEvent>(LayoutIdent(v));
  else if (name == "OnUserValidation") OnUserValidation = events.Get<TUserValidationEvent>(LayoutIdent(v));
  else if (name == "HighlightColors.BackColor") HighlightColors.SetBackColor(LayoutColor(v));
  else if (name == "HighlightColors.TextColor") HighlightColors.SetTextColor(LayoutColor(v));
  else if (name == "ErrorColors.BackColor") ErrorColors.SetBackColor(LayoutColor(v));
  else if (name == "ErrorColors.TextColor") ErrorColors.SetTextColor(LayoutColor(v));
  else if (name == "DisabledColors.BackColor") DisabledColors.SetBackColor(LayoutColor(v));
  else if (name == "DisabledColors.TextColor") DisabledColors.SetTextColor(LayoutColor(v));
  else return TOvcBase::SetLayoutProperty(name, v, events);
  // Reached only by the branches of this method that do not return on their own.
  return true;
}

// The picture field handles DataType, PictureMask and InitDateTime itself and passes every other
// name to TOvcBaseEntryField. The DataType list must keep TPictureDataType's order, because its
// index becomes the value: "pftDate" sits at index 14 and gives pftDate.
bool TOvcPictureField::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "DataType")
    SetDataType(EnumFromName<TPictureDataType>(
        LayoutIdent(v), {"pftString", "pftChar", "pftBoolean", "pftYesNo", "pftLongInt", "pftWord", "pftInteger",
                         "pftByte", "pftShortInt", "pftReal", "pftExtended", "pftDouble", "pftSingle", "pftComp",
                         "pftDate", "pftTime"}));
  else if (name == "PictureMask") SetPictureMask(LayoutString(v));
  else if (name == "InitDateTime") Picture().SetInitDateTime(LayoutBool(v));
  else return TOvcBaseEntryField::SetLayoutProperty(name, v, events);
  return true;
}

// Same scheme for the numeric field: the list index goes to SetDataType(int), so "nftReal" gives
// 5. Names outside the list throw in EnumFromName before SetDataType is called.
bool TOvcNumericField::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "DataType")
    SetDataType(EnumFromName<TNumericDataType>(LayoutIdent(v), {"nftLongInt", "nftWord", "nftInteger", "nftByte",
                                                                 "nftShortInt", "nftReal", "nftExtended", "nftDouble",
                                                                 "nftSingle", "nftComp"}));
  else if (name == "PictureMask") SetPictureMask(LayoutString(v));
  else return TOvcBaseEntryField::SetLayoutProperty(name, v, events);
  return true;
}

// A function-local flag makes repeated calls do nothing. RegisterMeterClasses has its own guard,
// so calling it from several register functions is harmless.
void RegisterEntryFieldClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterMeterClasses();
  // Each factory builds the control with the given owner when a form layout names the class.
  RegisterComponentClass("TOvcPictureField", [](TComponent* owner) { return new TOvcPictureField(owner); });
  RegisterComponentClass("TOvcNumericField", [](TComponent* owner) { return new TOvcNumericField(owner); });
}

}  // namespace controls
