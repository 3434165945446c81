// The store with the real zip kit in place of the in-memory stand-in: a zip-only book
// packed on closing, unpacked on opening, changed and packed again, and a damaged
// archive refused. The kit is wired as the main window wires it, with an item failure
// (reported through its event) turned into an error of the call.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/base/codepage.h"
#include "platform/base/paths.h"
#include "storage/cookbook/cookbook_info.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/storage/cookbook/store_test_support.h"
#include "zip/components.h"
#include "zip/utils.h"

namespace storage::testing {
namespace {

class RealZipKit : public CookbookZipKit {
 public:
  RealZipKit() {
    kit_.SetDeflationOption(zip::doSuperFast);
    kit_.SetStoreOptions(zip::soStripDrive | zip::soStripPath | zip::soRemoveDots);
    kit_.SetExtractOptions(0);
    kit_.OnProcessItemFailure = [this](zip::TAbBaseBrowser&, zip::TAbArchiveItem*, zip::TAbProcessType,
                                       zip::TAbErrorClass, int code) { failure_ = code ? code : -1; };
  }
  void SetBaseDirectory(const std::string& folder) override { kit_.SetBaseDirectory(folder); }
  void SetFileName(const std::string& archive) override { kit_.SetFileName(archive); }
  int Count() const override { return kit_.Count(); }
  std::string EntryName(int index) const override { return kit_.Items(index)->FileName(); }
  void AddFiles(const std::string& name) override { Run([&] { kit_.AddFiles(name); }); }
  void Save() override { Run([&] { kit_.Save(); }); }
  void FreshenFiles(const std::string& name) override { Run([&] { kit_.FreshenFiles(name); }); }
  void ExtractFiles(const std::string& name) override { Run([&] { kit_.ExtractFiles(name); }); }
  bool MatchesWildcard(const std::string& name, const std::string& pattern) const override {
    return zip::AbPatternMatch(platform::AnsiUpperCase(name), platform::AnsiUpperCase(pattern));
  }
  void SetMeterVisible(bool) override {}

 private:
  template <typename Call>
  void Run(Call call) {
    failure_ = 0;
    call();
    if (failure_ != 0) throw std::runtime_error("zip item failed: " + std::to_string(failure_));
  }
  zip::TAbZipKit kit_;
  int failure_ = 0;
};

class RealZipTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    StoreServices().Zip = &real_;
  }
  void MakeBook(int recipes) {
    std::vector<TRecipeRec> list;
    for (int i = 0; i < recipes; ++i)
      list.push_back(MakeRecipe("Recipe " + std::string(1, char('A' + i)), "Cat", "Main"));
    MakeCookbook(Data("BOOK1.RWZ"), list);
    ASSERT_TRUE(WriteTextLines(Data("BOOK1.IX2"), {"Family book", "Source"}));
  }
  bool AnyLoose() const {
    for (const char* ext : {".RWZ", ".IX", ".IX2"})
      if (FileThere(Data(std::string("BOOK1") + ext))) return true;
    return false;
  }
  RealZipKit real_;
};

TEST_F(RealZipTest, ZipOnlyBookTravelsThroughItsArchive) {
  ZipSettings.ZipOnly = true;
  MakeBook(3);
  // The kit freshens an entry only when the file's time (in 2-second steps) differs from
  // the entry's.
  CookbookPath = "BOOK1.RWZ";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  CloseCookbook();
  EXPECT_TRUE(ZipHasCookbook(Data("BOOK1.ZIP")));
  EXPECT_TRUE(ZipHasInfoFile(Data("BOOK1.ZIP")));
  EXPECT_FALSE(AnyLoose()) << "packed and read back: the loose files go";

  // Opened from the archive, unchanged: unpacked, and removed again on closing.
  CookbookPath = "BOOK1";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 3);
  EXPECT_EQ(ThirdKeyHeading, "Source");
  CloseCookbook();
  EXPECT_FALSE(AnyLoose());

  // Changed in a later 2-second step than the packed copy: the archive is freshened and
  // holds the change.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  CookbookPath = "BOOK1";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  CurRecipe = MakeRecipe("Recipe Z", "Cat", "Main");
  int32_t ref = 0;
  ASSERT_TRUE(InsertRecipe(ref));
  CloseCookbook();
  EXPECT_FALSE(AnyLoose());

  // Changed again at once, inside the kit's 2-second step: whether or not the kit
  // freshens the entry, no change is lost (an archive that did not take it leaves the
  // loose files, which are then newer than it, in place).
  CookbookPath = "BOOK1";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 4);
  CurRecipe = MakeRecipe("Recipe Y", "Cat", "Main");
  ASSERT_TRUE(InsertRecipe(ref));
  CloseCookbook();
  CookbookPath = "BOOK1";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 5);
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  CloseCookbook();
}

TEST_F(RealZipTest, DamagedArchiveIsRefused) {
  ZipSettings.ZipOnClose = true;
  MakeBook(2);
  CookbookPath = "BOOK1.RWZ";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  CloseCookbook();
  ASSERT_TRUE(ZipHasCookbook(Data("BOOK1.ZIP")));
  for (const char* ext : {".RWZ", ".IX", ".IX2"}) std::remove(Data(std::string("BOOK1") + ext).c_str());
  // Damage the stored bytes of the entries (the directory stays readable). The archive
  // was made as "BOOK1.zip"; the store finds it under any case.
  const std::string archive = platform::ToOsPath(Data("BOOK1.ZIP"));
  std::vector<uint8_t> bytes = ReadWholeFile(archive);
  ASSERT_GT(bytes.size(), 200u);
  for (size_t i = 40; i < bytes.size() / 2; ++i) bytes[i] ^= 0x5A;
  WriteWholeFile(archive, bytes);
  QuietOpen = true;
  CookbookPath = "BOOK1.ZIP";
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Abandoned);
  EXPECT_EQ(CookbookFileBlock, nullptr);
}

}  // namespace
}  // namespace storage::testing
