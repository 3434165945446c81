// The splash's load meter during start-up. The forms of the program have a fixed order,
// each with the percentage the meter shows after it:
//
//   JMPreviewForm 3, JMSetupF 6, AisleEditor 12, cookbookoptions 18, glossfrm 21, USDA 23,
//   Emailer 27, NutriForm 30, cookbookform 33, Fnutri 36, editdlg 39, ShopLstDlg 42,
//   CalDialog 45, tips 48, EditCfg 51, AverySetup 54, ColCfg 57, HowManyDlg 66,
//   PrintStatusForm 69, StatForm 72, sortbyform 75, CatForm 78, mealtype 81,
//   cookbooksearch 87, ingorder 93, chooserdlg 96, msgbox 98, PictureBox 100
//
// (forms by their component names). The program makes them in the order their parts of
// the program need; the meter still runs through the table in its order: it moves on to a
// form's percentage once that form and every form before it are made. Emailer,
// cookbookform and sortbyform are made when their commands run, not at start-up, and are
// passed over; other forms made at start-up do not move the meter.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace app {

class LoadMeter {
 public:
  // `show` sets the meter to a percentage.
  explicit LoadMeter(std::function<void(int percent)> show);

  // A form of that component name was made.
  void FormMade(std::string_view name);
  // The percentages shown so far, in order.
  const std::vector<int>& Shown() const { return shown_; }

 private:
  void Advance();

  std::function<void(int)> show_;
  std::vector<bool> made_;
  size_t next_ = 0;
  std::vector<int> shown_;
};

}  // namespace app
