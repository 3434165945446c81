// The HTML pages of a printout: the index and a recipe's sections as they reach the HTML
// writer, escaping of everything taken from a recipe, quoted colours and anchors.
#include <gtest/gtest.h>

#include "recipe/report/recipe_html.h"
#include "reports/html_filer.h"
#include "reports/memo_buf.h"
#include "storage/util/calendar.h"
#include "tests/platform/base/scratch_folder.h"
#include "tests/reports/report_test_support.h"

namespace recipe {
namespace {

using reports::testing::RecordingDevice;

// The body the HTML writer gets while `write` runs.
std::string Pages(const std::function<void(reports::TBaseReport&, TRecipeHtmlWriter&)>& write) {
  // Writes to memory with a one-blank title and returns only what lies between the "<body>" line
  // and "</body>". 10 is the length of "<body>\r\n\r\n". The title font is bold red and the detail
  // font italic black, which the expected markup below shows as <B> and <I>.
  RecordingDevice rec;
  reports::TRPHTMLFiler filer(nullptr);
  filer.StreamMode = reports::smMemory;
  filer.SetTitle(" ");
  filer.OnPrint = [&](reports::TBaseReport* r) {
    TRecipeHtmlWriter w(*r);
    w.TitleFont = {"Times New Roman", platform::clRed, true, false};
    w.DetailFont = {"Arial", platform::clBlack, false, true};
    write(*r, w);
  };
  filer.Execute();
  std::string doc(filer.MemoryBytes().begin(), filer.MemoryBytes().end());
  const std::size_t start = doc.find("<body>\r\n\r\n"), end = doc.rfind("\r\n\r\n</body>");
  return doc.substr(start + 10, end - start - 10);
}

TEST(RecipeHtml, ColoursAreSixUpperCaseDigitsRedFirst) {
  EXPECT_EQ(HtmlColor(platform::clRed), "FF0000");
  EXPECT_EQ(HtmlColor(platform::clBlue), "0000FF");
  // The low byte of the colour value is red, so 0x0080FF has red FF, green 80 and blue 00, written
  // as FF8000.
  EXPECT_EQ(HtmlColor(0x0080FF), "FF8000");
}

TEST(RecipeHtml, IndexLinksEveryMarkedRecipeEscaped) {
  int anchorAfter = 0;
  std::string html = Pages([&](reports::TBaseReport&, TRecipeHtmlWriter& w) {
    w.WriteIndex({"Apple Pie", "<script>alert(1)</script>", "Fish & \"Chips\""}, "12/13/2026-02:30");
    anchorAfter = w.IndexAnchor;
  });
  // rfind starting at position 0 checks that the body begins with the index. The three names are
  // numbered 1 to 3 in order, and every special is escaped in the link text.
  EXPECT_EQ(html.rfind("<CENTER><FONT SIZE=+2><A NAME=\"TOP\"></A>Recipe Index</FONT><BR><BR><FONT SIZE=+1>"
                       "<A HREF=\"#1\">Apple Pie</A><BR>\n"
                       "<A HREF=\"#2\">&lt;script&gt;alert(1)&lt;/script&gt;</A><BR>\n"
                       "<A HREF=\"#3\">Fish &amp; &quot;Chips&quot;</A><BR>\n</FONT></CENTER>",
                       0),
            0u)
      << html;
  EXPECT_NE(html.find("Page Created: 12/13/2026-02:30</FONT>"), std::string::npos);
  // WriteIndex leaves IndexAnchor at 1, so the first recipe title written afterwards gets anchor
  // 1, matching the index link #1.
  EXPECT_EQ(anchorAfter, 1);
}

// The footer's stamp follows the short date and time of WIN.INI's [intl] section, as every
// other date the program shows does; a missing key takes the usual default.
TEST(RecipeHtml, PageStampUsesTheShortDateAndTimeOfTheIntlSettings) {
  struct Case {
    std::string intl, stamp;
  };
  // With no keys, the stamp uses M/d/yy and a 12-hour clock. The third case's dots and iTime=1
  // give a 24-hour 14:30. The last case uses - for the date, . for the time, and s2359's
  // lower-case pm.
  const Case cases[] = {
      {"", "12/13/26-2:30 PM"},
      {"sShortDate=M/d/yy\r\n", "12/13/26-2:30 PM"},
      {"sShortDate=dd.MM.yyyy\r\nsDate=.\r\niTime=1\r\n", "13.12.2026-14:30"},
      {"sShortDate=yy/MM/dd\r\nsDate=-\r\nsTime=.\r\ns2359=pm\r\n", "26-12-13-2.30 pm"},
  };
  // 14:30 on 13 December 2026 is passed as a day number and 52200 seconds.
  const std::int32_t day = storage::DMYtoDate(13, 12, 2026, 0);
  const std::int32_t seconds = 14 * 3600 + 30 * 60;
  // SavedEnvironment restores BRIMVALE_CONFIG afterwards. Each case gets a fresh folder whose
  // WIN.INI holds only the [intl] section.
  SavedEnvironment environment({"BRIMVALE_CONFIG"});
  for (const Case& c : cases) {
    ScratchFolder config;
    WriteWholeFile(config / "WIN.INI", "[intl]\r\n" + c.intl);
    ::setenv("BRIMVALE_CONFIG", config.path().c_str(), 1);
    EXPECT_EQ(HtmlPageStamp(day, seconds), c.stamp) << c.intl;
  }
}

TEST(RecipeHtml, RecipeSectionsCarryTheirFontsAndAnchor) {
  std::string html = Pages([](reports::TBaseReport& r, TRecipeHtmlWriter& w) {
    w.WriteIndex({"Pie"}, "now");
    w.Title("  Pie <b>  ", true);
    w.CategoryLine("Desserts", "Fruit", "Apples");
    w.IngredientTable(true, "4", "Servings", "8", {{"1 c", "flour & salt", "2 c"}});
    w.IngredientList(false, {{"1 egg", "2 eggs"}});
    w.DirectionsHeading();
    reports::TMemoBuf memo;
    memo.BaseReport = &r;
    memo.PrintStart = 1;
    memo.PrintEnd = 7;
    memo.SetData("Mix <well>.\r\nBake.");
    w.Directions(memo);
    w.EndRecipe();
    w.Title("Cake", true);
  });
  const std::string titleFont = "<FONT FACE=\"Times New Roman\"><FONT COLOR=\"#FF0000\"><B>";
  // The title loses its outer blanks and is escaped, and its anchor is 1. The second title,
  // written after EndRecipe, gets anchor 2.
  EXPECT_NE(html.find("\n<HR><CENTER><FONT SIZE=+3>" + titleFont + "<A NAME=\"1\"></A>Pie &lt;b&gt;</B>"
                      "</FONT></FONT></FONT></CENTER>\n"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<A NAME=\"2\"></A>Cake"), std::string::npos);
  EXPECT_NE(html.find("Category Desserts / Fruit Apples"), std::string::npos);
  EXPECT_NE(html.find("<BLOCKQUOTE><TABLE BORDER=1 COLS=3 WIDTH=\"90%\"><TR ALIGN=CENTER>"), std::string::npos);
  EXPECT_NE(html.find("<TD WIDTH=50%><FONT SIZE=+0><FONT FACE=\"Arial\"><FONT COLOR=\"#000000\"><I>flour &amp; salt"
                      "</I></FONT></FONT></FONT></TD>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<TABLE BORDER=0 COLS=2"), std::string::npos);
  // Each line break in the directions becomes " <BR>", and markup inside the text is escaped.
  EXPECT_NE(html.find("<I>Mix &lt;well&gt;. <BR>Bake. <BR></I>"), std::string::npos) << html;
  // The link back to #TOP appears because an index was written first.
  EXPECT_NE(html.find("<A HREF=\"#TOP\">Back to the index</A>"), std::string::npos);
}

TEST(RecipeHtml, WithoutMarksOrIndexNoAnchorsAndNoBackLink) {
  std::string html = Pages([](reports::TBaseReport& r, TRecipeHtmlWriter& w) {
    w.Title("Pie", false);
    reports::TMemoBuf memo;
    memo.BaseReport = &r;
    memo.PrintStart = 1;
    memo.PrintEnd = 7;
    memo.SetData("Bake.");
    w.Directions(memo);
  });
  // With Title's second argument false and no index, the page gets neither anchors nor a link back
  // to TOP.
  EXPECT_EQ(html.find("<A NAME="), std::string::npos) << html;
  EXPECT_EQ(html.find("#TOP"), std::string::npos) << html;
}

}  // namespace
}  // namespace recipe
