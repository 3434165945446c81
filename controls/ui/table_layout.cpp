// Layout properties of the data table and its cells, and their class names.
//   RowData = (18 7 False 40)        default height, then (row, hidden, height) triples
//   ColData = (145 False True 'Form1.item' 60 False False)
//                                     per column: width, hidden, has a cell, its name
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "controls/ui/meter.h"
#include "controls/ui/table.h"
#include "platform/ui/forms.h"

namespace controls {

using namespace platform;

namespace {

// Finds `name` by a linear search of `names` and returns its index cast to `Enum`, so each list
// must follow the enumerators' order. For example, "otxReadOnly" in kAccessNames yields value 2. A
// name not in the list, or any name when the list is empty, throws EFormLayoutError.
template <class Enum>
Enum EnumOf(const std::string& name, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<Enum>(i);
  throw EFormLayoutError("unknown value " + name);
}

// Access names shared by the table's and the cells' "Access" properties. Their order is the
// enumerators' order.
const std::vector<std::string> kAccessNames = {"otxDefault", "otxNormal", "otxReadOnly", "otxInvisible"};
const std::vector<std::string> kAdjustNames = {"otaDefault",    "otaTopLeft",      "otaTopCenter",   "otaTopRight",
                                               "otaCenterLeft", "otaCenter",       "otaCenterRight", "otaBottomLeft",
                                               "otaBottomCenter", "otaBottomRight"};
// Each option's index is its bit in the option set. For example, "otoTabToArrow" at index 3 gives
// 1 << 3 = 8.
const std::vector<std::string> kOptionNames = {
    "otoBrowseRow",     "otoNoRowResizing",  "otoNoColResizing", "otoTabToArrow",   "otoEnterToArrow",
    "otoAlwaysEditing", "otoNoSelection",    "otoMouseDragSelect", "otoRowSelection", "otoColSelection",
    "otoThumbTrack",    "otoAllowColMoves",  "otoAllowRowMoves"};

// Gives null when there is no owner, and also when the component found under `name` is not a table
// cell.
TOvcBaseTableCell* FindCell(TComponent* owner, const std::string& name) {
  return owner == nullptr ? nullptr : dynamic_cast<TOvcBaseTableCell*>(owner->FindComponent(name));
}

// Null for any other pen name; the caller turns that into a layout error.
TOvcGridPen* PenOf(TOvcGridPenSet& set, const std::string& name) {
  if (name == "NormalGrid") return &set.NormalGrid;
  if (name == "LockedGrid") return &set.LockedGrid;
  if (name == "CellWhenFocused") return &set.CellWhenFocused;
  if (name == "CellWhenUnfocused") return &set.CellWhenUnfocused;
  return nullptr;
}

// Answers false for a property it does not know, so the caller can report it. The Effect and Style
// name lists must keep their enumerators' order, as EnumOf requires.
bool SetPenProperty(TOvcGridPen& pen, const std::string& prop, const TLayoutValue& v) {
  if (prop == "NormalColor") pen.SetNormalColor(LayoutColor(v));
  else if (prop == "SecondColor") pen.SetSecondColor(LayoutColor(v));
  else if (prop == "Effect")
    pen.SetEffect(EnumOf<TGridEffect>(LayoutIdent(v), {"geNone", "geVertical", "geHorizontal", "geBoth", "ge3D"}));
  else if (prop == "Style")
    pen.SetStyle(EnumOf<TPenStyle>(LayoutIdent(v), {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot",
                                                   "psClear", "psInsideFrame"}));
  else return false;
  // A known property was applied.
  return true;
}

// rfind starting at position 0 can only match at the start, so this is a prefix test. An empty
// prefix always matches.
bool StartsWith(const std::string& name, std::string_view prefix) { return name.rfind(prefix, 0) == 0; }

// Properties of a picture cell that are its editing field's own: the field takes them as a
// picture field on a form would (the stored range cells, colours, carets and events too).
bool IsEditFieldProperty(const std::string& name) {
  // Built once on first use.
  static const std::set<std::string> names = {
      "AutoAdvanceChar", "AutoAdvanceLeftRight", "AutoSelect",    "BeepOnError", "CaretToEnd",
      "ControlCharColor", "ForceInsert",         "ForceOvertype", "InsertPushes", "TextMargin",
      "RangeHigh",       "RangeLow",             "OnChange",      "OnError",     "OnUserCommand",
      "OnUserValidation"};
  // Besides the exact names, whole groups of sub-properties count too, for example
  // "CaretIns.Shape".
  return names.count(name) != 0 || StartsWith(name, "HighlightColors.") || StartsWith(name, "CaretIns.") ||
         StartsWith(name, "CaretOvr.");
}

// Properties of the editing field that change how a value shows: the painting field
// follows them.
bool IsShownFieldProperty(const std::string& name) {
  static const std::set<std::string> names = {"DecimalPlaces", "Epoch",        "PadChar",       "PasswordChar",
                                              "PasswordMode",  "RightAlign",   "RightJustify", "StripLiterals",
                                              "TrimBlanks"};
  return names.count(name) != 0;
}

}  // namespace

// Answers true when the property is handled here and hands every other name to TOvcBase. TopRow,
// LeftCol, ActiveRow and ActiveCol are stored straight into their fields, while RowLimit, ColCount
// and the locked counts go through their setters.
bool TOvcTable::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "RowLimit") SetRowLimit(LayoutInt(v));
  else if (name == "ColCount") SetColCount(LayoutInt(v));
  else if (name == "LockedRows") SetLockedRows(LayoutInt(v));
  else if (name == "LockedCols") SetLockedCols(LayoutInt(v));
  else if (name == "TopRow") topRow_ = LayoutInt(v);
  else if (name == "LeftCol") leftCol_ = LayoutInt(v);
  else if (name == "ActiveRow") activeRow_ = LayoutInt(v);
  else if (name == "ActiveCol") activeCol_ = LayoutInt(v);
  else if (name == "Access") SetAccess(EnumOf<TOvcTblAccess>(LayoutIdent(v), kAccessNames));
  else if (name == "Adjust") SetAdjust(EnumOf<TOvcTblAdjust>(LayoutIdent(v), kAdjustNames));
  else if (name == "ColorUnused") ColorUnused = LayoutColor(v);
  else if (name == "ScrollBars")
    SetScrollBars(EnumOf<TScrollStyle>(LayoutIdent(v), {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}));
  else if (name == "LockedRowsCell") pendingLockedRowsCell_ = LayoutIdent(v);
  else if (name == "Options") {
    // The set is built in full before SetOptions. An unknown name throws inside the loop, so the
    // table's options stay as they were.
    TOvcTblOptionSet o = 0;
    // Each identifier sets the bit of its index. For example, {otoBrowseRow, otoTabToArrow} gives
    // 1 | 8 = 9.
    for (const std::string& s : v.set) o |= static_cast<TOvcTblOptionSet>(1u << static_cast<unsigned>(EnumOf<int>(s, kOptionNames)));
    SetOptions(o);
  } else if (name.rfind("Colors.", 0) == 0) {
    // 7 is the length of "Colors."; a colour name that Colors.Set refuses is an error.
    if (!Colors.Set(name.substr(7), LayoutColor(v))) throw EFormLayoutError("unknown colour " + name);
  } else if (name.rfind("GridPenSet.", 0) == 0) {
    // 11 is the length of "GridPenSet.". For example, "GridPenSet.NormalGrid.Style" leaves
    // "NormalGrid.Style".
    const std::string rest = name.substr(11);
    const size_t dot = rest.find('.');
    // Without a second dot there is no pen. Because the null pen is checked first, substr(dot + 1)
    // is never reached with npos.
    TOvcGridPen* pen = dot == std::string::npos ? nullptr : PenOf(GridPenSet, rest.substr(0, dot));
    // With rest "NormalGrid.Style", the pen is NormalGrid and the property is "Style". An unknown
    // pen or pen property throws.
    if (pen == nullptr || !SetPenProperty(*pen, rest.substr(dot + 1), v)) throw EFormLayoutError("unknown " + name);
  } else if (name == "RowData") {
    // An empty list leaves the rows as they are.
    if (v.list.empty()) return true;
    rows_.Clear();
    // The first item is the default height. For example, in (18 7 False 40) the default is 18, and
    // row 7 is shown with height 40.
    rows_.SetDefaultHeight(LayoutInt(v.list[0]));
    // Items come in (row, hidden, height) triples, but SetRow takes row, height, hidden. The loop
    // condition drops an incomplete trailing triple.
    for (size_t i = 1; i + 2 < v.list.size(); i += 3)
      rows_.SetRow(LayoutInt(v.list[i]), LayoutInt(v.list[i + 2]), LayoutBool(v.list[i + 1]));
  } else if (name == "ColData") {
    // All columns are parsed before columns_ is touched, so a too-short list throws with the old
    // columns intact.
    std::vector<TOvcTableColumn> cols;
    std::vector<std::string> names;
    for (size_t i = 0; i + 2 < v.list.size();) {
      TOvcTableColumn c;
      c.Width = LayoutInt(v.list[i]);
      c.Hidden = LayoutBool(v.list[i + 1]);
      // A cell name follows only when this flag is true; otherwise the column's name stays empty.
      const bool hasCell = LayoutBool(v.list[i + 2]);
      i += 3;
      std::string cellName;
      // If the flag is true but the list has ended, the name stays empty.
      if (hasCell && i < v.list.size()) cellName = LayoutString(v.list[i++]);
      cols.push_back(c);
      // names stays index-aligned with cols. For (145 False True 'Form1.item' 60 False False) that
      // gives {"Form1.item", ""}.
      names.push_back(cellName);
    }
    // There must be more columns than LockedCols.
    if (static_cast<int32_t>(cols.size()) <= lockedCols_) throw EFormLayoutError("ColData: too few columns");
    // The handler is detached so that Clear and the Appends are not reported one by one. It is
    // restored after the appends.
    auto handler = std::exchange(columns_.OnChange, nullptr);
    columns_.Clear();
    for (const TOvcTableColumn& c : cols) columns_.Append(c);
    // The names can only be resolved once the form's components exist, which is in Loaded.
    columns_.SetPendingCellNames(std::move(names));
    columns_.OnChange = std::move(handler);
    // The selection is resized to the new column count.
    selection_.SetColCount(ColCount());
  } else if (name == "CellData") {
    // Kept until ResolveCells, which runs from Loaded.
    pendingCellData_.clear();
    for (const TLayoutValue& item : v.list) pendingCellData_.push_back(LayoutString(item));
  } else if (name == "OnGetCellData") OnGetCellData = events.Get<TCellDataNotifyEvent>(LayoutIdent(v));
  else if (name == "OnGetCellAttributes") OnGetCellAttributes = events.Get<TCellAttrNotifyEvent>(LayoutIdent(v));
  else if (name == "OnActiveCellMoving") OnActiveCellMoving = events.Get<TCellMovingNotifyEvent>(LayoutIdent(v));
  else if (name == "OnActiveCellChanged") OnActiveCellChanged = events.Get<TCellNotifyEvent>(LayoutIdent(v));
  else if (name == "OnBeginEdit") OnBeginEdit = events.Get<TCellBeginEditNotifyEvent>(LayoutIdent(v));
  else if (name == "OnEndEdit") OnEndEdit = events.Get<TCellEndEditNotifyEvent>(LayoutIdent(v));
  else if (name == "OnDoneEdit") OnDoneEdit = events.Get<TCellNotifyEvent>(LayoutIdent(v));
  else if (name == "OnEnteringRow") OnEnteringRow = events.Get<TRowNotifyEvent>(LayoutIdent(v));
  else if (name == "OnLeavingRow") OnLeavingRow = events.Get<TRowNotifyEvent>(LayoutIdent(v));
  else if (name == "OnEnteringColumn") OnEnteringColumn = events.Get<TColNotifyEvent>(LayoutIdent(v));
  else if (name == "OnLeavingColumn") OnLeavingColumn = events.Get<TColNotifyEvent>(LayoutIdent(v));
  else if (name == "OnLockedCellClick") OnLockedCellClick = events.Get<TCellNotifyEvent>(LayoutIdent(v));
  else if (name == "OnUserCommand") OnUserCommand = events.Get<TUserCommandEvent>(LayoutIdent(v));
  else if (name == "OnTopLeftCellChanged") OnTopLeftCellChanged = events.Get<TCellNotifyEvent>(LayoutIdent(v));
  else return TOvcBase::SetLayoutProperty(name, v, events);
  // The property was handled here.
  return true;
}

// The base Loaded runs first. Then the column cells are resolved with the change handler detached,
// then the locked-rows cell, and last the stored cell list.
void TOvcTable::Loaded() {
  TOvcBase::Loaded();
  auto handler = std::exchange(columns_.OnChange, nullptr);
  // A column's cell may be stored under a second copy's name or the first one's.
  columns_.ResolvePendingCellNames([this](const std::string& name) {
    // The matcher accepts the names either way round. Stored "Form1_2.item" matches form "Form1",
    // and stored "Form1.item" matches form "Form1_2".
    return FindStoredCell(name, [](const std::string& owner, const std::string& form) {
      return FormNameMatches(owner, form) || FormNameMatches(form, owner);
    });
  });
  columns_.OnChange = std::move(handler);
  // The locked-rows cell is looked up only among the owner's components. Clearing the name keeps a
  // later Loaded from looking it up again.
  if (!pendingLockedRowsCell_.empty()) SetLockedRowsCell(FindCell(Owner(), pendingLockedRowsCell_));
  pendingLockedRowsCell_.clear();
  ResolveCells();
}

// Matches either an exact name or a form name whose part before its last '_' equals `owner`. For
// example, "Form1_2" matches owner "Form1", "My_Form_3" matches "My_Form", and "Form1" does not
// match "Form1_2".
bool TOvcTable::FormNameMatches(const std::string& owner, const std::string& formName) {
  if (owner == formName) return true;
  const std::size_t cut = formName.rfind('_');
  return cut != std::string::npos && formName.substr(0, cut) == owner;
}

// Produces the "form.cell" or "cell" form that FindStoredCell parses, in cellList_ order. Cells
// whose owner is null or unnamed get the bare name.
std::vector<std::string> TOvcTable::CellDataNames() const {
  std::vector<std::string> names;
  for (const TOvcBaseTableCell* cell : cellList_) {
    const TComponent* owner = cell->Owner();
    names.push_back(owner != nullptr && !owner->Name().empty() ? owner->Name() + "." + cell->Name() : cell->Name());
  }
  return names;
}

// Splits at the first dot into a form part and a cell name. A bare name is looked for only in the
// table's own form. With a form part, the own form is searched when it matches, and other forms
// are searched unless `where` is OwnForm.
TOvcBaseTableCell* TOvcTable::FindStoredCell(const std::string& stored, const FormMatcher& matches,
                                             StoredCellSearch where) const {
  const std::size_t dot = stored.find('.');
  const std::string ownerPart = dot == std::string::npos ? std::string() : stored.substr(0, dot);
  const std::string cellName = dot == std::string::npos ? stored : stored.substr(dot + 1);
  TComponent* ownForm = Owner();
  // OtherForms skips the own form even when its name matches.
  if (where != StoredCellSearch::OtherForms &&
      (ownerPart.empty() || (ownForm != nullptr && matches(ownerPart, ownForm->Name()))))
    if (TOvcBaseTableCell* cell = FindCell(ownForm, cellName)) return cell;
  if (where == StoredCellSearch::OwnForm || ownerPart.empty()) return nullptr;
  // The first matching form in AllForms order that holds the cell wins. The own form is not
  // searched twice.
  for (TForm* form : Screen().AllForms())
    if (form != ownForm && matches(ownerPart, form->Name()))
      if (TOvcBaseTableCell* cell = FindCell(form, cellName)) return cell;
  return nullptr;
}

// The pending names are taken out by exchange, so a second call finds nothing to do. A name found
// nowhere is silently dropped.
void TOvcTable::ResolveCells() {
  std::vector<std::string> names = std::exchange(pendingCellData_, {});
  auto attach = [this](TOvcBaseTableCell* cell) {
    if (cell == nullptr) return false;
    // SetTable is called only when the cell belongs to another table or none.
    if (cell->Table() != this) cell->SetTable(this);
    return true;
  };
  // The table's own form first, from the last name to the first; then the other forms.
  std::vector<std::string> elsewhere;
  // In the own form, names are tried from last to first. Names not found there are then tried in
  // other forms, in that same reversed order.
  for (auto it = names.rbegin(); it != names.rend(); ++it)
    if (!attach(FindStoredCell(*it, FormNameMatches, StoredCellSearch::OwnForm))) elsewhere.push_back(*it);
  for (const std::string& name : elsewhere) attach(FindStoredCell(name, FormNameMatches, StoredCellSearch::OtherForms));
}

// Answers true when handled here. A "Table" naming no table in the owner is ignored, yet still
// reported as handled.
bool TOvcBaseTableCell::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Table") {
    if (auto* t = Owner() != nullptr ? dynamic_cast<TOvcTable*>(Owner()->FindComponent(LayoutIdent(v))) : nullptr)
      SetTable(t);
  } else if (name == "Access") Access = EnumOf<TOvcTblAccess>(LayoutIdent(v), kAccessNames);
  else if (name == "Adjust") Adjust = EnumOf<TOvcTblAdjust>(LayoutIdent(v), kAdjustNames);
  else if (name == "Color") SetColor(LayoutColor(v));
  else if (name == "Margin") SetMargin(LayoutInt(v));
  else if (name == "TableColor") SetTableColor(LayoutBool(v));
  else if (name == "TableFont") SetTableFont(LayoutBool(v));
  else if (name == "TextHiColor") TextHiColor = LayoutColor(v);
  else if (name == "TextStyle") TextStyle = EnumOf<TOvcTextStyle>(LayoutIdent(v), {"tsFlat", "tsRaised", "tsLowered"});
  else if (name == "Hint") Hint = LayoutString(v);
  else if (name == "ShowHint") ShowHint = LayoutBool(v);
  else if (name == "Font.Style" || name == "Font.Name" || name == "Font.Height" || name == "Font.Color") {
    // The font is copied, one field is changed, and the whole font is set back.
    TFont f = Font();
    if (name == "Font.Name") f.Name = LayoutString(v);
    else if (name == "Font.Height") f.SetHeight(LayoutInt(v));
    else if (name == "Font.Color") f.Color = LayoutColor(v);
    else {
      // The style is rebuilt from the set. fsBold and fsItalic are recognised, and any other name
      // adds nothing.
      f.Style = 0;
      for (const std::string& s : v.set) f.Style |= s == "fsBold" ? TFontStyles{fsBold} : s == "fsItalic" ? TFontStyles{fsItalic} : TFontStyles{0};
    }
    SetFont(f);
  } else if (name == "OnOwnerDraw") OnOwnerDraw = events.Get<TOwnerDrawEvent>(LayoutIdent(v));
  else return TOvcTableCellAncestor::SetLayoutProperty(name, v, events);
  return true;
}

// Word-wrap and zero-terminated string flags are read here; every other name passes to the base
// cell.
bool TOvcTCBaseString::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "UseASCIIZStrings") UseASCIIZStrings = LayoutBool(v);
  else if (name == "UseWordWrap") UseWordWrap = LayoutBool(v);
  else return TOvcBaseTableCell::SetLayoutProperty(name, v, events);
  return true;
}

// Heading texts come as a string list and replace the old headings.
bool TOvcTCColHead::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Headings.Strings") Headings.Assign(LayoutStrings(v));
  else if (name == "ShowLetters") ShowLetters = LayoutBool(v);
  else if (name == "ShowActiveCol") ShowActiveCol = LayoutBool(v);
  else return TOvcTCBaseString::SetLayoutProperty(name, v, events);
  // Heading property handled.
  return true;
}

bool TOvcTCString::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  // The cast keeps the low 16 bits, so 70000 becomes 4464.
  if (name == "MaxLength") MaxLength = static_cast<uint16_t>(LayoutInt(v));
  else if (name == "AutoAdvanceChar") AutoAdvanceChar = LayoutBool(v);
  else if (name == "AutoAdvanceLeftRight") AutoAdvanceLeftRight = LayoutBool(v);
  else if (name == "OnChange") OnChange = events.Get<TNotifyEvent>(LayoutIdent(v));
  else return TOvcTCBaseString::SetLayoutProperty(name, v, events);
  return true;
}

// RangeHi and RangeLo go to both field models through ForBoth. These differ from "RangeHigh" and
// "RangeLow", which the editing field takes by itself.
bool TOvcTCPictureField::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "DataType")
    SetDataType(EnumOf<TPictureDataType>(LayoutIdent(v), {"pftString", "pftChar", "pftBoolean", "pftYesNo",
                                                          "pftLongInt", "pftWord", "pftInteger", "pftByte",
                                                          "pftShortInt", "pftReal", "pftExtended", "pftDouble",
                                                          "pftSingle", "pftComp", "pftDate", "pftTime"}));
  else if (name == "PictureMask") SetPictureMask(LayoutString(v));
  else if (name == "MaxLength") SetMaxLength(static_cast<uint16_t>(LayoutInt(v)));
  else if (name == "RangeHi") ForBoth([&](TEntryFieldModel& m) { m.SetRangeHi(LayoutString(v)); });
  else if (name == "RangeLo") ForBoth([&](TEntryFieldModel& m) { m.SetRangeLo(LayoutString(v)); });
  else if (IsShownFieldProperty(name)) {
    // The field's answer is ignored here, and the property counts as handled.
    EditField().SetLayoutProperty(name, v, events);
    // Once the editing field has taken a display property, the painting field is brought in line
    // with it.
    PaintLikeEditField();
  } else if (IsEditFieldProperty(name)) return EditField().SetLayoutProperty(name, v, events);
  else return TOvcTCBaseString::SetLayoutProperty(name, v, events);
  return true;
}

// The static flag makes every call after the first do nothing. Each factory creates its cell with
// the given owner.
void RegisterTableCellClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TOvcTCColHead", [](TComponent* o) { return new TOvcTCColHead(o); });
  RegisterComponentClass("TOvcTCString", [](TComponent* o) { return new TOvcTCString(o); });
  RegisterComponentClass("TOvcTCPictureField", [](TComponent* o) { return new TOvcTCPictureField(o); });
}

// The entry-field and cell classes are registered before the table itself.
void RegisterTableClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEntryFieldClasses();
  RegisterTableCellClasses();
  RegisterComponentClass("TOvcTable", [](TComponent* o) { return new TOvcTable(o); });
}

}  // namespace controls
