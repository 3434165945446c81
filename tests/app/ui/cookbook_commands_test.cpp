// The whole-cookbook commands run from the real main window of a started program, with
// scripted answers: open, new, save as, delete, the information dialog, mark all,
// rebuild, compare, pack and unpack. Each checks the files left on disk and the cookbook
// the window shows afterwards, including the paths that refuse, fail or end the program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/planning_links.h"
#include "app/program_state.h"
#include "app/cookbook_zip.h"
#include "app/ui/browser.h"
#include "app/ui/cookbookform.h"
#include "app/ui/formview.h"
#include "app/ui/program.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/usda.h"
#include "controls/browser/fvc_browser.h"
#include "controls/ui/picture_field.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/dialog_components.h"
#include "platform/ui/menus.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "storage/util/shortstring.h"
#include "tests/app/ui/search_program.h"
#include "zip/crypt.h"
#include "zip/messages.h"
#include "zip/streams.h"
#include "zip/ui/meter_control.h"
#include "zip/ziparchive.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
namespace fs = std::filesystem;

constexpr const char* kUsdaRefused = "USDA is the nutritional database,\rit can't be opened as a cookbook.";
constexpr const char* kImportQuestion = "Do you want to import recipes into the new cookbook?";
constexpr const char* kNoCookbook =
    "Brimvale won't run without a cookbook file open.\r"
    "Restart it to create a new file or to specify an existing file to open.";

class CookbookCommandsTest : public testing::SearchProgramTest {
 protected:
  void SetUp() override {
    SearchProgramTest::SetUp();
    home = folders.Data("HOME.RWZ");
    other = folders.Data("OTHER.RWZ");
  }
  // Starts the program over HOME.RWZ (12 recipes) beside OTHER.RWZ (`others`); books the
  // test needs besides are made before (the engine then belongs to the program).
  void Start(const std::vector<storage::TRecipeRec>& others = testing::SearchRecipes(7)) {
    MakeBook("OTHER.RWZ", others);
    StartWith(testing::SearchRecipes(12), "HOME.RWZ");
  }
  void TearDown() override {
    EXPECT_EQ(dialogs.Pending(), 0u);
    // A dialog the script did not expect is recorded even where the program caught the
    // error it raised.
    EXPECT_EQ(dialogs.Failures(), std::vector<std::string>{});
    SearchProgramTest::TearDown();
    // A loop the program asked to end (the flag is cleared by Run).
    if (Application().Terminated()) {
      WhenIdle([] { Application().Terminate(); });
      Application().Run(nullptr);
    }
  }
  TBrowser& Window() const { return *program->Browser; }
  TMenuItem* Item(const std::string& name) const { return Window().MainMenu1->FindItem(name); }
  int32_t Recipes() const { return storage::BTUsedKeys(storage::CookbookFileBlock, 1); }
  bool There(const std::string& name) const { return FileExists(folders.Data(name)); }
  // The form of class F that is shown, or null.
  template <class F>
  static F* Shown() {
    for (TForm* form : Screen().Forms())
      if (auto* f = dynamic_cast<F*>(form); f != nullptr && f->Visible()) return f;
    return nullptr;
  }
  // Lists the entries of a zip archive through Info-ZIP.
  std::string ZipListing(const std::string& archive) const {
    const std::string listing = folders.Data("listing.txt");
    EXPECT_EQ(std::system(("unzip -Z1 '" + archive + "' > '" + listing + "'").c_str()), 0)
        << "Info-ZIP's unzip is needed (package unzip)";
    return ReadWholeFile(listing);
  }

  std::string home, other;

 public:
  const std::string& Home() const { return home; }
};

TEST_F(CookbookCommandsTest, OpenSwitchesToAnotherCookbookOrStays) {
  Start();
  TBrowser& w = Window();
  PressKey('M', ssCtrl);
  ASSERT_EQ(storage::MarkCount, 1);

  dialogs.ExpectOpenFile(other);
  PressKey('O', ssCtrl);
  EXPECT_EQ(storage::CookbookPath, other);
  EXPECT_EQ(w.BookName->Caption(), other);
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 7");
  EXPECT_EQ(storage::MarkCount, 0);
  EXPECT_EQ(w.Panel5->Caption(), "");
  EXPECT_EQ(storage::SortKeyNr, 1);
  EXPECT_EQ(w.Find<TOpenDialog>("OpenBook")->Title, "Open which Cookbook?");
  EXPECT_EQ(CookbookDialogFolder, folders.Data());
  CaptureToPng(&w, "cookbook_opened");

  // The nutrient database, the open cookbook under another spelling and a cancel change nothing.
  dialogs.ExpectOpenFile(folders.Data("USDA.RWZ")).ExpectMessage(kUsdaRefused, DialogResult::OK);
  w.Find<TSpeedButton>("SpeedButton2")->Click();
  dialogs.ExpectOpenFile(folders.Data("other.rwz"));
  Item("Open1")->Click();
  dialogs.ExpectOpenFile(std::nullopt);
  Item("Open1")->Click();
  EXPECT_EQ(storage::CookbookPath, other);

  // A file that is no cookbook: said, and the previous cookbook is open again.
  const std::string junk = folders.Data("JUNK.ZIP");
  WriteWholeFile(junk, "not an archive");
  dialogs.ExpectOpenFile(junk).ExpectMessage(junk + " not a ZIP file or doesn't contain a JUNK.RWZ file...",
                                             DialogResult::OK);
  Item("Open1")->Click();
  EXPECT_EQ(storage::CookbookPath, other);
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 7");
  EXPECT_FALSE(Application().Terminated());
}

TEST_F(CookbookCommandsTest, APersonsOtherFileIsNeverOpenedOrWrittenAsACookbook) {
  Start();
  TBrowser& w = Window();
  const std::string notes = folders.Data("notes.txt"), plain = folders.Data("shopping"),
                    folder = folders.Data("Letters");
  WriteWholeFile(notes, "buy flour\r\n");
  WriteWholeFile(plain, "eggs\r\n");
  fs::create_directory(folder);
  const struct {
    std::string typed, refusal;
  } refused[] = {{notes, notes + " is not a cookbook."},
                 {plain, plain + " is not a cookbook."},
                 {folder, folder + " is a folder, not a cookbook."}};
  for (const auto& c : refused) {
    dialogs.ExpectOpenFile(c.typed).ExpectMessage(c.refusal, DialogResult::OK);
    Item("Open1")->Click();
    EXPECT_EQ(storage::CookbookPath, home) << c.typed;
  }
  dialogs.ExpectOpenFile("");  // a blank name is no folder to refuse: nothing is said
  Item("Open1")->Click();
  dialogs.ExpectSaveFile(notes).ExpectMessage(notes + " is not a cookbook.", DialogResult::OK);
  Item("New1")->Click();
  dialogs.ExpectSaveFile(notes).ExpectMessage(notes + " is not a cookbook.", DialogResult::OK);
  Item("SaveAs1")->Click();
  EXPECT_EQ(ReadWholeFile(notes), "buy flour\r\n");
  EXPECT_EQ(ReadWholeFile(plain), "eggs\r\n");
  EXPECT_FALSE(There("shopping.RWZ") || There("notes.IX"));
  EXPECT_EQ(storage::CookbookPath, home);
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 12");

  // A name without extension whose book lies beside it still opens the book.
  WriteWholeFile(folders.Data("OTHER"), "a file of the same name");
  dialogs.ExpectOpenFile(folders.Data("OTHER"));
  Item("Open1")->Click();
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 7");
  EXPECT_FALSE(Application().Terminated());
}

TEST_F(CookbookCommandsTest, NewCreatesAnEmptyCookbookAndKeepsThePreviousOnEveryRetreat) {
  Start();
  TBrowser& w = Window();
  dialogs.ExpectSaveFile(folders.Data("Fresh")).ExpectMessage(kImportQuestion, DialogResult::No);
  PressKey('W', ssCtrl);
  const std::string fresh = folders.Data("Fresh.RWZ");
  EXPECT_EQ(storage::CookbookPath, fresh);
  EXPECT_TRUE(There("Fresh.RWZ") && There("Fresh.IX"));
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 0");
  CaptureToPng(&w, "cookbook_new");

  // Cancelled, or an existing cookbook not to be overwritten: the previous one is open again.
  dialogs.ExpectSaveFile(std::nullopt);
  w.Find<TSpeedButton>("SpeedButton1")->Click();
  EXPECT_EQ(storage::CookbookPath, fresh);
  EXPECT_NE(storage::CookbookFileBlock, nullptr);
  dialogs.ExpectSaveFile(folders.Data("HOME.zip")).ExpectMessage("Overwrite existing cookbook?", DialogResult::No);
  Item("New1")->Click();
  EXPECT_EQ(storage::CookbookPath, fresh);
  EXPECT_TRUE(There("HOME.RWZ"));

  // A file that cannot be erased stops the overwrite before anything is erased.
  fs::create_directory(folders.Data("STUCK.RWZ"));
  WriteWholeFile(folders.Data("STUCK.IX"), "index");
  dialogs.ExpectSaveFile(folders.Data("STUCK.RWZ"))
      .ExpectMessage("Overwrite existing cookbook?", DialogResult::Yes)
      .ExpectMessage("Unable to erase " + folders.Data("STUCK.RWZ") + "\r.Try erasing it manually and then trying again.",
                     DialogResult::OK);
  Item("New1")->Click();
  EXPECT_EQ(storage::CookbookPath, fresh);
  EXPECT_TRUE(There("STUCK.IX"));

  // Overwriting: every file of the old cookbook goes, the new one is empty.
  WriteWholeFile(folders.Data("HOME.IX2"), "Notes\r\nSpice\r\n");
  WriteWholeFile(folders.Data("HOME.ZIP"), "old archive");
  dialogs.ExpectSaveFile(home)
      .ExpectMessage("Overwrite existing cookbook?", DialogResult::Yes)
      .ExpectMessage(kImportQuestion, DialogResult::No);
  Item("New1")->Click();
  EXPECT_EQ(storage::CookbookPath, home);
  EXPECT_EQ(Recipes(), 0);
  EXPECT_FALSE(There("HOME.IX2") || There("HOME.ZIP"));
  EXPECT_FALSE(Application().Terminated());
}

TEST_F(CookbookCommandsTest, SaveAsCopiesTheCookbookButNeverOntoItself) {
  Start(testing::SearchRecipes(3));
  TBrowser& w = Window();
  const std::string data = ReadWholeFile(home), index = ReadWholeFile(folders.Data("HOME.IX"));
  // The open cookbook itself, under its own, its archive's or another spelling: refused, untouched.
  const struct {
    std::string typed, shown;
  } selves[] = {{home, home},
                {folders.Data("home.rwz"), folders.Data("home.rwz")},
                {folders.Data("HOME.ZIP"), folders.Data("HOME.RWZ")},
                {folders.Data("./HOME"), folders.Data("./HOME.RWZ")}};
  for (const auto& self : selves) {
    dialogs.ExpectSaveFile(self.typed)
        .ExpectMessage(self.shown + " is the open cookbook or one of its files.\rChoose another name to save it under.",
                       DialogResult::OK);
    Item("SaveAs1")->Click();
  }
  EXPECT_EQ(ReadWholeFile(home), data);
  EXPECT_EQ(ReadWholeFile(folders.Data("HOME.IX")), index);
  EXPECT_EQ(storage::CookbookPath, home);
  EXPECT_EQ(Recipes(), 12);

  // A copy with its information file, packed since zip-on-exit is set, is what is open afterwards.
  WriteWholeFile(folders.Data("HOME.IX2"), "Family dishes\r\nSpice\r\n");
  Options.ZipOnExit = true;
  dialogs.ExpectSaveFile(folders.Data("COPY"));
  w.Find<TSpeedButton>("SaveAsButton")->Click();
  EXPECT_EQ(storage::CookbookPath, folders.Data("COPY.RWZ"));
  EXPECT_EQ(Recipes(), 12);
  EXPECT_EQ(ReadWholeFile(folders.Data("COPY.IX2")), "Family dishes\r\nSpice\r\n");
  EXPECT_EQ(storage::ThirdKeyHeading, "Spice");
  EXPECT_EQ(ReadWholeFile(home), data);
  EXPECT_EQ(ZipListing(folders.Data("COPY.zip")), "COPY.RWZ\nCOPY.IX\nCOPY.IX2\n");
  EXPECT_EQ(w.StatusText(), "");

  // A copy that cannot be made: said, and the cookbook that was open is open again.
  dialogs.ExpectSaveFile(folders.Data("no/such/folder/LOST.RWZ"))
      .ExpectMessage("Error Code: 3\rError Description: The system cannot find the path specified.", DialogResult::OK);
  Item("SaveAs1")->Click();
  fs::create_directory(folders.Data("BLOCKED.IX"));
  dialogs.ExpectSaveFile(folders.Data("BLOCKED.RWZ")).ExpectMessage("Unable to save index file...", DialogResult::OK);
  Item("SaveAs1")->Click();
  EXPECT_FALSE(There("BLOCKED.RWZ"));
  EXPECT_EQ(storage::CookbookPath, folders.Data("COPY.RWZ"));
  EXPECT_EQ(Recipes(), 12);

  // An existing file is overwritten only when confirmed.
  Options.ZipOnExit = false;
  dialogs.ExpectSaveFile(other).ExpectMessage("Overwrite existing file?", DialogResult::No);
  Item("SaveAs1")->Click();
  EXPECT_EQ(storage::CookbookPath, folders.Data("COPY.RWZ"));
  dialogs.ExpectSaveFile(other).ExpectMessage("Overwrite existing file?", DialogResult::Yes);
  Item("SaveAs1")->Click();
  EXPECT_EQ(storage::CookbookPath, other);
  EXPECT_EQ(Recipes(), 12);
  EXPECT_EQ(ReadWholeFile(folders.Data("OTHER.IX2")), "Family dishes\r\nSpice\r\n");
}

TEST_F(CookbookCommandsTest, DeleteErasesTheCookbookOnlyOnceAnotherIsOpen) {
  Start();
  TBrowser& w = Window();
  WriteWholeFile(folders.Data("HOME.IX2"), "Spice\r\n");
  WriteWholeFile(folders.Data("HOME.ZIP"), "archive");
  dialogs.ExpectMessage("Delete this cookbook (" + home + ")?", DialogResult::No);
  w.Find<TSpeedButton>("DeleteButton")->Click();
  EXPECT_TRUE(There("HOME.RWZ"));

  dialogs.ExpectMessage("Delete this cookbook (" + home + ")?", DialogResult::Yes)
      .ExpectMessage("Delete " + folders.Data("HOME.ZIP") + " too?", DialogResult::Yes)
      .ExpectOpenFile(other);
  Item("Delete1")->Click();
  EXPECT_EQ(storage::CookbookPath, other);
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 7");
  for (const char* name : {"HOME.RWZ", "HOME.IX", "HOME.IX2", "HOME.ZIP"}) EXPECT_FALSE(There(name)) << name;

  // Choosing the cookbook being deleted keeps it open and on disk.
  dialogs.ExpectMessage("Delete this cookbook (" + other + ")?", DialogResult::Yes)
      .ExpectOpenFile(folders.Data("other.rwz"))
      .ExpectMessage(folders.Data("other.rwz") + " is the cookbook being deleted.\rIt stays open and is not deleted.",
                     DialogResult::OK);
  Item("Delete1")->Click();
  EXPECT_TRUE(There("OTHER.RWZ") && There("OTHER.IX"));
  EXPECT_EQ(Recipes(), 7);

  // Nothing chosen instead: the program ends, and the cookbook is still on disk.
  dialogs.ExpectMessage("Delete this cookbook (" + other + ")?", DialogResult::Yes)
      .ExpectOpenFile(std::nullopt)
      .ExpectMessage(kNoCookbook, DialogResult::OK);
  Item("Delete1")->Click();
  EXPECT_TRUE(Application().Terminated());
  EXPECT_TRUE(There("OTHER.RWZ") && There("OTHER.IX"));
}

TEST_F(CookbookCommandsTest, CookbookInfoRenamesTheThirdKeyInTheHeader) {
  Start();
  TBrowser& w = Window();
  bool shown = false;
  WhenIdle([&] {
    auto* form = Shown<Tcookbookform>();
    ASSERT_NE(form, nullptr);
    shown = form->Modal();
    EXPECT_EQ(form->cat2->Text(), "Main Ing");
    form->Memo1->Lines().Assign({"Our family's dishes"});
    form->cat2->SetText("Spice");
    ProcessPending();
    CaptureToPng(form, "cookbook_info");
    Click(form->Button1);
  });
  Item("CookbookInfo1")->Click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(ReadWholeFile(folders.Data("HOME.IX2")), "Our family's dishes\r\nSpice\r\n");
  EXPECT_NE(w.FvcBrowser1->Header().find("-----Spice-----"), std::string::npos) << w.FvcBrowser1->Header();

  // Closed without OK: nothing written, the header stays.
  WhenIdle([&] {
    auto* form = Shown<Tcookbookform>();
    ASSERT_NE(form, nullptr);
    form->cat2->SetText("Herb");
    form->Close();
  });
  Item("CookbookInfo1")->Click();
  EXPECT_NE(w.FvcBrowser1->Header().find("-----Spice-----"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(folders.Data("HOME.IX2")), "Our family's dishes\r\nSpice\r\n");
}

TEST_F(CookbookCommandsTest, MarkAllMarksEveryRecipeUpToTheLimit) {
  const std::string big = MakeBook("BIG.RWZ", testing::SearchRecipes(storage::kMaxMarks + 1));
  Start();
  TBrowser& w = Window();
  Item("MarkAll1")->Click();
  EXPECT_EQ(storage::MarkCount, 12);
  EXPECT_EQ(w.Panel5->Caption(), "Marked=12");
  storage::TBrowseList& list = *w.FvcBrowser1->BrowseList();
  for (int row = 1; row <= 12; ++row) EXPECT_EQ(list.Row(row).Strings.at(0).substr(0, 5), "---> ") << row;
  for (int slot = 0; slot < 12; ++slot) EXPECT_EQ(storage::MarkTable[size_t(slot)], list.Row(slot + 1).Ref) << slot;

  dialogs.ExpectOpenFile(big);
  Item("Open1")->Click();
  dialogs.ExpectMessage("Too many recipes to mark, maximum is 500", DialogResult::OK);
  Item("MarkAll1")->Click();
  EXPECT_EQ(storage::MarkCount, 0);
}

TEST_F(CookbookCommandsTest, RebuildReopensTheCookbookWithMarksAndPlanCleared) {
  Start();
  TBrowser& w = Window();
  int planCleared = 0;
  const auto clearPlan = Planning().ClearMealPlan;
  Planning().ClearMealPlan = [&] {
    ++planCleared;
    if (clearPlan) clearPlan();
  };
  Item("MarkAll1")->Click();
  dialogs.ExpectMessage("Pack the database and rebuild the Index file?", DialogResult::No);
  Item("Rebuild1")->Click();
  EXPECT_EQ(storage::MarkCount, 12);

  // The index lost: the rebuild makes it again from the records.
  dialogs.ExpectMessage("Pack the database and rebuild the Index file?", DialogResult::Yes)
      .ExpectMessage("Database rebuilt and re-keyed.", DialogResult::OK);
  PressKey('B', ssCtrl);
  Planning().ClearMealPlan = clearPlan;
  EXPECT_EQ(planCleared, 1);
  EXPECT_EQ(storage::MarkCount, 0);
  EXPECT_EQ(w.Panel5->Caption(), "");
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 12");
  EXPECT_EQ(program->StatForm->Caption(), "Rebuild Information");
  EXPECT_FALSE(program->StatForm->Visible());
  EXPECT_EQ(storage::testing::CheckKeysMatchRecords(storage::CookbookFileBlock), "");
  EXPECT_EQ(testing::SearchProgramTest::AllRecipes().size(), 12u);
  EXPECT_FALSE(Application().Terminated());
}

TEST_F(CookbookCommandsTest, CompareWritesBothListsAndShowsThem) {
  std::vector<storage::TRecipeRec> others = testing::SearchRecipes(10);
  others.push_back(storage::testing::MakeRecipe("Zucchini Bake", "Breads", "Squash", 2));
  Start(others);
  TBrowser& w = Window();
  dialogs.ExpectOpenFile(other);
  Item("Compare1")->Click();
  EXPECT_EQ(dialogs.Shown().back(), "open Cookbooks|*.RWZ");
  const std::string text = ReadWholeFile(folders.Data("COMPARE.OUT"));
  const auto line = [](const storage::TRecipeRec& r) {
    return "         " + storage::TrimBlanks(storage::BuildBrowserKey(r, 1)) + "\r\n";
  };
  EXPECT_NE(text.find("     The following recipes are in " + home + " but NOT in " + other + "...\r\n\r\n" +
                      line(testing::SearchRecipe(10)) + line(testing::SearchRecipe(11)) + "\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("     The following recipes are in " + other + " but NOT in " + home + "...\r\n\r\n" +
                      line(others.back()) + "\r\n"),
            std::string::npos)
      << text;
  auto* dialog = w.Find<TOpenDialog>("OpenBook");
  EXPECT_EQ(dialog->Title, "Open which Cookbook?");
  EXPECT_EQ(dialog->Filter, "Cookbooks|*.RWZ;*.ZIP");
  TFormView* viewer = Shown<TFormView>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->Caption(), folders.Data("COMPARE.OUT"));
  CaptureToPng(viewer, "cookbook_compare");
  viewer->Close();
  EXPECT_EQ(Recipes(), 12);

  dialogs.ExpectOpenFile(folders.Data("NOPE.RWZ"))
      .ExpectMessage("Unable to open " + folders.Data("NOPE.RWZ") + "\r for compare.", DialogResult::OK);
  Item("Compare1")->Click();
}

// The main window's zip meter is the one packing moves: shown while the book is packed,
// at each step of the save, and hidden again afterwards.
TEST_F(CookbookCommandsTest, PackingShowsTheWindowsZipMeterMovingAndHidesItAfter) {
  Start();
  TBrowser& w = Window();
  zip::TAbZipKit& kit = InstallCookbookServices().Kit;
  std::vector<int> positions;
  bool hiddenWhilePacking = false;
  // A message waiting when the pack starts runs only after it: a click or timer in the
  // middle could close the archive being written.
  size_t stepsWhenTheMessageRan = 0;
  kit.OnArchiveProgress = [&](zip::TAbBaseBrowser&, uint8_t, bool&) {
    if (positions.empty()) WhenIdle([&] { stepsWhenTheMessageRan = positions.size(); });
    hiddenWhilePacking |= !w.AbMeter->Visible();
    positions.push_back(w.AbMeter->Meter().Position());
  };
  EXPECT_FALSE(w.AbMeter->Visible());
  dialogs.ExpectMessage("This will ZIP the current cookbook (" + home + "), OK?", DialogResult::OK);
  PressKey('Z', ssCtrl);
  kit.OnArchiveProgress = nullptr;
  ASSERT_TRUE(There("HOME.ZIP"));
  ASSERT_FALSE(positions.empty());
  EXPECT_FALSE(hiddenWhilePacking);
  EXPECT_GT(*std::max_element(positions.begin(), positions.end()), 0);
  EXPECT_FALSE(w.AbMeter->Visible());
  ProcessPending();
  EXPECT_EQ(stepsWhenTheMessageRan, positions.size());
}

// Traditional zip encryption checks a single byte of its random header, so the empty
// password passes the check of one encrypted entry in 256, and the entry then reads as
// damaged rather than locked. True when the archive's first entry is such an entry.
bool EmptyPasswordPassesTheCheck(const std::string& archive) {
  zip::TAbFileStream stream(archive, zip::fmOpenRead);
  zip::TAbZipLocalFileHeader local;
  local.LoadFromStream(stream);
  if (!local.IsEncrypted()) return false;
  const uint32_t check = local.HasDataDescriptor() ? uint32_t(local.LastModFileTime) << 16 : local.CRC32;
  zip::TAbZDecoder decoder("", &stream, check, true);
  decoder.Retries = 0;
  try {
    decoder.DecodeHeader();
    return true;
  } catch (const zip::EAbZipInvalidPassword&) {
    return false;
  }
}

// An archive whose book cannot be read out of it says why in the component's words, and
// the cookbook that was open stays open.
TEST_F(CookbookCommandsTest, AnArchiveWhoseBookCannotBeReadSaysWhy) {
  fs::create_directory(folders.Data("staging"));
  MakeBook("staging/PACKED.RWZ", testing::SearchRecipes(7));
  struct Case {
    const char* base;
    const char* zipOptions;
    bool damage;  // one byte of the stored book changed after packing
    const char* said;
  };
  const Case cases[] = {{"LOCKED", "-P secret", false, "Cannot extract file - invalid password"},
                        {"DAMAGED", "-0", true, "Failed CRC Check"}};
  for (const Case& c : cases) {
    const std::string base = c.base, archive = folders.Data(base + ".ZIP");
    const std::string pack = "cd '" + folders.Data("staging") + "' && cp PACKED.RWZ " + base + ".RWZ && cp PACKED.IX " +
                             base + ".IX && zip -q " + c.zipOptions + " '" + archive + "' " + base + ".RWZ " + base + ".IX";
    // A locked archive that lets the empty password through is packed anew.
    constexpr int kPackings = 8;
    for (int packed = 0; packed == 0 || EmptyPasswordPassesTheCheck(archive); ++packed) {
      ASSERT_LT(packed, kPackings) << "every packing let the empty password through";
      fs::remove(archive);
      ASSERT_EQ(std::system(pack.c_str()), 0) << "Info-ZIP's zip is needed (package zip)";
    }
    if (c.damage) {
      std::string bytes = ReadWholeFile(archive);
      const size_t stored = bytes.find(base + ".RWZ") + base.size() + 4 + 100;  // inside the stored book
      bytes[stored] = static_cast<char>(bytes[stored] ^ 1);
      WriteWholeFile(archive, bytes);
    }
  }
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    dialogs.ExpectOpenFile(folders.Data(std::string(c.base) + ".ZIP")).ExpectMessage(c.said, DialogResult::OK);
    Item("Unzipacookbook1")->Click();
    EXPECT_EQ(storage::CookbookPath, home);
    EXPECT_EQ(Window().Panel3->Caption(), "Recipes: 12");
    EXPECT_FALSE(There(std::string(c.base) + ".RWZ"));
  }
}

TEST_F(CookbookCommandsTest, ZipPacksTheCookbookAndUnzipOpensAnArchive) {
  // An archive made elsewhere, to be opened later.
  fs::create_directory(folders.Data("staging"));
  MakeBook("staging/PACKED.RWZ", testing::SearchRecipes(7));
  const std::string packed = folders.Data("PACKED.ZIP");
  ASSERT_EQ(std::system(("cd '" + folders.Data("staging") + "' && zip -q '" + packed + "' PACKED.RWZ PACKED.IX").c_str()),
            0)
      << "Info-ZIP's zip is needed (package zip)";
  Start();
  TBrowser& w = Window();
  dialogs.ExpectMessage("This will ZIP the current cookbook (" + home + "), OK?", DialogResult::Cancel);
  PressKey('Z', ssCtrl);
  EXPECT_FALSE(There("HOME.ZIP"));
  dialogs.ExpectMessage("This will ZIP the current cookbook (" + home + "), OK?", DialogResult::OK);
  PressKey('Z', ssCtrl);
  ASSERT_TRUE(There("HOME.ZIP"));
  EXPECT_EQ(ZipListing(platform::ToOsPath(folders.Data("HOME.ZIP"))), "HOME.RWZ\nHOME.IX\n");
  EXPECT_EQ(storage::CookbookPath, home);
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 12");

  // The archive made elsewhere opens as the cookbook.
  Item("MarkAll1")->Click();
  dialogs.ExpectOpenFile(packed);
  PressKey('U', ssCtrl);
  EXPECT_EQ(storage::CookbookPath, folders.Data("PACKED.RWZ"));
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 7");
  EXPECT_EQ(storage::MarkCount, 0);
  EXPECT_TRUE(There("PACKED.RWZ"));

  // An archive without a cookbook: said, and the previous cookbook is open again.
  const std::string junk = folders.Data("JUNK.ZIP");
  WriteWholeFile(junk, "no archive");
  dialogs.ExpectOpenFile(junk).ExpectMessage(junk + " not a ZIP file or doesn't contain a JUNK.RWZ file...",
                                             DialogResult::OK);
  Item("Unzipacookbook1")->Click();
  EXPECT_EQ(storage::CookbookPath, folders.Data("PACKED.RWZ"));
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 7");
  EXPECT_FALSE(Application().Terminated());
}

// The engine restarts over the rebuilt files while the nutrient database window stands
// open beside it: the window lets go of its file first and takes it up again after, so
// its list and import work on a live file, never one the engine closed behind its back.
TEST_F(CookbookCommandsTest, RebuildKeepsTheNutrientWindowOnALiveFile) {
  Start();
  dialogs.ExpectMessage("Nutritional database doesn't exist. Create?", DialogResult::Yes);
  ASSERT_NE(USDA, nullptr);
  USDA->Show();
  ProcessPending();
  ASSERT_TRUE(USDA->Database().IsOpen());
  const storage::IsamFileBlockPtr before = USDA->Database().FileBlock();

  dialogs.ExpectMessage("Pack the database and rebuild the Index file?", DialogResult::Yes)
      .ExpectMessage("Database rebuilt and re-keyed.", DialogResult::OK);
  Item("Rebuild1")->Click();
  ASSERT_TRUE(USDA->Database().IsOpen());
  EXPECT_EQ(storage::BTUsedKeys(USDA->Database().FileBlock(), 1), 0);
  EXPECT_TRUE(storage::IsamStatus.Ok) << "file block " << before << " left behind";
  EXPECT_TRUE(USDA->FvcBrowser1->Ready());

  // Importing without a table says so and leaves the window on its database.
  dialogs.ExpectMessage("Unable to open ABBREV.TXT\rMake sure it's in the " + DataDir() + " folder\rand try again...",
                        DialogResult::OK);
  USDA->Import1->Click();
  EXPECT_TRUE(USDA->FvcBrowser1->Ready());
  EXPECT_EQ(USDA->tmp->Caption(), "Entries: 0");
  USDA->Hide();
  EXPECT_EQ(Recipes(), 12);
}

TEST_F(CookbookCommandsTest, RebuildStoppedHalfWayKeepsEveryRecipe) {
  MakeBook("BIG.RWZ", testing::SearchRecipes(3000));
  Start();
  dialogs.ExpectOpenFile(folders.Data("BIG.RWZ"));
  Item("Open1")->Click();
  TStatForm& stat = *program->StatForm;
  bool stopped = false;
  std::function<void()> pressStop = [&] {
    if (!stat.Visible()) {
      WhenIdle(pressStop);
      return;
    }
    stopped = true;
    Click(stat.BitBtn1);
  };
  WhenIdle(pressStop);
  dialogs.ExpectMessage("Pack the database and rebuild the Index file?", DialogResult::Yes)
      .ExpectMessage("Unable to re-build the database.", DialogResult::OK);
  Item("Rebuild1")->Click();
  ASSERT_TRUE(stopped);
  // Stopped in its data pass, the rebuild put the book back as it was, index and all: it
  // opens again without a question, and every recipe is there.
  ASSERT_FALSE(Application().Terminated());
  ASSERT_NE(storage::CookbookFileBlock, nullptr);
  EXPECT_EQ(Recipes(), 3000);
  EXPECT_EQ(Window().Panel3->Caption(), "Recipes: 3000");
}

// Each command that closes the cookbook, when neither the cookbook asked for nor the
// previous one can be opened: its message, and the program ends.
struct EndingCase {
  const char* name;
  std::function<void(CookbookCommandsTest&, ScriptedDialogs&, const std::string& junk)> script;
  const char* command;
  std::string ending;  // "" for the reopen message naming HOME.RWZ
};

class CookbookCommandEndings : public CookbookCommandsTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(CookbookCommandEndings, ProgramEndsWhenNoCookbookCanBeOpened) {
  const EndingCase& c = GetParam();
  Start();
  // The open cookbook's files vanish and only a damaged archive of it is left.
  fs::remove(home);
  fs::remove(folders.Data("HOME.IX"));
  WriteWholeFile(folders.Data("HOME.ZIP"), "damaged");
  const std::string junk = folders.Data("JUNK.ZIP");
  WriteWholeFile(junk, "no archive");
  c.script(*this, dialogs, junk);
  dialogs.ExpectMessage(folders.Data("HOME.ZIP") + " not a ZIP file or doesn't contain a HOME.RWZ file...",
                        DialogResult::OK)
      .ExpectMessage(c.ending.empty() ? "Unable to reopen " + home + ", try restarting..." : c.ending,
                     DialogResult::OK);
  Item(c.command)->Click();
  EXPECT_TRUE(Application().Terminated());
  EXPECT_EQ(storage::CookbookFileBlock, nullptr);
  EXPECT_EQ(Window().FvcBrowser1->BrowseList(), nullptr);
}

const auto kJunkPicked = [](CookbookCommandsTest&, ScriptedDialogs& d, const std::string& junk) {
  d.ExpectOpenFile(junk).ExpectMessage(junk + " not a ZIP file or doesn't contain a JUNK.RWZ file...",
                                       DialogResult::OK);
};

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, CookbookCommandEndings,
    ::testing::Values(
        EndingCase{"Open", kJunkPicked, "Open1", ""},
        EndingCase{"Unzip", kJunkPicked, "Unzipacookbook1", "Unable to open previous cookbook, try restarting..."},
        EndingCase{"NewCancelled",
                   [](CookbookCommandsTest&, ScriptedDialogs& d, const std::string&) { d.ExpectSaveFile(std::nullopt); },
                   "New1", "Unable to reopen previous cookbook, try restartring."},
        EndingCase{"Zip",
                   [](CookbookCommandsTest& t, ScriptedDialogs& d, const std::string&) {
                     d.ExpectMessage("This will ZIP the current cookbook (" + t.Home() + "), OK?", DialogResult::OK);
                   },
                   "PKZIPacookbook1", "Unable to reopen the cookbook, try restarting..."}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
