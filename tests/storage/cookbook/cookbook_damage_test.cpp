// Opening cookbooks damaged on disk and cookbooks whose rebuild was killed: every recipe
// that can be read comes back through the rebuild the open offers, the recipes lost are
// counted to the user, the questions come to an end whatever the answers, and no
// scratch index of a killed rebuild is left once the book was opened again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>

#include "platform/base/winfile.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/engine_rebuilder.h"
#include "storage/engine/rebuild.h"
#include "tests/storage/cookbook/store_test_support.h"
#include "tests/storage/engine/test_support.h"

namespace storage::testing {
namespace {

namespace fs = std::filesystem;
using platform::DialogResult;

constexpr int kRecipes = 200;
constexpr const char* kDefective = "Index file is defective.  Rebuild?";
constexpr size_t kSection = kCookbookRecordLength;
constexpr size_t kFormatOffset = 126;  // the length byte of the format letter
constexpr size_t kKeyHeaderItemsPerPage = 26;

std::string PickAnother(int error, const std::string& path) {
  return std::to_string(error) + " Unable to open " + path + ".\r" +
         "Would you like to pick a different cookbook file?";
}

std::string CameBack(int listed, size_t back) {
  return "The index listed " + std::to_string(listed) + " recipes; " + std::to_string(back) +
         " came back.";
}

std::string Kept(const std::string& kept) { return "The old data file is kept as " + kept + "."; }

std::string LeftOut(int n, const std::string& kept) {
  return CameBack(kRecipes, size_t(kRecipes - n)) + "\r" + std::to_string(n) +
         (n == 1 ? " recipe could not be read and was left out.\r"
                 : " recipes could not be read and were left out.\r") +
         Kept(kept);
}

void PutI32At(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  std::memcpy(&bytes[at], &value, 4);
}

// The cookbook's index: blocks of four key pages, key 1's page first.
constexpr size_t kIndexPage = 6 + 62 * (kCookbookKeyLength + 9);
constexpr size_t kIndexBlock = kCookbookKeyCount * kIndexPage;
constexpr size_t kEntriesOffset = 22;  // of a key header
constexpr size_t kItemStride = kCookbookKeyLength + 9;

// The name stored in the first section at `slot` of a raw data file.
std::string NameAt(const std::vector<uint8_t>& data, int32_t slot) {
  const uint8_t* s = &data[size_t(slot) * kSection];
  return std::string(reinterpret_cast<const char*>(s + 5), std::min<size_t>(s[4], 70));
}

// A continuation slot whose first data bytes are zero (without its marker it reads as a
// record), and the name of the recipe it belongs to.
struct Continuation {
  int32_t slot = 0;
  std::string owner;
};
Continuation ZeroLedContinuation(const std::vector<uint8_t>& data) {
  const int32_t slots = int32_t(data.size() / kSection);
  for (int32_t first = 1; first < slots; ++first) {
    if (GetI32Of(data, size_t(first) * kSection) != 0) continue;
    for (int32_t link = GetI32Of(data, size_t(first) * kSection + kSection - 4); link != 0;
         link = GetI32Of(data, size_t(link) * kSection + kSection - 4))
      if (data[size_t(link) * kSection] == 1 && GetI32Of(data, size_t(link) * kSection) == 1)
        return {link, NameAt(data, first)};
  }
  return {};
}

// A dialog service that answers Yes (or OK) to every message and cancels the open dialog,
// as a user who accepts everything offered; it gives up after `limit` questions.
class YesToEverything : public platform::ScriptedDialogs {
 public:
  explicit YesToEverything(int limit) : limit_(limit) {}
  DialogResult MessageBox(const std::string& text, const std::string&, platform::MessageKind,
                          platform::MessageButtons buttons) override {
    asked.push_back(text);
    if (int(asked.size()) > limit_) throw std::runtime_error("the questions do not end");
    return buttons == platform::MessageButtons::OK ? DialogResult::OK : DialogResult::Yes;
  }
  std::optional<std::string> OpenFile(const platform::FileDialogOptions&) override {
    asked.push_back("<open dialog>");
    return std::nullopt;
  }
  std::vector<std::string> asked;

 private:
  int limit_;
};

// A rebuild whose passes report success and change nothing: a cure that does not take.
class IneffectiveRebuilder : public CookbookRebuilder {
 public:
  bool RebuildDataFile(const std::string&, int32_t, int32_t, const RecordConverter&, int32_t, bool,
                       const RebuildProgressHook&, const RecordCheck&) override {
    return true;
  }
  bool RebuildIndexFile(const std::string&, int, const IsamKeyDescrArr&, bool&, bool,
                        const RecordKeyBuilder&, bool, const RebuildProgressHook&) override {
    return true;
  }
};

class DamageTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    StoreServices().Rebuilder = &engine_;
    std::vector<TRecipeRec> list;
    for (int i = 0; i < kRecipes; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Recipe %03d", i);
      names_.push_back(name);
      list.push_back(MakeRecipe(name, "Cat " + std::to_string(i % 5), "Main", 3 + (i * 7) % 48,
                                "A note", std::string(size_t(40 + (i * 131) % 2500), 'd')));
    }
    MakeCookbook(Data("BOOK.RWZ"), list);
    CookbookPath = "BOOK.RWZ";
  }

  // Names of the recipes the open book lists under key 1, each read whole, sorted.
  std::vector<std::string> ReadableNames() {
    std::vector<std::string> names;
    for (const KeyedRecipe& k : ReadByFirstKey(CookbookFileBlock))
      names.push_back(k.Read ? k.Recipe.RecipeName.str() : "<unreadable " + std::to_string(k.Ref) + ">");
    std::sort(names.begin(), names.end());
    return names;
  }

  // Names of the recipes whose every section lies in the first `slots` slots of `data`.
  static std::vector<std::string> WholeWithin(const std::vector<uint8_t>& data, int32_t slots) {
    std::vector<std::string> names;
    for (int32_t first = 1; first < slots; ++first) {
      if (GetI32Of(data, size_t(first) * kSection) != 0) continue;
      bool whole = true;
      for (int32_t link = GetI32Of(data, size_t(first) * kSection + kSection - 4); link != 0 && whole;
           link = GetI32Of(data, size_t(link) * kSection + kSection - 4))
        whole = link < slots;
      if (whole) names.push_back(NameAt(data, first));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::string> NamesWithout(const std::string& lost) const {
    std::vector<std::string> names;
    for (const std::string& n : names_)
      if (n != lost) names.push_back(n);
    return names;
  }

  // The open book takes new recipes without overwriting any it holds.
  void ExpectNewRecipesAddUp(std::vector<std::string> expected) {
    for (int i = 0; i < 5; ++i) {
      CurRecipe = MakeRecipe("New " + std::to_string(i), "Cat", "Main", 20, "Note",
                             std::string(1500, 'n'));
      int32_t ref = 0;
      ASSERT_TRUE(InsertRecipe(ref));
      expected.push_back("New " + std::to_string(i));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ReadableNames(), expected);
  }

  // Opens the damaged book, answering the rebuild question Yes (and the message `said`
  // after it, when given): every recipe comes back, under every key.
  void ExpectRebuiltOnOpen(const std::string& said = "") {
    dialogs_->ExpectMessage(kDefective, DialogResult::Yes);
    if (!said.empty()) dialogs_->ExpectMessage(said, DialogResult::OK);
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    EXPECT_EQ(ReadableNames(), names_);
    EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  }

  // Opens the book again: it opens without a question.
  void ExpectCleanReopen(size_t recipes) {
    CloseCookbook();
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    EXPECT_EQ(ReadableNames().size(), recipes);
    EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
    CloseCookbook();
  }

  std::vector<std::string> ScratchLeft() const {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      if (e.path().filename().string().find("_REBUILD") != std::string::npos)
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    return left;
  }

  // See its definition, after the dying OS layer it uses.
  int KillAtEachWrite(const std::vector<uint8_t>& rwz, const std::vector<uint8_t>& ix,
                      const std::function<bool(const std::function<void()>& arm)>& change,
                      const std::string& changed, const std::vector<std::string>& expected);

  EngineRebuilder engine_;
  std::vector<std::string> names_;
};

// A damaged header of the data or the index file makes the open offer the rebuild, which
// gives every recipe back; the book then takes new recipes without losing old ones. A data
// file shorter than its header says may have lost records: it is kept, and that is said.
TEST_F(DamageTest, DamagedHeadersAreRebuiltFromTheRecords) {
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ")), ix = ReadWholeFile(Data("BOOK.IX"));
  struct Case {
    const char* what;
    bool index;
    size_t at;
    int32_t value;
    bool kept;
  } cases[] = {
      {"highest slot 5", false, 8, 5, false},
      {"highest slot past the end", false, 8, 100000, true},
      {"key count 200 (10060)", false, 16, 200, false},
      {"items per page 63 (10122)", true, kKeyHeaderItemsPerPage, 63, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = c.index ? ix : rwz;
    if (c.index) {
      damaged[c.at] = uint8_t(c.value);
      damaged[c.at + 1] = 0;
    } else {
      PutI32At(damaged, c.at, c.value);
    }
    WriteWholeFile(Data("BOOK.RWZ"), c.index ? rwz : damaged);
    WriteWholeFile(Data("BOOK.IX"), c.index ? damaged : ix);
    ASSERT_NO_FATAL_FAILURE(
        ExpectRebuiltOnOpen(c.kept ? CameBack(kRecipes, kRecipes) + "\r" + Kept(Data("BOOK.DMG")) : ""));
    EXPECT_EQ(FileThere(Data("BOOK.DMG")), c.kept);
    if (c.kept) {
      EXPECT_EQ(ReadWholeFile(Data("BOOK.DMG")), damaged);
    }
    fs::remove(Data("BOOK.DMG"));
    ExpectNewRecipesAddUp(names_);
    ExpectCleanReopen(names_.size() + 5);
  }
}

// The record length in the data header changed, to lengths that divide the file's size
// or not: the header is the damage, not the records. The rebuild reads the records with
// the book's own length and gives every one back.
TEST_F(DamageTest, AChangedRecordLengthIsRebuiltFromTheRecords) {
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ")), ix = ReadWholeFile(Data("BOOK.IX"));
  ASSERT_EQ(rwz.size() % 512, 0u) << "512-byte slots fit the book's size";
  for (const int32_t length : {512, 2048, 1056, 1000}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> damaged = rwz;
    PutI32At(damaged, 12, length);
    WriteWholeFile(Data("BOOK.RWZ"), damaged);
    WriteWholeFile(Data("BOOK.IX"), ix);
    ASSERT_NO_FATAL_FAILURE(ExpectRebuiltOnOpen());
    EXPECT_FALSE(FileThere(Data("BOOK.DMG")));
    ExpectCleanReopen(names_.size());
  }
}

// A rebuild killed between the end of its data pass and the removal of the ".SAV" file
// leaves the old records in BOOK.SAV, a complete new data file without keys "in use", and
// no index. The next open finishes the rebuild: every recipe comes back, once.
TEST_F(DamageTest, ARebuildKilledAfterItsDataPassIsFinishedByTheNextOpen) {
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ"));
  RebuildDataFile(Data("BOOK.RWZ"), kCookbookRecordLength, kCookbookRecordLength, nullptr, nullptr,
                  RebuildDefaultConvert, 0, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  const auto made = ReadWholeFile(Data("BOOK.RWZ"));
  ASSERT_GT(GetI32Of(made, 8), 0) << "the new data file holds the records";
  ASSERT_EQ(made[16], 0) << "and names no keys";
  ASSERT_EQ(made[20], 1) << "and is in use";
  fs::remove(Data("BOOK.IX"));
  WriteWholeFile(Data("BOOK.SAV"), rwz);

  ASSERT_NO_FATAL_FAILURE(ExpectRebuiltOnOpen());
  EXPECT_FALSE(FileThere(Data("BOOK.SAV")));
  ExpectCleanReopen(names_.size());
}

// One byte: the marker of a continuation section set to 0. The rebuild keeps no section
// that does not read as a recipe, says that one recipe was lost, and the book opens.
TEST_F(DamageTest, ContinuationWithoutItsMarkerCostsOnlyItsRecipe) {
  std::vector<uint8_t> rwz = ReadWholeFile(Data("BOOK.RWZ"));
  const Continuation c = ZeroLedContinuation(rwz);
  ASSERT_NE(c.slot, 0) << "the book holds a continuation that reads as a record without its marker";
  rwz[size_t(c.slot) * kSection] = 0;
  rwz[20] = 1;  // as the session that met the damage leaves it
  WriteWholeFile(Data("BOOK.RWZ"), rwz);

  dialogs_->ExpectMessage(kDefective, DialogResult::Yes)
      .ExpectMessage(LeftOut(1, Data("BOOK.DMG")), DialogResult::OK);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(ReadableNames(), NamesWithout(c.owner));
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  EXPECT_EQ(ReadWholeFile(Data("BOOK.DMG")), rwz) << "the lost recipe's bytes are kept";
  ExpectCleanReopen(kRecipes - 1);
}

// The index of an earlier copy of the book put back beside a data file that sessions
// changed since: recipes added, one added and removed again (the file's last slot free
// once more), a random run of adds and removes. The open offers the rebuild, which lists
// every recipe the data file holds, each under its own name.
TEST_F(DamageTest, AnIndexOlderThanItsDataFileOffersTheRebuild) {
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ")), earlierIndex = ReadWholeFile(Data("BOOK.IX"));
  const auto add = [](const std::string& name, size_t directions, std::vector<std::string>& all) {
    CurRecipe = MakeRecipe(name, "Cat", "Main", 5, "Note", std::string(directions, 'l'));
    int32_t ref = 0;
    EXPECT_TRUE(InsertRecipe(ref)) << name;
    all.push_back(name);
    return ref;
  };
  const auto remove = [](int32_t ref, const std::string& name, std::vector<std::string>& all) {
    CurRecipe = MakeRecipe(name, "Cat", "Main", 5);  // the keys are what a remove needs
    ASSERT_TRUE(RemoveRecipe(ref)) << name;
    all.erase(std::find(all.begin(), all.end(), name));
  };
  const struct {
    const char* what;
    std::function<void(std::vector<std::string>& all)> session;
  } sessions[] = {
      {"50 recipes added",
       [&](auto& all) {
         for (int i = 0; i < 50; ++i) add("Later " + std::to_string(100 + i), size_t(100 + i * 37), all);
       }},
      {"two added, a third added and removed again",
       [&](auto& all) {
         add("A0001", 300, all);
         add("A0002", 1800, all);
         remove(add("B0001", 2500, all), "B0001", all);
       }},
      {"a random run of adds and removes",
       [&](auto& all) {
         std::mt19937 rng(72);
         std::vector<std::pair<int32_t, std::string>> added;
         for (int i = 0; i < 40; ++i) {
           if (!added.empty() && rng() % 3 == 0) {
             const size_t at = rng() % added.size();
             remove(added[at].first, added[at].second, all);
             added.erase(added.begin() + long(at));
           } else {
             const std::string name = "Random " + std::to_string(i);
             added.push_back({add(name, size_t(rng() % 3000), all), name});
           }
         }
       }},
  };
  for (const auto& s : sessions) {
    SCOPED_TRACE(s.what);
    WriteWholeFile(Data("BOOK.RWZ"), rwz);
    WriteWholeFile(Data("BOOK.IX"), earlierIndex);
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    std::vector<std::string> all = names_;
    s.session(all);
    CloseCookbook();
    std::sort(all.begin(), all.end());
    WriteWholeFile(Data("BOOK.IX"), earlierIndex);

    dialogs_->ExpectMessage(kDefective, DialogResult::Yes);
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    EXPECT_EQ(dialogs_->Pending(), 0u);
    EXPECT_EQ(ReadableNames(), all);
    EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
    EXPECT_FALSE(FileThere(Data("BOOK.DMG")));
    ExpectCleanReopen(all.size());
  }
}

// One bit of a recipe's lead word set, then a crash: the lead reads as a link to a free
// slot, as a continuation's marker, or as neither (a link past the file's end, or below
// -1), but the index lists the slot and the record reads whole. The rebuild the open
// offers brings it back, and nothing is lost.
TEST_F(DamageTest, ARecipeWhoseLeadWordLostItsZerosComesBack) {
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ")), ix = ReadWholeFile(Data("BOOK.IX"));
  const int32_t ref = GetI32Of(ix, kIndexBlock + 6 + 4 * kItemStride);  // the fifth entry's recipe
  ASSERT_EQ(GetI32Of(rwz, size_t(ref) * kSection), 0);
  const struct {
    size_t byte;
    int bit;
  } flips[] = {{0, 0}, {0, 1}, {0, 4}, {1, 0}, {1, 3}, {1, 5}, {1, 7}, {2, 0}, {2, 3},
               {2, 5}, {2, 7}, {3, 0}, {3, 3}, {3, 5}, {3, 7}};
  for (const auto& flip : flips) {
    SCOPED_TRACE("byte " + std::to_string(flip.byte) + ", bit " + std::to_string(flip.bit));
    std::vector<uint8_t> damaged = rwz;
    damaged[size_t(ref) * kSection + flip.byte] = uint8_t(1 << flip.bit);
    damaged[20] = 1;  // as a session that died leaves it
    WriteWholeFile(Data("BOOK.RWZ"), damaged);
    WriteWholeFile(Data("BOOK.IX"), ix);
    ASSERT_NO_FATAL_FAILURE(ExpectRebuiltOnOpen());
    EXPECT_FALSE(FileThere(Data("BOOK.DMG")));
    CloseCookbook();
  }
  // Its section's count damaged as well: the recipe cannot be read, and is counted lost.
  std::vector<uint8_t> damaged = rwz;
  damaged[size_t(ref) * kSection] = 2;
  damaged[size_t(ref) * kSection + kSection - 6] = 0xff;
  damaged[size_t(ref) * kSection + kSection - 5] = 0xff;
  damaged[20] = 1;
  WriteWholeFile(Data("BOOK.RWZ"), damaged);
  WriteWholeFile(Data("BOOK.IX"), ix);
  dialogs_->ExpectMessage(kDefective, DialogResult::Yes)
      .ExpectMessage(LeftOut(1, Data("BOOK.DMG")), DialogResult::OK);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(ReadableNames().size(), size_t(kRecipes - 1));
  EXPECT_EQ(ReadWholeFile(Data("BOOK.DMG")), damaged);
  CloseCookbook();
}

// A data file cut short, even to its header, loses the recipes past the cut: the rebuild
// says how many the index listed and how many came back, and keeps the cut file.
TEST_F(DamageTest, ACutDataFileSaysWhatCameBackAndKeepsTheCutFile) {
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ")), ix = ReadWholeFile(Data("BOOK.IX"));
  const struct {
    const char* what;
    size_t size;
  } cuts[] = {{"to half its size", rwz.size() / 2}, {"to its header", kSection}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.what);
    const std::vector<uint8_t> damaged(rwz.begin(), rwz.begin() + long(cut.size));
    WriteWholeFile(Data("BOOK.RWZ"), damaged);
    ASSERT_EQ(::chmod(Data("BOOK.RWZ").c_str(), 06640), 0);  // set-id bits go with no copy
    WriteWholeFile(Data("BOOK.IX"), ix);
    fs::remove(Data("BOOK.DMG"));
    const std::vector<std::string> whole = WholeWithin(rwz, int32_t(cut.size / kSection));
    YesToEverything user(5);
    CookbookPath = "BOOK.RWZ";
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    ASSERT_EQ(user.asked.size(), 2u) << ::testing::PrintToString(user.asked);
    EXPECT_EQ(user.asked[0], kDefective);
    EXPECT_EQ(user.asked[1].substr(0, CameBack(kRecipes, whole.size()).size() + 1),
              CameBack(kRecipes, whole.size()) + "\r");
    EXPECT_NE(user.asked[1].find(Kept(Data("BOOK.DMG"))), std::string::npos) << user.asked[1];
    EXPECT_EQ(ReadWholeFile(Data("BOOK.DMG")), damaged);
    struct stat kept {};
    ASSERT_EQ(::stat(Data("BOOK.DMG").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadableNames(), whole);
    EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
    CloseCookbook();
  }
}

// A book of today cut to a few kilobytes, whole slots or not: the open offers its
// rebuild, never the conversion of the earlier format, though the few records left,
// read in the earlier format's half-size sections, pass for more earlier recipes than
// they make recipes of today. What is whole before the cut comes back.
TEST_F(DamageTest, ABookCutToAFewKilobytesIsRebuiltNotConverted) {
  std::vector<TRecipeRec> list;
  for (int i = 0; i < 60; ++i)
    list.push_back(MakeRecipe("Dish " + std::to_string(100 + i), "Cat", "Main", 30, "A note", std::string(700, 'd')));
  MakeCookbook(Data("SHORT.RWZ"), list);
  const auto rwz = ReadWholeFile(Data("SHORT.RWZ")), ix = ReadWholeFile(Data("SHORT.IX"));
  for (const size_t size : {2048, 3411, 4096, 5041, 6000, 8000, 10240}) {
    SCOPED_TRACE(size);
    WriteWholeFile(Data("SHORT.RWZ"), std::vector<uint8_t>(rwz.begin(), rwz.begin() + long(size)));
    WriteWholeFile(Data("SHORT.IX"), ix);
    fs::remove(Data("SHORT.DMG"));
    YesToEverything user(5);
    CookbookPath = "SHORT.RWZ";
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    ASSERT_FALSE(user.asked.empty());
    EXPECT_EQ(user.asked[0], kDefective);
    EXPECT_EQ(BTRecordLength(CookbookFileBlock), int32_t(kSection));
    std::vector<std::string> names;
    for (const KeyedRecipe& k : ReadByFirstKey(CookbookFileBlock)) names.push_back(k.Recipe.RecipeName.str());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, WholeWithin(rwz, int32_t(size / kSection)));
    CloseCookbook();
  }
}

// Zeros after the last slot (what a crash can leave) cost no recipe and keep no file.
TEST_F(DamageTest, ZerosAfterTheLastRecordAreNoLoss) {
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ")), ix = ReadWholeFile(Data("BOOK.IX"));
  for (const size_t zeros : {size_t(8192), size_t(1) << 20}) {
    SCOPED_TRACE(zeros);
    std::vector<uint8_t> damaged = rwz;
    damaged.resize(rwz.size() + zeros, 0);
    WriteWholeFile(Data("BOOK.RWZ"), damaged);
    WriteWholeFile(Data("BOOK.IX"), ix);
    ASSERT_NO_FATAL_FAILURE(ExpectRebuiltOnOpen());
    EXPECT_FALSE(FileThere(Data("BOOK.DMG")));
    CloseCookbook();
  }
}

// Damage that the headers' checks do not see: a zeroed run in the first index page, a
// wrong entry count, a free chain starting at a recipe. The open offers the rebuild, every
// recipe comes back under every key, and new recipes go in.
TEST_F(DamageTest, DamageInsideTheIndexOrFreeChainOffersTheRebuild) {
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ")), ix = ReadWholeFile(Data("BOOK.IX"));
  // Key 1's page 1, the first page of the index, is its first leaf once the index grew.
  const size_t page = kIndexBlock;
  ASSERT_EQ(GetI32Of(ix, page + 2), 0) << "key 1's page 1 is a leaf";
  const int32_t live = GetI32Of(ix, page + 6 + 4 * kItemStride);  // the fifth entry's recipe
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>& data, std::vector<uint8_t>& index)> damage;
  } cases[] = {
      {"512 zero bytes in a page",
       [&](auto&, auto& index) { std::fill_n(index.begin() + long(page + 600), 512, 0); }},
      {"key 1 counts 999 entries", [&](auto&, auto& index) { PutI32At(index, kEntriesOffset, 999); }},
      {"the free chain starts at a recipe",
       [&](auto& data, auto&) {
         PutI32At(data, 0, live);
         PutI32At(data, 4, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> data = rwz, index = ix;
    c.damage(data, index);
    WriteWholeFile(Data("BOOK.RWZ"), data);
    WriteWholeFile(Data("BOOK.IX"), index);
    ASSERT_NO_FATAL_FAILURE(ExpectRebuiltOnOpen());
    EXPECT_FALSE(FileThere(Data("BOOK.DMG")));
    ExpectNewRecipesAddUp(names_);
    CloseCookbook();
  }
}

// A free chain that loops, or leads into a recipe in use, with a count of free slots
// that matches it or claims more. The open reads only the chain's head, so that a book
// of many free slots opens as fast as one of none; adds take the chain's free slots until
// the one that would take a slot in use fails, changing no saved recipe. The book is then
// marked: the next open offers the rebuild, which keeps the recipes saved and added, and
// afterwards new recipes go in without changing a saved one.
TEST_F(DamageTest, AFreeChainThatLoopsOrLeadsIntoARecipeIsRebuiltBeforeAnAddTakesASlot) {
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  for (int n = 0; n < 3; ++n) {
    const KeyedRecipe first = ReadByFirstKey(CookbookFileBlock).front();
    CurRecipe = first.Recipe;
    ASSERT_TRUE(first.Read && RemoveRecipe(first.Ref));
  }
  const int32_t live = ReadByFirstKey(CookbookFileBlock)[10].Ref;
  CloseCookbook();
  const std::vector<std::string> kept(names_.begin() + 3, names_.end());
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ")), ix = ReadWholeFile(Data("BOOK.IX"));
  const int32_t head = GetI32Of(rwz, 0), free = GetI32Of(rwz, 4);
  ASSERT_GE(free, 2);
  int32_t last = head;
  while (GetI32Of(rwz, size_t(last) * kSection) != -1) last = GetI32Of(rwz, size_t(last) * kSection);
  const struct {
    const char* what;
    int32_t slot, link, count;
  } cases[] = {
      {"the last free slot leads back to the first", last, head, free},
      {"the same loop, counted as more free slots", last, head, free + 4},
      {"a free slot leads to a saved recipe", head, live, free},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = rwz;
    PutI32At(damaged, size_t(c.slot) * kSection, c.link);
    PutI32At(damaged, 4, c.count);
    WriteWholeFile(Data("BOOK.RWZ"), damaged);
    WriteWholeFile(Data("BOOK.IX"), ix);
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    EXPECT_EQ(ReadableNames(), kept);
    std::vector<std::string> saved = kept;
    bool failed = false;
    for (int i = 0; i <= free && !failed; ++i) {
      const std::string name = "Added " + std::to_string(i);
      CurRecipe = MakeRecipe(name, "Cat", "Main", 20, "Note", std::string(1500, 'n'));
      int32_t ref = 0;
      failed = !InsertRecipe(ref);
      if (!failed) saved.push_back(name);
    }
    ASSERT_TRUE(failed) << "an add met the damage";
    EXPECT_EQ(IsamStatus.Error, kIsamFreeChainBroken);
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(ReadableNames(), saved);
    CloseCookbook();
    EXPECT_EQ(dialogs_->Pending(), 0u);
    dialogs_->ExpectMessage(kDefective, DialogResult::Yes);
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    EXPECT_EQ(ReadableNames(), saved);
    ExpectNewRecipesAddUp(saved);
    CloseCookbook();
    EXPECT_EQ(dialogs_->Pending(), 0u);
  }
}

// A page of one key copied over the root or another leaf, a leaf's count lowered by one,
// two leaves swapped: in a tree of two levels the open sees it without a walk, offers the
// rebuild, and every recipe comes back under every key.
TEST_F(DamageTest, DisorderedIndexPagesOfEveryKeyOfferTheRebuild) {
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ")), ix = ReadWholeFile(Data("BOOK.IX"));
  const auto pageAt = [](int key, int32_t page) {
    return size_t(page) * kIndexBlock + size_t(key - 1) * kIndexPage;
  };
  const auto copyPage = [](std::vector<uint8_t>& index, size_t from, size_t to) {
    std::copy_n(index.begin() + long(from), kIndexPage, index.begin() + long(to));
  };
  struct Damage {
    const char* what;
    void (*apply)(std::vector<uint8_t>& index, size_t root, size_t leaf0, size_t leaf1);
  };
  static const auto copy = copyPage;
  const Damage damages[] = {
      {"a leaf over the root",
       [](auto& index, size_t root, size_t leaf0, size_t) { copy(index, leaf0, root); }},
      {"a leaf over another",
       [](auto& index, size_t, size_t leaf0, size_t leaf1) { copy(index, leaf0, leaf1); }},
      {"a leaf's count lowered by one",
       [](auto& index, size_t, size_t, size_t leaf1) { --index[leaf1]; }},
      {"two leaves swapped",
       [](auto& index, size_t, size_t leaf0, size_t leaf1) {
         std::swap_ranges(index.begin() + long(leaf0), index.begin() + long(leaf0 + kIndexPage),
                          index.begin() + long(leaf1));
       }},
  };
  for (int key = 1; key <= 3; ++key) {
    const size_t header = size_t(key - 1) * kIndexPage;
    const size_t root = pageAt(key, GetI32Of(ix, header + 16));
    ASSERT_NE(GetI32Of(ix, root + 2), 0) << "key " << key << ": the root has leaves below it";
    const size_t leaf0 = pageAt(key, GetI32Of(ix, root + 2));
    const size_t leaf1 = pageAt(key, GetI32Of(ix, root + 6 + 4));  // the first item's right child
    ASSERT_EQ(GetI32Of(ix, leaf0 + 2), 0);
    ASSERT_EQ(GetI32Of(ix, leaf1 + 2), 0);
    for (const Damage& d : damages) {
      SCOPED_TRACE("key " + std::to_string(key) + ": " + d.what);
      std::vector<uint8_t> index = ix;
      d.apply(index, root, leaf0, leaf1);
      WriteWholeFile(Data("BOOK.RWZ"), rwz);
      WriteWholeFile(Data("BOOK.IX"), index);
      ASSERT_NO_FATAL_FAILURE(ExpectRebuiltOnOpen());
      EXPECT_FALSE(FileThere(Data("BOOK.DMG")));
      CloseCookbook();
    }
  }
}

// Damage the list meets is offered the rebuild once per book per open: asked the first
// time, said once when declined, and the book marked so that the next open asks; an open
// that rebuilt the book already does not ask again, it only says the damage.
TEST_F(DamageTest, TheListsDamageIsOfferedOncePerOpen) {
  const char* const damaged =
      "The cookbook's index is damaged: some recipes may be missing from the list.\r"
      "Rebuild the cookbook to list them all.";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  dialogs_->ExpectMessage(kDefective, DialogResult::No).ExpectMessage(damaged, DialogResult::OK);
  EXPECT_FALSE(OfferRebuildOfDamagedIndex());
  EXPECT_FALSE(OfferRebuildOfDamagedIndex());
  CloseCookbook();
  EXPECT_EQ(dialogs_->Pending(), 0u);
  dialogs_->ExpectMessage(kDefective, DialogResult::Yes).ExpectMessage(damaged, DialogResult::OK);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(ReadableNames(), names_);
  EXPECT_FALSE(OfferRebuildOfDamagedIndex());
  CloseCookbook();
  EXPECT_EQ(dialogs_->Pending(), 0u);
}

// Whatever the answers, an open asks a bounded number of questions: a remedy that did not
// take (a rebuild, a conversion) is not offered again for the same book.
TEST_F(DamageTest, OpenNeverLoopsOverTheSameQuestions) {
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ")), ix = ReadWholeFile(Data("BOOK.IX"));
  IneffectiveRebuilder ineffective;
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>& data);
    CookbookRebuilder* rebuilder;
    OpenOutcome outcome;
    size_t questions;
  } cases[] = {
      {"not closed cleanly, a rebuild that cures nothing",
       [](std::vector<uint8_t>& d) { d[20] = 1; }, &ineffective, OpenOutcome::Terminate, 3},
      {"a continuation without its marker",
       [](std::vector<uint8_t>& d) {
         d[size_t(ZeroLedContinuation(d).slot) * kSection] = 0;
         d[20] = 1;
       },
       &engine_, OpenOutcome::Opened, 2},
      {"the first recipe without its format letter",
       [](std::vector<uint8_t>& d) {
         for (size_t at = kSection; at < d.size(); at += kSection)
           if (GetI32Of(d, at) == 0 && NameAt(d, int32_t(at / kSection)) == "Recipe 000")
             d[at + kFormatOffset] = 0;
       },
       &engine_, OpenOutcome::Opened, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = rwz;
    c.damage(damaged);
    WriteWholeFile(Data("BOOK.RWZ"), damaged);
    ASSERT_EQ(::chmod(Data("BOOK.RWZ").c_str(), 06640), 0);  // set-id bits go with no copy
    WriteWholeFile(Data("BOOK.IX"), ix);
    fs::remove(Data("BOOK.DMG"));
    StoreServices().Rebuilder = c.rebuilder;
    CookbookPath = "BOOK.RWZ";
    YesToEverything user(20);
    OpenOutcome outcome = OpenOutcome::Abandoned;
    EXPECT_NO_THROW(outcome = OpenCookbook());
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_LE(user.asked.size(), c.questions) << ::testing::PrintToString(user.asked);
    if (outcome == OpenOutcome::Opened) {
      EXPECT_EQ(ReadableNames().size(), size_t(kRecipes - 1));
      CloseCookbook();
    }
  }
  // The first recipe without its format letter is refused as damaged, not converted.
  dialogs_->ExpectMessage("Format error in the datafile.", DialogResult::OK)
      .ExpectMessage("Rebuild the cookbook from the recipes that can be read?", DialogResult::No)
      .ExpectMessage(PickAnother(0, "BOOK.RWZ"), DialogResult::No);
  std::vector<uint8_t> damaged = rwz;
  cases[2].damage(damaged);
  WriteWholeFile(Data("BOOK.RWZ"), damaged);
  WriteWholeFile(Data("BOOK.IX"), ix);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
}

// The rebuild window's "Stop" is polled after each record: here it kills the process.
class KillingProgress : public RebuildProgressView {
 public:
  explicit KillingProgress(int killAt) : killAt_(killAt) {}
  void Show(const std::string&, const std::string&) override {}
  void SetLabels(const std::string&, const std::string&, const std::string&) override {}
  bool StopPressed() override {
    if (++polls_ == killAt_) raise(SIGKILL);
    return false;
  }
  void Hide() override {}

 private:
  int killAt_, polls_ = 0;
};

// Rebuilds killed at random points of their passes lose no recipe, and the next open
// removes the scratch indexes they left, except one that a running process holds.
TEST_F(DamageTest, KilledRebuildsLeaveNoScratchAfterTheNextOpen) {
  // A cookbook whose name looks like scratch is the user's and stays.
  MakeCookbook(Data("BOOK_REBUILD9.RWZ"), {MakeRecipe("Other", "Cat", "Main")});
  std::mt19937 random(20240611);
  const int dataPolls = kRecipes, indexPolls = 4 * kRecipes;
  std::vector<int> killAt = {std::uniform_int_distribution<int>(1, dataPolls)(random)};
  for (int i = 0; i < 3; ++i)
    killAt.push_back(dataPolls + std::uniform_int_distribution<int>(1, indexPolls)(random));
  for (const int at : killAt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KillingProgress killing(at);
      StoreServices().Progress = &killing;
      OpenName = Data("BOOK.RWZ");
      RebuildCookbook();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "killed at poll " << at;
  }
  ASSERT_EQ(ScratchLeft(), (std::vector<std::string>{"BOOK_REBUILD.IX", "BOOK_REBUILD1.IX",
                                                     "BOOK_REBUILD2.IX", "BOOK_REBUILD9.IX",
                                                     "BOOK_REBUILD9.RWZ"}))
      << "each killed index pass left its scratch index";

  // A scratch index that a running rebuild holds open stays.
  WriteWholeFile(Data("BOOK_REBUILD7.IX"), std::vector<uint8_t>(100, 0));
  const int held = platform::FileOpen(Data("BOOK_REBUILD7.IX"), platform::FileAccess::ReadWrite,
                                      platform::FileShare::Exclusive);
  ASSERT_GE(held, 0);
  dialogs_->ExpectMessage(kDefective, DialogResult::Yes);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(ReadableNames(), names_);
  EXPECT_EQ(ScratchLeft(), (std::vector<std::string>{"BOOK_REBUILD7.IX", "BOOK_REBUILD9.IX",
                                                     "BOOK_REBUILD9.RWZ"}));
  EXPECT_FALSE(FileThere(Data("BOOK.SAV")));
  platform::FileClose(held);

  // Once let go, it goes at the next open.
  CloseCookbook();
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(ScratchLeft(), (std::vector<std::string>{"BOOK_REBUILD9.IX", "BOOK_REBUILD9.RWZ"}));
  CloseCookbook();
}

// In a child: opens the book, runs `change` on it and is killed before the close, as a
// session that dies; the book is left "in use" with its headers as they were last written.
void ChangeAndGetKilled(const std::function<void()>& change) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (OpenCookbook() != OpenOutcome::Opened) _exit(1);
    change();
    raise(SIGKILL);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the session ended by itself";
}

// After a session killed before its headers and index were written back, the rebuild
// counts what the files hold now: deletes are no loss, and recipes added and then cut
// off with the end of the data file are counted and the file is kept.
TEST_F(DamageTest, AfterAKillTheLossesCountWhatTheIndexListsNow) {
  ASSERT_NO_FATAL_FAILURE(ChangeAndGetKilled([] {
    for (int n = 0; n < 5; ++n) {
      const KeyedRecipe first = ReadByFirstKey(CookbookFileBlock).front();
      CurRecipe = first.Recipe;
      if (!first.Read || !RemoveRecipe(first.Ref)) _exit(3);
    }
  }));
  dialogs_->ExpectMessage(kDefective, DialogResult::Yes);  // and nothing said of losses
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(ReadableNames(), std::vector<std::string>(names_.begin() + 5, names_.end()));
  EXPECT_FALSE(FileThere(Data("BOOK.DMG")));
  CloseCookbook();
  constexpr int kLeft = kRecipes - 5;

  ASSERT_NO_FATAL_FAILURE(ChangeAndGetKilled([] {
    for (int n = 0; n < 10; ++n) {
      CurRecipe = MakeRecipe("Added " + std::to_string(n), "Cat", "Main", 20, "Note", std::string(1500, 'a'));
      int32_t ref = 0;
      if (!InsertRecipe(ref)) _exit(3);
    }
  }));
  std::vector<uint8_t> rwz = ReadWholeFile(Data("BOOK.RWZ"));
  rwz.resize(rwz.size() - 12 * 1024);
  WriteWholeFile(Data("BOOK.RWZ"), rwz);
  YesToEverything user(5);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  const std::vector<std::string> back = ReadableNames();
  EXPECT_LT(back.size(), size_t(kLeft + 10));
  EXPECT_TRUE(std::includes(back.begin(), back.end(), names_.begin() + 5, names_.end()));
  ASSERT_EQ(user.asked.size(), 2u) << ::testing::PrintToString(user.asked);
  const int lost = int(kLeft + 10 - back.size());
  const std::string about = "\rThe data file was cut short: about ";
  const size_t at = user.asked[1].find(about);
  ASSERT_NE(at, std::string::npos) << user.asked[1];
  EXPECT_NEAR(std::stoi(user.asked[1].substr(at + about.size())), lost, lost) << user.asked[1];
  EXPECT_NE(user.asked[1].find("\r" + Kept(Data("BOOK.DMG"))), std::string::npos) << user.asked[1];
  CloseCookbook();
}

// An archive or a text under a cookbook's name, with no index beside it: the open says it
// is no cookbook and offers another file; it is neither rebuilt nor touched.
TEST_F(DamageTest, AnotherKindOfFileUnderACookbooksNameIsRefusedUntouched) {
  const std::string shared = BRIMVALE_SHARED_DATA;
  const std::string others[] = {shared + "/zip/commons-compress/lorem-ipsum-implode.zip",
                                shared + "/recipes/mealmaster/0222-1.TXT"};
  for (const std::string& other : others)
    if (!fs::exists(other)) GTEST_SKIP() << "the shared test data is not here: " << other;
  for (const std::string& other : others) {
    SCOPED_TRACE(other);
    const std::vector<uint8_t> bytes = ReadWholeFile(other);
    WriteWholeFile(Data("OTHER.RWZ"), bytes);
    CookbookPath = "OTHER.RWZ";
    dialogs_->ExpectMessage(Data("OTHER.RWZ") + " is not a cookbook.", DialogResult::OK)
        .ExpectMessage(PickAnother(0, "OTHER.RWZ"), DialogResult::No);
    EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
    EXPECT_EQ(dialogs_->Pending(), 0u);
    EXPECT_EQ(ReadWholeFile(Data("OTHER.RWZ")), bytes);
    for (const char* made : {"OTHER.IX", "OTHER.SAV", "OTHER.DMG"}) EXPECT_FALSE(FileThere(Data(made))) << made;
  }
}

// A data file of nothing but zeros beside the book's own index holds no header and no
// recipe: the open refuses it untouched, where a rebuild would put an empty book in its
// place and keep no copy.
TEST_F(DamageTest, AZeroedDataFileIsRefusedUntouched) {
  const std::vector<uint8_t> ix = ReadWholeFile(Data("BOOK.IX"));
  for (const size_t slots : {size_t(1), size_t(64)}) {
    SCOPED_TRACE(slots);
    const std::vector<uint8_t> zeros(slots * kSection, 0);
    WriteWholeFile(Data("BOOK.RWZ"), zeros);
    WriteWholeFile(Data("BOOK.IX"), ix);
    dialogs_->ExpectMessage(Data("BOOK.RWZ") + " is not a cookbook.", DialogResult::OK)
        .ExpectMessage(PickAnother(0, "BOOK.RWZ"), DialogResult::No);
    EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
    EXPECT_EQ(dialogs_->Pending(), 0u);
    EXPECT_EQ(ReadWholeFile(Data("BOOK.RWZ")), zeros);
    EXPECT_EQ(ReadWholeFile(Data("BOOK.IX")), ix);
    for (const char* made : {"BOOK.SAV", "BOOK.DMG"}) EXPECT_FALSE(FileThere(Data(made))) << made;
  }
}

// Every slot after the header overwritten, the index as it was: no recipe can be read, and
// the loss counted is what the index listed, not every slot of the file. The old file is
// kept whole.
TEST_F(DamageTest, AnOverwrittenBodyLosesNoMoreThanTheIndexListed) {
  std::vector<uint8_t> rwz = ReadWholeFile(Data("BOOK.RWZ"));
  ASSERT_GT(rwz.size() / kSection, size_t(2 * kRecipes)) << "the recipes take more slots than there are recipes";
  std::fill(rwz.begin() + long(kSection), rwz.end(), uint8_t(0xA5));
  WriteWholeFile(Data("BOOK.RWZ"), rwz);

  dialogs_->ExpectMessage("Format error in the datafile.", DialogResult::OK)
      .ExpectMessage("Rebuild the cookbook from the recipes that can be read?", DialogResult::Yes)
      .ExpectMessage(CameBack(kRecipes, 0) + "\r" + std::to_string(kRecipes) +
                         " recipes could not be read and were left out.\r" + Kept(Data("BOOK.DMG")),
                     DialogResult::OK);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_TRUE(ReadableNames().empty());
  EXPECT_EQ(ReadWholeFile(Data("BOOK.DMG")), rwz);
  CloseCookbook();
}

// An OS layer whose process dies just before its `killAt`-th write.
class DyingAtWrite final : public PassingOsFiles {
 public:
  explicit DyingAtWrite(long killAt) : killAt_(killAt) {}
  uint32_t Write(int32_t h, const void* b, uint32_t n, uint32_t& d) override {
    if (++writes_ == killAt_) raise(SIGKILL);
    return real_.Write(h, b, n, d);
  }

 private:
  long killAt_, writes_ = 0;
};

// Runs `change` on the book as `rwz` and `ix` hold it, in a session killed just before
// its 1st, 2nd, ... write (`change` opens the book and calls `arm` where the writes it
// counts begin; it returns whether it succeeded), until one runs to its end. After each
// kill the book opens with the rebuild answered Yes and nothing said of a loss; the
// recipes back, but for `changed`, are `expected`, and no copy of the old file is kept.
// Gives the number of kills.
int DamageTest::KillAtEachWrite(const std::vector<uint8_t>& rwz, const std::vector<uint8_t>& ix,
                                const std::function<bool(const std::function<void()>& arm)>& change,
                                const std::string& changed, const std::vector<std::string>& expected) {
  int kills = 0;
  for (long killAt = 1;; ++killAt) {
    SCOPED_TRACE("killed at write " + std::to_string(killAt));
    WriteWholeFile(Data("BOOK.RWZ"), rwz);
    WriteWholeFile(Data("BOOK.IX"), ix);
    fs::remove(Data("BOOK.DMG"));
    const pid_t child = fork();
    if (child < 0) {
      ADD_FAILURE() << "fork failed";
      return kills;
    }
    if (child == 0) {
      static std::unique_ptr<DyingAtWrite> dying;
      _exit(change([killAt] {
              dying = std::make_unique<DyingAtWrite>(killAt);
              IsamSetOsFileApi(dying.get());
            })
                ? 0
                : 2);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
      ADD_FAILURE() << "waitpid failed";
      return kills;
    }
    if (!WIFSIGNALED(status)) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      return kills;
    }
    ++kills;
    YesToEverything user(5);
    if (OpenCookbook() != OpenOutcome::Opened) {
      ADD_FAILURE() << ::testing::PrintToString(user.asked);
      return kills;
    }
    // Killed before its first write reached the book, the session left it clean.
    EXPECT_TRUE(user.asked.empty() || user.asked == std::vector<std::string>{kDefective})
        << ::testing::PrintToString(user.asked);
    std::vector<std::string> back = ReadableNames();
    back.erase(std::remove(back.begin(), back.end(), changed), back.end());
    EXPECT_EQ(back, expected);
    EXPECT_FALSE(FileThere(Data("BOOK.DMG")));
    CloseCookbook();
  }
}

// A session killed at each write of an add that grows the data file: the recipe being
// added was never committed, so the rebuild the next open offers says nothing of a file
// cut short; every committed recipe comes back (the one being added too when it reached
// the disk whole).
TEST_F(DamageTest, AKillInTheMiddleOfAnAddIsNoCutFile) {
  const std::string added = "Added while killed";
  const int kills = KillAtEachWrite(
      ReadWholeFile(Data("BOOK.RWZ")), ReadWholeFile(Data("BOOK.IX")),
      [&](const std::function<void()>& arm) {
        if (OpenCookbook() != OpenOutcome::Opened) return false;
        arm();
        CurRecipe = MakeRecipe(added, "Cat", "Main", 30, "Note", std::string(3000, 'k'));
        int32_t ref = 0;
        return InsertRecipe(ref);
      },
      added, names_);
  EXPECT_GT(kills, 1);
}

// A session killed at each write of a remove whose recipe lies in two places (its first
// section at the file's end, continuations in slots an earlier remove freed): the recipe
// being removed is no loss, so the rebuild the next open offers says none and keeps no
// copy; every other recipe comes back.
TEST_F(DamageTest, AKillInTheMiddleOfARemoveSaysNoLoss) {
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  const KeyedRecipe first = ReadByFirstKey(CookbookFileBlock).front();
  CurRecipe = first.Recipe;
  ASSERT_TRUE(first.Read && RemoveRecipe(first.Ref));
  const std::string split = "Split apart";
  CurRecipe = MakeRecipe(split, "Cat", "Main", 48, "Note", std::string(4000, 's'));
  int32_t ref = 0;
  ASSERT_TRUE(InsertRecipe(ref));
  CloseCookbook();
  const auto rwz = ReadWholeFile(Data("BOOK.RWZ"));
  std::vector<int32_t> chain{ref};
  for (int32_t link = GetI32Of(rwz, size_t(ref) * kSection + kSection - 4); link != 0;
       link = GetI32Of(rwz, size_t(link) * kSection + kSection - 4))
    chain.push_back(link);
  ASSERT_LT(*std::min_element(chain.begin(), chain.end()), ref - int32_t(chain.size()) + 1)
      << "some of the recipe's continuations lie apart from its first section";

  const int kills = KillAtEachWrite(
      rwz, ReadWholeFile(Data("BOOK.IX")),
      [&](const std::function<void()>& arm) {
        if (OpenCookbook() != OpenOutcome::Opened) return false;
        for (const KeyedRecipe& k : ReadByFirstKey(CookbookFileBlock))
          if (k.Read && k.Recipe.RecipeName.str() == split) {
            arm();
            CurRecipe = k.Recipe;
            return RemoveRecipe(k.Ref);
          }
        return false;
      },
      split, NamesWithout(first.Recipe.RecipeName.str()));
  EXPECT_GT(kills, 1);
}

// Bytes after the last record that no entry names were never recipes: nothing is said
// lost, whatever they hold.
TEST_F(DamageTest, JunkAfterTheLastRecordIsNoLoss) {
  std::vector<uint8_t> rwz = ReadWholeFile(Data("BOOK.RWZ"));
  const std::vector<uint8_t> ix = ReadWholeFile(Data("BOOK.IX"));
  std::mt19937 random(8192);
  for (int i = 0; i < 8192; ++i) rwz.push_back(uint8_t(random()));
  WriteWholeFile(Data("BOOK.RWZ"), rwz);
  WriteWholeFile(Data("BOOK.IX"), ix);
  ASSERT_NO_FATAL_FAILURE(ExpectRebuiltOnOpen());
  EXPECT_FALSE(FileThere(Data("BOOK.DMG")));
  CloseCookbook();
}

// A data file cut in half whose index is gone too: the loss past the end is told as
// well as can be; a data file too short for its header is said to be damaged, with
// what its index lists.
TEST_F(DamageTest, ACutBookWithoutItsIndexSaysAboutWhatWasLost) {
  const std::vector<uint8_t> rwz = ReadWholeFile(Data("BOOK.RWZ")), ix = ReadWholeFile(Data("BOOK.IX"));
  for (const size_t indexSize : {size_t(0), size_t(100)}) {
    SCOPED_TRACE(indexSize);
    const std::vector<uint8_t> half(rwz.begin(), rwz.begin() + long(rwz.size() / 2));
    WriteWholeFile(Data("BOOK.RWZ"), half);
    WriteWholeFile(Data("BOOK.IX"), std::vector<uint8_t>(ix.begin(), ix.begin() + long(indexSize)));
    fs::remove(Data("BOOK.DMG"));
    YesToEverything user(5);
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    const size_t back = ReadableNames().size();
    ASSERT_EQ(user.asked.size(), 2u) << ::testing::PrintToString(user.asked);
    const std::string said = user.asked[1];
    const size_t about = said.find("The data file was cut short: about ");
    ASSERT_NE(about, std::string::npos) << said;
    const int estimate = std::stoi(said.substr(about + 35));
    EXPECT_NEAR(estimate, int(kRecipes - back), kRecipes / 10) << said;
    EXPECT_NE(said.find(Kept(Data("BOOK.DMG"))), std::string::npos) << said;
    CloseCookbook();
  }
  for (const size_t size : {size_t(0), size_t(10), size_t(20)}) {
    SCOPED_TRACE(size);
    WriteWholeFile(Data("BOOK.RWZ"), std::vector<uint8_t>(rwz.begin(), rwz.begin() + long(size)));
    WriteWholeFile(Data("BOOK.IX"), ix);
    YesToEverything user(5);
    EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
    ASSERT_FALSE(user.asked.empty());
    const std::string damaged = "The cookbook file " + Data("BOOK.RWZ") + " is damaged: it holds only " +
                                std::to_string(size) + " bytes, too few for a cookbook.\rIts index lists 200 "
                                "recipes, which cannot be read from it.";
    bool told = false;
    for (const std::string& a : user.asked) told = told || a.find(damaged) != std::string::npos;
    EXPECT_TRUE(told) << ::testing::PrintToString(user.asked);
  }
}

}  // namespace
}  // namespace storage::testing

namespace storage::testing {
namespace {

// Every write and rename of a rebuild is a kill point; the slower sanitizer build takes
// every third.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kKillStride = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long kKillStride = 3;
#else
constexpr long kKillStride = 1;
#endif
#else
constexpr long kKillStride = 1;
#endif

// An OS layer whose process dies just before its `killAt`-th write or rename.
class DyingAtWriteOrRename final : public PassingOsFiles {
 public:
  explicit DyingAtWriteOrRename(long killAt) : killAt_(killAt) {}
  uint32_t Write(int32_t h, const void* b, uint32_t n, uint32_t& d) override {
    Step();
    return real_.Write(h, b, n, d);
  }
  uint32_t Rename(const std::string& a, const std::string& b) override {
    Step();
    return real_.Rename(a, b);
  }

 private:
  void Step() {
    if (++calls_ == killAt_) raise(SIGKILL);
  }
  long killAt_, calls_ = 0;
};

// A rebuild that loses two recipes, killed at each of its writes and renames: wherever
// the kill falls, the next open says the loss (through the rebuild it offers again, or on
// its own when the new index stood already) and names the kept file; the other recipes
// all come back.
TEST_F(DamageTest, ALossIsSaidWhereverAKillHitsTheRebuild) {
  std::vector<uint8_t> rwz = ReadWholeFile(Data("BOOK.RWZ"));
  const auto ix = ReadWholeFile(Data("BOOK.IX"));
  std::vector<std::string> left = names_;
  for (const size_t entry : {4, 19}) {  // of key 1's first page
    const int32_t ref = GetI32Of(ix, kIndexBlock + 6 + entry * kItemStride);
    left.erase(std::find(left.begin(), left.end(), NameAt(rwz, ref)));
    rwz[size_t(ref) * kSection + kSection - 6] = 0xff;  // more bytes used than a section holds
    rwz[size_t(ref) * kSection + kSection - 5] = 0xff;
  }
  rwz[20] = 1;  // as the session that met the damage leaves it
  const std::string said = LeftOut(2, Data("BOOK.DMG"));
  int kills = 0;
  for (long killAt = 1;; killAt += kKillStride) {
    SCOPED_TRACE("killed at write or rename " + std::to_string(killAt));
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
    WriteWholeFile(Data("BOOK.RWZ"), rwz);
    WriteWholeFile(Data("BOOK.IX"), ix);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      YesToEverything answers(5);
      static std::unique_ptr<DyingAtWriteOrRename> dying;
      dying = std::make_unique<DyingAtWriteOrRename>(killAt);
      IsamSetOsFileApi(dying.get());
      OpenName = Data("BOOK.RWZ");
      _exit(RebuildCookbook() ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (!WIFSIGNALED(status)) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      break;
    }
    ++kills;
    YesToEverything user(5);
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened) << ::testing::PrintToString(user.asked);
    EXPECT_NE(std::find(user.asked.begin(), user.asked.end(), said), user.asked.end())
        << ::testing::PrintToString(user.asked);
    EXPECT_EQ(ReadableNames(), left);
    EXPECT_EQ(ReadWholeFile(Data("BOOK.DMG")), rwz);
    CloseCookbook();
    YesToEverything quiet(5);
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    EXPECT_TRUE(quiet.asked.empty()) << "said once: " << ::testing::PrintToString(quiet.asked);
    CloseCookbook();
  }
  EXPECT_GT(kills, 20 / kKillStride);
}

// Another program's file (a text, an archive) where the index belongs: the rebuild the
// open offers builds the index beside it and keeps the file, and says where; an index
// that is only damaged or zeroed is the book's own and is replaced without a word.
TEST_F(DamageTest, AnotherFileAtTheIndexsPlaceIsKeptAndSaid) {
  std::string text;
  while (text.size() < 20000) text += "MMMMM----- Recipe via Meal-Master (tm) v8.02\r\n Title: Soup\r\n";
  std::vector<uint8_t> archive = {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0, 0x5c, 0x9a, 0x21, 0x4b, 0x7e, 0x55};
  std::mt19937 random(5309);
  while (archive.size() < 30000) archive.push_back(uint8_t(random()));
  const std::vector<uint8_t> rwz = ReadWholeFile(Data("BOOK.RWZ"));
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } others[] = {{"a text", std::vector<uint8_t>(text.begin(), text.end())}, {"an archive", archive}};
  for (const auto& other : others) {
    SCOPED_TRACE(other.what);
    WriteWholeFile(Data("BOOK.RWZ"), rwz);
    WriteWholeFile(Data("BOOK.IX"), other.bytes);
    fs::remove(Data("BOOK.DMG"));
    ASSERT_NO_FATAL_FAILURE(ExpectRebuiltOnOpen(
        "The file at the index's place was no index; it is kept as " + Data("BOOK.DMG") + "."));
    EXPECT_EQ(ReadWholeFile(Data("BOOK.DMG")), other.bytes);
    ExpectCleanReopen(names_.size());
  }
  fs::remove(Data("BOOK.DMG"));
  WriteWholeFile(Data("BOOK.IX"), std::vector<uint8_t>(20000, 0));
  ASSERT_NO_FATAL_FAILURE(ExpectRebuiltOnOpen());
  EXPECT_FALSE(FileThere(Data("BOOK.DMG")));
  CloseCookbook();
}

}  // namespace
}  // namespace storage::testing
