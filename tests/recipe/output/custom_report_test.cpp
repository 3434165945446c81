// The custom text report: "custom.rpt" fixtures covering every option written to files and
// compared with their expected text, the defaults file, the messages, and the output ports.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/base/dialogs.h"
#include "recipe/report/custom_report.h"
#include "reports/device.h"
#include "reports/recording_print_service.h"
#include "tests/recipe/output/output_test_support.h"

namespace recipe {
namespace {

namespace fs = std::filesystem;
using platform::DialogResult;
using testing::MakeRecipe;

const std::string kFixtures = std::string(BRIMVALE_SOURCE_DIR) + "/tests/recipe/output/fixtures/";

storage::TRecipeRec ReportRecipe() {
  std::string directions;
  directions += "Heat the oven to 350 degrees. Butter a two-quart baking dish and dust it with sugar, ";
  directions += "tapping out what does not stick.\r\n";
  directions += "Beat the yolks with the sugar until pale; stir in the milk, the vanilla and the salt.\r\n";
  directions += "\r\n";
  directions += "Fold in the whites, pour into the dish and bake 35 to 40 minutes, until puffed and golden.";
  return MakeRecipe("Vanilla Souffl\xE9", "4", "8", "Servings",
                    {{"1 cup", "milk"}, {"1/2 cup", "sugar"}, {"4", "large eggs, separated"},
                     {"", "----- Topping -----"}, {"2 tbsp", "butter"}, {"1 tsp", "vanilla"},
                     {"1 pinch", "salt"}, {"1/4 cup", "powdered sugar"}, {"", "mint leaves"}},
                    directions, "Best served at once.\r\nFrom the family book, page twelve.");
}

CustomReportContext Context(const std::string& dir) {
  CustomReportContext c;
  c.DataDir = dir;
  c.Subtitle = "Family Favourites";
  c.CookbookPath = "C:\\BOOKS\\DESSERT.RWZ";
  c.ThirdKeyHeading = "Main Ing";
  return c;
}

struct Case {
  const char* name;       // fixtures/<name>.rpt and fixtures/<name>.out
  const char* outFile;    // the file the port writes, in the data folder
  std::vector<std::string> messages;  // "" stands for the data folder in them
};

TEST(CustomReport, FixturesWrittenToFilesMatchTheirExpectedText) {
  const Case cases[] = {
      // set-up/reset codes, 21 lines a page, compact, form feed at the end, port FILE
      {"defaults_to_file", "CUSTOM.OUT", {"Custom report written to @CUSTOM.OUT"}},
      // 8 lines a page, form feeds between pages, full layout (continuation headings and
      // the column heads again), no form feed at the end, pause asked but not for a file
      {"paged_full", "CUSTOM.OUT", {"Custom report written to @CUSTOM.OUT"}},
      // 0 lines a page: no paging at all; a plain file name as the port
      {"no_paging_named_file", "souffle.txt", {}},
      // 150 lines a page is out of range: 60
      {"illegal_lpp", "CUSTOM.OUT", {"Illegal LPP, defaulting to 60", "Custom report written to @CUSTOM.OUT"}},
  };
  QuantityContext ctx;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = testing::FreshDir(std::string("custom-") + c.name);
    fs::copy_file(kFixtures + c.name + ".rpt", dir + "custom.rpt");
    platform::ScriptedDialogs dialogs;
    for (std::string m : c.messages) {
      if (const auto at = m.find('@'); at != std::string::npos) m.replace(at, 1, dir);
      dialogs.ExpectMessage(m, DialogResult::OK);
    }
    EXPECT_TRUE(PrintCustomReport(ReportRecipe(), Context(dir), ctx));
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialogs.Failures().empty());
    const std::string actual = testing::ReadFile(dir + c.outFile);
    const std::string expected = testing::ReadFile(kFixtures + c.name + ".out");
    EXPECT_EQ(actual, expected) << "written to " << dir + c.outFile;
  }
}

TEST(CustomReport, ControlEscapesAndSettingsLines) {
  const struct { const char* in; std::string out; } escapes[] = {
      {"\\15\\270", std::string("\x0f\x1b" "0")},
      {"\\27@", std::string("\x1b@")},
      {"\\3\\31\\32", std::string("\x03\x1f\x03" "2")},
      {"\\0A", std::string("\0A", 2)},
      {"a\\b\\", "a\\b\\"},
      {"", ""},
  };
  for (const auto& e : escapes) EXPECT_EQ(ConvertControlEscapes(e.in), e.out) << e.in;

  bool illegal = false;
  const struct { const char* lpp; int want; bool illegal; } lpps[] = {
      {"0", 0, false}, {"100", 100, false}, {" 21 ", 21, false}, {"150", 60, true},
      {"-1", 60, true}, {"abc", 60, true}, {"", 60, true}};
  for (const auto& l : lpps) {
    auto s = ParseCustomReportLines({"", "", l.lpp, "T", "t", "T ", "F", " FILE "}, illegal);
    EXPECT_EQ(s.LinesPerPage, l.want) << l.lpp;
    EXPECT_EQ(illegal, l.illegal) << l.lpp;
    EXPECT_TRUE(s.FormFeedBetweenPages);
    EXPECT_FALSE(s.Compact);  // only "T" sets a flag
    EXPECT_TRUE(s.FormFeedAtEnd);
    EXPECT_FALSE(s.PauseBetweenPages);
    EXPECT_EQ(s.Port, "FILE");
  }
  // A short file takes the defaults for its missing lines.
  auto s = ParseCustomReportLines({"\\27E", "", "30"}, illegal);
  EXPECT_EQ(s.LinesPerPage, 30);
  EXPECT_TRUE(s.Compact);
  EXPECT_EQ(s.Port, "LPT1");
}

// Written settings keep their eight lines whatever a value holds: line breaks and Ctrl-Z
// become blanks, missing lines take the defaults, and the file reads back the same.
TEST(CustomReport, EachSettingIsWrittenOnItsOwnLine) {
  const std::string dir = testing::FreshDir("custom-lines");
  ASSERT_TRUE(SaveCustomReportLines(dir + "custom.rpt", {"\\27E\r\nsecond", "reset\nmore\rlast", "30", "T", "F\x1A", "T", "F"}));
  EXPECT_EQ(testing::ReadFile(dir + "custom.rpt"), "\\27E second\r\nreset more last\r\n30\r\nT\r\nF \r\nT\r\nF\r\nLPT1\r\n");
  platform::ScriptedDialogs dialogs;  // no "Illegal LPP"
  const CustomReportSettings s = LoadCustomReportSettings(dir);
  EXPECT_EQ(s.SetupText, "\x1B" "E second");
  EXPECT_EQ(s.ResetText, "reset more last");
  EXPECT_EQ(s.LinesPerPage, 30);
  EXPECT_TRUE(s.FormFeedBetweenPages);
  EXPECT_FALSE(s.Compact);
  EXPECT_TRUE(s.FormFeedAtEnd);
  EXPECT_FALSE(s.PauseBetweenPages);
  EXPECT_EQ(s.Port, "LPT1");
  EXPECT_TRUE(dialogs.Failures().empty());
}

TEST(CustomReport, PortsMapToAPrinterOrADataFileNeverAPathOrCommand) {
  const std::string dir = "/data/";
  const struct { const char* port; CustomPortKind kind; const char* file; } ports[] = {
      {"FILE", CustomPortKind::DataFile, "/data/CUSTOM.OUT"},
      {"file", CustomPortKind::DataFile, "/data/CUSTOM.OUT"},
      {"LPT1", CustomPortKind::Printer, ""},
      {"lpt2:", CustomPortKind::Printer, ""},
      {"PRN", CustomPortKind::Printer, ""},
      {"report.txt", CustomPortKind::DataFile, "/data/report.txt"},
      {"/dev/lp0", CustomPortKind::Invalid, ""},
      {"/etc/passwd", CustomPortKind::Invalid, ""},
      {"..\\x.txt", CustomPortKind::Invalid, ""},
      {"../x.txt", CustomPortKind::Invalid, ""},
      {"C:\\OUT.TXT", CustomPortKind::Invalid, ""},
      {"|lpr -P x", CustomPortKind::Invalid, ""},
      {"x; rm -rf y", CustomPortKind::DataFile, "/data/x; rm -rf y"},  // only ever a file name
      {".hidden", CustomPortKind::Invalid, ""},
      {"", CustomPortKind::Invalid, ""},
  };
  for (const auto& p : ports) {
    const CustomPort m = MapCustomPort(p.port, dir);
    EXPECT_EQ(m.Kind, p.kind) << p.port;
    EXPECT_EQ(m.FileName, p.file) << p.port;
    EXPECT_EQ(m.ReportFile, std::string(p.file) == "/data/CUSTOM.OUT") << p.port;
  }
}

// The column heads take the yield word without its "s" for one serving, and the port
// "file" in any letter case writes CUSTOM.OUT and says so, as "FILE" does.
TEST(CustomReport, OneServingHeadAndTheFilePortInAnyCase) {
  QuantityContext ctx;
  struct { const char* port; const char* servings; const char* recalc; const char* head1; const char* head2; }
      cases[] = {
          {"file", "1", "2", "Serving 1", "Servings 2"},
          {" File ", "2", "1", "Servings 2", "Serving 1"},
          {"FILE", "1", "", "Serving 1", nullptr},
      };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    const std::string dir = testing::FreshDir("custom-serving");
    testing::WriteFile(dir + "custom.rpt", std::string("\r\n\r\n0\r\nF\r\nT\r\nF\r\nF\r\n") + c.port + "\r\n");
    platform::ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Custom report written to " + dir + "CUSTOM.OUT", DialogResult::OK);
    const storage::TRecipeRec r = MakeRecipe("Omelette", c.servings, c.recalc, "Servings", {{"2", "eggs"}}, "Beat.", "");
    EXPECT_TRUE(PrintCustomReport(r, Context(dir), ctx));
    EXPECT_EQ(dialogs.Pending(), 0u);
    const std::string out = testing::ReadFile(dir + "CUSTOM.OUT");
    const std::size_t heads = out.find("Ingredient");
    ASSERT_NE(heads, std::string::npos) << out;
    const std::string line = out.substr(out.rfind('\n', heads) + 1, out.find('\r', heads) - out.rfind('\n', heads) - 1);
    EXPECT_NE(line.find(c.head1), std::string::npos) << line;
    EXPECT_EQ(line.find(c.head1) < line.find("Ingredient"), true) << line;
    if (c.head2) {
      EXPECT_NE(line.find(c.head2, line.find("Ingredient")), std::string::npos) << line;
    }
    EXPECT_EQ(line.find("Servings 1"), std::string::npos) << line;
  }
}

class CustomReportOnPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    reports::SetPrintServiceFactory([] { return std::make_unique<reports::TRecordingPrintService>(); });
    reports::ResetRPDev();
  }
  void TearDown() override {
    reports::ResetRPDev();
    reports::SetPrintServiceFactory(nullptr);
  }
};

TEST_F(CustomReportOnPrinter, MissingSettingsAreCreatedAndLpt1GoesToTheConfiguredPrinter) {
  QuantityContext ctx;
  const std::string dir = testing::FreshDir("custom-missing");
  CustomReportContext context = Context(dir);
  context.PrinterName = "Brimvale No Such Printer";
  {
    platform::ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Unable to open printer LPT1.", DialogResult::OK);
    EXPECT_FALSE(PrintCustomReport(ReportRecipe(), context, ctx));
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
  EXPECT_EQ(testing::ReadFile(dir + "CUSTOM.RPT"), "\\15\\270\r\n\\27@\r\n21\r\nF\r\nT\r\nT\r\nT\r\nLPT1\r\n");
  EXPECT_FALSE(fs::exists(dir + "CUSTOM.OUT"));
  EXPECT_FALSE(fs::exists(dir + "LPT1"));
  // On the recording printer the 21-line pages each end with the pause message.
  context.PrinterName = "Recorder";
  bool illegal = false;
  const CustomReportText text =
      ComposeCustomReport(ReportRecipe(), ParseCustomReportLines(DefaultCustomReportLines(), illegal), context, ctx);
  ASSERT_GE(text.PageEnds.size(), 2u);
  platform::ScriptedDialogs dialogs;
  for (std::size_t i = 1; i < text.PageEnds.size(); ++i) dialogs.ExpectMessage("Pausing between pages.", DialogResult::OK);
  EXPECT_TRUE(PrintCustomReport(ReportRecipe(), context, ctx));
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(CustomReportOnPrinter, UnusablePortsAndSettingsFolderAreReported) {
  QuantityContext ctx;
  const std::string dir = testing::FreshDir("custom-badport");
  testing::WriteFile(dir + "custom.rpt", "\r\n\r\n21\r\nF\r\nT\r\nT\r\nT\r\n/dev/null\r\n");
  {
    platform::ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Unable to open printer /dev/null.", DialogResult::OK);
    EXPECT_FALSE(PrintCustomReport(ReportRecipe(), Context(dir), ctx));
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
  // No data folder: the defaults cannot be saved and CUSTOM.OUT cannot be opened either.
  const std::string gone = dir + "gone/";
  testing::WriteFile(dir + "custom.rpt", "\r\n\r\n21\r\nF\r\nT\r\nT\r\nT\r\nFILE\r\n");
  platform::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Unable to create custom report defaults.", DialogResult::OK);
  dialogs.ExpectMessage("Unable to open printer LPT1.", DialogResult::OK);
  CustomReportContext context = Context(gone);
  context.PrinterName = "Brimvale No Such Printer";
  EXPECT_FALSE(PrintCustomReport(ReportRecipe(), context, ctx));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace
}  // namespace recipe
