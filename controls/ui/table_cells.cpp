// Table cells (see table_cells.h).
#include "controls/ui/table_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/ui/table.h"

namespace controls {

using namespace platform;

namespace {

// The longest text a single length byte can record. It caps SetText and the text of column
// headings.
constexpr size_t kMaxShortString = 255;

// Each of these helpers matches three of the nine adjustments. A centred adjustment matches
// neither left nor right (nor top nor bottom) and so falls to the centre branch of the callers.
bool IsLeftAdjust(TOvcTblAdjust a) {
  return a == TOvcTblAdjust::otaTopLeft || a == TOvcTblAdjust::otaCenterLeft || a == TOvcTblAdjust::otaBottomLeft;
}
bool IsRightAdjust(TOvcTblAdjust a) {
  return a == TOvcTblAdjust::otaTopRight || a == TOvcTblAdjust::otaCenterRight || a == TOvcTblAdjust::otaBottomRight;
}
bool IsTopAdjust(TOvcTblAdjust a) {
  return a == TOvcTblAdjust::otaTopLeft || a == TOvcTblAdjust::otaTopCenter || a == TOvcTblAdjust::otaTopRight;
}
bool IsBottomAdjust(TOvcTblAdjust a) {
  return a == TOvcTblAdjust::otaBottomLeft || a == TOvcTblAdjust::otaBottomCenter || a == TOvcTblAdjust::otaBottomRight;
}

}  // namespace

// --- The data loan ---------------------------------------------------------------------------

std::string TOvcCellData::Text() const {
  // For a short string the first byte is the length, capped to Capacity - 1 so reading stays
  // inside the loan: with Capacity 11 and a length byte of 200, 10 characters are read. A
  // zero-terminated string without a terminator stops at Capacity.
  if (Empty()) return {};
  const auto* p = static_cast<const char*>(Data);
  if (Kind == TOvcCellDataKind::cdShortString) {
    const size_t n = std::min<size_t>(static_cast<unsigned char>(p[0]), Capacity - 1);
    return std::string(p + 1, n);
  }
  if (Kind == TOvcCellDataKind::cdZString) return std::string(p, strnlen(p, Capacity));
  return {};
}

// Writes at most the least of the text length, Capacity - 1, maxLength and 255 characters. For
// example, 300 characters into a loan of Capacity 101 with maxLength 500 gives 100. Returns false
// for an empty loan or any other kind, writing nothing.
bool TOvcCellData::SetText(const std::string& text, size_t maxLength) const {
  if (Empty()) return false;
  auto* p = static_cast<char*>(Data);
  const size_t room = Capacity - 1;  // the length byte, or the terminator
  const size_t n = std::min({text.size(), room, maxLength, kMaxShortString});
  if (Kind == TOvcCellDataKind::cdShortString) {
    p[0] = static_cast<char>(n);
    std::memcpy(p + 1, text.data(), n);
    return true;
  }
  if (Kind == TOvcCellDataKind::cdZString) {
    std::memcpy(p, text.data(), n);
    p[n] = 0;
    return true;
  }
  return false;
}

// --- Base cell ---------------------------------------------------------------------------------

TOvcBaseTableCell::TOvcBaseTableCell(TComponent* owner) : TOvcTableCellAncestor(owner) {}

// The table drops every reference to the cell before the cell goes.
TOvcBaseTableCell::~TOvcBaseTableCell() {
  if (table_ != nullptr) table_->CellRemoved(this);
}

// Gives the table's colour while tableColor_ is set and the cell is attached; otherwise the cell's
// own colour. Font works the same way.
TColor TOvcBaseTableCell::Color() const { return tableColor_ && table_ != nullptr ? table_->Color() : color_; }

void TOvcBaseTableCell::SetColor(TColor c) {
  color_ = c;
  tableColor_ = false;
  Changed();
}

const TFont& TOvcBaseTableCell::Font() const { return tableFont_ && table_ != nullptr ? table_->Font() : font_; }

void TOvcBaseTableCell::SetFont(const TFont& f) {
  font_ = f;
  tableFont_ = false;
  Changed();
}

void TOvcBaseTableCell::SetTableColor(bool v) {
  tableColor_ = v;
  Changed();
}

void TOvcBaseTableCell::SetTableFont(bool v) {
  tableFont_ = v;
  Changed();
}

// A negative margin is ignored and leaves the old one.
void TOvcBaseTableCell::SetMargin(int32_t v) {
  if (v < 0) return;
  margin_ = v;
  Changed();
}

// Detaches from the old table and starts the new one with a reference count of 0. From then on
// each Changed of the cell repaints the whole table. TableChanged runs last, after table_ is
// already the new table.
void TOvcBaseTableCell::SetTable(TOvcTable* t) {
  if (t == table_) return;
  if (table_ != nullptr) table_->CellRemoved(this);
  table_ = t;
  refs_ = 0;
  if (t != nullptr) {
    t->IncludeCell(this);
    OnCellChanged = [t] { t->InvalidateTable(); };
  } else {
    OnCellChanged = nullptr;
  }
  TableChanged();
}

// When the count reaches zero the cell leaves the table and drops its repaint hook. Resetting
// refs_ to 0 keeps a surplus Release from driving the count below zero.
void TOvcBaseTableCell::Release() {
  if (--refs_ > 0) return;
  refs_ = 0;
  // Nothing of the table uses the cell any more: it leaves the table.
  if (table_ != nullptr) table_->ExcludeCell(this);
  table_ = nullptr;
  OnCellChanged = nullptr;
}

void TOvcBaseTableCell::TableChanged() {}

// Only a cell's own font is scaled; a cell using the table's font follows the table instead. With
// m 120 and d 96, a height of -12 becomes -15. A zero, negative or equal factor does nothing.
void TOvcBaseTableCell::ScaleCell(int32_t m, int32_t d) {
  if (tableFont_ || m <= 0 || d <= 0 || m == d) return;
  font_.SetHeight(static_cast<int>(std::lround(static_cast<double>(m) * font_.Height() / d)));
  Changed();
}

// The cell's own values go in first, then the table may replace them (column, per-cell override,
// event). Only the parts still at their default get the fallback values, so the order of these
// steps decides who wins.
void TOvcBaseTableCell::ResolveAttributes(int32_t row, int32_t col, TOvcCellAttributes& a) {
  a.caAccess = Access;
  a.caAdjust = Adjust;
  a.caColor = Color();
  a.caFont = Font();
  a.caFontColor = a.caFont.Color;
  a.caFontHiColor = TextHiColor;
  a.caTextStyle = TextStyle;
  if (table_ != nullptr) table_->ResolveCellAttributes(row, col, a);
  if (a.caAccess == TOvcTblAccess::otxDefault) a.caAccess = TOvcTblAccess::otxNormal;
  if (a.caAdjust == TOvcTblAdjust::otaDefault) a.caAdjust = TOvcTblAdjust::otaCenterLeft;
  if (a.caColor == kNoColor) a.caColor = clBtnFace;
}

// An OnOwnerDraw handler that sets `done` replaces the cell's own painting; otherwise PaintCell
// runs after it.
void TOvcBaseTableCell::DoOwnerDraw(TCanvas& c, const TRect& r, int32_t row, int32_t col,
                                    const TOvcCellAttributes& attr, const TOvcCellData& data) {
  bool done = false;
  if (OnOwnerDraw) OnOwnerDraw(this, c, r, row, col, attr, data, done);
  if (!done) PaintCell(c, r, row, col, attr, data);
}

// The base cell paints only its background in the resolved colour.
void TOvcBaseTableCell::PaintCell(TCanvas& c, const TRect& r, int32_t, int32_t, const TOvcCellAttributes& attr,
                                  const TOvcCellData&) {
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = attr.caColor;
  c.FillRect(r);
}

void TOvcBaseTableCell::StartEditing(int32_t, int32_t, const TRect&, const TOvcCellAttributes&, TOvcTblEditorStyle,
                                     const TOvcCellData&) {}

void TOvcBaseTableCell::StopEditing(bool, const TOvcCellData&) {}

// Moves the editor, if the cell has one, and shows it.
void TOvcBaseTableCell::EditMove(const TRect& r) {
  if (TWinControl* e = Editor()) {
    e->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    e->Show();
  }
}

void TOvcBaseTableCell::EditHide() {
  if (TWinControl* e = Editor()) e->Hide();
}

// A cell not attached to a table gives 0, so its editor keeps every key.
int TOvcBaseTableCell::FilterTableKey(uint16_t key) { return table_ != nullptr ? table_->FilterKey(key) : 0; }

// --- String cells ----------------------------------------------------------------------------

void TOvcTCBaseString::PaintCell(TCanvas& c, const TRect& r, int32_t row, int32_t col, const TOvcCellAttributes& attr,
                                 const TOvcCellData& data) {
  // Paints the background even for an invisible cell, so only the text is hidden.
  TOvcBaseTableCell::PaintCell(c, r, row, col, attr, data);
  if (attr.caAccess == TOvcTblAccess::otxInvisible) return;
  PaintText(c, r, attr, data.Text());
}

// Each side is inset by half the margin: a margin of 4 leaves 2 pixels. Word wrap sets only the
// horizontal alignment. On a single line, text wider than the box switches to the left alignment
// of the same band, so its start stays in view. Raised or lowered text draws the highlight one
// pixel off first and the text over it. The brush and background mode go back to solid and opaque
// afterwards.
void TOvcTCBaseString::PaintText(TCanvas& c, const TRect& cell, const TOvcCellAttributes& attr,
                                 const std::string& text) {
  if (text.empty()) return;
  c.Font = attr.caFont;
  c.Font.Color = attr.caFontColor;
  const int m = Margin() / 2;
  TRect r{cell.Left + m, cell.Top + m, cell.Right - m, cell.Bottom - m};
  unsigned flags = DT_NOPREFIX;
  TOvcTblAdjust a = attr.caAdjust;
  if (UseWordWrap) {
    flags |= DT_WORDBREAK | (IsLeftAdjust(a) ? DT_LEFT : IsRightAdjust(a) ? DT_RIGHT : DT_CENTER);
  } else {
    flags |= DT_SINGLELINE;
    if (c.TextWidth(text) > r.Width() && !IsLeftAdjust(a))
      a = IsTopAdjust(a) ? TOvcTblAdjust::otaTopLeft : IsBottomAdjust(a) ? TOvcTblAdjust::otaBottomLeft
                                                         : TOvcTblAdjust::otaCenterLeft;
    flags |= IsLeftAdjust(a) ? DT_LEFT : IsRightAdjust(a) ? DT_RIGHT : DT_CENTER;
    flags |= IsTopAdjust(a) ? DT_TOP : IsBottomAdjust(a) ? DT_BOTTOM : DT_VCENTER;
  }
  c.Brush.Style = TBrushStyle::bsClear;
  c.BkMode = TBkMode::Transparent;
  auto draw = [&](int dx, int dy, TColor color) {
    TRect t{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    c.Font.Color = color;
    c.DrawText(text, t, flags);
  };
  if (attr.caTextStyle == TOvcTextStyle::tsRaised) draw(-1, -1, attr.caFontHiColor);
  if (attr.caTextStyle == TOvcTextStyle::tsLowered) draw(1, 1, attr.caFontHiColor);
  draw(0, 0, attr.caFontColor);
  c.Brush.Style = TBrushStyle::bsSolid;
  c.BkMode = TBkMode::Opaque;
}

// A heading cell is read-only unless set otherwise.
TOvcTCColHead::TOvcTCColHead(TComponent* owner) : TOvcTCBaseString(owner) { Access = TOvcTblAccess::otxReadOnly; }

// An insert at exactly the heading count appends, and indexes out of range are ignored. An
// exchange pads the headings with empty strings until both indexes exist, but does nothing while
// there are no headings at all.
void TOvcTCColHead::ColumnsChanged(int32_t col1, int32_t col2, TOvcTblActions action) {
  const int32_t count = Headings.Count();
  switch (action) {
    case TOvcTblActions::taInsert:
      if (col1 >= 0 && col1 < count) Headings.Insert(col1, "");
      else if (col1 == count) Headings.Add("");
      break;
    case TOvcTblActions::taDelete:
      if (col1 >= 0 && col1 < count) Headings.Delete(col1);
      break;
    case TOvcTblActions::taExchange: {
      if (count == 0 || col1 < 0 || col2 < 0) break;
      while (Headings.Count() <= std::max(col1, col2)) Headings.Add("");
      Headings.Exchange(col1, col2);
      break;
    }
    default:
      break;
  }
}

// Numbers columns like a spreadsheet: 1 gives A, 26 gives Z, 27 gives AA. Tracing 28: (27 % 26)
// gives 'B' and n becomes 1, then (0 % 26) gives 'A' and n becomes 0, so the result is "AB". Zero
// or a negative number gives an empty string.
std::string TOvcTCColHead::ColumnLetters(int32_t n) {
  std::string s;
  while (n > 0) {
    s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
    n = (n - 1) / 26;
  }
  return s;
}

// The text comes from letters first, then the loaned data, then the stored headings. Letters count
// from the first unlocked column: with one locked column, column 1 shows "A". The marked active
// column skips the letters and shows its data or heading.
void TOvcTCColHead::PaintCell(TCanvas& c, const TRect& r, int32_t row, int32_t col, const TOvcCellAttributes& attr,
                              const TOvcCellData& data) {
  TOvcBaseTableCell::PaintCell(c, r, row, col, attr, data);
  if (attr.caAccess == TOvcTblAccess::otxInvisible) return;
  // The active column shows its heading with a mark; the others their letters or headings.
  const bool markActive = ShowActiveCol && Table() != nullptr && col == Table()->ActiveCol();
  std::string text;
  if (ShowLetters && !markActive && Table() != nullptr) text = ColumnLetters(col - Table()->LockedCols() + 1);
  else if (!data.Empty()) text = data.Text();
  else if (col >= 0 && col < Headings.Count()) text = Headings[col];
  PaintText(c, r, attr, text.substr(0, kMaxShortString));
  if (markActive) PaintActiveMark(c, r, attr);
}

// A small triangle pointing down, outlined in the text colour, placed by the adjustment.
void TOvcTCColHead::PaintActiveMark(TCanvas& c, const TRect& r, const TOvcCellAttributes& attr) {
  // The mark is 8 by 4 pixels, inset by the full margin or centred: in a 100-pixel-wide centred
  // cell it starts 46 pixels from the left. The brush is cleared so the triangle is only outlined.
  constexpr int kMarkWidth = 8, kMarkHeight = kMarkWidth / 2;
  const TOvcTblAdjust a = attr.caAdjust;
  const int x = IsLeftAdjust(a)    ? r.Left + Margin()
                : IsRightAdjust(a) ? r.Right - Margin() - kMarkWidth
                                   : r.Left + (r.Width() - kMarkWidth) / 2;
  const int y = IsTopAdjust(a)      ? r.Top + Margin()
                : IsBottomAdjust(a) ? r.Bottom - Margin() - kMarkHeight
                                    : r.Top + (r.Height() - kMarkHeight) / 2;
  c.Pen.Style = TPenStyle::psSolid;
  c.Pen.Mode = TPenMode::pmCopy;
  c.Pen.Width = 1;
  c.Pen.Color = attr.caFontColor;
  c.Brush.Style = TBrushStyle::bsClear;
  c.Polygon({{x, y}, {x + kMarkWidth, y}, {x + kMarkWidth / 2, y + kMarkHeight}});
  c.Brush.Style = TBrushStyle::bsSolid;
}

// --- String cell with an edit ---------------------------------------------------------------

TOvcTCStringEdit::TOvcTCStringEdit(TComponent* owner, TOvcTCString* cell) : TEdit(owner), cell_(cell) {}

// A key the table wants (2) always goes to it. For a movement key (1), only Page Up or Down and Up
// or Down go, while Left and Right go only with AutoAdvanceLeftRight and no selection, at the
// start or the end of the text. Other arrows move the caret. The key is posted and zeroed, so the
// table handles it after the edit has finished with it.
bool TOvcTCStringEdit::DoKeyDown(uint16_t& key, TShiftState shift) {
  if (TEdit::DoKeyDown(key, shift)) return true;
  TOvcTable* t = cell_->Table();
  if (t == nullptr || key == 0) return false;
  const int wants = cell_->FilterTableKey(key);
  bool send = wants == 2;
  if (wants == 1) {
    send = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
    const bool noSel = SelLength() == 0;
    if (key == VK_LEFT && cell_->AutoAdvanceLeftRight && noSel && SelStart() == 0) send = true;
    if (key == VK_RIGHT && cell_->AutoAdvanceLeftRight && noSel && SelStart() == static_cast<int>(Text().size()))
      send = true;
  }
  if (!send) return false;
  PostMessage(t->Handle(), ctim_EditorKey, key, ShiftFlagsOf(shift));
  key = 0;
  return true;
}

// Enter, Tab and Escape characters are swallowed so the edit never inserts them. With
// AutoAdvanceChar, a character the edit does not consume posts Right to the table once the text
// length plus one reaches MaxLength. For example, MaxLength 5 with 4 characters moves on.
bool TOvcTCStringEdit::DoKeyPress(char& key) {
  if (key == '\r' || key == '\t' || key == 27) {
    key = 0;
    return true;
  }
  const bool consumed = TEdit::DoKeyPress(key);
  if (!consumed && cell_->AutoAdvanceChar && cell_->Table() != nullptr &&
      static_cast<int>(Text().size()) + 1 >= cell_->MaxLength)
    PostMessage(cell_->Table()->Handle(), ctim_EditorKey, VK_RIGHT, 0);
  return consumed;
}

TOvcTCString::TOvcTCString(TComponent* owner) : TOvcTCBaseString(owner) {}

TOvcTCString::~TOvcTCString() { delete edit_; }

void TOvcTCString::StartEditing(int32_t, int32_t, const TRect& r, const TOvcCellAttributes& attr,
                                TOvcTblEditorStyle style, const TOvcCellData& data) {
  // A new editor is created on each start and any earlier one deleted; it is parented to the
  // table. The normal editor style has no border.
  delete edit_;
  edit_ = new TOvcTCStringEdit(nullptr, this);
  edit_->SetBorderStyle(style == TOvcTblEditorStyle::tesNormal ? TBorderStyle::bsNone : TBorderStyle::bsSingle);
  edit_->SetMaxLength(MaxLength);
  edit_->SetParent(Table());
  edit_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  TFont f = attr.caFont;
  f.Color = attr.caFontColor;
  edit_->SetFont(f);
  edit_->SetColor(attr.caColor);
  edit_->SetText(data.Text());
  edit_->SetHint(Hint);
  edit_->ShowHint = ShowHint;
  edit_->TabStop = false;
  edit_->OnChange = OnChange;
  edit_->Show();
}

// The stored text is cut to MaxLength.
void TOvcTCString::SaveEditedData(const TOvcCellData& data) {
  if (edit_ != nullptr) data.SetText(edit_->Text(), MaxLength);
}

// edit_ is cleared before the delete, so nothing reaches a half-destroyed editor through edit_.
void TOvcTCString::StopEditing(bool saveValue, const TOvcCellData& data) {
  if (saveValue) SaveEditedData(data);
  TOvcTCStringEdit* e = edit_;
  edit_ = nullptr;
  delete e;
}

// --- Entry-field cells -----------------------------------------------------------------------

TOvcTCPictureFieldEdit::TOvcTCPictureFieldEdit(TComponent* owner, TOvcTCBaseEntryField* cell)
    : TOvcPictureField(owner), cell_(cell) {}

// Keys are posted only while the cell is attached to a table.
void TOvcTCPictureFieldEdit::PostToTable(uint16_t key, uint8_t shiftFlags) {
  if (TOvcTable* t = cell_->Table()) PostMessage(t->Handle(), ctim_EditorKey, key, shiftFlags);
}

// A move to the next or previous field becomes a Right or Left move of the table.
void TOvcTCPictureFieldEdit::HostMoveToNextField() { PostToTable(VK_RIGHT, 0); }
void TOvcTCPictureFieldEdit::HostMoveToPrevField() { PostToTable(VK_LEFT, 0); }

// The dialog code asks for all keys, so Escape, Enter and Tab reach the field and not the dialog.
// Tab characters are dropped. A vertical or page movement goes to the table only when the value is
// valid; an invalid value keeps the editor and the key is swallowed. Escape restores the field
// before the table gets it.
LRESULT TOvcTCPictureFieldEdit::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  TOvcTable* t = cell_->Table();
  if (msg == WM_GETDLGCODE && t != nullptr) {
    LRESULT code = TOvcPictureField::WndProc(msg, wParam, lParam);
    if (t->Has(otoTabToArrow)) code |= DLGC_WANTTAB;
    if (t->Has(otoEnterToArrow)) code |= DLGC_WANTALLKEYS;
    return code | DLGC_WANTALLKEYS;  // Escape too
  }
  if (msg == WM_CHAR && wParam == '\t') return 0;
  if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && t != nullptr) {
    const uint16_t key = static_cast<uint16_t>(wParam);
    const int wants = cell_->FilterTableKey(key);
    if (wants == 1 && (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN)) {
      if (IsValid()) PostToTable(key, GetShiftFlags());
      return 0;
    }
    if (wants == 2) {
      if (key == VK_ESCAPE) Restore();
      PostToTable(key, GetShiftFlags());
      return 0;
    }
    if (msg == WM_SYSKEYDOWN) {
      PostToTable(key, GetShiftFlags());  // Alt combinations are the table's (user commands)
      return 0;
    }
  }
  return TOvcPictureField::WndProc(msg, wParam, lParam);
}

// One editor lives as long as the cell and stays hidden between edits. paint_ is a separate model
// used only to format painted values, so painting never disturbs the value being edited.
TOvcTCBaseEntryField::TOvcTCBaseEntryField(TComponent* owner)
    : TOvcTCBaseString(owner), edit_(new TOvcTCPictureFieldEdit(nullptr, this)),
      paint_(std::make_unique<TPictureFieldModel>()) {
  edit_->Hide();
}

TOvcTCBaseEntryField::~TOvcTCBaseEntryField() { delete edit_; }

// Applies a setting to both models, so painted cells format the way the editor does.
void TOvcTCBaseEntryField::ForBoth(const std::function<void(TEntryFieldModel&)>& set) {
  set(edit_->Model());
  set(*paint_);
  Changed();
}

void TOvcTCBaseEntryField::SetRightJustify(bool on) {
  ForBoth([on](TEntryFieldModel& m) { m.RightJustify = on; });
}

// Copies only the display settings of the editor's model to the painting model.
void TOvcTCBaseEntryField::PaintLikeEditField() {
  const TEntryFieldModel& from = edit_->Model();
  TEntryFieldModel& to = *paint_;
  to.DecimalPlaces = from.DecimalPlaces;
  to.Epoch = from.Epoch;
  to.PadChar = from.PadChar;
  to.PasswordChar = from.PasswordChar;
  to.PasswordMode = from.PasswordMode;
  to.RightAlign = from.RightAlign;
  to.RightJustify = from.RightJustify;
  to.StripLiterals = from.StripLiterals;
  to.TrimBlanks = from.TrimBlanks;
  Changed();
}

// An empty loan never fits. A string field also accepts a short-string loan. Otherwise the loan
// must be a field value of at least the model's DataSize bytes.
bool TOvcTCBaseEntryField::LoanFits(const TOvcCellData& data) const {
  if (data.Empty()) return false;
  if (edit_->Model().DataType() == fdString && data.Kind == TOvcCellDataKind::cdShortString) return true;
  return data.Kind == TOvcCellDataKind::cdFieldValue && data.Capacity >= edit_->Model().DataSize();
}

// A string loan is cut to what the value holds (a stripped string holds less than its
// mask is long); nothing is read past the loan.
void TOvcTCBaseEntryField::LoadValue(const TOvcCellData& data, std::vector<uint8_t>& value) {
  // The text is cut to value.size() - 1 so it fits after the length byte: a DataSize of 11 holds
  // up to 10 characters. Other loans copy no more bytes than either side has.
  if (data.Kind == TOvcCellDataKind::cdShortString) {
    const std::string s = data.Text().substr(0, value.size() - 1);
    value[0] = static_cast<uint8_t>(s.size());
    std::memcpy(value.data() + 1, s.data(), s.size());
  } else {
    std::memcpy(value.data(), data.Data, std::min(value.size(), data.Capacity));
  }
}

// A loan that does not fit paints only the background. Trailing spaces are trimmed so right and
// centre alignment place the visible text.
void TOvcTCBaseEntryField::PaintCell(TCanvas& c, const TRect& r, int32_t row, int32_t col,
                                     const TOvcCellAttributes& attr, const TOvcCellData& data) {
  TOvcBaseTableCell::PaintCell(c, r, row, col, attr, data);
  if (attr.caAccess == TOvcTblAccess::otxInvisible || !LoanFits(data)) return;
  std::vector<uint8_t> value(paint_->DataSize(), 0);
  LoadValue(data, value);
  try {
    paint_->SetValue(value);
  } catch (const EOvcException&) {
    return;  // a value the mask cannot show paints as an empty cell
  }
  std::string shown = paint_->GetDisplayString();
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  PaintText(c, r, attr, shown);
}

// buffer_ is zero-filled at the model's size, so a loan that does not fit starts the editor from
// zeros. editing_ tells IsEditorDataValid and StopEditing that an edit is open.
void TOvcTCBaseEntryField::StartEditing(int32_t, int32_t, const TRect& r, const TOvcCellAttributes& attr,
                                        TOvcTblEditorStyle style, const TOvcCellData& data) {
  TEntryFieldModel& m = edit_->Model();
  buffer_.assign(m.DataSize(), 0);
  if (LoanFits(data)) LoadValue(data, buffer_);
  edit_->SetParent(Table());
  TFont f = attr.caFont;
  f.Color = attr.caFontColor;
  edit_->SetFont(f);
  edit_->SetColor(attr.caColor);
  edit_->SetBorderStyle(style == TOvcTblEditorStyle::tesNormal ? TBorderStyle::bsNone : TBorderStyle::bsSingle);
  edit_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  edit_->SetHint(Hint);
  edit_->ShowHint = ShowHint;
  edit_->TabStop = false;
  if (Table() != nullptr) edit_->SetController(Table()->Controller());
  edit_->Model().SetValue(buffer_);
  edit_->Show();
  editing_ = true;
}

// Without an open edit, or when cancelling (which restores the field), the data counts as valid. A
// save is refused while the controller has an error pending or the field is invalid.
bool TOvcTCBaseEntryField::IsEditorDataValid(bool saveValue) {
  if (!editing_) return true;
  if (!saveValue) {
    edit_->Restore();
    return true;
  }
  TOvcController* c = edit_->Controller();
  if (c != nullptr && c->ErrorPending) return false;
  return edit_->IsValid();
}

// On save, buffer_ is filled from the editor's model and copied to the loan as text (length byte
// first) or as raw bytes capped to the loan. The editor is hidden, not deleted, for reuse.
void TOvcTCBaseEntryField::StopEditing(bool saveValue, const TOvcCellData& data) {
  if (saveValue && LoanFits(data)) {
    edit_->Model().TransferData(buffer_, true);
    if (data.Kind == TOvcCellDataKind::cdShortString) {
      data.SetText(std::string(reinterpret_cast<const char*>(buffer_.data() + 1), buffer_[0]));
    } else {
      std::memcpy(data.Data, buffer_.data(), std::min(buffer_.size(), data.Capacity));
    }
  }
  buffer_.clear();
  editing_ = false;
  edit_->Hide();
}

// Data type, mask and length go to both models through ForBoth, which also repaints.
void TOvcTCPictureField::SetDataType(TPictureDataType t) {
  ForBoth([t](TEntryFieldModel& m) { m.SetDataType(t); });
}

void TOvcTCPictureField::SetPictureMask(const std::string& mask) {
  ForBoth([&](TEntryFieldModel& m) { m.SetPictureMask(mask); });
}

void TOvcTCPictureField::SetMaxLength(uint16_t n) {
  ForBoth([n](TEntryFieldModel& m) { m.SetMaxLength(n); });
}

}  // namespace controls
