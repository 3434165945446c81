// RTF recipes opened by LibreOffice (the real peer): converted to text, the document holds
// exactly the recipe's fields, special characters included; converted to PDF, a
// 500-recipe cookbook run puts every recipe at the top of its own page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "recipe/export/rtf_recipe.h"
#include "tests/recipe/output/output_test_support.h"
#include "tests/reports/pdf_tools.h"
#include "tests/reports/private_cups.h"

namespace recipe {
namespace {

namespace fs = std::filesystem;
using testing::MakeRecipe;
using testing::Utf8;

// A fixed install path. SetUp skips the tests when it is missing, except under CI, where a missing
// install is a failure.
constexpr const char* kSoffice = "/usr/bin/soffice";

// Words separated by single blanks.
std::string Squeezed(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
  return out;
}

class LibreOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kSoffice)) {
      if (std::getenv("CI")) FAIL() << "LibreOffice is not installed";
      GTEST_SKIP() << "LibreOffice is not installed";
    }
  }
  // Converts `rtf` with soffice to `target` ("txt:Text (encoded):UTF8" or "pdf"); answers
  // the file written.
  static std::string Convert(const std::string& rtf, const std::string& target, const std::string& ext) {
    // The profile and output folders sit beside the RTF. soffice names its output after the
    // input's stem, so X.RTF becomes ext/X.ext. The exit status is ignored and the path is
    // returned even if nothing was written, so callers check for an empty read or a missing file.
    const fs::path dir = fs::path(rtf).parent_path();
    fs::create_directories(dir / "profile");
    bool ok = false;
    reports::testing::RunProgram({kSoffice, "-env:UserInstallation=file://" + (dir / "profile").string(),
                                  "--headless", "--norestore", "--convert-to", target, "--outdir",
                                  (dir / ext).string(), rtf},
                                 &ok);
    return (dir / ext / (fs::path(rtf).stem().string() + "." + ext)).string();
  }
};

storage::TRecipeRec SpecialRecipe() {
  std::string all;  // every printable 1252 character, the RTF specials among them
  for (int c = 0x21; c <= 0xFF; ++c)
    if (c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D && c != 0xA0 && c != 0xAD)
      all += static_cast<char>(c);
  // The name, ingredients, directions, category and main ingredient all hold braces, backslashes
  // or control-word text. The directions also carry the 215 printable 1252 characters over three
  // lines.
  auto r = MakeRecipe("Cr\xE8me {br\xFBl\xE9" "e} \\par}} na\xEFve \x80 5", "4", "8", "Servings",
                      {{"1 cup", "sugar {fine} \\b0"}, {"2 \xBD", "\xE6ufs \\'e9 }{"},
                       {"3 tbsp", "cr\xE8me fra\xEE" "che"}},
                      "Heat } to 100\xB0 {\\b1 now}\r\n" + all.substr(0, 70) + "\r\n" + all.substr(70, 70) +
                          "\r\n" + all.substr(140) + "\r\nEnd \\page of {\\rtf1 text}}}.");
  r.Category = "Des}}erts";
  r.MainIng = "\\Eggs{";
  return r;
}

TEST_F(LibreOffice, RecipeWithEverySpecialCharacterReadsBackAsItsFields) {
  const auto r = SpecialRecipe();
  RtfRecipeOptions o;
  o.PrintCat = true;
  o.ThirdKeyHeading = "Main Ing";
  // Both layouts must give the same text, so table cells and tab stops alike must read back in the
  // same field order.
  for (RtfLayout layout : {RtfLayout::Table, RtfLayout::Tabs}) {
    const std::string dir = testing::FreshDir(layout == RtfLayout::Table ? "lo-special-table" : "lo-special-tabs");
    QuantityContext ctx;
    ASSERT_TRUE(WriteRecipeRtf(dir + "RECIPE.RTF", layout, r, o, true, true, ctx));
    const std::string txt = testing::ReadFile(Convert(dir + "RECIPE.RTF", "txt:Text (encoded):UTF8", "txt"));
    ASSERT_FALSE(txt.empty()) << "soffice wrote no text";
    std::string text = Squeezed(txt);
    // Squeezing leaves a leading byte-order mark attached to the first word, so it can still be
    // stripped here.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    // ctx is fresh for each layout. The recalculated column for 4 to 8 servings supplies the third
    // value of each ingredient row.
    const auto recalc = ComputeRecalcQuantities(r, ctx);
    // The document, field by field in order: nothing lost, nothing added by the escapes.
    std::string expected = Squeezed(Utf8(r.RecipeName.view())) + " Category = " + Utf8(r.Category.view()) +
                           " Main Ing = " + Utf8(r.MainIng.view()) + " 4 Servings Ingredient 8 Servings";
    for (int i = 0; i < 3; ++i)
      expected += " " + Squeezed(Utf8(r.OrigQty[i].view())) + " " + Squeezed(Utf8(r.IngName[i].view())) + " " +
                  Squeezed(recalc[i]);
    // PrepLen counts the end marker that MakeRecipe appended, so the directions text is PrepLen -
    // 1 characters long.
    std::string directions(r.Directions.data(), r.PrepLen - 1);
    expected += " Preparation " + Squeezed(Utf8(directions));
    EXPECT_EQ(text, expected);
  }
}

TEST_F(LibreOffice, FiveHundredRecipeCookbookHasEachRecipeOnItsOwnPage) {
  if (!reports::testing::PopplerInstalled()) {
    if (std::getenv("CI")) FAIL() << "poppler-utils not installed";
    GTEST_SKIP() << "poppler-utils not installed";
  }
  constexpr int kRecipes = 500;
  std::vector<storage::TRecipeRec> book;
  for (int i = 0; i < kRecipes; ++i) {
    const std::string n = std::to_string(i + 1);
    // Every seventh name carries braces and a high byte, and the others carry a lone backslash.
    // Servings cycle from 1 to 6 and targets from 2 to 10.
    book.push_back(MakeRecipe("Recipe " + n + (i % 7 == 0 ? " {caf\xE9}" : " \\ tart"), std::to_string(1 + i % 6),
                              std::to_string(2 + i % 9), "Servings",
                              {{std::to_string(1 + i % 4) + " cups", "flour " + n}, {"1 tsp", "salt {fine}"},
                               {"2", "eggs"}},
                              "Mix recipe " + n + " well.\r\nBake at 350\xB0 until golden; cool}."));
  }
  for (RtfLayout layout : {RtfLayout::Tabs, RtfLayout::Table}) {
    SCOPED_TRACE(layout == RtfLayout::Table ? "table" : "tabs");
    const std::string dir = testing::FreshDir(layout == RtfLayout::Table ? "lo-book-table" : "lo-book-tabs");
    QuantityContext ctx;
    ASSERT_TRUE(WriteRecipesRtf(dir + "COOKBOOK.RTF", layout, book, RtfRecipeOptions{}, ctx));
    const std::string pdf = Convert(dir + "COOKBOOK.RTF", "pdf", "pdf");
    ASSERT_TRUE(fs::exists(pdf)) << "soffice wrote no PDF";
    // 500 pages for 500 recipes means every recipe starts a page and none spills onto a second
    // one.
    EXPECT_EQ(reports::testing::PdfPages(pdf), kRecipes);
    // Page k begins with recipe k's name and holds its directions.
    bool ok = false;
    std::string all = reports::testing::RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &ok);
    ASSERT_TRUE(ok);
    std::vector<std::string> pages;
    std::size_t pos = 0;
    // pdftotext ends each page with a form feed, so splitting on it gives one string per page. Any
    // text after the last form feed is dropped.
    for (std::size_t ff; (ff = all.find('\f', pos)) != std::string::npos; pos = ff + 1)
      pages.push_back(all.substr(pos, ff - pos));
    ASSERT_GE(pages.size(), static_cast<std::size_t>(kRecipes));
    int wrong = 0;
    for (int i = 0; i < kRecipes; ++i) {
      const std::string page = Squeezed(pages[i]);
      const std::string name = Squeezed(Utf8(book[i].RecipeName.view()));
      const std::string directions = "Mix recipe " + std::to_string(i + 1) + " well.";
      if (!page.starts_with(name) || page.find(directions) == std::string::npos) {
        // Only the first four bad pages are printed, to keep the output short, but wrong still
        // counts all of them.
        if (++wrong < 5) ADD_FAILURE() << "page " << i + 1 << ": " << page.substr(0, 120);
      }
    }
    EXPECT_EQ(wrong, 0);
    if (layout == RtfLayout::Tabs) {
      // The text export: every recipe's fields in order.
      const std::string text = Squeezed(testing::ReadFile(Convert(dir + "COOKBOOK.RTF", "txt:Text (encoded):UTF8", "txt")));
      std::size_t at = 0;
      for (int i = 0; i < kRecipes && at != std::string::npos; ++i) {
        // Each search starts where the previous recipe was found, so the recipes must appear in
        // book order. The column head reads Serving for one and Servings otherwise. After a miss,
        // at is npos and the loop stops.
        at = text.find(Squeezed(Utf8(book[i].RecipeName.view())) + " " + book[i].Servings.str() + (book[i].Servings == "1" ? " Serving" : " Servings"), at);
        EXPECT_NE(at, std::string::npos) << "recipe " << i + 1;
      }
    }
  }
}

}  // namespace
}  // namespace recipe
