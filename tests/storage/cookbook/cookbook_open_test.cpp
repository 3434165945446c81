// Opening, creating, converting, rebuilding and closing a cookbook, with every dialog
// answered by script, the zip kit and the rebuild stood in for, and the invariant that
// every live record carries exactly its keys 1-3 checked after each case that opens.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/winfile.h"
#include "storage/cookbook/cookbook_info.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/engine_rebuilder.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace storage::testing {
namespace {

using platform::DialogResult;

std::string PickAnother(int error, const std::string& path, const std::string& cause = "") {
  return std::to_string(error) + " Unable to open " + path + "." + (cause.empty() ? "" : "\r" + cause) +
         "\r" + "Would you like to pick a different cookbook file?";
}

// Makes a folder read-only for this process: a read-only bind mount of it for root (whom
// file modes do not stop), else its files lose their write bits. Undone when it goes.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& path) : path_(path) {
    if (::geteuid() == 0) {
      mounted_ = ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
      ok_ = mounted_ && ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
      return;
    }
    for (const auto& e : std::filesystem::directory_iterator(path))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_read);
    ok_ = true;
  }
  ~ReadOnlyFolder() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (::geteuid() != 0)
      for (const auto& e : std::filesystem::directory_iterator(path_))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all);
  }
  bool Ok() const { return ok_; }

 private:
  std::string path_;
  bool mounted_ = false, ok_ = false;
};

// The system's cause of a failure to open a file that is not there.
const char* kMissing = "The system cannot find the file specified.";

const char* kEarlier =
    "This is in an earlier format and will\r"
    "need to be converted before use. Before\r"
    "converting, make sure you have a backup\r"
    "copy in case the coversion process fails.\r"
    "Do you want to convert it now?";

class OpenTest : public StoreTest {
 protected:
  void MakeBook(const std::string& name, int recipes = 3) {
    std::vector<TRecipeRec> list;
    for (int i = 0; i < recipes; ++i)
      list.push_back(MakeRecipe("Recipe " + std::string(1, char('A' + i)), "Cat", "Main"));
    MakeCookbook(Data(name), list);
  }
  void ExpectOpenAndSound() {
    ASSERT_NE(CookbookFileBlock, nullptr);
    ASSERT_TRUE(BTIsOpen(CookbookFileBlock));
    EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  }
  std::vector<TRecipeRec> ReadAll() {
    std::vector<TRecipeRec> out;
    for (const KeyedRecipe& k : ReadByFirstKey(CookbookFileBlock)) {
      EXPECT_TRUE(k.Read) << "record " << k.Ref;
      out.push_back(k.Recipe);
    }
    return out;
  }
};

TEST_F(OpenTest, MissingBookIsCreatedOnYes) {
  CookbookPath = "NEW.RWZ";
  dialogs_->ExpectMessage("\rCreate a new NEW.RWZ\n cookbook?", DialogResult::Yes);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(OpenName, Data("NEW.RWZ"));
  EXPECT_TRUE(BookChanged);
  EXPECT_EQ(ThirdKeyHeading, "Main Ing");
  EXPECT_EQ(host_.bookNames.back(), "NEW.RWZ");
  CloseCookbook();
  EXPECT_TRUE(FileThere(Data("NEW.IX")));
}

TEST_F(OpenTest, MissingBookDeclinedOffersAnotherFile) {
  MakeBook("BOOK.RWZ");
  CookbookPath = "NEW.RWZ";
  dialogs_->ExpectMessage("\rCreate a new NEW.RWZ\n cookbook?", DialogResult::No)
      .ExpectMessage(PickAnother(9903, "NEW.RWZ", kMissing), DialogResult::Yes)
      .ExpectOpenFile(Data("BOOK.RWZ"));
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(CookbookPath, Data("BOOK.RWZ"));
  EXPECT_FALSE(FileThere(Data("NEW.RWZ")));
  EXPECT_EQ(CurRecipe.RecipeName.str(), "Recipe A") << "the first record was read";
  CloseCookbook();

  CookbookPath = "GONE.RWZ";
  dialogs_->ExpectMessage("\rCreate a new GONE.RWZ\n cookbook?", DialogResult::No)
      .ExpectMessage(PickAnother(9903, "GONE.RWZ", kMissing), DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);

  CookbookPath = "GONE.RWZ";
  dialogs_->ExpectMessage("\rCreate a new GONE.RWZ\n cookbook?", DialogResult::No)
      .ExpectMessage(PickAnother(9903, "GONE.RWZ", kMissing), DialogResult::Yes)
      .ExpectOpenFile(std::nullopt);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);

  CookbookPath = "QUIET.RWZ";
  CreateWithoutAsking = true;
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_FALSE(CreateWithoutAsking);
  CloseCookbook();
}

// A person's other file (or a folder) named as the cookbook is refused each time it is
// named, never created over; the book picked after it opens.
TEST_F(OpenTest, AFileThatIsNoCookbookIsRefusedNotCreatedOver) {
  MakeBook("BOOK.RWZ");
  std::ofstream(Data("notes.txt"), std::ios::binary) << "buy flour";
  std::ofstream(Data("shopping"), std::ios::binary) << "eggs";
  std::filesystem::create_directory(Data("Letters.RWZ"));
  CookbookPath = "notes.txt";
  dialogs_->ExpectMessage(Data("notes.txt") + " is not a cookbook.", DialogResult::OK)
      .ExpectMessage(PickAnother(0, "notes.txt"), DialogResult::Yes)
      .ExpectOpenFile(Data("shopping"))
      .ExpectMessage(Data("shopping") + " is not a cookbook.", DialogResult::OK)
      .ExpectMessage(PickAnother(0, Data("shopping")), DialogResult::Yes)
      .ExpectOpenFile(Data("Letters.RWZ"))
      .ExpectMessage(Data("Letters.RWZ") + " is a folder, not a cookbook.", DialogResult::OK)
      .ExpectMessage(PickAnother(0, Data("Letters.RWZ")), DialogResult::Yes)
      .ExpectOpenFile(Data("BOOK.RWZ"));
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(CookbookPath, Data("BOOK.RWZ"));
  CloseCookbook();
  EXPECT_FALSE(FileThere(Data("notes.IX")) || FileThere(Data("shopping.RWZ")) || FileThere(Data("shopping.IX")));
  std::ifstream in(Data("notes.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "buy flour");

  // Opened by a command, the refusal ends the open.
  CookbookPath = "notes.txt";
  QuietOpen = true;
  dialogs_->ExpectMessage(Data("notes.txt") + " is not a cookbook.", DialogResult::OK);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Abandoned);
  QuietOpen = false;
}

TEST_F(OpenTest, DefectiveIndexIsRebuiltOnYes) {
  struct Case {
    const char* what;
    void (*damage)(const std::string& data, const std::string& index);
  } cases[] = {
      {"index missing", [](const std::string&, const std::string& index) { std::remove(index.c_str()); }},
      {"not closed cleanly", [](const std::string& data, const std::string&) {
         std::vector<uint8_t> bytes = ReadWholeFile(data);
         bytes[20] = 1;
         WriteWholeFile(data, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeBook("BOOK.RWZ", 25);
    c.damage(Data("BOOK.RWZ"), Data("BOOK.IX"));
    CookbookPath = "BOOK.RWZ";
    const int passes = rebuilder_.IndexPasses;
    dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::Yes);
    EXPECT_EQ(OpenCookbook(), OpenOutcome::Opened);
    ExpectOpenAndSound();
    EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 3), 25);
    EXPECT_EQ(rebuilder_.IndexPasses, passes + 1);
    CloseCookbook();
  }
  EXPECT_EQ(progress_.shown.front(), "Rebuild Information|" + Data("BOOK.RWZ"));
  EXPECT_EQ(progress_.hidden, 2);
  ASSERT_FALSE(progress_.labels.empty());
  EXPECT_EQ(progress_.labels.front(), "Key number: 0|Records read: 10|Records written: 10");

  // Declined: another file is offered.
  std::remove(Data("BOOK.IX").c_str());
  CookbookPath = "BOOK.RWZ";
  dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::No)
      .ExpectMessage(PickAnother(10010, "BOOK.RWZ", kMissing), DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);

  // Stopped in the progress window: the rebuild fails and another file is offered.
  progress_.stopAfter = progress_.polls + 3;
  dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::Yes)
      .ExpectMessage(PickAnother(10010, "BOOK.RWZ"), DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
}

TEST_F(OpenTest, DefectiveIndexIsRebuiltByTheEngine) {
  EngineRebuilder engine;
  StoreServices().Rebuilder = &engine;
  MakeBook("BOOK.RWZ", 40);
  std::remove(Data("BOOK.IX").c_str());
  CookbookPath = "BOOK.RWZ";
  dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::Yes);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 2), 40);
  EXPECT_FALSE(progress_.labels.empty());
  CloseCookbook();

  // "Stop" in the progress window stops the engine's pass; the book is offered again.
  std::remove(Data("BOOK.IX").c_str());
  progress_.stopAfter = progress_.polls + 5;
  dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::Yes)
      .ExpectMessage(PickAnother(10010, "BOOK.RWZ"), DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
  progress_.stopAfter = 1 << 30;
  dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::Yes);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 40);
  CloseCookbook();
}

TEST_F(OpenTest, InterruptedRebuildOffersTheRebuildNotANewBook) {
  EngineRebuilder engine;
  StoreServices().Rebuilder = &engine;
  // Killed after the data file was moved aside: only ".SAV" is left.
  MakeBook("BOOK.RWZ", 12);
  std::remove(Data("BOOK.IX").c_str());
  ASSERT_EQ(std::rename(Data("BOOK.RWZ").c_str(), Data("BOOK.SAV").c_str()), 0);
  CookbookPath = "BOOK.RWZ";
  dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::Yes);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(ReadAll().size(), 12u);
  CloseCookbook();

  // Killed before the new data file got its header: an empty file beside ".SAV".
  std::remove(Data("BOOK.IX").c_str());
  ASSERT_EQ(std::rename(Data("BOOK.RWZ").c_str(), Data("BOOK.SAV").c_str()), 0);
  WriteWholeFile(Data("BOOK.RWZ"), {});
  dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::Yes);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(ReadAll().size(), 12u);
  CloseCookbook();
}

TEST_F(OpenTest, OtherFailureOffersAnotherFile) {
  MakeBook("BOOK.RWZ");
  MakeBook("SPARE.RWZ", 2);
  FaultyOsFiles failing;
  failing.Arm(1, 5);  // access denied on the first file call of the open
  IsamSetOsFileApi(&failing);
  CookbookPath = "BOOK.RWZ";
  // The question comes after the failed call; later calls pass again.
  dialogs_->ExpectMessage(PickAnother(10140, "BOOK.RWZ", "Access is denied."), DialogResult::Yes)
      .ExpectOpenFile(Data("SPARE.RWZ"));
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Opened);
  IsamSetOsFileApi(nullptr);
  ExpectOpenAndSound();
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 2);
  CloseCookbook();
}

// A cookbook that cannot be opened says why, as the system told it, after the engine's
// number: held by another program, or read-only (no rebuild is offered for an index
// that could not be opened for want of access).
TEST_F(OpenTest, FailuresToOpenSayTheirCause) {
  MakeBook("BOOK.RWZ");
  const int holder = platform::FileOpen(Data("BOOK.RWZ"), platform::FileAccess::ReadWrite,
                                        platform::FileShare::Exclusive);
  ASSERT_GE(holder, 0);
  CookbookPath = "BOOK.RWZ";
  dialogs_->ExpectMessage(PickAnother(10140, "BOOK.RWZ", "The cookbook is in use by another program."),
                          DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
  platform::FileClose(holder);

  std::filesystem::create_directory(Data("ro"));
  MakeBook("ro/RO.RWZ");
  {
    ReadOnlyFolder readOnly(Data("ro"));
    ASSERT_TRUE(readOnly.Ok());
    CookbookPath = Data("ro/RO.RWZ");
    dialogs_->ExpectMessage(
        PickAnother(10140, CookbookPath, "The cookbook file " + Data("ro/RO.RWZ") + " is read-only."),
        DialogResult::No);
    EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
  }

  // The index alone refused: no rebuild is offered for it.
  class IndexRefused final : public PassingOsFiles {
   public:
    uint32_t Open(const std::string& name, bool readOnly, bool shared, int32_t& handle) override {
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".IX") == 0) return 5;
      return PassingOsFiles::Open(name, readOnly, shared, handle);
    }
  } refusing;
  IsamSetOsFileApi(&refusing);
  CookbookPath = "BOOK.RWZ";
  dialogs_->ExpectMessage(PickAnother(10010, "BOOK.RWZ", "Access is denied."), DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
  IsamSetOsFileApi(nullptr);
}

// Byte image of a file and its modification time, to show that nothing touched it.
struct FileState {
  std::vector<uint8_t> bytes;
  struct timespec mtime;
  static FileState Of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {ReadWholeFile(path), st.st_mtim};
  }
  bool operator==(const FileState& o) const {
    return bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

// Stores a recipe whose stored form cannot be unpacked in place of the one at `ref`.
void PutUnpackable(int32_t ref, const std::string& name) {
  TPackedRecipeRec bad{};
  PackRecipeRecord(MakeRecipe(name, "Cat", "Main"), bad);
  bad[180] = 0x00, bad[181] = 0x04, bad[182] = 50, bad[184] = 0xE0, bad[185] = 0x1F;
  BTPutVariableRec(CookbookFileBlock, ref, bad.data(), 600);
}

// The reference of the first recipe of key 1.
int32_t FirstRef() {
  BTClearKey(CookbookFileBlock, 1);
  int32_t ref = 0;
  std::string key;
  BTNextKey(CookbookFileBlock, 1, ref, key);
  return ref;
}

TEST_F(OpenTest, DamagedFirstRecordIsAFormatErrorAndOffersTheRebuild) {
  EngineRebuilder engine;
  StoreServices().Rebuilder = &engine;
  MakeBook("BOOK.RWZ", 4);
  BTOpenFileBlock(CookbookFileBlock, Data("BOOK.RWZ"), false, false, false, false);
  BTSetVariableRecBuffer(CookbookFileBlock);
  PutUnpackable(FirstRef(), "Recipe A");
  BTCloseFileBlock(CookbookFileBlock);
  const FileState rwz = FileState::Of(Data("BOOK.RWZ")), ix = FileState::Of(Data("BOOK.IX"));
  CookbookPath = "BOOK.RWZ";
  dialogs_->ExpectMessage("Format error in the datafile.", DialogResult::OK)
      .ExpectMessage("Rebuild the cookbook from the recipes that can be read?", DialogResult::No)
      .ExpectMessage(PickAnother(0, "BOOK.RWZ"), DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
  EXPECT_EQ(CookbookFileBlock, nullptr);
  EXPECT_TRUE(FileState::Of(Data("BOOK.RWZ")) == rwz) << "a failed open writes nothing";
  EXPECT_TRUE(FileState::Of(Data("BOOK.IX")) == ix);

  dialogs_->ExpectMessage("Format error in the datafile.", DialogResult::OK)
      .ExpectMessage("Rebuild the cookbook from the recipes that can be read?", DialogResult::Yes)
      .ExpectMessage("The index listed 4 recipes; 3 came back.\r"
                     "1 recipe could not be read and was left out.\r"
                     "The old data file is kept as " + Data("BOOK.DMG") + ".", DialogResult::OK);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  std::vector<std::string> names;
  for (const TRecipeRec& r : ReadAll()) names.push_back(r.RecipeName.str());
  EXPECT_EQ(names, (std::vector<std::string>{"Recipe B", "Recipe C", "Recipe D"}));
  EXPECT_EQ(ReadWholeFile(Data("BOOK.DMG")), rwz.bytes) << "what could not be read is kept";
  CloseCookbook();
}

// A damaged index is reported as the index (not the data file) and offered for the
// rebuild; the failed open, declined, leaves both files as they were.
TEST_F(OpenTest, DamagedIndexFailsTheOpenWithoutWriting) {
  MakeBook("BOOK.RWZ", 5);
  std::vector<uint8_t> index = ReadWholeFile(Data("BOOK.IX"));
  const int32_t root = GetI32Of(index, 16), blockSize = 4 * GetI32Of(index, 12);
  ASSERT_GT(root, 0);
  index[size_t(root) * size_t(blockSize)] = 0xFF;  // the root page of key 1 claims 255 items
  index[size_t(root) * size_t(blockSize) + 1] = 0xFF;
  WriteWholeFile(Data("BOOK.IX"), index);
  const FileState rwz = FileState::Of(Data("BOOK.RWZ")), ix = FileState::Of(Data("BOOK.IX"));
  CookbookPath = "BOOK.RWZ";
  dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::No)
      .ExpectMessage(PickAnother(10010, "BOOK.RWZ"), DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
  EXPECT_EQ(CookbookFileBlock, nullptr);
  EXPECT_TRUE(FileState::Of(Data("BOOK.RWZ")) == rwz) << "a failed open writes nothing";
  EXPECT_TRUE(FileState::Of(Data("BOOK.IX")) == ix);

  dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::Yes);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(ReadAll().size(), 5u);
  CloseCookbook();
}

// Records damaged on disk (a broken section chain, a record that cannot be unpacked) make
// the next open offer the rebuild, which gives back every recipe that can be read and
// says how many could not be.
TEST_F(OpenTest, RebuildOfDamagedRecordsGivesBackEveryReadableRecipe) {
  EngineRebuilder engine;
  StoreServices().Rebuilder = &engine;
  std::vector<TRecipeRec> list;
  for (int i = 0; i < 20; ++i)
    list.push_back(MakeRecipe("Recipe " + std::to_string(10 + i), "Cat", "Main", 40, "A note",
                              std::string(size_t(300 + 97 * i), 'd')));
  MakeCookbook(Data("BOOK.RWZ"), list);
  BTOpenFileBlock(CookbookFileBlock, Data("BOOK.RWZ"), false, false, false, false);
  BTSetVariableRecBuffer(CookbookFileBlock);
  int32_t ref = 0;
  BTFindKey(CookbookFileBlock, 1, ref, BuildBrowserKey(list[7], 1));
  ASSERT_EQ(IsamStatus.Ok, 1);
  PutUnpackable(ref, "Recipe 17");
  BTCloseFileBlock(CookbookFileBlock);
  // Recipe 23's first section links past the end of the file.
  std::vector<uint8_t> data = ReadWholeFile(Data("BOOK.RWZ"));
  const std::string lead = std::string(4, '\0') + char(9) + "Recipe 23";
  size_t broken = 0;
  for (size_t at = kCookbookRecordLength; at + kCookbookRecordLength <= data.size(); at += kCookbookRecordLength)
    if (std::equal(lead.begin(), lead.end(), data.begin() + long(at))) broken = at;
  ASSERT_NE(broken, 0u);
  ASSERT_NE(GetI32Of(data, broken + kCookbookRecordLength - 4), 0) << "a chained record";
  const int32_t beyond = 1 << 20;
  std::memcpy(&data[broken + kCookbookRecordLength - 4], &beyond, 4);
  data[20] = 1;  // as a session that met the damage leaves it
  WriteWholeFile(Data("BOOK.RWZ"), data);

  CookbookPath = "BOOK.RWZ";
  dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::Yes)
      .ExpectMessage("The index listed 20 recipes; 18 came back.\r"
                     "2 recipes could not be read and were left out.\r"
                     "The old data file is kept as " + Data("BOOK.DMG") + ".", DialogResult::OK);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  std::vector<std::string> names;
  for (const TRecipeRec& r : ReadAll()) names.push_back(r.RecipeName.str());
  std::vector<std::string> expected;
  for (const TRecipeRec& r : list)
    if (r.RecipeName.str() != "Recipe 17" && r.RecipeName.str() != "Recipe 23") expected.push_back(r.RecipeName.str());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(ReadWholeFile(Data("BOOK.DMG")), data);
  CloseCookbook();
}

// The nutrient table is refused by its name wherever the name comes from; a file of
// fewer keys under any other name, with no record to tell it by, is a format error.
TEST_F(OpenTest, NutrientTableAndFilesOfFewerKeysAreNotTheCookbook) {
  constexpr int32_t kTableRecordLength = 447;
  IsamKeyDescrArr tableKeys{};
  tableKeys[0] = {30, true};
  tableKeys[1] = {5, false};
  for (const char* name : {"USDA.RWZ", "FOODS.RWZ"}) {
    BTCreateFileBlock(Data(name), kTableRecordLength, 2, tableKeys);
    ASSERT_EQ(IsamStatus.Ok, 1);
  }
  MakeBook("BOOK.RWZ");

  CookbookPath = "USDA.RWZ";
  dialogs_->ExpectMessage("USDA is the nutritional database,\rit can't be opened as a cookbook.", DialogResult::OK)
      .ExpectMessage(PickAnother(0, "USDA.RWZ"), DialogResult::Yes)
      .ExpectOpenFile(Data("usda.rwz"))
      .ExpectMessage("USDA is the nutritional database,\rit can't be opened as a cookbook.", DialogResult::OK)
      .ExpectMessage(PickAnother(0, Data("usda.rwz")), DialogResult::Yes)
      .ExpectOpenFile(Data("BOOK.RWZ"));
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(CookbookPath, Data("BOOK.RWZ"));
  CloseCookbook();

  CookbookPath = "FOODS.RWZ";
  dialogs_->ExpectMessage("Format error in the datafile.", DialogResult::OK)
      .ExpectMessage(PickAnother(0, "FOODS.RWZ"), DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
  EXPECT_EQ(CookbookFileBlock, nullptr);
}

class EarlierFormatTest : public OpenTest {
 protected:
  void ConvertAndCheck();
  void MakeEarlierBook() {
    BTCreateFileBlock(Data("OLD.RWZ"), 512, kCookbookKeyCount, CookbookKeyTable());
    ASSERT_EQ(IsamStatus.Ok, 1);
    const std::string command = "python3 " BRIMVALE_SOURCE_DIR
                                "/tests/storage/cookbook/make_earlier_cookbook.py '" +
                                Data("OLD.RWZ") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    IsamFileBlockPtr fb = nullptr;
    BTOpenFileBlock(fb, Data("OLD.RWZ"), false, false, false, false);
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    for (const RawRecord& r : ReadRawRecords(Data("OLD.RWZ")))
      BTAddKey(fb, 1, r.Ref, std::string(reinterpret_cast<const char*>(r.Bytes.data()) + 5, r.Bytes[4]));
    BTCloseFileBlock(fb);
    ASSERT_EQ(IsamStatus.Ok, 1);
  }
};

TEST_F(EarlierFormatTest, ConvertsOnYes) { ConvertAndCheck(); }

TEST_F(EarlierFormatTest, ConvertsThroughTheEngineRebuild) {
  EngineRebuilder engine;
  StoreServices().Rebuilder = &engine;
  ConvertAndCheck();
}

void EarlierFormatTest::ConvertAndCheck() {
  MakeEarlierBook();
  ASSERT_EQ(ReadRawRecords(Data("OLD.RWZ")).size(), 4u);
  CookbookPath = "OLD.RWZ";
  dialogs_->ExpectMessage(kEarlier, DialogResult::Yes);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_TRUE(BookChanged);
  EXPECT_EQ(BTRecordLength(CookbookFileBlock), 1024);
  const std::vector<TRecipeRec> all = ReadAll();
  ASSERT_EQ(all.size(), 4u);

  const TRecipeRec& crisp = all[0];
  EXPECT_EQ(crisp.RecipeName.str(), "Apple Crisp");
  EXPECT_EQ(crisp.Category.str(), "Dessert");
  EXPECT_EQ(crisp.MainIng.str(), "Apples");
  EXPECT_EQ(crisp.Servings.str(), "6");
  EXPECT_EQ(crisp.ReCalc.str(), "12");
  EXPECT_EQ(crisp.Yield.str(), "Pans");
  EXPECT_EQ(crisp.FormatLevel.str(), "e");
  EXPECT_EQ(crisp.PrepTime.str(), "00:00");
  EXPECT_EQ(crisp.DateAdded, 155000);
  EXPECT_EQ(crisp.BmpFile.str(), "crisp.bmp");
  EXPECT_EQ(std::string(crisp.Note.data(), crisp.NoteLen), "From Grandma's kitchen pic= Serve warm with cream");
  EXPECT_EQ(crisp.IngCount, 3);
  EXPECT_EQ(crisp.OrigQty[1].str(), "1/2 cup");
  EXPECT_EQ(crisp.IngName[0].str(), "Apples");
  EXPECT_EQ(crisp.Preparation[0].str(), "peeled and sliced");
  EXPECT_EQ(crisp.IngName[1].str(), "Butter");
  EXPECT_EQ(crisp.Preparation[1].str(), "melted");
  EXPECT_EQ(crisp.Preparation[2].str(), "");
  EXPECT_EQ(std::string(crisp.Directions.data(), crisp.PrepLen),
            "Mix the apples with the butter.\r\nBake at 350 for 40 minutes.");

  const TRecipeRec& soup = all[1];
  EXPECT_EQ(soup.WavFile.str(), "soup.wav");
  EXPECT_EQ(std::string(soup.Note.data(), soup.NoteLen), "Play  while cooking");
  EXPECT_EQ(soup.Yield.str(), "Servings");
  EXPECT_EQ(soup.IngCount, 50);
  EXPECT_EQ(soup.IngName[49].str(), "Bean 50");
  EXPECT_EQ(soup.PrepLen, 101) << "the stated 9000 bytes are bounded by the bytes read";

  const TRecipeRec& toast = all[2];
  EXPECT_EQ(toast.RecipeName.str(), "Toast");
  EXPECT_EQ(toast.IngCount, 0);
  EXPECT_EQ(toast.PrepLen, 0);

  const TRecipeRec& dip = all[3];
  EXPECT_EQ(dip.Servings.str(), "1");
  EXPECT_EQ(dip.PrepLen, kPackedVariableArea - 5 - 50 * kIngredientGroupSize)
      << "directions are cut to the room the record leaves";
  CloseCookbook();
}

TEST_F(EarlierFormatTest, DeclinedConversionOffersAnotherFile) {
  MakeEarlierBook();
  CookbookPath = "OLD.RWZ";
  dialogs_->ExpectMessage(kEarlier, DialogResult::No)
      .ExpectMessage(PickAnother(0, "OLD.RWZ"), DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
  EXPECT_EQ(rebuilder_.DataPasses, 0);

  // A failing data pass is reported, and the open starts again; the conversion that
  // failed is not offered a second time, another file is.
  rebuilder_.FailDataPass = true;
  CookbookPath = "OLD.RWZ";
  dialogs_->ExpectMessage(kEarlier, DialogResult::Yes)
      .ExpectMessage("Unable to reformat OLD.RWZ", DialogResult::OK)
      .ExpectMessage(PickAnother(0, "OLD.RWZ"), DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
  EXPECT_EQ(ReadRawRecords(Data("OLD.RWZ")).size(), 4u) << "the earlier book is untouched";
}

// An earlier book whose data file lost its end (the damage a cut copy leaves) still holds
// earlier records: the open offers the conversion, never a rebuild as a book of today, and
// every recipe whose sections are all there comes back; the cut file is kept and the loss
// said. A cut to a whole section does the same.
TEST_F(EarlierFormatTest, ACutEarlierBookIsConvertedNotRebuiltAsToday) {
  EngineRebuilder engine;
  StoreServices().Rebuilder = &engine;
  for (const size_t cut : {size_t(700), size_t(512)}) {
    SCOPED_TRACE(cut);
    for (const char* ext : {"RWZ", "IX", "DMG"}) std::remove(Data(std::string("OLD.") + ext).c_str());
    MakeEarlierBook();
    std::vector<uint8_t> bytes = ReadWholeFile(Data("OLD.RWZ"));
    bytes.resize(bytes.size() - cut);
    WriteWholeFile(Data("OLD.RWZ"), bytes);
    CookbookPath = "OLD.RWZ";
    dialogs_->ExpectMessage(kEarlier, DialogResult::Yes)
        .ExpectMessage("1 recipe could not be read and was left out.\r"
                       "The old data file is kept as " + Data("OLD.DMG") + ".",
                       DialogResult::OK);
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    ExpectOpenAndSound();
    EXPECT_EQ(BTRecordLength(CookbookFileBlock), 1024);
    std::vector<std::string> names;
    for (const TRecipeRec& r : ReadAll()) names.push_back(r.RecipeName.str());
    EXPECT_EQ(names, (std::vector<std::string>{"Apple Crisp", "Bean Soup", "Toast"}));
    EXPECT_EQ(ReadWholeFile(Data("OLD.DMG")), bytes);
    CloseCookbook();
  }
}

// A conversion that fails leaves the earlier book as it was, index and all: it opens and
// is offered the conversion again.
TEST_F(EarlierFormatTest, AFailedConversionLeavesTheBookAsItWas) {
  EngineRebuilder engine;
  StoreServices().Rebuilder = &engine;
  MakeEarlierBook();
  const auto rwz = ReadWholeFile(Data("OLD.RWZ")), ix = ReadWholeFile(Data("OLD.IX"));
  progress_.stopAfter = progress_.polls + 2;
  CookbookPath = "OLD.RWZ";
  dialogs_->ExpectMessage(kEarlier, DialogResult::Yes)
      .ExpectMessage("Unable to reformat OLD.RWZ", DialogResult::OK)
      .ExpectMessage(PickAnother(0, "OLD.RWZ"), DialogResult::No);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Terminate);
  EXPECT_EQ(ReadWholeFile(Data("OLD.RWZ")), rwz);
  EXPECT_EQ(ReadWholeFile(Data("OLD.IX")), ix);
  progress_.stopAfter = 1 << 30;
  dialogs_->ExpectMessage(kEarlier, DialogResult::Yes);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(ReadAll().size(), 4u);
  CloseCookbook();
}

// ---- archives ------------------------------------------------------------------------------

class ZipTest : public OpenTest {
 protected:
  void PackLoose(const std::string& base, bool removeLoose) {
    std::vector<std::string> files = {Data(base + ".RWZ"), Data(base + ".IX")};
    if (FileThere(Data(base + ".IX2"))) files.push_back(Data(base + ".IX2"));
    zip_.MakeArchive(Data(base + ".ZIP"), files);
    if (removeLoose)
      for (const std::string& f : files) std::remove(f.c_str());
  }
};

TEST_F(ZipTest, BareNameWithOnlyTheArchiveUnpacksIt) {
  MakeBook("BOOK1.RWZ");
  ASSERT_TRUE(WriteTextLines(Data("BOOK1.IX2"), {"From the family", "Source"}));
  PackLoose("BOOK1", true);
  CookbookPath = "BOOK1";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(CookbookPath, "BOOK1.RWZ");
  EXPECT_EQ(ThirdKeyHeading, "Source");
  EXPECT_TRUE(ZipSettings.ZipOnClose) << "opening an archive zips on close";
  EXPECT_EQ(host_.statuses.front(), "UnZipping cookbook...");
  EXPECT_EQ(host_.busyDepth, 0);

  // Unchanged and already in its archive: closing packs nothing.
  const int saves = zip_.Saves;
  CloseCookbook();
  EXPECT_EQ(zip_.Saves, saves);

  // Forced: packed although nothing changed (".IX2" freshened since the archive holds one).
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ForceZip = true;
  CloseCookbook();
  EXPECT_EQ(zip_.Saves, saves + 1);
  EXPECT_FALSE(ForceZip);
  EXPECT_EQ(zip_.Archive(Data("BOOK1.ZIP"))->size(), 3u);
}

TEST_F(ZipTest, ArchiveWithoutTheBookFallsBackToTheDefault) {
  MakeBook("BOOK1.RWZ");
  MakeBook("OTHER.RWZ");
  zip_.MakeArchive(Data("BOOK2.ZIP"), {Data("OTHER.RWZ"), Data("OTHER.IX")});
  CookbookPath = "BOOK2.ZIP";
  dialogs_->ExpectMessage("BOOK2.ZIP not a ZIP file or doesn't contain a BOOK2.RWZ file...", DialogResult::OK)
      .ExpectMessage("Unable to unzip BOOK2.ZIP, defaulting\rto " + Data("BOOK1.RWZ."), DialogResult::OK);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(OpenName, Data("BOOK1.RWZ"));
  CloseCookbook();

  // From a command of the main window the open just ends.
  QuietOpen = true;
  CookbookPath = "BOOK2.ZIP";
  dialogs_->ExpectMessage("BOOK2.ZIP not a ZIP file or doesn't contain a BOOK2.RWZ file...", DialogResult::OK);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Abandoned);

  // A file that is no archive at all reads the same way.
  WriteWholeFile(Data("JUNK.ZIP"), {'n', 'o', 't'});
  CookbookPath = "JUNK.ZIP";
  dialogs_->ExpectMessage("JUNK.ZIP not a ZIP file or doesn't contain a JUNK.RWZ file...", DialogResult::OK);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Abandoned);
}

TEST_F(ZipTest, ZipOnlyPrefersTheArchiveButKeepsNewerLooseFiles) {
  ZipSettings.ZipOnly = true;
  MakeBook("BOOK1.RWZ", 3);
  PackLoose("BOOK1", false);
  MakeBook("BOOK1.RWZ", 5);  // the loose book differs from the archive's copy
  AgeFile(Data("BOOK1.RWZ"), 100);
  AgeFile(Data("BOOK1.IX"), 100);
  CookbookPath = "BOOK1";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 3) << "the archive's copy was unpacked";
  ExpectOpenAndSound();
  CloseCookbook();

  EXPECT_FALSE(FileThere(Data("BOOK1.RWZ"))) << "unchanged: the archive holds it";

  // Now the loose files are newer than the archive's copies: they are the book and stay.
  MakeBook("BOOK1.RWZ", 5);
  CookbookPath = "BOOK1";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 5);
  BookChanged = true;
  CloseCookbook();
  // Packed (freshened) and read back, then the loose files are removed.
  EXPECT_FALSE(FileThere(Data("BOOK1.RWZ")));
  EXPECT_FALSE(FileThere(Data("BOOK1.IX")));
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 5);
  CloseCookbook();
}

TEST_F(ZipTest, ZipOnlyRemovesLooseFilesOnlyWhenTheArchiveHoldsThem) {
  ZipSettings.ZipOnly = true;
  MakeBook("BOOK1.RWZ", 3);
  ASSERT_TRUE(WriteTextLines(Data("BOOK1.IX2"), {"Notes", "Source"}));
  PackLoose("BOOK1", true);

  // Unchanged: the unpacked files are the archive's copies and go again on closing.
  CookbookPath = "BOOK1";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  CloseCookbook();
  for (const char* ext : {".RWZ", ".IX", ".IX2"}) EXPECT_FALSE(FileThere(Data(std::string("BOOK1") + ext))) << ext;

  // Changed, and the archive saved without the new copy of the data file: the loose
  // files hold the only copy of the change and stay.
  CookbookPath = "BOOK1";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  CurRecipe = MakeRecipe("Recipe Z", "Cat", "Main");
  int32_t ref = 0;
  ASSERT_TRUE(InsertRecipe(ref));
  zip_.FreshenFailsQuietly = true;
  const int saves = zip_.Saves;
  CloseCookbook();
  EXPECT_EQ(zip_.Saves, saves + 1);
  for (const char* ext : {".RWZ", ".IX", ".IX2"}) EXPECT_TRUE(FileThere(Data(std::string("BOOK1") + ext))) << ext;
  // The archive file is newer than the loose files now, but its copy of the book is not:
  // opening keeps the loose files with the change.
  zip_.FreshenFailsQuietly = false;
  CookbookPath = "BOOK1";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 4);
  ExpectOpenAndSound();
  ForceZip = true;
  CloseCookbook();
  EXPECT_FALSE(FileThere(Data("BOOK1.RWZ"))) << "packed this time, and removed";
  // No scratch copy of the check is left behind.
  for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_NE(e.path().filename().string().rfind(".brimvale-zip-", 0), 0u) << e.path();
}

TEST_F(ZipTest, NewerLooseInformationFileStaysBesideTheUnpackedBook) {
  MakeBook("BOOK1.RWZ");
  ASSERT_TRUE(WriteTextLines(Data("BOOK1.IX2"), {"Old"}));
  PackLoose("BOOK1", true);
  ASSERT_TRUE(WriteTextLines(Data("BOOK1.IX2"), {"Notes", "New"}));
  CookbookPath = "BOOK1.ZIP";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 3);
  EXPECT_EQ(ThirdKeyHeading, "New");
  CloseCookbook();
}

TEST_F(ZipTest, FailedPackingKeepsTheLooseFiles) {
  ZipSettings.ZipOnly = true;
  MakeBook("BOOK1.RWZ");
  CookbookPath = "BOOK1.RWZ";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  zip_.FailSave = true;
  EXPECT_THROW(CloseCookbook(), std::runtime_error);
  EXPECT_TRUE(FileThere(Data("BOOK1.RWZ")));
  EXPECT_TRUE(FileThere(Data("BOOK1.IX")));
  EXPECT_FALSE(FileThere(Data("BOOK1.ZIP")));
  EXPECT_EQ(zip_.meterShown_, 1);
  EXPECT_EQ(host_.busyDepth, 0);

  // Packing into a new archive adds the three files.
  zip_.FailSave = false;
  ASSERT_TRUE(WriteTextLines(Data("BOOK1.IX2"), {"Heading"}));
  CookbookPath = "BOOK1.RWZ";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  CloseCookbook();
  ASSERT_NE(zip_.Archive(Data("BOOK1.ZIP")), nullptr);
  EXPECT_EQ(zip_.Archive(Data("BOOK1.ZIP"))->size(), 3u);
  EXPECT_EQ(std::count(host_.statuses.begin(), host_.statuses.end(), "Zipping cookbook..."), 2)
      << "once for the failed attempt, once for this one";
  EXPECT_FALSE(FileThere(Data("BOOK1.RWZ")));
}

// The engine's close fails while writing the changes back (the disk full): the close is
// reported with its cause, nothing is packed or deleted although "ZIP only" is set, and the engine
// lets the fileblock go, so the next open finds the book marked unclean and rebuilds it.
TEST_F(ZipTest, FailedEngineCloseIsReportedAndLeavesTheBookToRebuild) {
  ZipSettings.ZipOnly = true;
  MakeBook("BOOK1.RWZ", 3);
  PackLoose("BOOK1", true);
  CookbookPath = "BOOK1";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  CurRecipe = MakeRecipe("Recipe Z", "Cat", "Main");
  int32_t ref = 0;
  ASSERT_TRUE(InsertRecipe(ref));
  const int saves = zip_.Saves;
  FaultyOsFiles failing;
  failing.Arm(1, platform::kErrorDiskFull, true);  // every call fails from the close's first on
  IsamSetOsFileApi(&failing);
  try {
    CloseCookbook();
    ADD_FAILURE() << "a failed close must be reported";
  } catch (const ECookbookNotClosed& e) {
    EXPECT_EQ(e.Message(), "10140 Unable to close BOOK1.RWZ.\rThe disk is full.");
  }
  IsamSetOsFileApi(nullptr);
  EXPECT_EQ(CookbookFileBlock, nullptr);
  EXPECT_EQ(zip_.Saves, saves) << "nothing packed";
  for (const char* ext : {".RWZ", ".IX"}) EXPECT_TRUE(FileThere(Data(std::string("BOOK1") + ext))) << ext;
  EXPECT_EQ(ReadWholeFile(Data("BOOK1.RWZ")).at(20), 1) << "still marked in use";
  EXPECT_FALSE(ForceZip);

  // The engine holds the files no longer: the open finds them unclean and rebuilds.
  CookbookPath = "BOOK1.RWZ";
  dialogs_->ExpectMessage("Index file is defective.  Rebuild?", DialogResult::Yes);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  CloseCookbook();
}

TEST_F(ZipTest, NamesAreFoundWithoutCaseAndCutAtTheLastDot) {
  MakeBook("my.book.RWZ");
  zip_.MakeArchive(Data("My.Book.zip"), {Data("my.book.RWZ"), Data("my.book.IX")});
  std::remove(Data("my.book.RWZ").c_str());
  std::remove(Data("my.book.IX").c_str());
  CookbookPath = Data("MY.BOOK.ZIP");
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(CookbookPath, Data("MY.BOOK.RWZ"));
  ExpectOpenAndSound();
  CloseCookbook();
  EXPECT_TRUE(ZipHasCookbook(Data("my.book.zip")));
  EXPECT_FALSE(ZipHasInfoFile(Data("my.book.zip")));

  // With "Use ZIP files only" every name but a ".RWZ" one is looked for in its archive.
  ZipSettings.ZipOnly = true;
  std::string path = Data("my.book.dat");
  ASSERT_TRUE(UnzipCookbook(path));
  EXPECT_EQ(path, Data("my.book.RWZ"));
  path = Data("other.dat");
  dialogs_->ExpectMessage(Data("other.dat") + " not a ZIP file or doesn't contain a OTHER.RWZ file...",
                          DialogResult::OK);
  EXPECT_FALSE(UnzipCookbook(path));
}

TEST_F(OpenTest, SystemErrorShowsCodeAndText) {
  dialogs_->ExpectMessage("Error Code: 80\rError Description: The file exists.", DialogResult::OK);
  ShowSystemError(80);
  EXPECT_EQ(dialogs_->LastKind(), platform::MessageKind::Error);
  EXPECT_EQ(SystemErrorText(9999), "");
}

// ---- information file -----------------------------------------------------------------------

TEST_F(OpenTest, InformationFileHoldsNotesAndHeading) {
  EXPECT_EQ(CookbookInfoFileName("BOOK1.RWZ"), "BOOK1.IX2");
  EXPECT_EQ(CookbookInfoFileName("RECIPES"), "RECIPES.IX2");
  EXPECT_EQ(CookbookInfoFileName("/a.b/RECIPES"), "/a.b/RECIPES.IX2");

  const std::string book = Data("BOOK1.RWZ");
  EXPECT_EQ(ReadThirdKeyHeading(book), "");
  CookbookInfo info = LoadCookbookInfo(book);
  EXPECT_TRUE(info.Notes.empty());
  EXPECT_EQ(info.Heading, "Main Ing");

  struct Case {
    std::vector<std::string> notes;
    std::string heading, written;
  } cases[] = {
      {{}, "", "Main Ing"},
      {{"Family recipes", "", "1998"}, "Source of it all", "Source of i"},
      {{"x"}, "   ", "Main Ing"},
  };
  for (const Case& c : cases) {
    BookChanged = false;
    ASSERT_TRUE(SaveCookbookInfo(book, c.notes, c.heading));
    EXPECT_TRUE(BookChanged);
    EXPECT_EQ(ThirdKeyHeading, c.written);
    std::string expected;
    for (const std::string& n : c.notes) expected += n + "\r\n";
    expected += c.written + "\r\n";
    const std::vector<uint8_t> bytes = ReadWholeFile(Data("BOOK1.IX2"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    info = LoadCookbookInfo(book);
    EXPECT_EQ(info.Notes, c.notes);
    EXPECT_EQ(info.Heading, c.written);
    EXPECT_EQ(ReadThirdKeyHeading(book), c.written);
  }
  // The file is a document: new, it follows the umask; rewritten, it keeps its bits.
  const mode_t saved = ::umask(022);
  std::filesystem::remove(Data("BOOK1.IX2"));
  ASSERT_TRUE(SaveCookbookInfo(book, {"n"}, ""));
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(Data("BOOK1.IX2")).permissions(),
            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  std::filesystem::permissions(Data("BOOK1.IX2"), perms::owner_read | perms::owner_write |
                                                      perms::group_read | perms::group_write);
  ASSERT_TRUE(SaveCookbookInfo(book, {"n"}, ""));
  EXPECT_EQ(std::filesystem::status(Data("BOOK1.IX2")).permissions(),
            perms::owner_read | perms::owner_write | perms::group_read | perms::group_write);
  ::umask(saved);
  // A write that fails changes neither the heading nor the changed flag.
  BookChanged = false;
  EXPECT_FALSE(SaveCookbookInfo(Data("missing-folder/BOOK1.RWZ"), {"n"}, "Other"));
  EXPECT_FALSE(BookChanged);
  EXPECT_EQ(ThirdKeyHeading, "Main Ing");
  // Lines ended by LF alone, and a closing Ctrl-Z, read the same.
  WriteWholeFile(Data("BOOK1.IX2"), {'a', '\n', 'H', '\n', 0x1A, 'z'});
  info = LoadCookbookInfo(book);
  EXPECT_EQ(info.Notes, std::vector<std::string>{"a"});
  EXPECT_EQ(info.Heading, "H");
}

// An information file that cannot be read is said by name; the book opens all the same,
// and the dialog's load says the same.
TEST_F(OpenTest, AnUnreadableInformationFileIsSaidAndTheBookOpens) {
  MakeBook("BOOK.RWZ");
  ASSERT_TRUE(std::filesystem::create_directory(Data("BOOK.IX2")));
  const std::string said = "The cookbook information file " + Data("BOOK.IX2") +
                           " cannot be read: it is a folder.\rThe cookbook's notes and its "
                           "third-key heading are not shown.";
  CookbookPath = Data("BOOK.RWZ");
  dialogs_->ExpectMessage(said, DialogResult::OK);
  EXPECT_EQ(OpenCookbook(), OpenOutcome::Opened);
  ExpectOpenAndSound();
  EXPECT_EQ(ReadAll().size(), 3u);
  EXPECT_EQ(ThirdKeyHeading, "Main Ing");
  const CookbookInfo info = LoadCookbookInfo(Data("BOOK.RWZ"));
  EXPECT_EQ(info.Problem, said);
  EXPECT_EQ(info.Heading, "Main Ing");
  CloseCookbook();
}

}  // namespace
}  // namespace storage::testing
