// The coupon manager (see coupon.h).
#include "app/ui/coupon.h"

#include <algorithm>

#include "app/program_state.h"
#include "app/support_lists.h"
#include "app/ui/planning_report.h"
#include "controls/command_codes.h"
#include "controls/date_util.h"
#include "controls/ui/controller.h"
#include "controls/ui/table.h"
#include "planning/caret_fields.h"
#include "planning/text_file.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/winfile.h"
#include "reports/base_report.h"

namespace app {

using namespace platform;
using controls::TOvcCellData;
using controls::TOvcCellDataKind;
using planning::CouponRow;

namespace {

// Table column numbers in order; kColumns is their count. Table rows are numbered from 1, so row N
// of the table is cells_[N - 1].
enum Column { kColItem, kColBrand, kColStore, kColUnitSize, kColAmount, kColExpires, kColumns };

constexpr const char* kBrandFile = "brand.lst";
constexpr const char* kCouponFile = "coupon.lst";
constexpr const char* kPreviewTitle = "Coupon Preview";
constexpr const char* kReportTitle = "Brimvale Coupon Print";
constexpr const char* kWebAddress = "www.brimvale.example";
constexpr const char* kNoneMarked = "No coupons are currently \"marked\".";
constexpr TColor kMarkedColor = 0xFF0000;  // blue
constexpr uint16_t kFirstPrintableKey = 33, kLastPrintableKey = 127;
// The subtitle's font size as a share of the title's: a 16-point title gives a 12-point subtitle.
constexpr double kSubtitleShare = 0.75;

// Hands the table the address of the cell's own string, so an edit writes straight into cells_;
// the size given is N + 1, e.g. 31 for ShortString<30>.
template <std::size_t N>
TOvcCellData Lend(storage::ShortString<N>& s) {
  return {&s, TOvcCellDataKind::cdShortString, N + 1};
}

// A "^" typed or pasted into a cell would split the coupon's line in "coupon.lst": it
// becomes a blank as the edit ends.
template <std::size_t N>
void KeepOutSeparator(storage::ShortString<N>& s) {
  s = planning::CaretFieldText(s.view());
}
template <class Row>
void KeepOutFieldSeparators(Row& c) {
  // Only the six text fields are cleaned; Mark and ExpiryKey are never typed into.
  KeepOutSeparator(c.Item);
  KeepOutSeparator(c.Brand);
  KeepOutSeparator(c.Store);
  KeepOutSeparator(c.UnitSize);
  KeepOutSeparator(c.Amount);
  KeepOutSeparator(c.Expires);
}

void Message(const std::string& text) { Dialogs().MessageBox(text, "", MessageKind::Information, MessageButtons::OK); }

bool Confirm(const std::string& text) {
  return Dialogs().MessageBox(text, "", MessageKind::Confirmation, MessageButtons::YesNo) == DialogResult::Yes;
}

}  // namespace

// The handlers go into the event table before LoadLayout runs. The item and brand cells get
// completion on change and share one key handler, and the rows are loaded last, once CouponTable
// exists for SetRows to repaint.
TCouponForm::TCouponForm(TComponent* owner) : TTraceForm(owner, "CouponForm") {
  controls::RegisterEntryFieldClasses();
  controls::RegisterTableClasses();
  TEventTable& e = Events();
  auto notify = [this, &e](const char* name, void (TCouponForm::*member)(TObject*)) {
    e.Add<TNotifyEvent>(name, [this, member](TObject* s) { (this->*member)(s); });
  };
  notify("FormShow", &TCouponForm::FormShow);
  e.Add<TCloseEvent>("FormClose", [this](TObject* s, TCloseAction& a) { FormClose(s, a); });
  notify("Button1Click", &TCouponForm::Button1Click);
  notify("Button2Click", &TCouponForm::Button2Click);
  notify("Button3Click", &TCouponForm::Button3Click);
  notify("deletemarkedClick", &TCouponForm::deletemarkedClick);
  notify("printdeleteClick", &TCouponForm::printdeleteClick);
  notify("SortClick", &TCouponForm::SortClick);
  notify("DeleteCoupon1Click", &TCouponForm::DeleteCoupon1Click);
  notify("CouponTableDblClick", &TCouponForm::CouponTableDblClick);
  e.Add<TKeyEvent>("CouponTableKeyDown",
                   [this](TObject* s, uint16_t& k, TShiftState sh) { CouponTableKeyDown(s, k, sh); });
  e.Add<controls::TCellDataNotifyEvent>(
      "CouponTableGetCellData", [this](TObject* s, int32_t r, int32_t c, TOvcCellData& d,
                                       controls::TOvcCellDataPurpose p) { CouponTableGetCellData(s, r, c, d, p); });
  e.Add<controls::TCellAttrNotifyEvent>(
      "CouponTableGetCellAttributes",
      [this](TObject* s, int32_t r, int32_t c, controls::TOvcCellAttributes& a) { CouponTableGetCellAttributes(s, r, c, a); });
  e.Add<controls::TCellMovingNotifyEvent>(
      "CouponTableActiveCellMoving",
      [this](TObject* s, uint16_t cmd, int32_t& r, int32_t& c) { CouponTableActiveCellMoving(s, cmd, r, c); });
  e.Add<controls::TCellNotifyEvent>("CouponTableDoneEdit",
                                    [this](TObject* s, int32_t r, int32_t c) { CouponTableDoneEdit(s, r, c); });
  LoadLayout("COUPONFORM");
  Label1 = Find<TLabel>("Label1");
  Label2 = Find<TLabel>("Label2");
  CouponTable = Find<controls::TOvcTable>("CouponTable");
  item = Find<controls::TOvcTCPictureField>("item");
  brand = Find<controls::TOvcTCPictureField>("brand");
  store = Find<controls::TOvcTCPictureField>("store");
  unitsize = Find<controls::TOvcTCPictureField>("unitsize");
  amount = Find<controls::TOvcTCPictureField>("amount");
  expires = Find<controls::TOvcTCPictureField>("expires");
  Button1 = Find<TButton>("Button1");
  Button2 = Find<TButton>("Button2");
  Button3 = Find<TButton>("Button3");
  deletemarked = Find<TButton>("deletemarked");
  printdelete = Find<TButton>("printdelete");
  Sort = Find<TButton>("Sort");
  PopupMenu1 = Find<TPopupMenu>("PopupMenu1");
  DeleteCoupon1 = PopupMenu1->FindItem("DeleteCoupon1");
  OvcController1 = Find<controls::TOvcController>("OvcController1");
  item->EditField().OnChange = [this](TObject* s) { itemChange(s); };
  brand->EditField().OnChange = [this](TObject* s) { brandChange(s); };
  for (controls::TOvcTCPictureField* cell : {item, brand})
    cell->EditField().OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { itemKeyDown(s, k, sh); };
  LoadRows();
}

TCouponForm::~TCouponForm() = default;

// ---- rows ----

CouponRow TCouponForm::RowAt(int row) const {
  // Mark and ExpiryKey, which the table does not show, are copied along with the six shown fields.
  const CellRow& c = cells_[size_t(row)];
  CouponRow r;
  r[CouponRow::Item] = c.Item.str();
  r[CouponRow::Brand] = c.Brand.str();
  r[CouponRow::Store] = c.Store.str();
  r[CouponRow::UnitSize] = c.UnitSize.str();
  r[CouponRow::Amount] = c.Amount.str();
  r[CouponRow::Expires] = c.Expires.str();
  r[CouponRow::Mark] = c.Mark.str();
  r[CouponRow::ExpiryKey] = c.ExpiryKey.str();
  return r;
}

std::vector<CouponRow> TCouponForm::Rows() const {
  std::vector<CouponRow> rows;
  // Always kCouponRows rows, blank ones included.
  for (int i = 0; i < planning::kCouponRows; ++i) rows.push_back(RowAt(i));
  return rows;
}

void TCouponForm::SetRows(const std::vector<CouponRow>& rows) {
  // Everything is blanked first, so a shorter vector leaves the rows after it empty (deleting one
  // row leaves the last row blank), and rows past cells_.size() are dropped.
  cells_.fill(CellRow{});
  for (size_t i = 0; i < rows.size() && i < cells_.size(); ++i) {
    CellRow& c = cells_[i];
    const CouponRow& r = rows[i];
    c.Item = r[CouponRow::Item];
    c.Brand = r[CouponRow::Brand];
    c.Store = r[CouponRow::Store];
    c.UnitSize = r[CouponRow::UnitSize];
    c.Amount = r[CouponRow::Amount];
    c.Expires = r[CouponRow::Expires];
    c.Mark = r[CouponRow::Mark];
    c.ExpiryKey = r[CouponRow::ExpiryKey];
  }
  CouponTable->InvalidateTable();
}

void TCouponForm::LoadRows() {
  // The table takes the rows it can hold; the remaining lines of the list are kept apart so
  // StoreCouponRows can put them back.
  SetRows(planning::ReadCouponLines(CouponList.Lines));
  linesBeyondTable_ = planning::CouponLinesBeyondTable(CouponList.Lines);
}

void TCouponForm::StoreCouponRows() {
  // The table's rows come first and the kept extra lines follow them unchanged. Only the list in
  // memory is updated; the file is written by SaveSupportList in Button1Click.
  CouponList.Lines = planning::CouponLines(Rows());
  CouponList.Lines.insert(CouponList.Lines.end(), linesBeyondTable_.begin(), linesBeyondTable_.end());
  CouponList.Changed = true;
}

int TCouponForm::RemoveRows(const std::function<bool(const CouponRow&)>& doomed) {
  std::vector<CouponRow> rows = Rows();
  const size_t before = rows.size();
  std::erase_if(rows, doomed);
  SetRows(rows);
  // The number removed: three doomed rows return 3, and the rows below them move up, leaving three
  // blank rows at the end.
  return int(before - rows.size());
}

// ---- showing and closing ----

int TCouponForm::ShowCoupons() {
  TellLinesBeyondTable();
  return ShowModal();
}

// Once: the lines the table cannot take are neither shown nor lost.
void TCouponForm::TellLinesBeyondTable() {
  if (linesBeyondTable_.empty() || toldLinesBeyondTable_) return;
  toldLinesBeyondTable_ = true;
  // This assumes the table is full: with 7 lines beyond it, the total is kCouponRows + 7.
  const size_t total = planning::kCouponRows + linesBeyondTable_.size();
  Message("The coupon list holds " + std::to_string(total) + " coupons; the coupon table shows the first " +
          std::to_string(planning::kCouponRows) + ". The other " + std::to_string(linesBeyondTable_.size()) +
          " stay in the coupon file as they are.");
}

void TCouponForm::ShowMatching(const std::vector<std::string>& shoppingList) {
  // The check looks at the list's lines, not at the table. Matches are marked on a copy, which is
  // put in the table only if at least one coupon matched.
  if (shoppingList.empty()) return Message("No items in the shopping list...");
  if (CouponList.Lines.empty()) return Message("No coupons defined...");
  std::vector<CouponRow> rows = Rows();
  if (planning::MarkMatchingCoupons(rows, shoppingList) == 0) return Message("No matching coupons found...");
  SetRows(rows);
  ShowCoupons();
}

void TCouponForm::FormShow(TObject*) {
  // The brand list is read afresh on each showing and freed on closing; while brands_ is null,
  // brand completion, AddBrand and WriteBrands do nothing. A missing file leaves the list empty.
  brands_ = std::make_unique<std::vector<std::string>>();
  if (FileExists(DataDir() + kBrandFile)) planning::ReadTextFileLines(DataDir() + kBrandFile, *brands_);
  // Row 1 holds the first coupon.
  CouponTable->SetActiveCell(1, kColItem);
  CouponTable->SetFocus();
}

void TCouponForm::WriteBrands() {
  if (!brands_) return;
  if (!planning::WriteTextFileLines(DataDir() + kBrandFile, *brands_)) Message("Unable to write " + DataDir() + kBrandFile);
}

void TCouponForm::FormClose(TObject*, TCloseAction&) {
  // Ending the edit first makes the last typed cell count in CouponsChanged. Answering No keeps
  // the table in CouponList's lines (memory only), and Yes reloads the table from those lines.
  EndEdit();
  WriteBrands();
  brands_.reset();
  if (!CouponsChanged) return;
  if (Dialogs().MessageBox("Discard your changes?", "", MessageKind::Confirmation, MessageButtons::YesNo) ==
      DialogResult::No)
    StoreCouponRows();
  else
    LoadRows();
  CouponsChanged = false;
}

void TCouponForm::Button1Click(TObject*) {
  // The edit is ended and the rows sorted before they are stored. CouponsChanged is cleared before
  // the modal result closes the form, so FormClose does not ask about discarding.
  EndEdit();
  SortClick(this);
  StoreCouponRows();
  CouponsChanged = false;
  WriteBrands();
  CouponList.Loaded = true;
  if (!SaveSupportList(CouponList)) Message("Unable to write " + DataDir() + kCouponFile);
  ModalResult = mrOk;
}

// Any unsaved changes are dealt with in FormClose.
void TCouponForm::Button2Click(TObject*) { ModalResult = mrCancel; }

// ---- editing ----

bool TCouponForm::EndEdit() { return !CouponTable->InEditingState() || CouponTable->StopEditingState(true); }

void TCouponForm::CouponTableGetCellData(TObject*, int32_t RowNum, int32_t ColNum, TOvcCellData& Data,
                                         controls::TOvcCellDataPurpose) {
  // Row 0 and any row or column outside the coupon table get no data.
  if (RowNum < 1 || RowNum > planning::kCouponRows) return;
  CellRow& c = cells_[size_t(RowNum - 1)];
  switch (ColNum) {
    case kColItem: Data = Lend(c.Item); break;
    case kColBrand: Data = Lend(c.Brand); break;
    case kColStore: Data = Lend(c.Store); break;
    case kColUnitSize: Data = Lend(c.UnitSize); break;
    case kColAmount: Data = Lend(c.Amount); break;
    case kColExpires: Data = Lend(c.Expires); break;
    default: break;
  }
}

void TCouponForm::CouponTableGetCellAttributes(TObject*, int32_t RowNum, int32_t, controls::TOvcCellAttributes& a) {
  if (RowNum < 1 || RowNum > planning::kCouponRows) return;
  a.caFontColor = cells_[size_t(RowNum - 1)].Mark.str() == planning::kCouponMark ? kMarkedColor : clBlack;
}

void TCouponForm::CouponTableActiveCellMoving(TObject*, uint16_t Command, int32_t& RowNum, int32_t& ColNum) {
  // Both the current column and the target being kColExpires means the move would not leave the
  // last column, so it wraps to the next row's Item cell: Tab in row 5's Expires cell goes to row
  // 6, Item, and the last row wraps to row 1.
  const bool rightFromLast = (Command == controls::ccRight || Command == controls::ccTab) &&
                             CouponTable->ActiveCol() == kColExpires && ColNum == kColExpires;
  if (!rightFromLast) return;
  RowNum = CouponTable->ActiveRow() < planning::kCouponRows ? CouponTable->ActiveRow() + 1 : 1;
  ColNum = kColItem;
}

void TCouponForm::CouponTableDoneEdit(TObject*, int32_t RowNum, int32_t ColNum) {
  if (RowNum < 1 || RowNum > planning::kCouponRows) return;
  CellRow& c = cells_[size_t(RowNum - 1)];
  // Any finished edit counts as a change, even one that left the text as it was.
  CouponsChanged = true;
  KeepOutFieldSeparators(c);
  if (ColNum == kColBrand && brands_) planning::AddBrand(*brands_, c.Brand.str());
  if (ColNum != kColExpires) return;
  // The date is trimmed and stored back, then read with the program's short date format. A bad
  // date warns and leaves the old ExpiryKey; a past date warns but still gets its key.
  const std::string text = storage::TrimBlanks(c.Expires.str());
  c.Expires = text;
  const int32_t date = planning::ParseCouponDate(text, planning::ProgramShortDate());
  if (date == storage::kBadDate) return Message("Warning, " + text + " isn't a valid date.");
  if (date < controls::CurrentDate()) Message("Already expired...");
  c.ExpiryKey = planning::CouponExpiryKey(date);
}

void TCouponForm::itemKeyDown(TObject*, uint16_t& Key, TShiftState) {
  // Keys outside the printable range, such as Backspace or Delete, stop the next change from
  // completing, so that deleting text is not undone by a new suggestion.
  SuppressCompletion = Key < kFirstPrintableKey || Key > kLastPrintableKey;
}

void TCouponForm::Complete(controls::TOvcTCPictureField* cell, const std::vector<std::string>& list) {
  // completing_ stops the OnChange that SetAsString fires from completing again.
  if (SuppressCompletion || completing_) return;
  controls::TOvcPictureField& field = cell->EditField();
  const std::string typed = field.AsString();
  const std::string found = planning::CompleteFrom(list, typed);
  const size_t typedLength = storage::TrimBlanks(typed).size();
  // Typing "mi" with "milk" in the list gives typedLength 2: the field is set to "milk" (cut to
  // MaxLength), the caret is left after "mi", and "lk" is selected, so the next key typed replaces
  // the suggestion.
  if (found.empty() || found.size() <= typedLength) return;
  completing_ = true;
  field.SetAsString(found.substr(0, field.MaxLength()));
  field.MoveCaretHome();
  field.MoveCaret(int(typedLength));
  field.SetSelStart(int(typedLength));
  field.SetSelLength(int(found.size() - typedLength));
  completing_ = false;
}

void TCouponForm::itemChange(TObject*) { Complete(item, planning::AisleItemNames(AisleList.Lines)); }

void TCouponForm::brandChange(TObject*) {
  if (brands_) Complete(brand, *brands_);
}

void TCouponForm::ToggleMark() {
  const int32_t row = CouponTable->ActiveRow();
  if (row < 1 || row > planning::kCouponRows) return;
  storage::ShortString<1>& mark = cells_[size_t(row - 1)].Mark;
  // Toggles between kCouponMark and empty, and repaints only that row.
  mark = mark.str() == planning::kCouponMark ? "" : planning::kCouponMark;
  CouponTable->InvalidateRow(row);
}

void TCouponForm::CouponTableKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
  // The key that starts editing an item or brand cell reaches the table first.
  const int32_t col = CouponTable->ActiveCol();
  if (!CouponTable->InEditingState() && (col == kColItem || col == kColBrand)) itemKeyDown(Sender, Key, Shift);
  // Only Ctrl alone with M toggles the mark; Key = 0 keeps the table from handling the key
  // further.
  if (Key != 'M' || Shift != ssCtrl) return;
  ToggleMark();
  Key = 0;
}

void TCouponForm::CouponTableDblClick(TObject*) { ToggleMark(); }

// ---- commands ----

void TCouponForm::SortClick(TObject*) {
  EndEdit();
  std::vector<CouponRow> rows = Rows();
  // The expiry dates are read with the program's short date format while sorting.
  planning::SortCoupons(rows, planning::ProgramShortDate());
  SetRows(rows);
}

void TCouponForm::DeleteCoupon1Click(TObject*) {
  EndEdit();
  const int32_t row = CouponTable->ActiveRow();
  if (row < 1 || row > planning::kCouponRows) return;
  if (!Confirm("Delete " + cells_[size_t(row - 1)].Item.str() + "?")) return;
  std::vector<CouponRow> rows = Rows();
  // The rows below move up, and SetRows blanks the last row.
  rows.erase(rows.begin() + (row - 1));
  SetRows(rows);
  CouponsChanged = true;
}

void TCouponForm::Button3Click(TObject*) {
  EndEdit();
  const int32_t today = controls::CurrentDate();
  const planning::ShortDateSettings dates = planning::ProgramShortDate();
  // Only rows in use can be expired, so blank rows are never counted or removed.
  auto expired = [today, &dates](const CouponRow& r) { return r.InUse() && planning::CouponExpired(r, today, dates); };
  const std::vector<CouponRow> rows = Rows();
  // With nothing to delete, the user gets a message and is never asked to confirm.
  if (std::none_of(rows.begin(), rows.end(), expired)) return Message("No coupons are currently expired.");
  if (!Confirm("This will delete all expired coupons\rfrom the coupon database OK?")) return;
  if (RemoveRows(expired) > 0) CouponsChanged = true;
}

void TCouponForm::deletemarkedClick(TObject*) {
  EndEdit();
  auto marked = [](const CouponRow& r) { return r.Marked(); };
  const std::vector<CouponRow> rows = Rows();
  if (std::none_of(rows.begin(), rows.end(), marked)) return Message(kNoneMarked);
  if (!Confirm("This will delete all \"marked\" coupons\rfrom the coupon database OK?")) return;
  if (RemoveRows(marked) > 0) CouponsChanged = true;
}

void TCouponForm::printdeleteClick(TObject*) {
  EndEdit();
  const std::vector<CouponRow> rows = Rows();
  if (std::none_of(rows.begin(), rows.end(), [](const CouponRow& r) { return r.Marked(); }))
    return Message(kNoneMarked);
  if (!Confirm("This will print a list of all \"marked\" coupons OK?")) return;
  // Runs only when at least one coupon is marked; the report prints the marked rows through
  // CouponRptPrint.
  RunPlanningReport(kPreviewTitle, [this](reports::TBaseReport* r) { CouponRptPrint(r); });
}

// ---- the report ----

void TCouponForm::CouponHeading(reports::TBaseReport& r, double titleSize, double bodySize) {
  UsePlanningFont(r, true, titleSize);
  r.SetMarginTop(Options.Margins[kPageTop]);
  r.SetMarginBottom(Options.Margins[kPageBottom]);
  r.SetMarginRight(Options.Margins[kPageRight]);
  r.SetMarginLeft(Options.Margins[kPageLeft]);
  r.SetLineNum(1);
  // From page 2 on, the title ends with " (cont.)".
  r.PrintCentered(std::string(kReportTitle) + (r.CurrentPage() > 1 ? " (cont.)" : ""), r.PageWidth() / 2);
  r.NewLine();
  UsePlanningFont(r, true, titleSize * kSubtitleShare);
  r.PrintCentered(kWebAddress, r.PageWidth() / 2);
  r.NewLine();
  UsePlanningFont(r, false, bodySize);
  r.NewLine();
  r.NewLine();
}

void TCouponForm::CouponRptPrint(reports::TBaseReport* r) {
  // The font sizes are worked out once and used for each page's heading.
  const ReportFontSizes sizes = PlanningFontSizes(*r, true);
  CouponHeading(*r, sizes.Title, sizes.Body);
  for (const CouponRow& row : Rows()) {
    if (!row.Marked()) continue;
    if (r->LinesLeft() <= 0) {
      // The pause message appears only when OutputKind() is 0 and Options.Pause is set.
      if (r->OutputKind() == 0 && Options.Pause) Message("Pausing between pages...");
      r->NewPage();
      CouponHeading(*r, sizes.Title, sizes.Body);
    }
    std::string line;
    for (CouponRow::Field f : {CouponRow::Item, CouponRow::Brand, CouponRow::Store, CouponRow::UnitSize,
                               CouponRow::Amount, CouponRow::Expires})
      line += row[f] + " ";
    r->PrintLn(line);
  }
}

}  // namespace app
