// The shopping list manager (see shoplist.h).
#include "app/ui/shoplist.h"

#include <algorithm>

#include "app/program_state.h"
#include "app/support_lists.h"
#include "app/ui/help.h"
#include "app/ui/planning_report.h"
#include "app/ui/recipe_printing.h"
#include "controls/ui/controller.h"
#include "controls/ui/entry_field.h"
#include "controls/ui/table_cells.h"
#include "planning/aisle_commands.h"
#include "planning/shopping_file.h"
#include "platform/base/codepage.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/version.h"
#include "recipe/quantity_context.h"
#include "recipe/text_file_lines.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/util/shortstring.h"

namespace app {

using namespace platform;
using controls::TOvcCellData;

// The one manager instance: the constructor stores itself here, and the destructor clears it only
// while it still points at this form, so a second form's destruction leaves the first in place.
TShopLstDlg* ShopLstDlg = nullptr;

namespace {

// FormResize sizes the aisle table to the form's width less 33 and height less 311, and hides it
// below a height of 15; for example, form height 400 gives 89 and shows it, while 320 gives 9 and
// hides it.
constexpr int kTableWidthLess = 33;
constexpr int kTableHeightLess = 311;
constexpr int kSmallestTableHeight = 15;
// Codes the aisle table sends through aisletableUserCommand: 256 deletes the active grid row and
// 257 inserts one.
constexpr uint16_t kCmdDeleteRow = 256, kCmdInsertRow = 257;
constexpr const char* kUnitsNotFound = "Units.Lst not found...";
constexpr const char* kNoItems = "No items in the shopping list yet.";
constexpr const char* kGrowError = "Exception error (probable low memory) expanding aisle memory.";
constexpr const char* kLoadError = "Exception error (probable low memory) initializing aisle data";
constexpr const char* kShopFilter = "shoplist|*.shp";
constexpr const char* kShopExt = "shp";
constexpr int kShopListHelpContext = 3137;

// Shows an OK-only box titled with the program name; the kind defaults to information.
void Tell(const std::string& text, MessageKind kind = MessageKind::Information) {
  Dialogs().MessageBox(text, kProgramName, kind, MessageButtons::OK);
}

// True only for a Yes answer; closing the box counts as No.
bool AskYesNo(const std::string& text) {
  return Dialogs().MessageBox(text, kProgramName, MessageKind::Confirmation, MessageButtons::YesNo) ==
         DialogResult::Yes;
}

// The manager's source list as the add-to-shopping-list command fills it.
class SourceListTarget : public recipe::ShopListTarget {
 public:
  // The add-to-list command clears srcList, sets the label and adds lines through this target,
  // then calls ShowModal, which enables the include buttons to match the filled list before the
  // form shows.
  explicit SourceListTarget(TShopLstDlg& form) : form_(form) {}
  void ClearSrcList() override { form_.srcList->Items().Clear(); }
  void SetSrcLabel(const std::string& caption) override { form_.SrcLabel->SetCaption(caption); }
  void AddSrcLine(const std::string& line) override { form_.srcList->Items().Add(line); }
  void ShowModal() override {
    form_.SetButtons();
    form_.ShowModal();
  }

 private:
  TShopLstDlg& form_;
};

// The chooser as the builder asks it, through the manager's link.
class LinkedChooser : public planning::ShopChooser {
 public:
  // Holds a reference to the form's Links, so it must not outlive the form; ProcessClick keeps it
  // as a local. With no Choose link it reports that and returns a default-made answer.
  explicit LinkedChooser(const ShopListLinks& links) : links_(links) {}
  planning::ChooserAnswer Choose(const std::array<std::string, 4>& lines,
                                 const std::array<std::string, planning::kChooserChoices>& choices) override {
    if (!links_.Choose) {
      Tell("The chooser is not available.");
      return {};
    }
    return links_.Choose(lines, choices);
  }

 private:
  const ShopListLinks& links_;
};

}  // namespace

TShopLstDlg::TShopLstDlg(TComponent* owner)
    : TTraceForm(owner, "ShopLstDlg"), target_(std::make_unique<SourceListTarget>(*this)) {
  // The entry field and table classes are registered and the events added before the layout is
  // loaded; controls are looked up only after it, and AisleRowsChanged needs aisletable, so it
  // must follow FindControls.
  controls::RegisterEntryFieldClasses();
  controls::RegisterTableClasses();
  BindEvents();
  LoadLayout("SHOPLSTDLG");
  FindControls();
  AisleRowsChanged();
  ShopLstDlg = this;
}

TShopLstDlg::~TShopLstDlg() {
  // Detaching the memo's change handler keeps a change raised while the form is torn down from
  // reaching DstListChange.
  DstList->OnChange = nullptr;
  if (ShopLstDlg == this) ShopLstDlg = nullptr;
}

void TShopLstDlg::FindControls() {
  SrcLabel = Find<TLabel>("SrcLabel");
  srcList = Find<TListBox>("srcList");
  DstList = Find<TMemo>("DstList");
  IncludeBtn = Find<TButton>("IncludeBtn");
  IncAllBtn = Find<TButton>("IncAllBtn");
  ClearAllButton = Find<TButton>("ClearAllButton");
  SortButton = Find<TButton>("SortButton");
  BitBtn2 = Find<TBitBtn>("BitBtn2");
  PrintButton = Find<TButton>("PrintButton");
  BitBtn1 = Find<TBitBtn>("BitBtn1");
  Process = Find<TButton>("Process");
  CouponButton = Find<TButton>("CouponButton");
  OKBtn = Find<TButton>("OKBtn");
  aisletable = Find<controls::TOvcTable>("aisletable");
  OvcController1 = Find<controls::TOvcController>("OvcController1");
}

void TShopLstDlg::BindEvents() {
  TEventTable& e = Events();
  // Wraps a member handler under the event name the layout uses; the lambda captures this, so the
  // table lives no longer than the form.
  auto notify = [&](const char* name, void (TShopLstDlg::*m)(TObject*)) {
    e.Add<TNotifyEvent>(name, [this, m](TObject* s) { (this->*m)(s); });
  };
  notify("IncludeBtnClick", &TShopLstDlg::IncludeBtnClick);
  notify("IncAllBtnClick", &TShopLstDlg::IncAllBtnClick);
  notify("srcListDblClick", &TShopLstDlg::srcListDblClick);
  notify("ClearAllButtonClick", &TShopLstDlg::ClearAllButtonClick);
  notify("SortButtonClick", &TShopLstDlg::SortButtonClick);
  notify("Save1Click", &TShopLstDlg::Save1Click);
  notify("Open1Click", &TShopLstDlg::Open1Click);
  notify("PrintButtonClick", &TShopLstDlg::PrintButtonClick);
  notify("PrintPreview1Click", &TShopLstDlg::PrintPreview1Click);
  notify("ProcessClick", &TShopLstDlg::ProcessClick);
  notify("CouponButtonClick", &TShopLstDlg::CouponButtonClick);
  notify("OKBtnClick", &TShopLstDlg::OKBtnClick);
  notify("Exit1Click", &TShopLstDlg::Exit1Click);
  notify("Help1Click", &TShopLstDlg::Help1Click);
  notify("EditCoupons1Click", &TShopLstDlg::EditCoupons1Click);
  notify("DstListChange", &TShopLstDlg::DstListChange);
  notify("FormActivate", &TShopLstDlg::FormActivate);
  notify("FormResize", &TShopLstDlg::FormResize);
  e.Add<TNotifyEvent>("FormDestroy", [](TObject*) {});  // the trace line comes from TTraceForm
  e.Add<TCloseQueryEvent>("FormCloseQuery", [this](TObject* s, bool& can) { FormCloseQuery(s, can); });
  notify("AddStore1Click", &TShopLstDlg::AddStore1Click);
  notify("DeleteStore1Click", &TShopLstDlg::DeleteStore1Click);
  notify("RenameStore1Click", &TShopLstDlg::RenameStore1Click);
  notify("Sort1Click", &TShopLstDlg::Sort1Click);
  notify("InsertIngredientLine1Click", &TShopLstDlg::InsertIngredientLine1Click);
  notify("DeleteIngredientLine1Click", &TShopLstDlg::DeleteIngredientLine1Click);
  notify("aisletableDblClick", &TShopLstDlg::aisletableDblClick);
  e.Add<controls::TCellDataNotifyEvent>(
      "aisletableGetCellData",
      [this](TObject*, int32_t r, int32_t c, TOvcCellData& d, controls::TOvcCellDataPurpose p) {
        aisletableGetCellData(r, c, d, p);
      });
  e.Add<controls::TCellBeginEditNotifyEvent>(
      "aisletableBeginEdit", [this](TObject*, int32_t r, int32_t c, bool& allow) { aisletableBeginEdit(r, c, allow); });
  e.Add<controls::TCellNotifyEvent>("aisletableDoneEdit",
                                    [this](TObject*, int32_t r, int32_t c) { aisletableDoneEdit(r, c); });
  e.Add<controls::TUserCommandEvent>("aisletableUserCommand",
                                     [this](TObject*, uint16_t c) { aisletableUserCommand(c); });
}

// ---- the shopping list and the recipe's lines

void TShopLstDlg::SetListLines(const std::vector<std::string>& lines) { DstList->Lines().Assign(lines); }

// Walks from the last item to the first, so lines are added in reverse list order: with items 1
// and 3 selected, 3 is added before 1. The items stay in the list and are only deselected.
void TShopLstDlg::MoveLines(TListBox* list, TStringList& lines) {
  for (int i = list->Items().Count() - 1; i >= 0; --i) {
    if (!list->Selected(i)) continue;
    lines.Add(list->Items()[i]);
    list->SetSelected(i, false);
  }
}

int TShopLstDlg::GetFirstSelection(TListBox* list) const {
  for (int i = 0; i < list->Items().Count(); ++i)
    if (list->Selected(i)) return i;
  // No selection gives -1, which SetItem turns into row 0.
  return -1;
}

void TShopLstDlg::SetItem(TListBox* list, int index) {
  const int count = list->Items().Count();
  if (count > 0) {
    list->SetFocus();
    // The index is clamped into the list: -1 gives 0, and 7 in a five-line list gives 4. An empty
    // list gets no focus or selection, only the button update.
    const int row = index < 0 ? 0 : std::min(index, count - 1);
    list->SetItemIndex(row);
    list->SetSelected(row, true);
  }
  SetButtons();
}

void TShopLstDlg::SetButtons() {
  const bool any = srcList->Items().Count() > 0;
  IncludeBtn->SetEnabled(any);
  IncAllBtn->SetEnabled(any);
}

void TShopLstDlg::IncludeBtnClick(TObject*) {
  // The first selection is read before MoveLines clears the selections, so the selection can be
  // put back at the same place afterwards.
  const int first = GetFirstSelection(srcList);
  MoveLines(srcList, DstList->Lines());
  SetItem(srcList, first);
}

void TShopLstDlg::IncAllBtnClick(TObject*) {
  // Adds every line in list order whatever is selected; the source list is left as it is.
  for (const std::string& line : srcList->Items().Items()) DstList->Lines().Add(line);
}

void TShopLstDlg::srcListDblClick(TObject*) {
  const int i = srcList->ItemIndex();
  // ItemIndex is -1 when nothing is current, which the range check rejects.
  if (i >= 0 && i < srcList->Items().Count()) DstList->Lines().Add(srcList->Items()[i]);
}

void TShopLstDlg::ClearAllButtonClick(TObject*) {
  if (AskYesNo("Clear the current Shopping List?")) DstList->Lines().Clear();
}

void TShopLstDlg::SortButtonClick(TObject*) {
  std::vector<std::string> lines = ListLines();
  // AnsiCompareText compares without regard to case; the stable sort keeps lines that compare
  // equal, such as "Eggs" and "eggs", in their present order.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
  SetListLines(lines);
}

// Any change the memo reports marks the list unfiled; OKBtnClick offers to save while it is set,
// and a successful save clears it.
void TShopLstDlg::DstListChange(TObject*) { ListChanged = true; }

// ---- files

void TShopLstDlg::Save1Click(TObject*) {
  FileDialogOptions options;
  options.title = "Shopping list name?";
  options.filter = kShopFilter;
  options.defaultExt = kShopExt;
  options.fileMustExist = false;
  options.initialDir = ExtractFolder(storage::CookbookPath);
  const std::optional<std::string> chosen = Dialogs().SaveFile(options);
  if (!chosen) return;
  // The chosen path is turned into the stored name, which fails when it is too long. Only after a
  // successful write are the name and the unfiled flag updated, so a cancel or an error leaves the
  // list marked as changed.
  const std::optional<std::string> name = planning::ShopListFileName(*chosen);
  if (!name) return Tell(planning::kNameTooLong, MessageKind::Error);
  if (!planning::SaveShopList(*name, ListLines()))
    return Tell("I/O error: " + *name + " could not be written.", MessageKind::Error);
  ShopListName = *name;
  ListChanged = false;
}

void TShopLstDlg::Open1Click(TObject*) {
  FileDialogOptions options;
  options.title = "Pick a shopping list to open.";
  options.filter = kShopFilter;
  options.defaultExt = kShopExt;
  options.initialDir = ExtractFolder(storage::CookbookPath);
  const std::optional<std::string> chosen = Dialogs().OpenFile(options);
  if (!chosen) return;
  // Overlong paths are refused before any reading; the list is replaced and the name taken only
  // when LoadShopList answers Read.
  if (chosen->size() > planning::kMaxShopListName) return Tell(planning::kNameTooLong, MessageKind::Error);
  std::vector<std::string> lines;
  switch (planning::LoadShopList(*chosen, lines)) {
    case planning::ShopListRead::CannotRead:
      return Tell("I/O error: " + *chosen + " could not be read.", MessageKind::Error);
    case planning::ShopListRead::NotText:
      return Tell("Unable to open " + *chosen + ": it is not a text file.", MessageKind::Error);
    case planning::ShopListRead::Read:
      break;
  }
  ShopListName = *chosen;
  SetListLines(lines);
}

// ---- processing, coupons

void TShopLstDlg::ProcessClick(TObject*) {
  // A cell edit in progress is stored first, so processing sees the aisle text just typed.
  EndAisleEdit();
  std::vector<std::string> lines = ListLines();
  if (lines.empty()) return Tell(kNoItems);
  std::vector<std::string> units;
  if (!recipe::ReadTextFileLines(DataDir() + planning::kUnitWordsFile, units)) {
    // A missing units file is reported, and processing still goes on with an empty unit list.
    Tell(DataDir() + kUnitsNotFound);
    units.clear();
  }
  LinkedChooser chooser(Links);
  // The lines are rewritten in place from the aisle grid, store and units, with the chooser asked
  // through Links, then shown again in the memo.
  planning::ProcessShoppingList(lines, aisle_, units, store_, chooser, recipe::ProgramQuantityContext());
  SetListLines(lines);
}

void TShopLstDlg::CouponButtonClick(TObject*) {
  if (!Links.MatchCoupons) return Tell("Coupons are not available.");
  EndAisleEdit();
  // Matching reads the first line as the store heading: a list not yet processed has none.
  const std::vector<std::string> lines = ListLines();
  // An empty list is matched as it is; after processing, the lines are read again so matching sees
  // the processed list.
  if (!lines.empty() && lines.front().find(planning::kStoreHeadingMark) == std::string::npos) ProcessClick(this);
  Links.MatchCoupons(ListLines());
}

void TShopLstDlg::EditCoupons1Click(TObject*) {
  if (!Links.EditCoupons) return Tell("Coupons are not available.");
  Links.EditCoupons();
}

void TShopLstDlg::Help1Click(TObject*) { ShowHelpTopic(std::to_string(kShopListHelpContext)); }

// ---- printing

planning::ShopReportStyle ShopReportStyleFromSettings() {
  planning::ShopReportStyle style;
  const auto font = [](const FontSetting& f) {
    return planning::ShopReportFont{f.Name, double(f.Size), f.Bold, f.Italic, f.Underline, f.Strikeout};
  };
  style.Title = font(Options.Fonts[kTitleFont]);
  style.Body = font(Options.Fonts[kFieldFont]);
  style.SizeByPage = Options.AutoSize;
  style.MarginTop = Options.Margins[kPageTop];
  style.MarginBottom = Options.Margins[kPageBottom];
  style.MarginRight = Options.Margins[kPageRight];
  style.MarginLeft = Options.Margins[kPageLeft];
  return style;
}

void TShopLstDlg::XShopReportPrint(reports::TBaseReport* Report) {
  planning::ShopReportStyle style = ShopReportStyleFromSettings();
  // Only for output kind 0 with the Pause option on does the style get a between-pages step that
  // shows the pausing message.
  if (Report->OutputKind() == 0 && Options.Pause) style.BetweenPages = [] { Tell(kPausingStatus); };
  planning::PrintShoppingList(*Report, ListLines(), style);
}

void TShopLstDlg::RunPrintJob(bool toPrinter) {
  // An empty list is refused before any link is used; the print or preview link is chosen by
  // toPrinter, and an empty link is reported rather than run.
  if (ListLines().empty()) return Tell(kNothingToPrint);
  const auto& run = toPrinter ? Links.Print : Links.Preview;
  if (!run) return Tell(toPrinter ? "Printing is not available." : "Print Preview is not available.");
  const reports::TBaseReport::TReportEvent body = [this](reports::TBaseReport* r) { XShopReportPrint(r); };
  bool printAfter = false;
  try {
    // A preview answering true means the person asked to print from it, which runs the printer job
    // once; that job sets printAfter false, so it does not repeat. A thrown exception is reported
    // with a message for each job kind.
    printAfter = run(body) && !toPrinter;
  } catch (const std::exception&) {
    return Tell(toPrinter ? kPrintRunError : kPrintDialogError, MessageKind::Error);
  }
  if (printAfter) PrintButtonClick(this);
}

void TShopLstDlg::PrintButtonClick(TObject*) { RunPrintJob(true); }

void TShopLstDlg::PrintPreview1Click(TObject*) { RunPrintJob(false); }

// ---- closing

void TShopLstDlg::OKBtnClick(TObject*) {
  // The question is skipped while marked recipes are being stepped through. On Yes the save dialog
  // runs, and the flag is cleared whatever its outcome, so the same question is not asked again at
  // this close.
  if (ListChanged && !ShopListStepping && AskYesNo("Do you want to file the shopping list?")) {
    Save1Click(this);
    ListChanged = false;
  }
  EndAisleEdit();
  ModalResult = mrOk;
}

// Cancel leaves a cell edit in progress; FormCloseQuery ends it on closing.
void TShopLstDlg::Exit1Click(TObject*) { ModalResult = mrCancel; }

void TShopLstDlg::FormCloseQuery(TObject*, bool& CanClose) {
  EndAisleEdit();
  // With no aisle changes the form closes with no question.
  if (!AisleChanged) return;
  const DialogResult answer = Dialogs().MessageBox("Save changes to aisle data?", kProgramName,
                                                   MessageKind::Confirmation, MessageButtons::YesNoCancel);
  if (answer == DialogResult::Cancel) {
    CanClose = false;
    return;
  }
  // No closes without writing; the grid is rebuilt from AisleList.Lines at the next FormActivate,
  // which drops those edits.
  if (answer != DialogResult::Yes) return;
  // Yes copies the grid into AisleList, marks it changed and writes it; a failed write is
  // reported, but the form still closes.
  AisleList.Changed = true;
  StoreAisleGridToList();
  if (!SaveSupportList(AisleList)) Tell("I/O error: " + DataDir() + planning::kAisleFileName + " could not be written.", MessageKind::Error);
}

void TShopLstDlg::FormResize(TObject*) {
  const int height = Height() - kTableHeightLess;
  // The height is floored at 0 for SetBounds, while visibility uses the unfloored value.
  aisletable->SetBounds(aisletable->Left(), aisletable->Top(), Width() - kTableWidthLess, std::max(height, 0));
  aisletable->SetVisible(height >= kSmallestTableHeight);
}

// ---- the aisle grid

// Runs when the form shows (an activation by a closing message box or the coupon form
// must not reload the grid over the person's edits).
void TShopLstDlg::FormActivate(TObject*) {
  // Both flags are cleared, and an open edit is abandoned unstored (false) before the grid is
  // reloaded from AisleList.Lines, so edits from an earlier showing that were not saved are
  // dropped.
  AisleChanged = false;
  ListChanged = false;
  if (aisletable->InEditingState()) aisletable->StopEditingState(false);
  const planning::AisleLoadTrouble trouble = aisle_.Load(AisleList.Lines);
  if (trouble.GrowFailed) Tell(kGrowError, MessageKind::Error);
  if (trouble.OtherFailed) Tell(kLoadError, MessageKind::Error);
  AisleRowsChanged();
  // The active cell goes to row 1, just under the heading row, or to row 0 when the grid has a
  // single row; with 5 rows, min(4, 1) picks row 1.
  aisletable->SetActiveCell(std::min(aisle_.RowCount() - 1, 1), planning::kItemColumn);
  aisletable->SetLeftCol(planning::kItemColumn);
}

void TShopLstDlg::StoreAisleGridToList() {
  EndAisleEdit();
  // Copies the grid into the shared list in memory only; writing the file is up to the caller, as
  // FormCloseQuery does.
  AisleList.Lines = aisle_.Lines();
  AisleChanged = false;
}

// The table refuses a row limit that leaves no row under its heading row; the grid keeps
// such a row so that the table never shows rows the grid no longer has.
void TShopLstDlg::AisleRowsChanged() {
  aisle_.EnsureItemRow();
  aisletable->SetRowLimit(aisle_.RowCount());
  aisletable->InvalidateTable();
}

void TShopLstDlg::EndAisleEdit() {
  // True keeps the typed value; FormActivate passes false instead to drop it.
  if (aisletable->InEditingState()) aisletable->StopEditingState(true);
}

void TShopLstDlg::aisletableGetCellData(int32_t row, int32_t col, TOvcCellData& data,
                                        controls::TOvcCellDataPurpose purpose) {
  // Cells outside the grid leave data as the table gave it.
  if (row < 0 || row >= aisle_.RowCount() || col < 0 || col >= planning::kAisleColumns) return;
  if (purpose == controls::TOvcCellDataPurpose::dpPaint) {
    // Painting uses its own buffer, so painting the table during an edit cannot overwrite the text
    // being typed in editBuf_.
    data = TOvcCellData::ShortString(paintBuf_);
    data.SetText(aisle_.Cell(col, row));
    return;
  }
  data = TOvcCellData::ShortString(editBuf_);
  // Every other purpose is bound to the edit buffer, but only dpEdit loads it with the cell's
  // text; the buffer then holds the live edit that aisletableDoneEdit reads back.
  if (purpose == controls::TOvcCellDataPurpose::dpEdit) data.SetText(aisle_.Cell(col, row));
}

void TShopLstDlg::aisletableBeginEdit(int32_t row, int32_t col, bool&) {
  // The edit buffer holds at most kItemWidth characters, so the start value is cut to that width
  // before aisletableDoneEdit compares it.
  editStart_ = aisle_.Cell(col, row).substr(0, planning::kItemWidth);
}

void TShopLstDlg::aisletableDoneEdit(int32_t row, int32_t col) {
  if (row < 0 || row >= aisle_.RowCount()) return;
  const std::string text = TOvcCellData::ShortString(editBuf_).Text();
  aisle_.SetCell(col, row, text);
  // The grid is marked changed only when the stored text differs from the start, so typing the old
  // text back changes nothing.
  if (aisle_.Cell(col, row) != editStart_) AisleChanged = true;
}

void TShopLstDlg::InsertAisleRow() {
  EndAisleEdit();
  // Row 0 is the heading row, so an active row of 0 inserts at 1 instead.
  aisle_.InsertRow(std::max(aisletable->ActiveRow(), 1));
  AisleRowsChanged();
  AisleChanged = true;
}

void TShopLstDlg::DeleteAisleRow() {
  EndAisleEdit();
  // When the command declines, the grid and the changed flag stay as they are.
  if (!planning::DeleteRowCommand(aisle_, aisletable->ActiveRow())) return;
  AisleRowsChanged();
  AisleChanged = true;
}

void TShopLstDlg::aisletableUserCommand(uint16_t command) {
  if (command == kCmdDeleteRow) DeleteAisleRow();
  else if (command == kCmdInsertRow) InsertAisleRow();
}

void TShopLstDlg::InsertIngredientLine1Click(TObject*) { InsertAisleRow(); }

void TShopLstDlg::DeleteIngredientLine1Click(TObject*) { DeleteAisleRow(); }

void TShopLstDlg::aisletableDblClick(TObject*) {
  const int32_t row = aisletable->ActiveRow();
  // Row 0, the heading, is skipped; the item column of any other row is appended to the shopping
  // list.
  if (row >= 1 && row < aisle_.RowCount()) DstList->Lines().Add(aisle_.Cell(planning::kItemColumn, row));
}

void TShopLstDlg::AddStore1Click(TObject*) {
  EndAisleEdit();
  // Each store command answers whether it changed the grid; only then is the table repainted and
  // the grid marked changed.
  if (planning::AddStoreCommand(aisle_)) {
    aisletable->InvalidateTable();
    AisleChanged = true;
  }
}

void TShopLstDlg::DeleteStore1Click(TObject*) {
  EndAisleEdit();
  if (planning::DeleteStoreCommand(aisle_)) {
    aisletable->InvalidateTable();
    AisleChanged = true;
  }
}

void TShopLstDlg::RenameStore1Click(TObject*) {
  EndAisleEdit();
  if (planning::RenameStoreCommand(aisle_)) {
    aisletable->InvalidateTable();
    AisleChanged = true;
  }
}

void TShopLstDlg::Sort1Click(TObject*) {
  EndAisleEdit();
  aisle_.Sort();
  aisletable->InvalidateTable();
  // Sorting marks the grid changed even when the order was already sorted.
  AisleChanged = true;
}

}  // namespace app
