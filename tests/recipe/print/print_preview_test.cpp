// Recipes in the print preview: a recipe with its ingredients in a ruled box, recorded as the
// program records it and shown on a page bitmap set up as the preview window sets its own, at
// the zooms a user picks. The box's row lines must stay clear of the rows' text at every zoom,
// as they do on paper: the same page is shown once without the box, and no text pixel may
// stand on a pixel row that a ruled line takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "recipe/report/recipe_print_job.h"
#include "reports/device.h"
#include "reports/file_preview.h"
#include "reports/platform_print_service.h"
#include "reports/report_filer.h"
#include "tests/recipe/print/print_test_support.h"

namespace recipe::testing {
namespace {

// A pixel is ink when its grey is below this: the anti-aliased rim of a glyph touching a
// line is no crossing, its body is.
constexpr int kInkBelow = 128;
// A row of the box is a ruled line when this share of the box's width is ink.
constexpr double kRuleShare = 0.9;

// Words with descenders and ascenders in every row, in the list and in the table.
storage::TRecipeRec Peppers() {
  return Recipe("Stuffed Peppers", "Main Dishes", "Peppers", "4", "",
                {{"4", "Large green peppers", "halved"}, {"2 tbsp", "Olive oil", ""}, {"1 cup", "long grain rice", ""},
                 {"1 lb", "ground pork", "lightly fried"}, {"2", "Large eggs", "beaten"},
                 {"1 tsp", "paprika", "or to taste"}, {"1/2 cup", "yogurt", "plain"}, {"1 cup", "grated gouda", ""}},
                "Fill the peppers with the rice and pork, top with the gouda and bake until golden.");
}

bool Ink(platform::TBitmap& bitmap, int x, int y) {
  const platform::TColor c = bitmap.Pixel(x, y);
  return (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF) < 3 * kInkBelow;
}

// The page recorded by `job` and shown at each zoom on its own bitmap.
class PreviewOfRecording {
 public:
  PreviewOfRecording(RecipePrintJob& job, const std::string& file) {
    reports::TReportFiler filer(nullptr);
    filer.StreamMode = reports::smFile;
    filer.FileName = file;
    filer.OnPrint = [&job](reports::TBaseReport* r) { job.PrintMarkedRecipes(*r); };
    filer.Execute();
    bitmap_.SetDesignMetrics(true);  // as the preview windows' page bitmaps
    preview_.StreamMode = reports::smFile;
    preview_.FileName = file;
    preview_.PageCanvas = [this](int w, int h) -> platform::TCanvas& {
      bitmap_.SetSize(w, h);
      return bitmap_.Canvas();
    };
    preview_.Start();
  }
  ~PreviewOfRecording() { preview_.Finish(); }
  platform::TBitmap& At(double zoom) {
    preview_.SetZoomFactor(zoom);
    return bitmap_;
  }

 private:
  platform::TBitmap bitmap_;
  reports::TFilePreview preview_{nullptr};
};

// The rows of the bitmap inked across kRuleShare of its width, from column `left` on.
std::vector<int> RuledRows(platform::TBitmap& bitmap, int left, int right) {
  std::vector<int> rows;
  for (int y = 0; y < bitmap.Height(); ++y) {
    int inked = 0;
    for (int x = left; x < right; ++x) inked += Ink(bitmap, x, y);
    if (inked >= kRuleShare * (right - left)) rows.push_back(y);
  }
  return rows;
}

// The ruled box's left and right edges: the outermost columns inked down most of the
// rows that the box's ruled lines span (found from the page's widest inked rows).
std::pair<int, int> BoxColumns(platform::TBitmap& bitmap) {
  int bestLeft = bitmap.Width(), bestRight = 0, widest = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    int first = -1, last = -1, inked = 0;
    for (int x = 0; x < bitmap.Width(); ++x)
      if (Ink(bitmap, x, y)) {
        if (first < 0) first = x;
        last = x;
        ++inked;
      }
    if (inked > widest) {
      widest = inked;
      bestLeft = first;
      bestRight = last;
    }
  }
  return {bestLeft, bestRight + 1};
}

TEST(RecipePreview, RuledLinesClearTheTextAtEveryZoom) {
  reports::InstallPlatformPrintService();
  reports::ResetRPDev();
  ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  const std::string dir = FreshFolder("preview-rules");
  for (const bool table : {false, true}) {
    MemoryBook book;
    HostLog log;
    auto boxed = MakeJob(book, log, dir);
    boxed->Settings.Borders = true;
    boxed->Settings.BothQuantities = table;
    boxed->Current = Peppers();
    auto bare = MakeJob(book, log, dir);
    bare->Settings.BothQuantities = table;
    bare->Current = Peppers();
    PreviewOfRecording withBox(*boxed, dir + "/boxed.rpt"), withoutBox(*bare, dir + "/bare.rpt");
    for (const double zoom : {50.0, 66.0, 75.0, 100.0}) {
      const std::string where = std::string(table ? "table" : "list") + " at " + std::to_string(int(zoom)) + " %";
      platform::TBitmap& lined = withBox.At(zoom);
      platform::TBitmap& text = withoutBox.At(zoom);
      ASSERT_EQ(lined.Width(), text.Width()) << where;
      ASSERT_EQ(lined.Height(), text.Height()) << where;
      const auto [left, right] = BoxColumns(lined);
      ASSERT_GT(right - left, lined.Width() / 2) << where;
      const std::vector<int> rules = RuledRows(lined, left, right);
      // The list's rows and the table's heading and rows, each with a line above and below.
      ASSERT_GE(rules.size(), table ? 10u : 5u) << where;
      // The text stands where it stands without the box.
      int moved = 0;
      for (int y = 0; y < text.Height(); ++y)
        for (int x = 0; x < text.Width(); ++x) moved += Ink(text, x, y) && !Ink(lined, x, y);
      EXPECT_EQ(moved, 0) << where;
      for (const int y : rules) {
        int crossing = 0;
        for (int x = left; x < right; ++x) crossing += Ink(text, x, y);
        EXPECT_EQ(crossing, 0) << "text pixels on the ruled line at row " << y << ", " << where;
      }
    }
  }
  reports::ResetRPDev();
}

}  // namespace
}  // namespace recipe::testing
