// Printing and the editor's picture in the started program: the "How Many?" answer given for
// a preview standing for its rebuild and its print (PDFs through "Print to PDF"), the Print
// Status window and the hourglass of the print runs, the editor's pause message, the
// recipe's picture in the picture box, and every hook the libraries leave to the program set
// once it has started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/ui/avery_setup.h"
#include "app/ui/cookbook_options.h"
#include "app/ui/editdlg.h"
#include "app/ui/recipe_printing.h"
#include "app/ui/report_preview_form.h"
#include "app/ui/report_setup_form.h"
#include "app/ui/small_dialogs.h"
#include "platform/base/program_hook.h"
#include "platform/ui/image.h"
#include "platform/ui/menus.h"
#include "reports/device.h"
#include "reports/file_printer.h"
#include "tests/app/ui/search_program.h"
#include "tests/reports/pdf_tools.h"
#include "widgets/busycursor.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
namespace fs = std::filesystem;

// Servings 8, ReCalc 4 and one line "40 c water".
storage::TRecipeRec WaterSoup() {
  storage::TRecipeRec r = storage::testing::MakeRecipe("Water Soup", "Soups", "Water", 1);
  r.Servings = "8";
  r.ReCalc = "4";
  r.OrigQty[0] = "40 c";
  r.IngName[0] = "water";
  r.Preparation[0] = "";
  r.NutriLink[0] = "";
  return r;
}

// A 24-bit bitmap file of 3 x 2 pixels: the top row red, green, blue; the bottom row white.
std::string SmallBitmap() {
  const int width = 3, height = 2, rowBytes = 12, pixelOffset = 54;
  const int fileSize = pixelOffset + rowBytes * height;
  std::string b = "BM";
  auto u32 = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&b](std::uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
  };
  u32(fileSize), u32(0), u32(pixelOffset);
  u32(40), u32(width), u32(height), u16(1), u16(24), u32(0), u32(rowBytes * height), u32(0), u32(0), u32(0), u32(0);
  const std::string white = "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
  b += white + std::string(3, '\0');                                                // bottom row
  b += std::string("\x00\x00\xFF", 3) + std::string("\x00\xFF\x00", 3) + std::string("\xFF\x00\x00", 3);
  b += std::string(3, '\0');
  return b;
}

class PrintProgramTest : public testing::SearchProgramTest {
 protected:
  void SetUp() override {
    SearchProgramTest::SetUp();
    saved = Options;
  }
  void TearDown() override {
    Options = saved;
    SearchProgramTest::TearDown();
    reports::ResetRPDev();
  }
  void PrintToPdf(const std::string& pdf) {
    reports::ResetRPDev();
    ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
    reports::RPDev().SetOutputFile(pdf);
  }
  // The text of a recorded report file played to PDF.
  std::string PlayedText(const std::string& reportFile) {
    const std::string pdf = reportFile + ".pdf";
    reports::RPDev().SetOutputFile(pdf);
    reports::TFilePrinter player(nullptr);
    player.FileName = reportFile;
    player.StreamMode = reports::smFile;
    player.Execute();
    return fs::exists(pdf) ? reports::testing::PdfText(pdf) : "";
  }
  TMenuItem* MainItem(const std::string& name) const { return program->Browser->MainMenu1->FindItem(name); }

  AppSettings saved;
};

// "How Many?" answered with the original 8 servings for the main window's preview: the
// preview, the preview rebuilt after a font change and the print made from it all show the
// 8 servings and the original 40 cups.
TEST_F(PrintProgramTest, TheHowManyAnswerOfThePreviewStandsForItsRebuildAndItsPrint) {
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  StartWith({WaterSoup()});
  const std::string printed = folders.Data("printed.pdf");
  PrintToPdf(printed);
  std::vector<std::string> previewed;  // a copy of the report file each preview showed
  const auto keep = [&] {
    const std::string copy = folders.Data("preview" + std::to_string(previewed.size()) + ".rpt");
    fs::copy_file(ReportFileName(), copy, fs::copy_options::overwrite_existing);
    previewed.push_back(copy);
  };
  int asked = 0;
  FontChoice font;
  font.size = 16;
  dialogs.ExpectFont(font);
  WhenModal<TJMSetupF>([&](TJMSetupF& setup) {
    WhenModal<THowManyDlg>([&](THowManyDlg& howMany) {
      ++asked;
      EXPECT_EQ(howMany.Serving1Button->Caption(), "8");
      EXPECT_EQ(howMany.Serving2Button->Caption(), "4");
      WhenModal<TJMPreviewForm>([&](TJMPreviewForm& preview) {
        keep();
        Click(preview.SBFontTitle);
        WhenModal<TJMPreviewForm>([&](TJMPreviewForm& rebuilt) {
          keep();
          Click(rebuilt.SBPrint);
        });
      });
      Click(howMany.Serving1Button);
    });
    Click(setup.OKBB);
  });
  MainItem("PrintPreview1")->Click();
  ProcessPending();
  EXPECT_EQ(asked, 1) << "asked once, for the first recording";
  ASSERT_EQ(previewed.size(), 2u);
  ASSERT_TRUE(fs::exists(printed));
  const std::vector<std::string> texts = {PlayedText(previewed[0]), PlayedText(previewed[1]),
                                          reports::testing::PdfText(printed)};
  const char* names[] = {"preview", "rebuilt preview", "print"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_NE(texts[i].find("Yield: 8 Servings"), std::string::npos) << names[i] << ":\n" << texts[i];
    EXPECT_EQ(texts[i].find("Yield: 4"), std::string::npos) << names[i] << ":\n" << texts[i];
    EXPECT_NE(texts[i].find("40 c"), std::string::npos) << names[i] << ":\n" << texts[i];
    EXPECT_EQ(texts[i].find("20 c"), std::string::npos) << names[i] << ":\n" << texts[i];
  }
  EXPECT_EQ(texts[2], texts[1]) << "the print is the preview it was made from";
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
}

// A cookbook run tells its steps in the Print Status window (and the options' own panel),
// which goes again when the run ends; a card run of the marked recipes shows the hourglass;
// the editor's print with "pause between pages" says so in the editor's hint panel.
TEST_F(PrintProgramTest, PrintRunsShowTheirStatusAndTheHourglass) {
  StartWith(testing::SearchRecipes(4));
  PrintToPdf(folders.Data("status.pdf"));
  struct Shown {
    std::string text;
    bool visible;
    std::string label;
  };
  std::vector<Shown> shown;
  TPrintStatusForm& statusForm = *program->PrintStatusForm;
  const std::function<void(const std::string&)> programs = ThePrintLinks().ShowStatus.AsFunction();
  ASSERT_TRUE(programs);
  ThePrintLinks().ShowStatus = [&](const std::string& text) {
    programs(text);
    shown.push_back({text, statusForm.Visible(), statusForm.Label1->Caption()});
  };
  const auto saw = [&shown](const std::string& start) {
    for (const Shown& s : shown)
      if (s.text.rfind(start, 0) == 0) return s.visible && s.label == s.text;
    return false;
  };

  WhenModal<Tcookbookoptions>([&](Tcookbookoptions& options) {
    WhenModal<TJMPreviewForm>([&](TJMPreviewForm& preview) {
      EXPECT_FALSE(statusForm.Visible()) << "hidden once the book is recorded";
      Click(preview.SBDone);
    });
    Click(options.Button2);
    options.ModalResult = mrCancel;
  });
  program->Browser->PrintCookbook2Click(nullptr);
  ProcessPending();
  for (const char* step : {"Writing out 4.", "Sorting...", "Building Report...", "Idle..."})
    EXPECT_TRUE(saw(step)) << step;
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().text, "");
  EXPECT_FALSE(statusForm.Visible());

  // Two marked recipes on 3x5 cards, without the quantity question.
  Options.OrigQty = true;
  storage::BTClearKey(storage::CookbookFileBlock, 1);
  for (int i = 0; i < 2; ++i) {
    std::int32_t ref = 0;
    std::string key;
    storage::BTNextKey(storage::CookbookFileBlock, 1, ref, key);
    storage::MarkTable[std::size_t(i)] = ref;
  }
  storage::MarkCount = 2;
  std::vector<std::pair<bool, int>> busy;  // each call and the cursor it left
  widgets::TBusyCursorHandler installed = widgets::SetBusyCursorHandler({});
  ASSERT_TRUE(installed) << "the program shows the hourglass";
  widgets::SetBusyCursorHandler([&](bool on) {
    installed(on);
    busy.emplace_back(on, Screen().Cursor());
  });
  dialogs.ExpectMessage("Print/Preview all marked recipes?", DialogResult::Yes);
  WhenModal<TAverySetup>([](TAverySetup& chooser) {
    WhenModal<TJMPreviewForm>([](TJMPreviewForm& preview) { Click(preview.SBDone); });
    Click(chooser.OKBtn);
  });
  program->Browser->Avery3x5IndexCardPrint1Click(nullptr);
  ProcessPending();
  widgets::SetBusyCursorHandler(installed);
  const std::vector<std::pair<bool, int>> wanted = {{true, crHourGlass}, {false, crDefault}};
  EXPECT_EQ(busy, wanted);

  // The editor's print of one recipe, pausing between pages.
  storage::MarkTable[0] = storage::MarkTable[1] = 0;
  storage::MarkCount = 0;
  Options.Pause = true;
  shown.clear();
  std::string hintWhilePausing;
  ThePrintLinks().ShowStatus = [&](const std::string& text) {
    if (text == kPausingStatus) hintWhilePausing = program->EditDlg->HintPanel->Caption();
    programs(text);
    shown.push_back({text, statusForm.Visible(), statusForm.Label1->Caption()});
  };
  storage::CurRecipe = testing::SearchRecipe(1);
  RecipeToEditor();
  WhenModal<TJMSetupF>([](TJMSetupF& setup) { Click(setup.OKBB); });
  program->EditDlg->Find<TMenuItem>("Print1")->Click();
  ProcessPending();
  EXPECT_EQ(hintWhilePausing, kPausingStatus);
  EXPECT_TRUE(saw(kPausingStatus));
  EXPECT_FALSE(statusForm.Visible());
  ThePrintLinks().ShowStatus = programs;
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
}

// The editor's Picture button shows the recipe's bitmap in the picture box, sized to it and
// captioned with its file; a file that is no picture and a missing one are told.
TEST_F(PrintProgramTest, TheEditorShowsTheRecipesPicture) {
  StartWith(testing::SearchRecipes(1));
  std::ofstream(folders.Data("pic.bmp"), std::ios::binary) << SmallBitmap();
  std::ofstream(folders.Data("bad.bmp"), std::ios::binary) << "BM this is no bitmap";
  Teditdlg& editor = *program->EditDlg;
  const auto showFor = [&](const std::string& name) {
    storage::CurRecipe = testing::SearchRecipe(0);
    storage::CurRecipe.BmpFile = name;
    RecipeToEditor();
    editor.Show();
    ProcessPending();
    ASSERT_TRUE(editor.Picture->Enabled());
    Click(editor.Picture);
    ProcessPending();
  };
  bool shownBox = false;
  WhenModal<TPictureBox>([&](TPictureBox& box) {
    shownBox = true;
    EXPECT_EQ(box.PictureImage->PictureWidth(), 3);
    EXPECT_EQ(box.PictureImage->PictureHeight(), 2);
    EXPECT_EQ(box.ClientWidth(), 3);
    EXPECT_EQ(box.PictureImage->PicturePixel(0, 0), clRed);
    EXPECT_EQ(box.PictureImage->PicturePixel(2, 0), clBlue);
    EXPECT_EQ(box.PictureImage->PicturePixel(1, 1), clWhite);
    EXPECT_NE(box.Caption().find("pic.bmp"), std::string::npos) << box.Caption();
    box.ModalResult = mrOk;
  });
  showFor("pic.bmp");
  EXPECT_TRUE(shownBox);
  dialogs.ExpectMessage("Unable to load bad.bmp...", DialogResult::OK);
  showFor("bad.bmp");
  dialogs.ExpectMessage("gone.bmp not found...", DialogResult::OK);
  showFor("gone.bmp");
  EXPECT_EQ(editor.HintPanel->Caption().find("not available"), std::string::npos) << editor.HintPanel->Caption();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
  editor.Hide();
}

// Every hook the libraries leave to the program is set once the program has started (the
// print run's host as the program makes it included). The list comes from the hooks
// themselves: one added later and left unset shows here.
TEST_F(PrintProgramTest, EveryHookTheLibrariesLeaveToTheProgramIsSet) {
  StartWith(testing::SearchRecipes(2));
  const auto job = MakeProgramPrintJob();
  std::set<std::string> listed;
  for (const ProgramHookBase* hook : LiveProgramHooks()) listed.insert(hook->Name());
  for (const char* name : {"recipe::PrintRunHost::Status", "recipe::PrintRunHost::Busy",
                           "recipe::PrintRunHost::AskRecalc", "widgets::BusyCursorHandler",
                           "reports::PrintServiceFactory", "app::Teditdlg::ShowPicture", "app::PrintLinks::ShowStatus",
                           "storage::CookbookServices::Progress", "app::HowManyQuestion",
                           "app::EditorLinks::Print", "app::PlanningForms::ShowMealPlanner",
                           "recipe::ProgramQuantityContext::ShowNotice",
                           "recipe::ProgramQuantityContext::TakeSwitches", "app::PrintFormLinks",
                           "app::SearchLinks::ShowGlossary", "app::SearchLinks::ProgressForm",
                           "app::Tcookbooksearch::ShowResults", "app::CookbookLinks::ShowCookbookInfo"})
    EXPECT_TRUE(listed.count(name)) << name << " is not listed";
  std::string unset;
  for (const std::string& name : UnsetProgramHooks()) unset += name + "\n";
  EXPECT_EQ(unset, "") << "hooks the program left unset";

  // A hook added and left unset is found.
  const ProgramHook<void()> added{"tests::Added"};
  EXPECT_EQ(UnsetProgramHooks(), std::vector<std::string>{"tests::Added"});
}

}  // namespace
}  // namespace app
