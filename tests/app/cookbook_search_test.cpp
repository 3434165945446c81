// The search across a folder of twenty cookbooks with the program's zip kit: loose and
// packed books, a book both loose and packed, an empty one, a damaged one and the
// nutrient database, which is never searched.
#include "app/cookbook_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cookbook_zip.h"
#include "app/search_result_open.h"
#include "platform/base/paths.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace storage;
using namespace storage::testing;

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::vector<std::string> lines;
  std::string text = all.str(), line;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

class CookbookSearchTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    components_ = std::make_unique<app::CookbookComponents>();
    components_->Install();
    folder_ = platform::ToOsPath(Data(""));
    folder_.pop_back();
  }
  void TearDown() override {
    StoreTest::TearDown();
    components_.reset();
  }
  // Book `name` with `count` recipes; every third one is a soup. Returns the soups.
  std::vector<std::string> Book(const std::string& name, int count) {
    std::vector<TRecipeRec> list;
    std::vector<std::string> soups;
    for (int i = 0; i < count; ++i) {
      const std::string n = (i % 3 ? "Pie " : "Soup ") + name + " " + std::to_string(i);
      list.push_back(MakeRecipe(n, "Cat", "Main"));
      if (i % 3 == 0) soups.push_back(n);
    }
    MakeCookbook(Data(name + ".RWZ"), list);
    return soups;
  }
  void Pack(const std::string& base, bool keepLoose) {
    CookbookZipKit& zip = *StoreServices().Zip;
    zip.SetBaseDirectory(Data(""));
    zip.SetFileName(Data(base + ".ZIP"));
    zip.AddFiles(base + ".RWZ");
    zip.AddFiles(base + ".IX");
    zip.Save();
    if (!keepLoose) {
      fs::remove(folder_ + "/" + base + ".RWZ");
      fs::remove(folder_ + "/" + base + ".IX");
    }
  }
  // The twenty books; the expected result lines.
  std::vector<std::string> MakeFolder() {
    std::vector<std::string> expected;
    auto expect = [&](const std::string& file, const std::vector<std::string>& soups) {
      for (const std::string& s : soups) expected.push_back(file + " -> " + s);
    };
    for (int i = 1; i <= 14; ++i) {
      const std::string name = "B" + std::to_string(100 + i);
      expect(name + ".RWZ", Book(name, 5 + i));
    }
    for (const char* name : {"Z15", "Z16", "Z17"}) {
      expect(std::string(name) + ".RWZ", Book(name, 7));
      Pack(name, false);
    }
    expect("BOTH18.RWZ", Book("BOTH18", 4));  // loose and packed: searched once
    Pack("BOTH18", true);
    Book("EMPTY19", 0);
    std::ofstream(folder_ + "/BAD20.RWZ", std::ios::binary) << std::string(3000, '\x7f');
    std::ofstream(folder_ + "/BAD20.IX", std::ios::binary) << std::string(3000, '\x11');
    Book("USDA", 6);  // the nutrient database: soups there are never listed
    std::sort(expected.begin(), expected.end());
    return expected;
  }
  app::SearchCriteria Soups() {
    app::SearchCriteria c = app::BlankCriteria();
    c.Recipe.RecipeName = "soup";
    return c;
  }

  std::unique_ptr<app::CookbookComponents> components_;
  std::string folder_;
};

TEST_F(CookbookSearchTest, ResultsListExactlyTheMatches) {
  const std::vector<std::string> expected = MakeFolder();
  const std::string results = folder_ + "/results.txt";
  RecordingProgress progress;
  std::vector<int> percents;
  const app::CookbookSearchResult r = app::SearchCookbookFolder(Soups(), true, folder_, results, &progress,
                                                                [&](int p) { percents.push_back(p); });
  ASSERT_TRUE(r.ResultsWritten);
  // The meter starts each book at 0 and climbs to 100 in every book it could walk (all
  // but the empty one and the damaged one).
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.front(), 0);
  for (size_t i = 1; i < percents.size(); ++i) {
    EXPECT_LE(percents[i], 100);
    if (percents[i] < percents[i - 1]) {
      EXPECT_EQ(percents[i], 0) << "at " << i;
    }
  }
  EXPECT_EQ(std::count(percents.begin(), percents.end(), 100), 18);
  EXPECT_FALSE(r.Stopped);
  EXPECT_EQ(r.Matches, int(expected.size()));
  const std::vector<std::string> lines = ReadLines(results);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], app::kResultsHeading);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");
  std::vector<std::string> found, failures;
  for (size_t i = 3; i < lines.size(); ++i)
    (lines[i].find(" <> ") != std::string::npos ? failures : found).push_back(lines[i]);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
  ASSERT_EQ(failures.size(), 1u);  // the damaged book only; the empty one is no failure
  EXPECT_EQ(failures[0].rfind("BAD20.RWZ <> ", 0), 0u) << failures[0];
  const auto& searched = r.Searched;
  EXPECT_EQ(std::count(searched.begin(), searched.end(), "BOTH18.RWZ"), 1);
  EXPECT_EQ(std::count(searched.begin(), searched.end(), "USDA.RWZ"), 0);
  EXPECT_EQ(searched.size(), 20u);
  // Nothing extracted stays behind, neither here nor in a scratch folder.
  EXPECT_FALSE(fs::exists(folder_ + "/Z15.RWZ"));
  for (const auto& e : fs::recursive_directory_iterator(folder_))
    EXPECT_EQ(e.path().filename().string().find("booksearch"), std::string::npos) << e.path();
}

TEST_F(CookbookSearchTest, WithoutZippedAndStop) {
  const std::vector<std::string> expected = MakeFolder();
  const std::string results = folder_ + "/results.txt";
  const app::CookbookSearchResult loose =
      app::SearchCookbookFolder(Soups(), false, folder_, results, nullptr);
  EXPECT_EQ(loose.Matches, int(expected.size()) - 9);  // three packed books of three soups
  RecordingProgress progress;
  progress.stopAfter = 3;
  const app::CookbookSearchResult stopped =
      app::SearchCookbookFolder(Soups(), true, folder_, results, &progress);
  EXPECT_TRUE(stopped.Stopped);
  EXPECT_EQ(stopped.Searched.size(), 1u);
  EXPECT_FALSE(app::SearchCookbookFolder(Soups(), true, folder_, folder_ + "/no/such/r.txt",
                                         nullptr).ResultsWritten);
}

// Books stored in reverse name order; one record of the first damaged in place. The
// results list each book in name order, and a damaged record ends its book after the
// matches before it, with the reason; the next book is searched as usual.
TEST_F(CookbookSearchTest, DamagedRecordEndsItsBookInNameOrder) {
  auto reversed = [](const std::string& book) {
    std::vector<TRecipeRec> list;
    for (int i = 9; i >= 1; --i) list.push_back(MakeRecipe("Soup " + book + " " + std::to_string(i), "Cat", "Main"));
    return list;
  };
  struct Damage {
    const char* reason;
    size_t at;  // offset in the record's first slot
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"GetVariableRec Error", 1020, {0xFF, 0x7F, 0, 0}},                  // link past the file
      {"Unable to read, format error", 180, {0, 4, 50, 0, 0xE0, 0x1F}},  // directions past the end
      {"Earlier format, convert first", 127, {'d'}},
  };
  const std::string results = folder_ + "/results.txt";
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.reason);
    MakeCookbook(Data("DMG.RWZ"), reversed("D"));
    MakeCookbook(Data("OK.RWZ"), reversed("K"));
    IsamFileBlockPtr fb = nullptr;
    BTOpenFileBlock(fb, Data("DMG.RWZ"), true, false, false, false);
    ASSERT_EQ(IsamStatus.Ok, 1);
    int32_t ref = 0;
    std::string key;
    BTClearKey(fb, 1);
    for (int i = 0; i < 5; ++i) BTNextKey(fb, 1, ref, key);  // "Soup D 5"
    ASSERT_EQ(IsamStatus.Ok, 1);
    BTCloseFileBlock(fb);
    std::fstream book(folder_ + "/DMG.RWZ", std::ios::binary | std::ios::in | std::ios::out);
    book.seekp(std::streamoff(ref) * kCookbookRecordLength + std::streamoff(d.at));
    book.write(reinterpret_cast<const char*>(d.bytes.data()), std::streamsize(d.bytes.size()));
    book.close();

    const app::CookbookSearchResult r = app::SearchCookbookFolder(Soups(), false, folder_, results, nullptr);
    std::vector<std::string> expected = {app::kResultsHeading, "", ""};
    for (int i = 1; i <= 4; ++i) expected.push_back("DMG.RWZ -> Soup D " + std::to_string(i));
    expected.push_back(std::string("DMG.RWZ <> ") + d.reason);
    for (int i = 1; i <= 9; ++i) expected.push_back("OK.RWZ -> Soup K " + std::to_string(i));
    EXPECT_EQ(ReadLines(results), expected);
    EXPECT_EQ(r.Matches, 13);
  }
}

TEST_F(CookbookSearchTest, CommandReopensBookAndResultsOpenTheirRecipes) {
  MakeFolder();
  const std::string longName(40, 'L');
  MakeCookbook(Data("LONG.RWZ"), {MakeRecipe(longName + " soup A", "Cat", "Main"),
                                  MakeRecipe(longName + " soup B", "Cat", "Main")});
  CookbookPath = "B101.RWZ";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  const app::CookbookSearchResult r = app::SearchAcrossCookbooks(Soups(), nullptr);
  EXPECT_GT(r.Matches, 0);
  ASSERT_NE(CookbookFileBlock, nullptr);  // open again after the search
  EXPECT_EQ(CookbookPath, "B101.RWZ");
  const auto lines = ReadLines(app::ResultsFilePath());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LONG.RWZ -> " + longName + " soup B"),
            lines.end());

  struct Case {
    std::string line;
    app::ResultOpen outcome;
    std::string recipe;
  };
  const Case cases[] = {
      {app::kResultsHeading, app::ResultOpen::NotARecipeLine, ""},
      {"BAD20.RWZ <> Unable to open", app::ResultOpen::NotARecipeLine, ""},
      {"B101.RWZ -> Soup B101 3", app::ResultOpen::Opened, "Soup B101 3"},
      {"Z16.RWZ -> Soup Z16 6", app::ResultOpen::Opened, "Soup Z16 6"},  // packed book
      {"LONG.RWZ -> " + longName + " soup B", app::ResultOpen::Opened, longName + " soup B"},
      {"LONG.RWZ -> " + longName + " soup C", app::ResultOpen::RecipeGone, ""},
      {"USDA.RWZ -> Soup USDA 0", app::ResultOpen::NutrientBook, ""},
      {"GONE.RWZ -> Soup", app::ResultOpen::BookMissing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const app::ResultTarget t = app::OpenResultLine(c.line);
    EXPECT_EQ(t.Outcome, c.outcome) << t.Message;
    if (c.outcome == app::ResultOpen::Opened) {
      EXPECT_EQ(CurRecipe.RecipeName.str(), c.recipe);
      EXPECT_NE(t.Reference, 0);
    } else {
      EXPECT_FALSE(t.Message.empty());
    }
  }
  CloseCookbook();
}

// Books whose file names hold letters beyond ASCII, loose and packed: the results name
// them in the program's text, so the viewer finds and opens them from their lines.
TEST_F(CookbookSearchTest, AccentedBookNamesAreListedAsTheViewerOpensThem) {
  const std::string loose = "K\xDC" "CHE";  // "KÜCHE" in the program's text
  const std::string packed = "CR\xC8ME";
  Book(loose, 4);
  Book(packed, 4);
  Pack(packed, false);
  CookbookPath = "B101.RWZ";
  Book("B101", 1);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  app::SearchCriteria zipped = Soups();
  zipped.MarkedOnly = true;  // "Zipped"
  EXPECT_EQ(app::SearchAcrossCookbooks(zipped, nullptr).Matches, 5);
  const auto lines = ReadLines(app::ResultsFilePath());
  for (const std::string& line : {loose + ".RWZ -> Soup " + loose + " 3", packed + ".RWZ -> Soup " + packed + " 0"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end());
    const app::ResultTarget t = app::OpenResultLine(line);
    ASSERT_EQ(t.Outcome, app::ResultOpen::Opened) << t.Message;
    EXPECT_EQ(CurRecipe.RecipeName.str(), line.substr(line.find(" -> ") + 4));
  }
  CloseCookbook();
}

}  // namespace
