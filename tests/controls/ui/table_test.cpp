// The data table on a real form (51 rows x 6 columns, a heading row and a number column
// locked; string, picture and number cells), driven by keys, mouse and scroll bars: moves,
// Tab/Enter as arrows, pages, row selection, column sizing, editing with valid and
// invalid values, the owner's key veto, cell-exact repainting and captures.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>

#include "controls/date_util.h"
#include "controls/ui/check_glyphs.h"
#include "controls/ui/table.h"
#include "platform/testing/ui_testing.h"
#include "platform/testing/x11_input.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/recording_canvas.h"

namespace controls {
namespace {

using namespace platform;
using namespace platform::testing;

constexpr int kRows = 51;

// The owner keeps every value; the table borrows them cell by cell.
class TableTestForm : public TForm {
 public:
  TableTestForm() : TForm(nullptr) {
    RegisterTableClasses();
    Events().Add<TCellDataNotifyEvent>("Table1GetCellData", [this](TObject*, int32_t r, int32_t c, TOvcCellData& d,
                                                                    TOvcCellDataPurpose p) { GetCellData(r, c, d, p); });
    Events().Add<TUserCommandEvent>("Table1UserCommand",
                                    [this](TObject*, uint16_t cmd) { commands.push_back(cmd); });
    for (int r = 0; r < kRows; ++r) {
      SetText(numbers[r], std::to_string(r));
      SetText(items[r], r == 0 ? "" : "item " + std::to_string(r));
      amounts[r] = r * 1.5;
      dates[r] = DMYtoDate(1, 1, 2000, 0) + r;
      counts[r] = static_cast<uint8_t>(r % 50 + 1);
    }
    LoadLayout("TABLETESTFORM");
    table = Find<TOvcTable>("Table1");
    Find<TOvcController>("OvcController1")->OnError = [this](TObject*, uint16_t code, const std::string& m) {
      errors.push_back(std::to_string(code) + " " + m);
    };
  }
  static void SetText(std::array<unsigned char, 32>& buf, const std::string& s) {
    buf[0] = static_cast<unsigned char>(s.size());
    std::memcpy(buf.data() + 1, s.data(), s.size());
  }
  static std::string Text(const std::array<unsigned char, 32>& buf) {
    return std::string(reinterpret_cast<const char*>(buf.data() + 1), buf[0]);
  }
  void GetCellData(int32_t r, int32_t c, TOvcCellData& d, TOvcCellDataPurpose p) {
    ++dataCalls;
    lastPurpose = p;
    if (r == 0) return;  // headings come from the heading cell
    switch (c) {
      case 0: d = {numbers[r].data(), TOvcCellDataKind::cdShortString, numbers[r].size()}; break;
      case 1: d = {items[r].data(), TOvcCellDataKind::cdShortString, items[r].size()}; break;
      case 2: d = {notes[r].data(), TOvcCellDataKind::cdShortString, notes[r].size()}; break;
      case 3: d = TOvcCellData::Raw(&amounts[r], sizeof(double)); break;
      case 4: d = TOvcCellData::Raw(&dates[r], sizeof(int32_t)); break;
      case 5: d = TOvcCellData::Raw(&counts[r], sizeof(uint8_t)); break;
    }
  }

  TOvcTable* table;
  std::array<std::array<unsigned char, 32>, kRows> numbers{}, items{}, notes{};
  std::array<double, kRows> amounts{};
  std::array<int32_t, kRows> dates{};
  std::array<uint8_t, kRows> counts{};
  std::vector<uint16_t> commands;
  std::vector<std::string> errors;
  int dataCalls = 0;
  TOvcCellDataPurpose lastPurpose = TOvcCellDataPurpose::dpPaint;
};

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TableTestForm>();
    t = form->table;
    form->Show();
    t->SetFocus();
    ProcessPending();
  }
  void TearDown() override {
    form.reset();
    ProcessPending();
  }
  // Cells the table paints for what is invalid now.
  std::set<std::pair<int32_t, int32_t>> Repainted() {
    TRecordingCanvas canvas;
    const TRect dirty = GetUpdateRect(t->Handle());
    if (dirty.IsEmpty()) return {};
    t->PaintTable(canvas, dirty);
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const TOvcCellNum& c : t->LastPaintedCells()) cells.insert({c.Row, c.Col});
    ProcessPending();
    return cells;
  }
  std::unique_ptr<TableTestForm> form;
  TOvcTable* t;
};

TEST_F(TableTest, ShapeFromTheLayout) {
  EXPECT_EQ(t->RowLimit(), 51);
  EXPECT_EQ(t->ColCount(), 6);
  EXPECT_EQ(t->LockedRows(), 1);
  EXPECT_EQ(t->LockedCols(), 1);
  EXPECT_EQ(t->ActiveRow(), 1);
  EXPECT_EQ(t->ActiveCol(), 1);
  EXPECT_EQ(t->ColumnWidth(3), 80);
  EXPECT_EQ(t->Rows().DefaultHeight(), 20);
  EXPECT_NE(t->ResolveCell(0, 3), nullptr);
  EXPECT_EQ(t->ResolveCell(0, 3), t->LockedRowsCell());
  EXPECT_EQ(TOvcTCColHead::ColumnLetters(27), "AA");
  // Out-of-range writers are ignored.
  t->SetActiveRow(0);
  EXPECT_EQ(t->ActiveRow(), 1);
  t->SetActiveCol(99);
  EXPECT_EQ(t->ActiveCol(), 5);
  t->SetRowLimit(1);
  EXPECT_EQ(t->RowLimit(), 51);
}

TEST_F(TableTest, KeysMoveTheActiveCell) {
  struct Step {
    int key;
    TShiftState shift;
    int32_t row, col;
  } steps[] = {
      {VK_RIGHT, 0, 1, 2},   {VK_DOWN, 0, 2, 2},        {VK_TAB, 0, 2, 3},       {VK_TAB, ssShift, 2, 2},
      {VK_RETURN, 0, 2, 3},  {VK_END, 0, 2, 5},         {VK_HOME, 0, 2, 1},      {VK_LEFT, 0, 2, 1},
      {VK_NEXT, 0, -1, 1},   {VK_END, ssCtrl, 50, 1},   {VK_HOME, ssCtrl, 1, 1}, {VK_DOWN, ssCtrl, 50, 5},
      {VK_UP, ssCtrl, 1, 1}, {VK_UP, 0, 1, 1},
  };
  for (const Step& s : steps) {
    PressKey(s.key, s.shift);
    ProcessPending();
    if (s.row >= 0) EXPECT_EQ(t->ActiveRow(), s.row) << s.key;
    else EXPECT_GT(t->ActiveRow(), 2) << s.key;
    EXPECT_EQ(t->ActiveCol(), s.col) << s.key;
  }
  // A page down keeps the active row's place in the view.
  const int32_t place = t->ActiveRow() - t->TopRow();
  PressKey(VK_NEXT);
  EXPECT_EQ(t->ActiveRow() - t->TopRow(), place);
  EXPECT_GT(t->TopRow(), 1);
  PressKey(VK_PRIOR);
  EXPECT_EQ(t->TopRow(), 1);
}

TEST_F(TableTest, ShiftArrowsExtendTheSelectionAndRowHeadsSelectRows) {
  PressKey(VK_DOWN, ssShift);
  PressKey(VK_RIGHT, ssShift);
  EXPECT_TRUE(t->IsCellSelected(1, 1));
  EXPECT_TRUE(t->IsCellSelected(2, 2));
  EXPECT_FALSE(t->IsCellSelected(3, 1));
  PressKey(VK_DOWN);
  EXPECT_FALSE(t->IsCellSelected(1, 1));
  // A click on the number column selects the whole row.
  const TRect head = t->CellRect(4, 0);
  Click(t, head.Left + 5, head.Top + 5);
  for (int32_t c = 0; c < 6; ++c) EXPECT_TRUE(t->IsCellSelected(4, c)) << c;
  EXPECT_FALSE(t->IsCellSelected(5, 2));
}

TEST_F(TableTest, MouseClicksAndColumnAndRowSizing) {
  const TRect cell = t->CellRect(3, 2);
  Click(t, cell.Left + 5, cell.Top + 5);
  EXPECT_EQ(t->ActiveRow(), 3);
  EXPECT_EQ(t->ActiveCol(), 2);
  // Drag the right edge of column 1's heading 30 pixels to the right.
  const TRect h = t->CellRect(0, 1);
  MouseMove(t, h.Right - 1, h.Top + 5);
  MouseDown(t, h.Right - 1, h.Top + 5);
  MouseMove(t, h.Right + 29, h.Top + 5);
  MouseUp(t, h.Right + 29, h.Top + 5);
  EXPECT_EQ(t->ColumnWidth(1), 149);
  // The edge cannot be dragged closer than 6 pixels to the column's start.
  const TRect h2 = t->CellRect(0, 1);
  MouseMove(t, h2.Right - 1, h2.Top + 5);
  MouseDown(t, h2.Right - 1, h2.Top + 5);
  MouseUp(t, h2.Left + 2, h2.Top + 5);
  EXPECT_EQ(t->ColumnWidth(1), 6);
  // The bottom edge of a row in the number column sizes the row.
  const TRect n = t->CellRect(3, 0);
  MouseMove(t, n.Left + 5, n.Bottom - 1);
  MouseDown(t, n.Left + 5, n.Bottom - 1);
  MouseUp(t, n.Left + 5, n.Bottom + 14);
  EXPECT_EQ(t->Rows().Height(3), 34);  // the edge moved from its last pixel by 15
  EXPECT_TRUE(t->Rows().RowIsSpecial(3));
  EXPECT_EQ(t->CellRect(4, 2).Top, n.Bottom + 14);
  t->SetOptions(t->Options() | otoNoRowResizing);
  const TRect n2 = t->CellRect(4, 0);
  MouseMove(t, n2.Left + 5, n2.Bottom - 1);
  MouseDown(t, n2.Left + 5, n2.Bottom - 1);
  MouseUp(t, n2.Left + 5, n2.Bottom + 14);
  EXPECT_EQ(t->Rows().Height(4), 20);
}

TEST_F(TableTest, EditingStoresValidValuesAndHoldsInvalidOnes) {
  // Typing opens the editor of the active cell; letters typed before it shows reach it.
  TypeText("pe");
  ProcessPending();
  ASSERT_TRUE(t->InEditingState());
  TypeText("ars");
  PressKey(VK_DOWN);  // leaves the cell, saving
  ProcessPending();
  EXPECT_FALSE(t->InEditingState());
  EXPECT_EQ(TableTestForm::Text(form->items[1]), "pears");
  EXPECT_EQ(t->ActiveRow(), 2);
  // A count out of its range keeps the cell active with its error.
  t->SetActiveCell(5, 5);
  PressKey(VK_F1 + 1);
  ProcessPending();
  ASSERT_TRUE(t->InEditingState());
  TypeText("200");
  PressKey(VK_DOWN);
  ProcessPending();
  EXPECT_TRUE(t->InEditingState());
  EXPECT_EQ(t->ActiveRow(), 5);
  ASSERT_EQ(form->errors.size(), 1u);
  EXPECT_EQ(form->errors[0], "256 Value is not within required range");
  EXPECT_EQ(form->counts[5], 6);  // unchanged
  // Mended, the value is stored and the move goes through.
  TOvcTCPictureField* counts = form->Find<TOvcTCPictureField>("Counts");
  counts->EditField().SelectAll();
  TypeText("42");
  PressKey(VK_F1 + 1);  // ends editing, saving
  ProcessPending();
  EXPECT_FALSE(t->InEditingState());
  EXPECT_EQ(form->counts[5], 42);
  // Escape throws the edit away.
  t->SetActiveCell(2, 3);
  TypeText("9");
  ProcessPending();
  ASSERT_TRUE(t->InEditingState());
  PressKey(VK_ESCAPE);
  ProcessPending();
  EXPECT_FALSE(t->InEditingState());
  EXPECT_DOUBLE_EQ(form->amounts[2], 3.0);
}

// A string loan smaller than the editor's text is never written past.
TEST_F(TableTest, CellsWriteNoMoreThanWasLent) {
  std::array<unsigned char, 6> tiny{};
  TOvcCellData loan{tiny.data(), TOvcCellDataKind::cdShortString, tiny.size()};
  EXPECT_TRUE(loan.SetText("a long text that does not fit"));
  EXPECT_EQ(tiny[0], 5);
  EXPECT_EQ(loan.Text(), "a lon");
  double wrongSize = 0;
  TOvcCellData raw = TOvcCellData::Raw(&wrongSize, 2);  // smaller than a Double
  EXPECT_FALSE(raw.SetText("x"));
  TOvcTCPictureField* amounts = form->Find<TOvcTCPictureField>("Amounts");
  TOvcCellAttributes attr;
  amounts->StartEditing(1, 3, TRect{0, 0, 50, 20}, attr, TOvcTblEditorStyle::tesNormal, raw);
  amounts->EditField().SetAsFloat(7);
  amounts->StopEditing(true, raw);
  EXPECT_EQ(wrongSize, 0.0);
}

TEST_F(TableTest, OwnersKeyDownSeesKeysFirstAndCanStopThem) {
  PressKey('M', ssCtrl);
  ASSERT_EQ(form->commands.size(), 1u);
  EXPECT_EQ(form->commands[0], 256);
  t->OnKeyDown = [](TObject*, uint16_t& key, TShiftState shift) {
    if (key == 'M' && (shift & ssCtrl)) key = 0;
  };
  PressKey('M', ssCtrl);
  EXPECT_EQ(form->commands.size(), 1u);
  // Also while a cell editor has the key.
  TypeText("x");
  ProcessPending();
  ASSERT_TRUE(t->InEditingState());
  PressKey('M', ssCtrl);
  ProcessPending();
  EXPECT_EQ(form->commands.size(), 1u);
}

TEST_F(TableTest, MovingTheActiveCellRepaintsTwoCells) {
  t->SetActiveCell(3, 2);
  ProcessPending();
  PressKey(VK_DOWN);
  EXPECT_EQ(Repainted(), (std::set<std::pair<int32_t, int32_t>>{{3, 2}, {4, 2}}));
  PressKey(VK_RIGHT);
  EXPECT_EQ(Repainted(), (std::set<std::pair<int32_t, int32_t>>{{4, 2}, {4, 3}}));
}

TEST_F(TableTest, ScrollingOneRowPaintsOneNewRow) {
  ProcessPending();
  ASSERT_EQ(t->ClientHeight() % 20, 0);  // whole rows: the uncovered strip is one row
  const int32_t lastShown = t->TopRow() + (t->ClientHeight() - 20) / 20 - 1;
  ScrollBarAction(t, SB_VERT, SB_LINEDOWN);
  EXPECT_EQ(t->TopRow(), 2);
  const auto cells = Repainted();
  std::set<int32_t> rows;
  for (auto [r, c] : cells) rows.insert(r);
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_GE(*rows.begin(), lastShown);
  EXPECT_EQ(cells.size(), 6u);
}

// A table that showed only its heading row above a horizontal scroll bar, made wide
// enough to lose the bar: it then has room for rows it has not laid out yet, and moving
// its top row finds none of the rows shown before below the heading to shift.
TEST_F(TableTest, TopRowMovesWhenLosingTheScrollBarMadeRoomForRows) {
  const int width = t->Width(), height = t->Height();
  for (int extra = 0; extra <= 24; extra += 4) {
    t->SetWidth(120);
    t->SetHeight(height - t->ClientHeight() + 20 + extra);
    ProcessPending();
    t->SetWidth(width * 4);
    for (int32_t top : {9, 3}) {
      t->SetTopRow(top);
      EXPECT_EQ(t->TopRow(), top) << extra;
    }
    ProcessPending();
  }
}

// An open editor survives scrolling: a redraw lock hides it and hands the focus to the
// table, the end of the lock shows it on its cell where the cell now stands, with the focus
// back; out of view it stays hidden until the cell comes back.
TEST_F(TableTest, EditorStaysOpenWhileTheTableScrolls) {
  t->SetActiveCell(6, 1);
  TypeText("fig");
  ProcessPending();
  ASSERT_TRUE(t->InEditingState());
  TWinControl* editor = t->EditingCell()->Editor();
  ASSERT_NE(editor, nullptr);
  const int top = editor->Top();

  t->SetRedrawEnabled(false);
  EXPECT_TRUE(t->EditorHidden());
  EXPECT_FALSE(editor->Visible());
  EXPECT_TRUE(t->Focused());
  t->SetRedrawEnabled(true);
  EXPECT_FALSE(t->EditorHidden());
  EXPECT_TRUE(editor->Visible());
  EXPECT_TRUE(editor->Focused());

  ScrollBarAction(t, SB_VERT, SB_LINEDOWN);
  ASSERT_TRUE(t->InEditingState());
  EXPECT_EQ(t->TopRow(), 2);
  EXPECT_TRUE(editor->Visible());
  EXPECT_EQ(editor->Top(), top - 20);  // one row up with its cell
  EXPECT_TRUE(editor->Focused());

  ScrollBarAction(t, SB_VERT, SB_THUMBTRACK, 30);  // the cell leaves the view
  EXPECT_TRUE(t->InEditingState());
  EXPECT_TRUE(t->EditorHidden());
  EXPECT_FALSE(editor->Visible());
  ScrollBarAction(t, SB_VERT, SB_TOP);
  EXPECT_FALSE(t->EditorHidden());
  EXPECT_EQ(editor->Top(), top);
  PressKey(VK_DOWN);  // leaves the cell, saving what was typed before the scrolls
  ProcessPending();
  EXPECT_EQ(TableTestForm::Text(form->items[6]), "fig");
}

// An invalid value stops the scroll, as it stops a move.
TEST_F(TableTest, InvalidEditorValueStopsTheScroll) {
  t->SetActiveCell(5, 5);
  PressKey(VK_F1 + 1);
  ProcessPending();
  ASSERT_TRUE(t->InEditingState());
  TypeText("200");
  ScrollBarAction(t, SB_VERT, SB_LINEDOWN);
  EXPECT_EQ(t->TopRow(), 1);
  EXPECT_TRUE(t->InEditingState());
}

// A heading dragged onto another column moves its column there by exchanges of neighbours;
// a row is moved the same way by its number cell. The active column (row) follows.
TEST_F(TableTest, ColumnsAndRowsMoveByDraggingTheirHeads) {
  t->SetOptions(t->Options() | otoAllowColMoves | otoAllowRowMoves);
  std::vector<TOvcTblActions> actions;
  t->OnColumnsChanged = [&](TObject*, int32_t, int32_t, TOvcTblActions a) { actions.push_back(a); };
  t->SetActiveCell(2, 3);
  TOvcBaseTableCell* moved = t->Column(2).DefaultCell;
  TOvcBaseTableCell* third = t->Column(3).DefaultCell;
  const TRect from = t->CellRect(0, 2), to = t->CellRect(0, 4);
  ASSERT_FALSE(to.IsEmpty());
  MouseMove(t, from.Left + 10, from.Top + 5);
  MouseDown(t, from.Left + 10, from.Top + 5);
  MouseMove(t, to.Left + 10, to.Top + 5);
  MouseUp(t, to.Left + 10, to.Top + 5);
  EXPECT_EQ(t->Column(4).DefaultCell, moved);
  EXPECT_EQ(t->Column(2).DefaultCell, third);
  EXPECT_EQ(actions, (std::vector<TOvcTblActions>{TOvcTblActions::taExchange, TOvcTblActions::taExchange}));
  EXPECT_EQ(t->ActiveCol(), 2);  // it lay between: one to the left

  // Dropped where it was taken, nothing moves.
  const TRect back = t->CellRect(0, 4);
  MouseMove(t, back.Left + 10, back.Top + 5);
  MouseDown(t, back.Left + 10, back.Top + 5);
  MouseUp(t, back.Left + 12, back.Top + 5);
  EXPECT_EQ(actions.size(), 2u);

  // Row moves exclude selecting rows by their heads.
  t->SetOptions(static_cast<TOvcTblOptionSet>((t->Options() & ~otoRowSelection) | otoAllowRowMoves));
  t->Rows().SetHeight(3, 34);
  t->SetActiveCell(3, 1);
  const TRect r3 = t->CellRect(3, 0), r6 = t->CellRect(6, 0);
  MouseMove(t, r3.Left + 5, r3.Top + 5);
  MouseDown(t, r3.Left + 5, r3.Top + 5);
  MouseMove(t, r6.Left + 5, r6.Top + 5);
  MouseUp(t, r6.Left + 5, r6.Top + 5);
  EXPECT_EQ(t->Rows().Height(6), 34);
  EXPECT_FALSE(t->Rows().RowIsSpecial(3));
  EXPECT_EQ(t->ActiveRow(), 6);
}

// Cells named in a stored "CellData" list are attached after loading: on the table's own
// form, or on another form whose name matches the stored owner ("Other" finds a second copy
// named "Other_1"); a name whose cell is gone is dropped; a cell is listed once.
TEST_F(TableTest, StoredCellNamesReattachCellsAcrossForms) {
  TForm other(nullptr);
  other.SetName("Other_1");
  auto* extra = new TOvcTCString(&other);
  extra->SetName("Extra");
  TOvcTCString* items = form->Find<TOvcTCString>("Items");
  TLayoutValue names;
  names.kind = TLayoutValue::Kind::List;
  for (const char* n : {"Other.Extra", "Gone.Cell", "Missing", "TableTestForm.Items", "Items"}) {
    TLayoutValue item;
    item.kind = TLayoutValue::Kind::String;
    item.text = n;
    names.list.push_back(item);
  }
  const std::size_t before = t->CellList().size();
  ASSERT_TRUE(t->SetLayoutProperty("CellData", names, form->Events()));
  t->ResolveCells();
  EXPECT_EQ(extra->Table(), t);
  EXPECT_EQ(t->CellList().size(), before + 1);  // Items was attached already: kept once
  EXPECT_EQ(std::count(t->CellList().begin(), t->CellList().end(), items), 1);
  const std::vector<std::string> stored = t->CellDataNames();
  EXPECT_NE(std::find(stored.begin(), stored.end(), "Other_1.Extra"), stored.end());
  EXPECT_NE(std::find(stored.begin(), stored.end(), "TableTestForm.Items"), stored.end());
  EXPECT_TRUE(TOvcTable::FormNameMatches("Form1", "Form1_12"));
  EXPECT_FALSE(TOvcTable::FormNameMatches("Form", "Form1"));
}

TEST(CheckGlyphs, OneSetOfThreeGlyphsSharedByItsUsers) {
  TGlyphResourceManager& glyphs = CheckGlyphs();
  EXPECT_EQ(&glyphs, &CheckGlyphs());
  EXPECT_EQ(&glyphs.Current(), &glyphs.Default());
  ASSERT_NE(glyphs.Current().Bitmap, nullptr);
  EXPECT_EQ(glyphs.Current().Bitmap->Width(), 3 * kCheckGlyphSize);
  EXPECT_EQ(glyphs.Current().Bitmap->Height(), kCheckGlyphSize);
  // Unchecked is white inside, checked has a black mark, greyed a grey ground.
  EXPECT_EQ(glyphs.Current().Bitmap->Pixel(6, 6), clWhite);
  EXPECT_EQ(glyphs.Current().Bitmap->Pixel(kCheckGlyphSize + 5, 8), clBlack);
  EXPECT_EQ(glyphs.Current().Bitmap->Pixel(2 * kCheckGlyphSize + 10, 10), static_cast<TColor>(0xC0C0C0));
  const int uses = glyphs.Current().UseCount;
  glyphs.Acquire();
  EXPECT_EQ(glyphs.Current().UseCount, uses + 1);
  glyphs.Release();
  EXPECT_EQ(glyphs.Current().UseCount, uses);
}

// A click on the active cell opens its editor and reaches the editor too: the caret goes
// where the click fell instead of the text's end.
TEST_F(TableTest, ClickOnTheActiveCellPutsTheCaretWhereClicked) {
  t->SetActiveCell(3, 1);
  ProcessPending();
  const TRect cell = t->CellRect(3, 1);
  TBitmap probe(10, 10);  // where "ite" ends in the table's font
  probe.Canvas().Font = t->Font();
  const int x = cell.Left + probe.Canvas().TextWidth("ite") + 3;
  Click(t, x, cell.Top + cell.Height() / 2);
  ProcessPending();
  ASSERT_TRUE(t->InEditingState());
  auto* edit = dynamic_cast<TEdit*>(t->EditingCell()->Editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->Focused());
  // "item 3": the caret inside the word clicked, nothing selected.
  EXPECT_GT(edit->SelStart(), 1);
  EXPECT_LT(edit->SelStart(), 5);
  EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(TableTest, ScrollBarAndThumb) {
  ScrollBarAction(t, SB_VERT, SB_PAGEDOWN);
  EXPECT_GT(t->TopRow(), 5);
  ScrollBarAction(t, SB_VERT, SB_THUMBTRACK, 30);
  EXPECT_EQ(t->TopRow(), 30);
  EXPECT_EQ(GetScrollPos(t->Handle(), SB_VERT), 30);
  ScrollBarAction(t, SB_VERT, SB_BOTTOM);
  EXPECT_EQ(t->TopRow(), t->LastTopRow());
  ScrollBarAction(t, SB_HORZ, SB_LINERIGHT);
  EXPECT_EQ(t->LeftCol(), 2);
}

// From 16,384 possible top rows on the bar is scaled, one divisor both ways.
TEST_F(TableTest, ScaledScrollBarKeepsThumbAndTopRowTogether) {
  t->SetRowLimit(20000);
  const int32_t d = t->VScrollDivisor();
  EXPECT_EQ(d, t->LastTopRow() / 1024 + 1);
  int lo = 0, hi = 0;
  GetScrollRange(t->Handle(), SB_VERT, lo, hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, t->LastTopRow() / d);
  for (int pos : {5, 300, hi - 1}) {
    ScrollBarAction(t, SB_VERT, SB_THUMBTRACK, pos);
    EXPECT_EQ(GetScrollPos(t->Handle(), SB_VERT), pos) << pos;
    EXPECT_EQ(t->TopRow(), pos * d) << pos;
  }
}

TEST_F(TableTest, CapturesAtRestAndWhileEditing) {
  PressKey(VK_DOWN);
  ProcessPending();
  std::string path = CaptureToPng(form.get(), "table_at_rest");
  EXPECT_TRUE(std::filesystem::exists(path));
  t->SetActiveCell(3, 3);
  TypeText("12.5");
  ProcessPending();
  ASSERT_TRUE(t->InEditingState());
  path = CaptureToPng(form.get(), "table_editing");
  EXPECT_TRUE(std::filesystem::exists(path));
}

// While a column is sized a dotted XOR line follows the mouse; where it has moved away
// the table shows as before.
TEST_F(TableTest, ColumnSizingDrawsALineThatLeavesNoTrace) {
  const TPoint o = t->ClientOffset();
  auto columnAt = [&](int x) {
    ProcessPending();
    const QImage img = t->Widget()->grab().toImage();
    std::vector<QRgb> v;
    for (int y = 0; y < t->ClientHeight(); ++y) v.push_back(img.pixel(o.X + x, o.Y + y));
    return v;
  };
  const TRect h = t->CellRect(0, 1);
  const int first = h.Right + 29, second = h.Right + 45;
  const auto firstBefore = columnAt(first), secondBefore = columnAt(second);
  MouseMove(t, h.Right - 1, h.Top + 5);
  MouseDown(t, h.Right - 1, h.Top + 5);
  MouseMove(t, first, h.Top + 5);
  EXPECT_NE(columnAt(first), firstBefore);
  MouseMove(t, second, h.Top + 5);
  EXPECT_EQ(columnAt(first), firstBefore);
  EXPECT_NE(columnAt(second), secondBefore);
  MouseMove(t, first, h.Top + 5);
  EXPECT_EQ(columnAt(second), secondBefore);
  MouseUp(t, first, h.Top + 5);
  EXPECT_EQ(t->ColumnWidth(1), 149);
}

// Single cells can carry their own access, colour, font and cell component; rows and
// columns keep their overrides when others are inserted, deleted or exchanged.
TEST(TableCellOverrides, LookupAndRowColumnMaintenance) {
  TOvcTableCells cells;
  int changes = 0;
  cells.OnChange = [&](int32_t, int32_t, TOvcTblActions) { ++changes; };
  cells.InsertRow(3);  // nothing to do without overrides
  EXPECT_EQ(changes, 0);
  cells.SetColor(5, 2, clRed);
  cells.SetAccess(5, 3, TOvcTblAccess::otxReadOnly);
  cells.SetColor(9, 2, clBlue);
  EXPECT_EQ(cells.Count(), 3);
  cells.InsertRow(6);
  EXPECT_NE(cells.Find(10, 2), nullptr);
  EXPECT_EQ(cells.Find(9, 2), nullptr);
  cells.DeleteRow(5);  // its overrides go with it
  EXPECT_EQ(cells.Count(), 1);
  EXPECT_EQ(cells.Find(9, 2)->Color, clBlue);
  cells.InsertCol(0);
  EXPECT_EQ(cells.Find(9, 3)->Color, clBlue);
  cells.ExchangeCols(3, 1);
  EXPECT_EQ(cells.Find(9, 1)->Color, clBlue);
  cells.DeleteCol(1);
  EXPECT_EQ(cells.Count(), 0);
  cells.SetColor(1, 1, clRed);
  cells.SetColor(1, 1, kNoColor);  // back to no override: the record goes
  EXPECT_EQ(cells.Count(), 0);
  EXPECT_GT(changes, 5);
}

TEST_F(TableTest, CellOverridesChangePaintingAndEditing) {
  t->Cells().SetColor(3, 2, clRed);
  t->Cells().SetAccess(4, 2, TOvcTblAccess::otxReadOnly);
  TOvcTCString* numbers = form->Find<TOvcTCString>("Numbers");
  t->Cells().SetCell(6, 2, numbers);
  ProcessPending();
  TRecordingCanvas canvas;
  t->PaintTable(canvas, t->CellRect(3, 2));
  EXPECT_NE(canvas.CallsStartingWith("FillRect").front().find("brush=#FF0000"), std::string::npos);
  EXPECT_EQ(t->ResolveCell(6, 2), numbers);
  t->SetActiveCell(4, 2);
  PressKey(VK_F1 + 1);
  ProcessPending();
  EXPECT_FALSE(t->InEditingState());  // read-only through its override
  delete numbers;  // the override forgets a cell that leaves the form
  EXPECT_EQ(t->Cells().Cell(6, 2), nullptr);
}

// The column list: counts, out-of-range answers, the change actions, the default cell's
// references and the column limit.
TEST(TableColumns, ListChangesReferencesAndLimit) {
  TOvcTableColumns cols(nullptr, 4);
  std::vector<std::tuple<int32_t, int32_t, TOvcTblActions>> changes;
  cols.OnChange = [&](int32_t a, int32_t b, TOvcTblActions act) { changes.emplace_back(a, b, act); };
  cols.SetCount(3);
  cols.SetCount(5 - 1);  // the limit here is 4
  ASSERT_EQ(cols.Count(), 4);
  EXPECT_EQ(cols.Width(3), TOvcTableColumn::kDefaultWidth);
  EXPECT_EQ(changes.back(), std::make_tuple(3, -1, TOvcTblActions::taInsert));
  EXPECT_THROW(
      {
        try {
          cols.Append(TOvcTableColumn{});
        } catch (const EOvcTable& e) {
          EXPECT_STREQ(e.what(), "has maximum number of columns already");
          throw;
        }
      },
      EOvcTable);
  EXPECT_EQ(cols.Count(), 4);
  // Out of range: null, 0, ignored.
  EXPECT_EQ(cols.Column(4), nullptr);
  EXPECT_EQ(cols.Column(-1), nullptr);
  EXPECT_EQ(cols.Width(9), 0);
  EXPECT_EQ(cols.DefaultCell(9), nullptr);
  const size_t before = changes.size();
  cols.SetWidth(9, 30);
  cols.SetWidth(1, TOvcTableColumn::kDefaultWidth);  // unchanged: no report
  EXPECT_EQ(changes.size(), before);
  cols.SetWidth(1, 40);
  EXPECT_EQ(changes.back(), std::make_tuple(1, -1, TOvcTblActions::taSingle));
  cols.Exchange(1, 3);
  EXPECT_EQ(changes.back(), std::make_tuple(1, 3, TOvcTblActions::taExchange));
  EXPECT_EQ(cols.Width(3), 40);
  // A default cell is held by one reference per column and let go on delete and clear.
  TOvcTCString cell(nullptr);
  ASSERT_TRUE(cols.SetDefaultCell(0, &cell));
  ASSERT_TRUE(cols.SetDefaultCell(3, &cell));
  EXPECT_EQ(cell.RefCount(), 2);
  cols.Delete(3);
  EXPECT_EQ(changes.back(), std::make_tuple(3, -1, TOvcTblActions::taDelete));
  EXPECT_EQ(cell.RefCount(), 1);
  EXPECT_EQ(cols.Count(), 3);
  cols.CellRemoved(&cell);
  EXPECT_EQ(cols.DefaultCell(0), nullptr);
  cols.Clear();
  EXPECT_EQ(cols.Count(), 0);
  EXPECT_EQ(changes.back(), std::make_tuple(-1, -1, TOvcTblActions::taAll));
}

// Changing the table's column list moves the headings, the per-cell overrides and the
// active column with it, and tells the owner.
TEST_F(TableTest, ColumnListChangesMoveHeadingsAndOverrides) {
  TOvcTCColHead* heads = form->Find<TOvcTCColHead>("Heads");
  std::vector<std::tuple<int32_t, int32_t, TOvcTblActions>> seen;
  t->OnColumnsChanged = [&](TObject*, int32_t a, int32_t b, TOvcTblActions act) { seen.emplace_back(a, b, act); };
  t->Cells().SetColor(3, 2, clRed);
  t->Columns().Exchange(2, 4);
  EXPECT_EQ(heads->Headings[2], "Date");
  EXPECT_EQ(heads->Headings[4], "Note");
  EXPECT_EQ(t->Cells().Find(3, 4)->Color, clRed);
  EXPECT_EQ(t->ColumnWidth(2), 100);
  t->SetActiveCell(2, 5);
  t->Columns().Delete(5);
  EXPECT_EQ(t->ColCount(), 5);
  EXPECT_EQ(heads->Headings.Count(), 5);
  EXPECT_EQ(t->ActiveCol(), 4);
  t->Columns().Append(TOvcTableColumn{});
  EXPECT_EQ(heads->Headings.Count(), 6);
  EXPECT_EQ(heads->Headings[5], "");
  EXPECT_EQ(t->ColumnWidth(5), TOvcTableColumn::kDefaultWidth);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_tuple(2, 4, TOvcTblActions::taExchange));
  EXPECT_EQ(seen[1], std::make_tuple(5, -1, TOvcTblActions::taDelete));
  ProcessPending();
  // Exchanging beyond the headings pads them first.
  heads->Headings.Clear();
  heads->Headings.Add("a");
  heads->Headings.Add("b");
  t->Columns().Exchange(5, 2);
  ASSERT_EQ(heads->Headings.Count(), 6);
  EXPECT_EQ(heads->Headings[2], "");
  EXPECT_EQ(heads->Headings[1], "b");
  t->OnColumnsChanged = nullptr;
}

// A second table form from layout text: its locked areas come before its rows and columns,
// it has only a vertical scroll bar, and its column cells are named by form: one on a
// form of its own, one on another open form that has a cell of the same name.
constexpr const char* kLockedFirstLayout = R"(object Own: TForm
  ClientWidth = 300
  ClientHeight = 200
  object Grid: TOvcTable
    Left = 0
    Top = 0
    Width = 300
    Height = 200
    LockedRows = 2
    LockedCols = 3
    ScrollBars = ssVertical
    RowLimit = 40
    RowData = (20)
    ColData = (
      60 False False
      60 False False
      60 False True 'Own.Extra'
      90 False True 'CellHome.Extra'
      90 False True 'CellHome_2.Spare'
      90 False False)
  end
  object Extra: TOvcTCString
  end
  object OvcController1: TOvcController
  end
end
)";

TEST(TableLayout, LockedAreasScrollBarsAndColumnCellsFromTheLayout) {
  RegisterTableClasses();
  TForm home(nullptr);
  home.SetName("CellHome");
  auto* homeExtra = new TOvcTCString(&home);
  homeExtra->SetName("Extra");
  auto* homeSpare = new TOvcTCString(&home);
  homeSpare->SetName("Spare");
  TForm form(nullptr);
  form.LoadLayoutText(kLockedFirstLayout);
  auto* grid = form.Find<TOvcTable>("Grid");
  form.Show();
  ProcessPending();
  // Set before the rows and columns were read, the locked areas are kept.
  EXPECT_EQ(grid->LockedCols(), 3);
  EXPECT_EQ(grid->LockedRows(), 2);
  EXPECT_EQ(grid->LeftCol(), 3);
  EXPECT_EQ(grid->ActiveCol(), 3);
  EXPECT_EQ(grid->ActiveRow(), 2);
  // The form part of a cell's name counts; a second copy's name finds the first's cells.
  EXPECT_EQ(grid->Column(2).DefaultCell, form.Find<TOvcTCString>("Extra"));
  EXPECT_EQ(grid->Column(3).DefaultCell, homeExtra);
  EXPECT_EQ(grid->Column(4).DefaultCell, homeSpare);
  // Only the vertical bar, though the columns are wider than the window.
  ASSERT_GT(grid->CellRect(2, 4).Right, grid->ClientWidth());
  EXPECT_FALSE(IsScrollBarShown(grid->Handle(), SB_HORZ));
  EXPECT_TRUE(IsScrollBarShown(grid->Handle(), SB_VERT));
}

// A picture cell takes every property of its picture field from the layout: the editing
// field gets them all, and the painting field those that change how a value shows.
constexpr const char* kPictureCellLayout = R"(object Cells: TForm
  object Phone: TOvcTCPictureField
    DataType = pftString
    PictureMask = '(999) 999-9999'
    MaxLength = 14
    AutoSelect = False
    BeepOnError = False
    CaretIns.Shape = csHalfBlock
    CaretOvr.CaretWidth = 5
    CaretToEnd = False
    ControlCharColor = clLime
    DecimalPlaces = 3
    Epoch = 1950
    ForceInsert = True
    HighlightColors.BackColor = clNavy
    HighlightColors.TextColor = clYellow
    InsertPushes = False
    PadChar = '_'
    PasswordChar = '#'
    PasswordMode = True
    RightAlign = True
    RightJustify = True
    StripLiterals = True
    TextMargin = 6
    TrimBlanks = False
    OnChange = PhoneChange
    OnError = PhoneError
    OnUserCommand = PhoneCommand
    OnUserValidation = PhoneValidation
  end
end
)";

TEST(TableLayout, PictureCellTakesEveryPropertyOfItsField) {
  RegisterTableClasses();
  TForm form(nullptr);
  form.Events().Add<TNotifyEvent>("PhoneChange", [](TObject*) {});
  form.Events().Add<TValidationErrorEvent>("PhoneError", [](TObject*, uint16_t, const std::string&) {});
  form.Events().Add<TUserCommandEvent>("PhoneCommand", [](TObject*, uint16_t) {});
  form.Events().Add<TUserValidationEvent>("PhoneValidation", [](TObject*, uint16_t&) {});
  form.LoadLayoutText(kPictureCellLayout);
  auto* cell = form.Find<TOvcTCPictureField>("Phone");
  TOvcPictureField& edit = cell->EditField();
  EXPECT_FALSE(edit.Model().AutoSelect);
  EXPECT_FALSE(edit.Model().BeepOnError);
  EXPECT_EQ(edit.Carets().InsCaret()->Shape(), TOvcCaretShape::csHalfBlock);
  EXPECT_EQ(edit.Carets().OvrCaret()->CaretWidth(), 5);
  EXPECT_FALSE(edit.Model().CaretToEnd);
  EXPECT_EQ(edit.ControlCharColor, clLime);
  EXPECT_TRUE(edit.Model().ForceInsert);
  EXPECT_EQ(edit.HighlightColors.BackColor(), clNavy);
  EXPECT_EQ(edit.HighlightColors.TextColor(), clYellow);
  EXPECT_FALSE(edit.Model().InsertPushes);
  EXPECT_EQ(edit.TextMargin, 6);
  EXPECT_TRUE(edit.OnChange && edit.OnError && edit.OnUserCommand && edit.OnUserValidation);
  for (const TEntryFieldModel* m : {static_cast<const TEntryFieldModel*>(&edit.Model()),
                                    static_cast<const TEntryFieldModel*>(&cell->PaintModel())}) {
    const bool painting = m == &cell->PaintModel();
    EXPECT_EQ(m->DecimalPlaces, 3) << painting;
    EXPECT_EQ(m->Epoch, 1950) << painting;
    EXPECT_EQ(m->PadChar, '_') << painting;
    EXPECT_EQ(m->PasswordChar, '#') << painting;
    EXPECT_TRUE(m->PasswordMode) << painting;
    EXPECT_TRUE(m->RightAlign) << painting;
    EXPECT_TRUE(m->RightJustify) << painting;
    EXPECT_TRUE(m->StripLiterals) << painting;
    EXPECT_FALSE(m->TrimBlanks) << painting;
  }
  // Both fields read and write a value of the same (stripped) size: ten digits.
  EXPECT_EQ(edit.Model().DataSize(), 11);
  EXPECT_EQ(cell->PaintModel().DataSize(), edit.Model().DataSize());
}

// A page left picks the first column for which the old first one becomes the last fully
// visible one, from the scroll bar and from Ctrl+Left alike.
TEST_F(TableTest, PageLeftMakesTheOldFirstColumnTheLastFullyVisible) {
  t->SetColCount(12);
  t->SetColumnWidth(0, 100);
  for (int32_t c = 1; c < 12; ++c) t->SetColumnWidth(c, 90);
  t->SetWidth(t->Width() + 582 - t->ClientWidth());
  ProcessPending();
  ASSERT_EQ(t->ClientWidth(), 582);
  for (bool byKey : {false, true}) {
    t->SetActiveCell(3, 6);
    t->SetLeftCol(6);
    ProcessPending();
    ASSERT_EQ(t->LeftCol(), 6);
    if (byKey) PressKey(VK_LEFT, ssCtrl);
    else ScrollBarAction(t, SB_HORZ, SB_PAGELEFT);
    EXPECT_EQ(t->LeftCol(), 2) << byKey;
    if (byKey) {
      EXPECT_EQ(t->ActiveCol(), 2);  // the active column keeps its place in the view
    }
  }
}

// Ctrl on a selected cell takes it out of the selection, and a Ctrl-drag from there takes
// out what it covers; what lies outside stays selected.
TEST_F(TableTest, CtrlClickAndCtrlDragDeselect) {
  t->SetOptions(t->Options() | otoMouseDragSelect);
  auto at = [&](int32_t r, int32_t c) {
    const TRect cell = t->CellRect(r, c);
    return TPoint{cell.Left + 5, cell.Top + 5};
  };
  auto drag = [&](TPoint from, TPoint to, TShiftState shift) {
    MouseDown(t, from.X, from.Y, TMouseButton::mbLeft, shift);
    MouseMove(t, to.X, to.Y);
    MouseUp(t, to.X, to.Y, TMouseButton::mbLeft, shift);
  };
  drag(at(2, 1), at(5, 3), 0);
  for (int32_t r = 2; r <= 5; ++r)
    for (int32_t c = 1; c <= 3; ++c) ASSERT_TRUE(t->IsCellSelected(r, c)) << r << "," << c;
  const TPoint p = at(3, 2);
  MouseDown(t, p.X, p.Y, TMouseButton::mbLeft, ssCtrl);
  MouseUp(t, p.X, p.Y, TMouseButton::mbLeft, ssCtrl);
  EXPECT_FALSE(t->IsCellSelected(3, 2));
  EXPECT_TRUE(t->IsCellSelected(3, 1));
  drag(at(4, 2), at(5, 3), ssCtrl);
  for (auto [r, c] : {std::pair{4, 2}, {4, 3}, {5, 2}, {5, 3}}) EXPECT_FALSE(t->IsCellSelected(r, c)) << r << "," << c;
  for (auto [r, c] : {std::pair{2, 1}, {2, 3}, {4, 1}, {5, 1}}) EXPECT_TRUE(t->IsCellSelected(r, c)) << r << "," << c;
  // A Ctrl-drag from a cell not selected adds to the selection.
  drag(at(6, 1), at(7, 2), ssCtrl);
  EXPECT_TRUE(t->IsCellSelected(7, 2));
  EXPECT_TRUE(t->IsCellSelected(2, 1));
}

// The form scaled for the screen (3/2): widths, heights and the cells' own fonts grow with
// the table's font, so the text still fits.
TEST_F(TableTest, ScalingTheFormScalesColumnsRowsAndCellFonts) {
  TOvcTCColHead* heads = form->Find<TOvcTCColHead>("Heads");
  TFont own = t->Font();
  own.SetHeight(-12);
  heads->SetFont(own);
  const int tableFont = t->Font().Height();
  form->ScaleBy(3, 2);
  ProcessPending();
  EXPECT_EQ(t->ColumnWidth(3), 120);
  EXPECT_EQ(t->ColumnWidth(1), 180);
  EXPECT_EQ(t->Rows().DefaultHeight(), 30);
  EXPECT_EQ(t->CellRect(2, 3).Width(), 120);
  EXPECT_EQ(t->CellRect(2, 3).Height(), 30);
  EXPECT_EQ(heads->Font().Height(), -18);
  EXPECT_NEAR(t->Font().Height(), tableFont * 1.5, 1.0);
  TBitmap probe(10, 10);
  probe.Canvas().Font = t->Font();
  EXPECT_LE(probe.Canvas().TextHeight("Ag"), t->Rows().DefaultHeight() - t->ResolveCell(2, 1)->Margin());
  CaptureToPng(form.get(), "table_scaled");
}

// With otoBrowseRow the focus frame goes round the whole active row.
TEST_F(TableTest, BrowseRowFramesTheWholeActiveRow) {
  t->SetOptions(otoBrowseRow);
  t->SetActiveCell(3, 2);
  ProcessPending();
  const std::string path = CaptureToPng(t, "table_browse_row");
  const QImage img(QString::fromStdString(path));
  ASSERT_FALSE(img.isNull());
  const TPoint o = t->ClientOffset();
  const int top = t->CellRect(3, 1).Top;
  for (int32_t c : {1, 3, 4}) {
    const TRect cell = t->CellRect(3, c);
    const int x = o.X + cell.Left + cell.Width() / 2;
    EXPECT_EQ(img.pixel(x, o.Y + top) & 0xFFFFFF, 0u) << c;  // the frame's black top line
  }
  const TRect first = t->CellRect(3, 0);
  EXPECT_EQ(img.pixel(o.X + first.Left, o.Y + first.Top + 5) & 0xFFFFFF, 0u);  // its left side
}

// A heading cell with ShowActiveCol shows the active column's heading with its mark, and
// letters over the other columns; the mark follows the active column.
TEST_F(TableTest, ActiveColumnShowsItsHeadingWithTheMark) {
  TOvcTCColHead* heads = form->Find<TOvcTCColHead>("Heads");
  heads->ShowLetters = true;
  heads->ShowActiveCol = true;
  t->SetActiveCell(2, 3);
  ProcessPending();
  auto headingRow = [&] {
    TRecordingCanvas canvas;
    t->PaintTable(canvas, TRect{0, 0, t->ClientWidth(), t->CellRect(0, 1).Bottom});
    std::string drawn;
    for (const std::string& call : canvas.CallsStartingWith("DrawText")) drawn += call.substr(call.find('"')) + " ";
    return std::make_pair(drawn, canvas.CallsStartingWith("Polygon").size());
  };
  auto [texts, marks] = headingRow();
  EXPECT_NE(texts.find("\"Amount\""), std::string::npos) << texts;
  EXPECT_NE(texts.find("\"A\""), std::string::npos) << texts;
  EXPECT_EQ(texts.find("\"C\""), std::string::npos) << texts;
  EXPECT_EQ(marks, 1u);
  PressKey(VK_RIGHT);
  EXPECT_EQ(Repainted().count({0, 3}), 1u);  // the mark leaves the old heading
  std::tie(texts, marks) = headingRow();
  EXPECT_NE(texts.find("\"C\""), std::string::npos) << texts;
  EXPECT_NE(texts.find("\"Date\""), std::string::npos) << texts;
  CaptureToPng(form.get(), "table_active_heading");
}

// A cell that no part of the table uses any more leaves the table.
TEST_F(TableTest, ReleasedCellLeavesTheTable) {
  TOvcTCPictureField* notes = form->Find<TOvcTCPictureField>("Notes");
  ASSERT_EQ(notes->Table(), t);
  ASSERT_EQ(notes->RefCount(), 1);
  t->SetColumnCell(2, nullptr);
  EXPECT_EQ(notes->Table(), nullptr);
  EXPECT_EQ(std::count(t->CellList().begin(), t->CellList().end(), notes), 0);
  t->SetColumnCell(2, notes);  // taken again, it joins again
  EXPECT_EQ(notes->Table(), t);
  EXPECT_EQ(notes->RefCount(), 1);
}

// A cell that reaches past the client area is invalidated only where it shows, so the
// window's update region empties once it has painted.
TEST_F(TableTest, UpdateRegionEmptiesForACellWiderThanTheClient) {
  ProcessPending();
  ASSERT_GT(t->CellRect(2, 5).Right, t->ClientWidth());
  t->InvalidateCell(2, 5);
  EXPECT_FALSE(GetUpdateRect(t->Handle()).IsEmpty());
  ProcessPending();
  EXPECT_TRUE(GetUpdateRect(t->Handle()).IsEmpty());
}

TEST(Xvfb, TableOnScreen) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "runs under xvfb-run with QT_QPA_PLATFORM=xcb (test controls_fields_xvfb)";
  TableTestForm form;
  form.Show();
  ASSERT_TRUE(WaitForActivation(form.Widget()));  // the keys go to the active window
  form.table->SetFocus();
  PressKey(VK_DOWN);
  ASSERT_FALSE(ScreenshotToPng(&form, "table_at_rest_xvfb").empty());
  TypeText("Pear");  // all typed before the editor exists: every letter reaches it
  ASSERT_TRUE(RunLoopUntil([&] { return form.table->InEditingState(); }));
  EXPECT_EQ(form.table->EditingCell()->Editor()->Text(), "Pear");
  ASSERT_FALSE(ScreenshotToPng(&form, "table_editing_xvfb").empty());
}

}  // namespace
}  // namespace controls
