// The shopping list manager "List Manager": the ingredient lines of one recipe on the left
// (srcList), the shopping list on the right (DstList), and the aisle and store table below
// (aisletable over the grid of planning/aisle_grid.h). The person copies lines over, edits
// the list freely, sorts it, processes it by store and aisle, files it as a ".SHP" file,
// reopens, previews and prints it. The form is made at start-up and lives until the end;
// the shopping list survives between showings.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/trace_form.h"
#include "controls/ui/table.h"
#include "planning/aisle_grid.h"
#include "planning/shopping_builder.h"
#include "planning/shopping_report.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"
#include "recipe/shopping_add.h"

namespace controls {
class TOvcController;
class TOvcTCString;
}  // namespace controls

namespace app {

// What the manager reaches outside itself. Each entry may be empty; a command whose entry
// is empty says it is not available.
struct ShopListLinks {
  // The shared chooser dialog (four caption lines, ten choices).
  std::function<planning::ChooserAnswer(const std::array<std::string, 4>&,
                                        const std::array<std::string, planning::kChooserChoices>&)>
      Choose;
  // Runs a report body into the application's preview; answers whether the person asked
  // for printing there.
  std::function<bool(const reports::TBaseReport::TReportEvent& body)> Preview;
  // Prints a report body to the printer the person picks; false when cancelled.
  std::function<bool(const reports::TBaseReport::TReportEvent& body)> Print;
  // The coupon manager, and matching coupons against the shopping list's lines.
  std::function<void()> EditCoupons;
  std::function<void(const std::vector<std::string>& shoppingList)> MatchCoupons;
};

class TShopLstDlg : public TTraceForm {
 public:
  explicit TShopLstDlg(platform::TComponent* owner);
  ~TShopLstDlg() override;

  ShopListLinks Links;

  // Controls.
  platform::TLabel* SrcLabel;
  platform::TListBox* srcList;
  platform::TMemo* DstList;
  platform::TButton* IncludeBtn;
  platform::TButton* IncAllBtn;
  platform::TButton* ClearAllButton;
  platform::TButton* SortButton;
  platform::TBitBtn* BitBtn2;
  platform::TButton* PrintButton;
  platform::TBitBtn* BitBtn1;
  platform::TButton* Process;
  platform::TButton* CouponButton;
  platform::TButton* OKBtn;
  controls::TOvcTable* aisletable;
  controls::TOvcController* OvcController1;

  // State.
  bool AisleChanged = false;
  bool ListChanged = false;
  std::string ShopListName;
  planning::AisleGrid& Aisles() { return aisle_; }
  const planning::ShopStore& Store() const { return store_; }

  // The recipe's lines into srcList (see recipe::AddRecipeToShoppingList).
  recipe::ShopListTarget& Target() { return *target_; }

  // Event handlers.
  void IncludeBtnClick(platform::TObject* Sender);
  void IncAllBtnClick(platform::TObject* Sender);
  void srcListDblClick(platform::TObject* Sender);
  void ClearAllButtonClick(platform::TObject* Sender);
  void SortButtonClick(platform::TObject* Sender);
  void Save1Click(platform::TObject* Sender);
  void Open1Click(platform::TObject* Sender);
  void PrintButtonClick(platform::TObject* Sender);
  void PrintPreview1Click(platform::TObject* Sender);
  void XShopReportPrint(reports::TBaseReport* Report);
  void ProcessClick(platform::TObject* Sender);
  void CouponButtonClick(platform::TObject* Sender);
  void OKBtnClick(platform::TObject* Sender);
  void Exit1Click(platform::TObject* Sender);
  void Help1Click(platform::TObject* Sender);
  void EditCoupons1Click(platform::TObject* Sender);
  void DstListChange(platform::TObject* Sender);
  void FormActivate(platform::TObject* Sender);
  void FormCloseQuery(platform::TObject* Sender, bool& CanClose);
  void FormResize(platform::TObject* Sender);
  void AddStore1Click(platform::TObject* Sender);
  void DeleteStore1Click(platform::TObject* Sender);
  void RenameStore1Click(platform::TObject* Sender);
  void Sort1Click(platform::TObject* Sender);
  void InsertIngredientLine1Click(platform::TObject* Sender);
  void DeleteIngredientLine1Click(platform::TObject* Sender);
  void aisletableDblClick(platform::TObject* Sender);

  // Aisle grid and list operations.
  void StoreAisleGridToList();
  void MoveLines(platform::TListBox* list, platform::TStringList& lines);
  int GetFirstSelection(platform::TListBox* list) const;
  void SetItem(platform::TListBox* list, int index);
  void SetButtons();

 private:
  void FindControls();
  void BindEvents();
  void aisletableGetCellData(int32_t row, int32_t col, controls::TOvcCellData& data,
                             controls::TOvcCellDataPurpose purpose);
  void aisletableBeginEdit(int32_t row, int32_t col, bool& allow);
  void aisletableDoneEdit(int32_t row, int32_t col);
  void aisletableUserCommand(uint16_t command);
  // Ends a cell edit in progress, storing it.
  void EndAisleEdit();
  void AisleRowsChanged();
  void InsertAisleRow();
  void DeleteAisleRow();
  void RunPrintJob(bool toPrinter);
  std::vector<std::string> ListLines() { return DstList->Lines().Items(); }
  void SetListLines(const std::vector<std::string>& lines);

  planning::AisleGrid aisle_;
  planning::ShopStore store_;
  std::unique_ptr<recipe::ShopListTarget> target_;
  unsigned char paintBuf_[planning::kItemWidth + 1] = {};
  unsigned char editBuf_[planning::kItemWidth + 1] = {};
  std::string editStart_;
};

// The one manager of the running program (null when none is made).
extern TShopLstDlg* ShopLstDlg;

// The style of the printed list from the settings.
planning::ShopReportStyle ShopReportStyleFromSettings();

}  // namespace app
