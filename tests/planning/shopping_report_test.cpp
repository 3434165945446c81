// The printed shopping list on a recording printer: headings on every page, boxes before
// the items but not the store heading, page breaks, the pause hook and the font sizes.
#include "planning/shopping_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/printer_report.h"
#include "tests/reports/report_test_support.h"

namespace planning {
namespace {

using reports::testing::PageWords;
using reports::testing::RecordingDevice;
using reports::testing::TextCalls;

// Print runs PrintShoppingList inside the report's OnPrint callback while a RecordingDevice
// captures the drawing calls, and returns them as one list per page; when printed is given, it
// receives PrintShoppingList's return value.
std::vector<std::vector<std::string>> Print(const std::vector<std::string>& lines, ShopReportStyle style,
                                            bool* printed = nullptr) {
  RecordingDevice rec;
  reports::TPrinterReport report(nullptr);
  // The lambda captures lines, style and printed by reference, which is sound because Execute runs
  // the callback before Print returns.
  report.OnPrint = [&](reports::TBaseReport* r) {
    const bool any = PrintShoppingList(*r, lines, style);
    if (printed) *printed = any;
  };
  report.Execute();
  return rec.Pages();
}

TEST(ShoppingReport, HeadingOnEveryPageAndABoxBeforeEachItem) {
  std::vector<std::string> lines = {"    Store (2) - Corner"};
  // i % 9 + 1 keeps the aisle digit in 1..9, so i = 9 gives "Aisle 01-Item 9"; 120 items are
  // enough to need at least two pages.
  for (int i = 1; i <= 120; ++i) lines.push_back("Aisle 0" + std::to_string(i % 9 + 1) + "-Item " + std::to_string(i));
  int pauses = 0;
  ShopReportStyle style;
  style.BetweenPages = [&] { ++pauses; };
  const auto pages = Print(lines, style);
  ASSERT_GE(pages.size(), 2u);
  // The pause hook runs only between pages, so N pages give N - 1 pauses.
  EXPECT_EQ(pauses, int(pages.size()) - 1);
  const auto first = TextCalls(pages[0]);
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(first[0].text, "Brimvale Shopping List");
  EXPECT_EQ(first[1].text, kShopReportSubtitle);
  EXPECT_EQ(first[2].text, "    Store (2) - Corner");  // the heading has no box
  EXPECT_EQ(first[3].text, "____ " + lines[1]);
  EXPECT_GT(first[3].y, first[2].y);
  EXPECT_EQ(TextCalls(pages[1])[0].text, "Brimvale Shopping List (cont.)");
  // Every line printed once, in order.
  std::string all;
  for (const auto& page : pages) all += PageWords(page) + " ";
  // Each search starts where the previous line was found, so a line printed out of order is not
  // found; the trailing space keeps "Item 1" from matching inside "Item 12".
  std::size_t at = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t found = all.find("____ " + lines[i] + " ", at);
    ASSERT_NE(found, std::string::npos) << lines[i];
    at = found;
  }
}

TEST(ShoppingReport, AFirstLineWithoutStoreGetsABoxAndAnEmptyListPrintsNothing) {
  const auto pages = Print({"Milk; 1 Gal", "Store bought bread"}, {});
  const auto calls = TextCalls(pages.at(0));
  EXPECT_EQ(calls.at(2).text, "____ Milk; 1 Gal");
  EXPECT_EQ(calls.at(3).text, "____ Store bought bread");  // only a first line is a heading
  bool printed = true;
  // An empty list makes PrintShoppingList return false, which Print stores into printed.
  Print({}, {}, &printed);
  EXPECT_FALSE(printed);
}

TEST(ShoppingReport, FontSizesFromTheFontsOrFromThePage) {
  ShopReportStyle style;
  style.Title.Size = 16;
  style.Body.Size = 10;
  double title = 0, body = 0;
  // With SizeByPage off, the sizes come straight from the style's fonts, whatever the page
  // measures.
  ShopReportFontSizes(style, 8.5, 11, title, body);
  EXPECT_EQ(title, 16);
  EXPECT_EQ(body, 10);
  style.SizeByPage = true;
  ShopReportFontSizes(style, 8.5, 11, title, body);
  EXPECT_EQ(title, 20);  // 11 x 1.8182
  EXPECT_EQ(body, 11);
  // Turning the page sideways (11 wide, 8.5 tall) gives larger sizes than upright, so the result
  // depends on which side is the width.
  ShopReportFontSizes(style, 11, 8.5, title, body);
  EXPECT_EQ(title, 24);  // 11 x 2.2222
  EXPECT_EQ(body, 12);
}

}  // namespace
}  // namespace planning
