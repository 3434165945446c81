// The store aisle editor (see aisle.h).
#include "app/ui/aisle.h"

#include <algorithm>

#include "app/support_lists.h"
#include "planning/aisle_commands.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/version.h"

namespace app {

using namespace platform;

namespace {

// Widths handed to SetColWidths for the item column, the link column and each store column.
constexpr int kItemColumnWidth = 160;
constexpr int kLinkColumnWidth = 60;
constexpr int kStoreColumnWidth = 80;

}  // namespace

// Handlers are added to the event table by name before the layout is loaded, and the controls are
// found only after it, so the column widths are set on the loaded grid.
TAisleEditor::TAisleEditor(TComponent* owner) : TTraceForm(owner, "AisleEditor") {
  TEventTable& e = Events();
  // Wraps a member function pointer in a TNotifyEvent that calls it on this editor; e is only used
  // while the constructor runs.
  auto notify = [this, &e](const char* name, void (TAisleEditor::*member)(TObject*)) {
    e.Add<TNotifyEvent>(name, [this, member](TObject* s) { (this->*member)(s); });
  };
  notify("FormShow", &TAisleEditor::FormShow);
  e.Add<TCloseQueryEvent>("FormCloseQuery", [this](TObject* s, bool& can) { FormCloseQuery(s, can); });
  notify("OKBtnClick", &TAisleEditor::OKBtnClick);
  notify("Save1Click", &TAisleEditor::Save1Click);
  notify("Exit1Click", &TAisleEditor::Exit1Click);
  notify("AddStore1Click", &TAisleEditor::AddStore1Click);
  notify("DeleteStore1Click", &TAisleEditor::DeleteStore1Click);
  notify("RenameStore1Click", &TAisleEditor::RenameStore1Click);
  notify("Sortclick1", &TAisleEditor::Sortclick1);
  notify("InsertIngredientLine1Click", &TAisleEditor::InsertIngredientLine1Click);
  notify("DeleteIngredientLine1Click", &TAisleEditor::DeleteIngredientLine1Click);
  notify("Help1Click", &TAisleEditor::Help1Click);
  e.Add<TKeyEvent>("aisleKeyDown", [this](TObject* s, uint16_t& k, TShiftState sh) { aisleKeyDown(s, k, sh); });
  e.Add<TSetEditEvent>("aisleSetEditText",
                       [this](TObject* s, int c, int r, const std::string& v) { aisleSetEditText(s, c, r, v); });
  LoadLayout("AISLEEDITOR");
  Label1 = Find<TLabel>("Label1");
  aisle = Find<TStringGrid>("aisle");
  OKBtn = Find<TButton>("OKBtn");
  CancelBtn = Find<TButton>("CancelBtn");
  MainMenu1 = Find<TMainMenu>("MainMenu1");
  PopupMenu1 = Find<TPopupMenu>("PopupMenu1");
  aisle->SetColWidths(planning::kItemColumn, kItemColumnWidth);
  aisle->SetColWidths(planning::kLinkColumn, kLinkColumnWidth);
  // Store columns run from the column of store 1 up to, but not including, kAisleColumns.
  for (int c = planning::AisleColumnOf(1); c < planning::kAisleColumns; ++c) aisle->SetColWidths(c, kStoreColumnWidth);
}

// A string grid with a heading row needs a row below it: the aisle grid keeps one too, so
// that what is typed there has a row to go to.
void TAisleEditor::ShowGrid() {
  // While this is set, SetCells calls that raise aisleSetEditText neither write back into grid_
  // nor set EditorChanged.
  filling_ = true;
  grid_.EnsureItemRow();
  aisle->SetRowCount(grid_.RowCount());
  for (int r = 0; r < aisle->RowCount(); ++r)
    for (int c = 0; c < planning::kAisleColumns; ++c) aisle->SetCells(c, r, grid_.Cell(c, r));
  filling_ = false;
}

// Takes a command's result: false means the command changed nothing, so the flag is left as it is
// and the grid is not redrawn.
void TAisleEditor::Changed(bool changed) {
  if (!changed) return;
  EditorChanged = true;
  ShowGrid();
}

void TAisleEditor::FormShow(TObject*) {
  EditorChanged = false;
  // Each showing reloads the grid from the shared list, so edits left unsaved when the editor last
  // closed are gone.
  grid_.Load(AisleList.Lines);
  ShowGrid();
}

bool TAisleEditor::StoreAndWrite() {
  // Ends a cell edit still in progress, so its text reaches grid_ through aisleSetEditText before
  // the lines are taken.
  aisle->EndEdit();
  AisleList.Changed = true;
  AisleList.Lines = grid_.Lines();
  EditorChanged = false;
  if (SaveSupportList(AisleList)) return true;
  Dialogs().MessageBox("Unable to write " + DataDir() + planning::kAisleFileName, kProgramName, MessageKind::Error,
                       MessageButtons::OK);
  return false;
}

void TAisleEditor::Save1Click(TObject*) { StoreAndWrite(); }

void TAisleEditor::OKBtnClick(TObject*) {
  // Closes only when the write succeeded; after a failure the editor stays open with its data.
  if (StoreAndWrite()) ModalResult = mrOk;
}

// The close still goes through FormCloseQuery, which asks about unsaved changes.
void TAisleEditor::Exit1Click(TObject*) { ModalResult = mrCancel; }

void TAisleEditor::FormCloseQuery(TObject*, bool& CanClose) {
  aisle->EndEdit();
  if (!EditorChanged) return;
  // Yes closes only if the write succeeds. No closes without saving. Cancel, or any other answer,
  // keeps the editor open.
  switch (Dialogs().MessageBox("Save changes to aisle data?", kProgramName, MessageKind::Confirmation,
                               MessageButtons::YesNoCancel)) {
    case DialogResult::Yes: CanClose = StoreAndWrite(); break;
    case DialogResult::No: break;
    default: CanClose = false; break;
  }
}

void TAisleEditor::aisleSetEditText(TObject*, int ACol, int ARow, const std::string& Value) {
  // Edits made while filling, and cells outside the aisle grid, are ignored.
  if (filling_ || ARow < 0 || ARow >= grid_.RowCount() || ACol < 0 || ACol >= planning::kAisleColumns) return;
  grid_.SetCell(ACol, ARow, Value);
  EditorChanged = true;
}

// Keys that only move about change nothing; the cell edits, rows and stores tell their
// changes themselves.
void TAisleEditor::aisleKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  // Shift must be exactly ssCtrl, so Ctrl+Shift+N and plain N fall through untouched.
  if (Shift != ssCtrl || (Key != 'N' && Key != 'Y')) return;
  if (Key == 'N') InsertIngredientLine1Click(this);
  else DeleteIngredientLine1Click(this);
  // The key is consumed so the string grid does not act on it as well.
  Key = 0;
}

void TAisleEditor::InsertIngredientLine1Click(TObject*) {
  aisle->EndEdit();
  // Row 0 is the heading: with the heading or no row highlighted, the new row goes in at row 1.
  grid_.InsertRow(std::max(aisle->Row(), 1));
  Changed(true);
}

void TAisleEditor::DeleteIngredientLine1Click(TObject*) {
  aisle->EndEdit();
  const int row = aisle->Row();
  // The heading row and rows past the end are never deleted; the short-circuit means the command
  // is not even called for them.
  Changed(row >= 1 && row < grid_.RowCount() && planning::DeleteRowCommand(grid_, row));
}

void TAisleEditor::AddStore1Click(TObject*) {
  aisle->EndEdit();
  Changed(planning::AddStoreCommand(grid_));
}
void TAisleEditor::DeleteStore1Click(TObject*) {
  aisle->EndEdit();
  Changed(planning::DeleteStoreCommand(grid_));
}
void TAisleEditor::RenameStore1Click(TObject*) {
  aisle->EndEdit();
  Changed(planning::RenameStoreCommand(grid_));
}

void TAisleEditor::Sortclick1(TObject*) {
  aisle->EndEdit();
  // Sorting always counts as a change, even when the order was already right.
  grid_.Sort();
  Changed(true);
}

void TAisleEditor::Help1Click(TObject*) {
  // With no help handler set, the command does nothing.
  if (ShowHelp) ShowHelp("IDH_AISLEEDIT");
}

}  // namespace app
