// The custom text report printed through the report engine on "Print to PDF": the pages
// of the PDF hold the words of the pages of the report text, the printer codes left out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/base/dialogs.h"
#include "recipe/report/custom_report.h"
#include "reports/device.h"
#include "reports/platform_print_service.h"
#include "tests/recipe/output/output_test_support.h"
#include "tests/reports/pdf_tools.h"
#include "tests/reports/private_cups.h"

namespace recipe {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(CustomReportPdf, PrintedPagesHoldTheReportText) {
  if (!reports::testing::PopplerInstalled()) {
    if (std::getenv("CI")) FAIL() << "poppler-utils not installed";
    GTEST_SKIP() << "poppler-utils not installed";
  }
  reports::InstallPlatformPrintService();
  reports::ResetRPDev();
  const std::string dir = testing::FreshDir("custom-pdf");
  // 8 lines a page with form feeds and the full layout, printed on LPT1 = "Print to PDF".
  testing::WriteFile(dir + "custom.rpt", "\\27E\r\n\\27@\r\n8\r\nT\r\nF\r\nF\r\nF\r\nLPT1\r\n");
  std::string directions = "Whisk the eggs with the milk.\r\nPour into the pan and stir gently until just set.";
  const auto recipe = testing::MakeRecipe("Scrambled Eggs", "2", "4", "Servings",
                                          {{"4", "eggs"}, {"1/4 cup", "milk"}, {"1 tbsp", "butter"},
                                           {"1 pinch", "salt"}, {"", "chives"}},
                                          directions, "Soft and creamy.");
  CustomReportContext context;
  context.DataDir = dir;
  context.CookbookPath = "/books/BREAKFAST.RWZ";
  context.PrinterName = "Print to PDF";
  const std::string pdf = dir + "custom.pdf";
  reports::RPDev().SetOutputFile(pdf);
  QuantityContext ctx;
  {
    platform::ScriptedDialogs dialogs;
    ASSERT_TRUE(PrintCustomReport(recipe, context, ctx));
    EXPECT_TRUE(dialogs.Failures().empty());
  }
  ASSERT_TRUE(fs::exists(pdf));
  // The same report as text: its pages are split at the form feeds.
  bool illegal = false;
  const auto settings = ParseCustomReportLines({"", "", "8", "T", "F", "F", "F", "FILE"}, illegal);
  const CustomReportText text = ComposeCustomReport(recipe, settings, context, ctx);
  std::vector<std::string> textPages{""};
  for (char c : text.Bytes) {
    if (c == kFormFeed) textPages.emplace_back();
    else textPages.back() += c;
  }
  ASSERT_GE(textPages.size(), 2u);
  EXPECT_EQ(reports::testing::PdfPages(pdf), static_cast<int>(textPages.size()));
  // Laid out as printed, so that the words come line by line.
  bool ok = false;
  const std::string all = reports::testing::RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &ok);
  ASSERT_TRUE(ok);
  std::vector<std::string> pdfPages{""};
  for (char c : all) {
    if (c == '\f') pdfPages.emplace_back();
    else pdfPages.back() += c;
  }
  for (std::size_t i = 0; i < textPages.size(); ++i) {
    ASSERT_LT(i, pdfPages.size());
    EXPECT_EQ(Words(pdfPages[i]), Words(textPages[i])) << "page " << i + 1;
  }
  reports::ResetRPDev();
}

}  // namespace
}  // namespace recipe
