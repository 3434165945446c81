// Repainting the data table after a scroll: the time of one page down (the command, the
// scroll and painting every cell it invalidated into a bitmap) on a table of 500 rows and
// on one of 50,000 rows, 6 columns of string cells whose text the owner lends. The peer of
// the large table is the small one measured in the same run: the printed ratio
// (50,000 ÷ 500) stays near 1.0 when the cost does not grow with the row count (goal:
// below 1.2). Each figure is the median over 30 page-downs; the sizes take turns 7 times
// and the median of the 7 is printed.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/ui/table.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/forms.h"

namespace {

using namespace controls;
using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr int kColumns = 6;
constexpr int kPages = 30;  // the 500-row table still has a page to go after the last
constexpr int kRepeats = 7;

// The median time of one page down over kPages page-downs from the top.
double MedianMicrosPerPage(int32_t rows) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 640, 480);
  new TOvcController(&form);
  auto* table = new TOvcTable(&form);
  table->SetParent(&form);
  table->SetBounds(0, 0, 620, 460);
  auto* cell = new TOvcTCString(&form);
  table->SetColCount(kColumns);
  table->SetRowLimit(rows);
  for (int c = 0; c < kColumns; ++c) {
    table->SetColumnWidth(c, 100);
    table->SetColumnCell(c, cell);
  }
  std::array<unsigned char, 32> text{};
  table->OnGetCellData = [&](TObject*, int32_t r, int32_t c, TOvcCellData& d, TOvcCellDataPurpose) {
    const std::string s = "row " + std::to_string(r) + " col " + std::to_string(c);
    text[0] = static_cast<unsigned char>(s.size());
    std::memcpy(text.data() + 1, s.data(), s.size());
    d = {text.data(), TOvcCellDataKind::cdShortString, text.size()};
  };
  form.Show();
  table->SetFocus();
  testing::ProcessPending();
  TBitmap picture(table->ClientWidth(), table->ClientHeight());
  std::vector<double> medians;
  {
    table->SetActiveCell(1, 1);
    table->SetTopLeftCell(1, 1);
    testing::ProcessPending();
    std::vector<double> times;
    for (int p = 0; p < kPages; ++p) {
      const auto start = Clock::now();
      table->MoveActiveCellCommand(ccNextPage);
      table->PaintTable(picture.Canvas(), GetUpdateRect(table->Handle()));
      times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      testing::ProcessPending();
    }
    std::sort(times.begin(), times.end());
    medians.push_back(times[times.size() / 2]);
  }
  return medians.front();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  testing::StartUiForTests(argc, argv);
  // The two sizes take turns, so that neither profits from a warmer machine.
  std::vector<double> smalls, larges;
  for (int rep = 0; rep < kRepeats; ++rep) {
    smalls.push_back(MedianMicrosPerPage(500));
    larges.push_back(MedianMicrosPerPage(50000));
  }
  const double small = Median(smalls), large = Median(larges);
  std::printf("table repaint per scrolled page:  500 rows %.1f us   50,000 rows %.1f us\n", small, large);
  std::printf("ratio 50,000 / 500 rows: %.3f (goal: below 1.2)\n", large / small);
  return 0;
}
