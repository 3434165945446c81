// The coupon manager: up to 500 store coupons in a table (item, brand, store, unit size,
// amount, expiry date), completed from the aisle items and the brand list while typed,
// checked for expiry, sorted by expiry date, marked, deleted when expired or marked, and
// the marked ones printed. The rows come from the shared coupon list at start-up and go
// back to it on "&Save" (which also writes "coupon.lst") or when changes are kept on
// closing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/trace_form.h"
#include "planning/coupons.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"
#include "storage/util/shortstring.h"

namespace controls {
class TOvcTable;
class TOvcTCPictureField;
class TOvcController;
struct TOvcCellData;
struct TOvcCellAttributes;
enum class TOvcCellDataPurpose;
}
namespace reports {
class TBaseReport;
}

namespace app {

inline constexpr int kCouponHelpContext = 3201;

class TCouponForm : public TTraceForm {
 public:
  explicit TCouponForm(platform::TComponent* owner);
  ~TCouponForm() override;

  platform::TLabel* Label1;
  platform::TLabel* Label2;
  controls::TOvcTable* CouponTable;
  controls::TOvcTCPictureField* item;
  controls::TOvcTCPictureField* brand;
  controls::TOvcTCPictureField* store;
  controls::TOvcTCPictureField* unitsize;
  controls::TOvcTCPictureField* amount;
  controls::TOvcTCPictureField* expires;
  platform::TButton* Button1;
  platform::TButton* Button2;
  platform::TButton* Button3;
  platform::TButton* deletemarked;
  platform::TButton* printdelete;
  platform::TButton* Sort;
  platform::TPopupMenu* PopupMenu1;
  platform::TMenuItem* DeleteCoupon1;
  controls::TOvcController* OvcController1;

  // Shows the manager modally; of a coupon list longer than the table the first 500
  // coupons show, and the user is told once that the others stay in the file.
  int ShowCoupons();
  // The shopping list manager's "Coupons": marks the coupons that match the processed
  // shopping list and shows the manager when any does.
  void ShowMatching(const std::vector<std::string>& shoppingList);

  void FormShow(platform::TObject* Sender);
  void FormClose(platform::TObject* Sender, platform::TCloseAction& Action);
  void Button1Click(platform::TObject* Sender);
  void Button2Click(platform::TObject* Sender);
  void Button3Click(platform::TObject* Sender);
  void deletemarkedClick(platform::TObject* Sender);
  void printdeleteClick(platform::TObject* Sender);
  void SortClick(platform::TObject* Sender);
  void DeleteCoupon1Click(platform::TObject* Sender);
  void CouponTableKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void CouponTableDblClick(platform::TObject* Sender);
  void CouponTableGetCellData(platform::TObject* Sender, int32_t RowNum, int32_t ColNum,
                              controls::TOvcCellData& Data, controls::TOvcCellDataPurpose Purpose);
  void CouponTableGetCellAttributes(platform::TObject* Sender, int32_t RowNum, int32_t ColNum,
                                    controls::TOvcCellAttributes& CellAttr);
  void CouponTableActiveCellMoving(platform::TObject* Sender, uint16_t Command, int32_t& RowNum, int32_t& ColNum);
  void CouponTableDoneEdit(platform::TObject* Sender, int32_t RowNum, int32_t ColNum);
  void itemChange(platform::TObject* Sender);
  void brandChange(platform::TObject* Sender);
  void itemKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  // The coupon report body (CouponRptPrint).
  void CouponRptPrint(reports::TBaseReport* report);

  // The rows 1..500 as they stand in the table (index 0 is row 1).
  std::vector<planning::CouponRow> Rows() const;
  // Puts the shared coupon list into the rows: its first 500 lines, the rest kept aside.
  void LoadRows();
  // The rows in use back into the shared coupon list, the lines kept aside after them.
  void StoreCouponRows();
  bool CouponsChanged = false;
  bool SuppressCompletion = false;
  // The brand list of this showing (null while the form is not shown).
  const std::vector<std::string>* Brands() const { return brands_.get(); }

 private:
  // One table row as the table edits it: fixed-capacity texts lent cell by cell.
  struct CellRow {
    storage::ShortString<40> Item;
    storage::ShortString<25> Brand;
    storage::ShortString<15> Store, UnitSize, Amount, Expires;
    storage::ShortString<1> Mark;
    storage::ShortString<10> ExpiryKey;
  };
  void SetRows(const std::vector<planning::CouponRow>& rows);
  planning::CouponRow RowAt(int row) const;
  bool EndEdit();
  void ToggleMark();
  void Complete(controls::TOvcTCPictureField* cell, const std::vector<std::string>& list);
  // Removes the rows `doomed` answers true for, the others closing up in order.
  int RemoveRows(const std::function<bool(const planning::CouponRow&)>& doomed);
  void WriteBrands();
  void CouponHeading(reports::TBaseReport& report, double titleSize, double bodySize);

  std::array<CellRow, planning::kCouponRows> cells_{};
  std::unique_ptr<std::vector<std::string>> brands_;
  void TellLinesBeyondTable();
  // Lines of the coupon list after the 500 the table takes, kept as they stand.
  std::vector<std::string> linesBeyondTable_;
  bool toldLinesBeyondTable_ = false;
  bool completing_ = false;
};

}  // namespace app
