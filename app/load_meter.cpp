// The splash's load meter (see load_meter.h).
#include "app/load_meter.h"

#include <iterator>

namespace app {

namespace {

struct MeterRow {
  std::string_view form;
  int percent;
  bool madeOnDemand;
};

// The rows are in meter order, with percentages rising to 100.
constexpr MeterRow kRows[] = {
    {"JMPreviewForm", 3, false}, {"JMSetupF", 6, false},      {"AisleEditor", 12, false},
    {"cookbookoptions", 18, false}, {"glossfrm", 21, false},  {"USDA", 23, false},
    {"Emailer", 27, true},       {"NutriForm", 30, false},    {"cookbookform", 33, true},
    {"Fnutri", 36, false},       {"editdlg", 39, false},      {"ShopLstDlg", 42, false},
    {"CalDialog", 45, false},    {"tips", 48, false},         {"EditCfg", 51, false},
    {"AverySetup", 54, false},   {"ColCfg", 57, false},       {"HowManyDlg", 66, false},
    {"PrintStatusForm", 69, false}, {"StatForm", 72, false},  {"sortbyform", 75, true},
    {"CatForm", 78, false},      {"mealtype", 81, false},     {"cookbooksearch", 87, false},
    {"ingorder", 93, false},     {"chooserdlg", 96, false},   {"msgbox", 98, false},
    {"PictureBox", 100, false},
};
constexpr size_t kRowCount = std::size(kRows);

}  // namespace

LoadMeter::LoadMeter(std::function<void(int percent)> show) : show_(std::move(show)), made_(kRowCount, false) {}

void LoadMeter::FormMade(std::string_view name) {
  for (size_t i = 0; i < kRowCount; ++i) {
    // Only the first row of that name not yet made is marked; an unknown or repeated name marks
    // nothing, and Advance then moves nothing.
    if (kRows[i].form != name || made_[i]) continue;
    made_[i] = true;
    break;
  }
  Advance();
}

void LoadMeter::Advance() {
  // The meter can jump several rows at once: with AisleEditor made first nothing shows;
  // JMPreviewForm then shows 3, and JMSetupF shows 6 and 12 in one call.
  while (next_ < kRowCount && (made_[next_] || kRows[next_].madeOnDemand)) {
    const MeterRow& row = kRows[next_++];
    // On-demand rows are passed over without showing, so after USDA at 23 the next percentage
    // shown is NutriForm's 30.
    if (row.madeOnDemand) continue;
    shown_.push_back(row.percent);
    if (show_) show_(row.percent);
  }
}

}  // namespace app
