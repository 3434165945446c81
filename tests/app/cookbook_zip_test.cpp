// The cookbook store's open and close paths with the program's real zip kit: packing on
// closing (checked by Info-ZIP and 7-Zip), unpacking on opening whatever the letter case
// of the name (also archives those tools made), damaged archives reported without
// touching the loose cookbook, and zip-only closing that packs a change made within the
// archive's time stamp and keeps a loose book the archive does not hold.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/cookbook_zip.h"
#include "platform/base/codepage.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/scratch.h"
#include "storage/cookbook/cookbook_info.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/storage/cookbook/store_test_support.h"
#include "tests/zip/room_fixtures.h"
#include "zip/messages.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace storage;
using storage::testing::ReadWholeFile;
using storage::testing::WriteWholeFile;
using Bytes = std::vector<uint8_t>;

const char* const kBookFiles[] = {".RWZ", ".IX", ".IX2"};

// Runs a tool with an argument vector (no shell); its output goes to `out` when given.
int RunTool(const std::vector<std::string>& args, std::string* out = nullptr, const std::string& cwd = "") {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    if (!out) dup2(null, 1);
    dup2(null, 2);
    close(pipeFds[0]);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return -1;
  }
  char buf[4096];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
    if (out) out->append(buf, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t U32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Flips the middle bytes of the stored data of entry `name`, found through the
// central directory of an archive without a comment.
bool DamageEntry(Bytes& zipBytes, const std::string& name) {
  if (zipBytes.size() < 22) return false;
  const size_t end = zipBytes.size() - 22;
  size_t at = U32(zipBytes, end + 16);
  for (int i = 0, n = U16(zipBytes, end + 10); i < n && at + 46 <= end; ++i) {
    const uint16_t nameLen = U16(zipBytes, at + 28);
    const std::string stored(zipBytes.begin() + long(at + 46), zipBytes.begin() + long(at + 46 + nameLen));
    const uint32_t packed = U32(zipBytes, at + 20), local = U32(zipBytes, at + 42);
    if (stored == name && packed >= 8) {
      const size_t data = local + 30 + U16(zipBytes, local + 26) + U16(zipBytes, local + 28);
      for (size_t k = data + packed / 2 - 4; k < data + packed / 2 + 4; ++k) zipBytes[k] ^= 0x55;
      return true;
    }
    at += 46 + nameLen + U16(zipBytes, at + 30) + U16(zipBytes, at + 32);
  }
  return false;
}

class CookbookZipTest : public storage::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    components_ = std::make_unique<CookbookComponents>();
    components_->Install();
  }
  void TearDown() override {
    StoreTest::TearDown();
    components_.reset();
  }

  // The OS name of a file of the data folder, found without letter case.
  std::string Disk(const std::string& name) const { return platform::ToOsPath(Data(name)); }
  bool There(const std::string& name) const { return fs::exists(Disk(name)); }

  // Book X: `recipes` recipes and an information file, loose in the data folder.
  void MakeBook(int recipes) {
    std::vector<TRecipeRec> list;
    for (int i = 0; i < recipes; ++i)
      list.push_back(storage::testing::MakeRecipe("Recipe " + std::string(1, char('A' + i)), "Cat", "Main"));
    storage::testing::MakeCookbook(Data("X.RWZ"), list);
    ASSERT_TRUE(WriteTextLines(Data("X.IX2"), {"Family book", "Source"}));
  }
  // Adds a recipe to the loose book with both zip settings off (nothing is packed).
  void AddRecipeLoose(const std::string& name) {
    const CookbookZipSettings saved = ZipSettings;
    ZipSettings = {};
    CookbookPath = "X.RWZ";
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    CurRecipe = storage::testing::MakeRecipe(name, "Cat", "Main");
    int32_t ref = 0;
    ASSERT_TRUE(InsertRecipe(ref));
    CloseCookbook();
    ZipSettings = saved;
  }
  // Packs the loose book into X's archive through the store's close.
  void PackThroughStore() {
    const CookbookZipSettings saved = ZipSettings;
    ZipSettings = {true, false};
    CookbookPath = "X.RWZ";
    ForceZip = true;
    CloseCookbook();
    ZipSettings = saved;
    ASSERT_TRUE(There("X.ZIP"));
  }
  std::map<std::string, Bytes> Loose() const {
    std::map<std::string, Bytes> files;
    for (const char* ext : kBookFiles)
      if (There(std::string("X") + ext)) files[ext] = ReadWholeFile(Disk(std::string("X") + ext));
    return files;
  }
  void RemoveLoose() {
    for (const char* ext : kBookFiles) fs::remove(Disk(std::string("X") + ext));
  }
  void AgeLoose(int seconds) {
    for (const char* ext : kBookFiles) storage::testing::AgeFile(Data(std::string("X") + ext), seconds);
  }
  // Names of the plain files in the data folder.
  std::set<std::string> FilesInData() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      if (e.is_regular_file()) names.insert(e.path().filename().string());
    return names;
  }
  int32_t RecipesOpen() const { return BTUsedKeys(CookbookFileBlock, 1); }

  std::unique_ptr<CookbookComponents> components_;
};

TEST_F(CookbookZipTest, ClosingPacksAnArchiveInfoZipAcceptsAndUnpacksByteForByte) {
  ZipSettings.ZipOnClose = true;
  CreateWithoutAsking = true;
  CookbookPath = "X.RWZ";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  for (const char* name : {"Apple pie", "Bread", "Chowder"}) {
    CurRecipe = storage::testing::MakeRecipe(name, "Cat", "Main", 12, "Notes", std::string(3000, 'd'));
    int32_t ref = 0;
    ASSERT_TRUE(InsertRecipe(ref));
  }
  ASSERT_TRUE(WriteTextLines(Data("X.IX2"), {"Family book", "Source"}));
  std::vector<bool> meterShown;  // at each step of the save
  components_->Kit.OnArchiveProgress = [&](zip::TAbBaseBrowser&, uint8_t, bool&) {
    meterShown.push_back(components_->Meter.Visible);
  };
  CloseCookbook();
  EXPECT_FALSE(meterShown.empty());
  EXPECT_EQ(std::count(meterShown.begin(), meterShown.end(), false), 0) << "the meter shows while packing";
  EXPECT_FALSE(components_->Meter.Visible) << "and is hidden afterwards";

  ASSERT_TRUE(There("X.ZIP"));
  const std::string archive = Disk("X.ZIP");
  EXPECT_EQ(RunTool({"unzip", "-tq", archive}), 0) << archive;
  EXPECT_EQ(RunTool({"7zz", "t", archive}), 0) << archive;
  std::string listing;
  ASSERT_EQ(RunTool({"unzip", "-Z1", archive}, &listing), 0);
  EXPECT_EQ(listing, "X.RWZ\nX.IX\nX.IX2\n");

  const std::string out = dir_.path() + "/unpacked";
  ASSERT_EQ(RunTool({"unzip", "-q", "-d", out, archive}), 0);
  for (const char* ext : kBookFiles) {
    SCOPED_TRACE(ext);
    EXPECT_EQ(ReadWholeFile(out + "/X" + ext), ReadWholeFile(Disk(std::string("X") + ext)));
  }
}

TEST_F(CookbookZipTest, OpeningAnArchiveUnpacksItWhateverTheCaseOfItsName) {
  enum Maker { Store, InfoZip, SevenZip };
  struct Case {
    Maker maker;
    const char* openAs;
    bool zipOnly;
  } const cases[] = {{Store, "X.ZIP", false},
                     {Store, "x.zip", false},
                     {InfoZip, "x.Zip", false},
                     {InfoZip, "x", true},
                     {SevenZip, "X.ZIP", false}};
  const char* const makers[] = {" made by the store", " made by Info-ZIP", " made by 7-Zip"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.openAs) + makers[c.maker]);
    for (const std::string& f : FilesInData()) fs::remove(dir_.path() + "/" + f);
    MakeBook(3);
    const std::vector<std::string> files = {"X.RWZ", "X.IX", "X.IX2"};
    if (c.maker == InfoZip) {
      std::vector<std::string> args = {"zip", "-q", "X.ZIP"};
      args.insert(args.end(), files.begin(), files.end());
      ASSERT_EQ(RunTool(args, nullptr, dir_.path()), 0);
    } else if (c.maker == SevenZip) {
      std::vector<std::string> args = {"7zz", "a", "-tzip", "X.ZIP"};
      args.insert(args.end(), files.begin(), files.end());
      ASSERT_EQ(RunTool(args, nullptr, dir_.path()), 0);
    } else {
      PackThroughStore();
    }
    const std::map<std::string, Bytes> packed = Loose();
    RemoveLoose();

    ZipSettings = {false, c.zipOnly};
    CookbookPath = c.openAs;
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    EXPECT_EQ(RecipesOpen(), 3);
    EXPECT_EQ(storage::testing::CheckKeysMatchRecords(CookbookFileBlock), "");
    EXPECT_EQ(ThirdKeyHeading, "Source");
    EXPECT_TRUE(ZipSettings.ZipOnClose);
    EXPECT_EQ(platform::AnsiUpperCase(CookbookPath), "X.RWZ");
    EXPECT_EQ(Loose(), packed) << "unpacked byte for byte";
    CloseCookbook();
    const std::set<std::string> expected = c.zipOnly ? std::set<std::string>{"X.ZIP"}
                                                     : std::set<std::string>{"X.IX", "X.IX2", "X.RWZ", "X.ZIP"};
    std::set<std::string> upper;
    for (const std::string& f : FilesInData()) upper.insert(platform::AnsiUpperCase(f));
    EXPECT_EQ(upper, expected) << "one set of files, no second copy in another case";
    ResetCookbookState();
  }
}

// How an archive is damaged, and where.
enum class Damage { NotAZip, BookData, IndexData, InfoData, Overlap };
struct DamageCase {
  Damage damage;
  const char* label;
  const char* said;  // what the unpacking of a damaged entry says
};
const DamageCase kDamages[] = {
    {Damage::NotAZip, "not a zip file", ""},
    {Damage::BookData, "X.RWZ's data", "Cannot inflate block"},
    {Damage::IndexData, "X.IX's data", "Failed CRC Check"},
    {Damage::InfoData, "X.IX2's data", "Failed CRC Check"},
    {Damage::Overlap, "two entries sharing one local header", ""},
};

// The second central directory entry is pointed at the first one's local header.
void PointSecondEntryAtTheFirst(Bytes& bytes) {
  const Bytes central{'P', 'K', 1, 2};
  auto first = std::search(bytes.begin(), bytes.end(), central.begin(), central.end());
  ASSERT_NE(first, bytes.end());
  auto second = std::search(first + 1, bytes.end(), central.begin(), central.end());
  ASSERT_NE(second, bytes.end());
  constexpr size_t kLocalOffsetField = 42;
  std::copy_n(first + kLocalOffsetField, 4, second + kLocalOffsetField);
}

void DamageArchive(const std::string& path, Damage damage) {
  Bytes bytes = ReadWholeFile(path);
  if (damage == Damage::NotAZip) {
    const std::string text = "This is not an archive.\r\n";
    bytes.assign(text.begin(), text.end());
  } else if (damage == Damage::Overlap) {
    PointSecondEntryAtTheFirst(bytes);
  } else {
    const char* entry = damage == Damage::BookData ? "X.RWZ" : damage == Damage::IndexData ? "X.IX" : "X.IX2";
    ASSERT_TRUE(DamageEntry(bytes, entry));
  }
  WriteWholeFile(path, bytes);
}

// The archive holds an earlier state of the book; the loose files (older than the
// archive, so opening it would unpack them) are the later state and must survive.
TEST_F(CookbookZipTest, ADamagedArchiveFailsToOpenAndLeavesTheLooseBookAsItWas) {
  for (const DamageCase& c : kDamages) {
    SCOPED_TRACE(c.label);
    for (const std::string& f : FilesInData()) fs::remove(dir_.path() + "/" + f);
    MakeBook(2);
    PackThroughStore();
    AddRecipeLoose("Later recipe");
    AgeLoose(3600);
    DamageArchive(Disk("X.ZIP"), c.damage);
    const std::map<std::string, Bytes> before = Loose();
    const std::set<std::string> files = FilesInData();

    if (c.damage == Damage::Overlap)
      dialogs_->ExpectMessage("Cannot open archive - entries X.RWZ and X.IX overlap", platform::DialogResult::OK);
    if (c.damage == Damage::NotAZip || c.damage == Damage::Overlap)
      dialogs_->ExpectMessage("X.ZIP not a ZIP file or doesn't contain a X.RWZ file...",
                              platform::DialogResult::OK);
    else
      dialogs_->ExpectMessage(c.said, platform::DialogResult::OK);  // the damaged entry's own fault
    QuietOpen = true;
    CookbookPath = "X.ZIP";
    EXPECT_EQ(OpenCookbook(), OpenOutcome::Abandoned);
    EXPECT_EQ(CookbookFileBlock, nullptr);
    EXPECT_EQ(Loose(), before) << "the loose book is untouched";
    EXPECT_EQ(FilesInData(), files) << "no file left behind";
    ResetCookbookState();
  }
}

TEST_F(CookbookZipTest, ADamagedArchiveMakesTheOpenSayItCannotUnzip) {
  MakeBook(2);
  PackThroughStore();
  RemoveLoose();
  DamageArchive(Disk("X.ZIP"), Damage::BookData);
  const std::string book1 = platform::DataDir() + "BOOK1.RWZ";
  dialogs_->ExpectMessage("Cannot inflate block", platform::DialogResult::OK)
      .ExpectMessage("Unable to unzip X.ZIP, defaulting\rto " + book1 + ".", platform::DialogResult::OK)
      .ExpectMessage("\rCreate a new " + book1 + "\n cookbook?", platform::DialogResult::Yes);
  CookbookPath = "X.ZIP";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(OpenName, book1);
  EXPECT_EQ(RecipesOpen(), 0);
  CloseCookbook();
}

// Closing a changed book packs it into an archive that was damaged meanwhile: a file
// that is no archive (or whose entries overlap) is reported and left as it was; damaged
// entries are written anew.
TEST_F(CookbookZipTest, PackingIntoADamagedArchiveNeverCostsTheLooseBook) {
  for (const bool zipOnly : {false, true}) {
    for (const DamageCase& c : kDamages) {
      SCOPED_TRACE(std::string(c.label) + (zipOnly ? ", zip only" : ", zip on close"));
      for (const std::string& f : FilesInData()) fs::remove(dir_.path() + "/" + f);
      MakeBook(2);
      PackThroughStore();
      DamageArchive(Disk("X.ZIP"), c.damage);
      if (c.damage == Damage::Overlap)
        dialogs_->ExpectMessage("Cannot open archive - entries X.RWZ and X.IX overlap", platform::DialogResult::OK);
      AddRecipeLoose("Later recipe");
      const std::map<std::string, Bytes> before = Loose();
      const Bytes damaged = ReadWholeFile(Disk("X.ZIP"));

      ZipSettings = {!zipOnly, zipOnly};
      CookbookPath = "X.RWZ";
      BookChanged = true;
      // An archive of entries sharing bytes is refused as a file that is no archive is.
      const bool refused = c.damage == Damage::NotAZip || c.damage == Damage::Overlap;
      bool raised = false;
      try {
        CloseCookbook();
      } catch (const std::exception&) {
        raised = true;
      }
      const bool repaired = !refused;
      EXPECT_EQ(raised, refused);
      if (refused) {
        EXPECT_EQ(ReadWholeFile(Disk("X.ZIP")), damaged);
      } else {
        EXPECT_EQ(RunTool({"unzip", "-tq", Disk("X.ZIP")}), 0) << "damaged entry written anew";
      }
      if (zipOnly && repaired) {
        EXPECT_TRUE(Loose().empty()) << "packed and checked: the loose files go";
      } else {
        EXPECT_EQ(Loose(), before) << "the loose book is untouched";
      }
      ResetCookbookState();
    }
  }
}

// A change made within the two-second time stamp of the packed copy is packed too, and
// zip-only closing then removes the loose book it checked in the archive.
TEST_F(CookbookZipTest, ZipOnlyClosingPacksAChangeMadeWithinTheTimeStamp) {
  MakeBook(2);
  PackThroughStore();
  struct stat packed {};
  ASSERT_EQ(stat(Disk("X.RWZ").c_str(), &packed), 0);
  AddRecipeLoose("Later recipe");
  const struct timespec same[2] = {packed.st_atim, packed.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, Disk("X.RWZ").c_str(), same, 0), 0);

  ZipSettings = {false, true};
  CookbookPath = "X.RWZ";
  BookChanged = true;
  CloseCookbook();
  EXPECT_TRUE(Loose().empty());
  CookbookPath = "X";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(RecipesOpen(), 3) << "the later state is the one packed";
  EXPECT_EQ(storage::testing::CheckKeysMatchRecords(CookbookFileBlock), "");
}

// A data folder named relative to where the program started: zip-only packs the book
// at close and the loose files go, as with any other folder.
TEST_F(CookbookZipTest, ZipOnlyWithARelativeDataFolderPacksTheBook) {
  struct StartedInParent {
    explicit StartedInParent(const fs::path& home) : started(fs::current_path()), home(home) {
      fs::current_path(home.parent_path());
      setenv("BRIMVALE_HOME", home.filename().c_str(), 1);
    }
    ~StartedInParent() {
      fs::current_path(started);
      setenv("BRIMVALE_HOME", home.c_str(), 1);
    }
    const fs::path started, home;
  };
  OpenOutcome outcome = OpenOutcome::Abandoned;
  {
    const StartedInParent relative{fs::path(dir_.path())};
    ZipSettings = {false, true};
    CreateWithoutAsking = true;
    CookbookPath = "X.RWZ";
    outcome = OpenCookbook();
    if (outcome == OpenOutcome::Opened) {
      CurRecipe = storage::testing::MakeRecipe("Apple pie", "Cat", "Main");
      int32_t ref = 0;
      EXPECT_TRUE(InsertRecipe(ref));
      EXPECT_NO_THROW(CloseCookbook());
    }
  }
  ASSERT_EQ(outcome, OpenOutcome::Opened);
  EXPECT_TRUE(Loose().empty());
  std::string listing;
  ASSERT_EQ(RunTool({"unzip", "-Z1", Disk("X.ZIP")}, &listing), 0);
  EXPECT_EQ(listing, "X.RWZ\nX.IX\n");
}

// Runs `session` in a child process; the child stops for good when the session calls
// the `stop` it is given. Returns the child's id once it stands there (-1 when it ended
// without getting there).
pid_t RunUntilStopped(const std::function<void(const std::function<void()>& stop)>& session) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    session([fd = ready[1]] {
      if (write(fd, "!", 1) != 1) _exit(2);
      for (;;) pause();
    });
    _exit(1);
  }
  close(ready[1]);
  char got = 0;
  const bool stopped = pid > 0 && read(ready[0], &got, 1) == 1;
  close(ready[0]);
  if (!stopped && pid > 0) waitpid(pid, nullptr, 0);
  return stopped ? pid : -1;
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Scratch work in the data folder: unpacking folders and archive images being saved.
std::vector<std::string> ScratchIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".brimvale-zip-", 0) == 0 || name.rfind(".zipsave", 0) == 0) names.push_back(name);
  }
  return names;
}

// Zip-only sessions killed while unpacking and while packing leave their scratch work
// behind; while they run it is theirs, and the next start removes it.
TEST_F(CookbookZipTest, ScratchOfAKilledZipOnlySessionGoesAtTheNextStart) {
  MakeBook(2);
  PackThroughStore();
  RemoveLoose();
  ZipSettings = {false, true};
  zip::TAbZipKit& kit = components_->Kit;
  const auto stopAtItemProgress = [&kit](const std::function<void()>& stop) {
    kit.OnArchiveItemProgress = [stop](zip::TAbBaseBrowser&, zip::TAbArchiveItem*, uint8_t, bool&) { stop(); };
  };

  const pid_t unpacking = RunUntilStopped([&](const std::function<void()>& stop) {
    stopAtItemProgress(stop);
    CookbookPath = "X";
    OpenCookbook();
  });
  ASSERT_GT(unpacking, 0);
  ASSERT_EQ(ScratchIn(dir_.path()).size(), 1u);
  EXPECT_EQ(platform::RemoveAbandonedScratch(dir_.path()), 0) << "a running copy owns it";
  Kill(unpacking);
  const std::vector<std::string> unpackLeft = ScratchIn(dir_.path());
  ASSERT_EQ(unpackLeft.size(), 1u);
  EXPECT_EQ(unpackLeft[0].rfind(".brimvale-zip-", 0), 0u);

  // The next session starts by removing that folder, and is killed while packing.
  const pid_t packing = RunUntilStopped([&](const std::function<void()>& stop) {
    CookbookPath = "X";
    if (OpenCookbook() != OpenOutcome::Opened) return;
    CurRecipe = storage::testing::MakeRecipe("Killed while packing", "Cat", "Main", 12, "Notes", std::string(4000, 'd'));
    int32_t ref = 0;
    if (!InsertRecipe(ref)) return;
    stopAtItemProgress(stop);
    CloseCookbook();
  });
  ASSERT_GT(packing, 0);
  Kill(packing);
  const std::vector<std::string> packLeft = ScratchIn(dir_.path());
  ASSERT_EQ(packLeft.size(), 1u);
  EXPECT_EQ(packLeft[0].rfind(".zipsave", 0), 0u);

  // The next start.
  CookbookPath = "X";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(ScratchIn(dir_.path()), std::vector<std::string>{});
  EXPECT_EQ(RecipesOpen(), 3) << "the killed session's closed book is the loose one";
  CloseCookbook();
  EXPECT_EQ(ScratchIn(dir_.path()), std::vector<std::string>{});
}

// The first pack of a book, killed while it writes: nothing is left under the archive's
// name (an empty archive there would later be taken for the book's), and the next close
// packs an archive Info-ZIP accepts.
TEST_F(CookbookZipTest, AFirstPackKilledBeforeItsRenameLeavesNoArchive) {
  MakeBook(2);
  zip::TAbZipKit& kit = components_->Kit;
  const pid_t packing = RunUntilStopped([&](const std::function<void()>& stop) {
    kit.OnArchiveItemProgress = [stop](zip::TAbBaseBrowser&, zip::TAbArchiveItem*, uint8_t, bool&) { stop(); };
    ZipSettings = {true, false};
    CookbookPath = "X.RWZ";
    ForceZip = true;
    CloseCookbook();
  });
  ASSERT_GT(packing, 0);
  Kill(packing);
  EXPECT_FALSE(There("X.ZIP"));
  PackThroughStore();
  EXPECT_EQ(RunTool({"unzip", "-tq", Disk("X.ZIP")}), 0);
}

// A folder that takes no new file: the close says which folder and why, and the loose
// book stays as it was. Root is held back by a read-only mount, others by the folder's
// permission bits.
TEST_F(CookbookZipTest, PackingIntoAFolderThatTakesNoFileSaysWhichAndWhy) {
  MakeBook(1);
  const std::map<std::string, Bytes> before = Loose();
  const std::string folder = dir_.path();
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0);
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      ::umount2(folder.c_str(), MNT_DETACH);
      GTEST_SKIP() << "no read-only mount could be made here";
    }
  } else {
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  }
  ZipSettings = {true, false};
  CookbookPath = "X.RWZ";
  ForceZip = true;
  std::string said;
  try {
    CloseCookbook();
  } catch (const zip::EAbZipStreamFull& e) {
    said = e.what();
  }
  if (root)
    ::umount2(folder.c_str(), MNT_DETACH);
  else
    ::chmod(folder.c_str(), 0755);
  const std::string folderSaid = platform::FromOsPath(platform::OsFolderOf(Disk("X.ZIP")));
  EXPECT_EQ(said, "Cannot save archive - no file can be written in " + folderSaid + ": " +
                      (root ? "the folder is read-only" : "permission denied"));
  EXPECT_FALSE(There("X.ZIP"));
  EXPECT_EQ(Loose(), before);
}

// An archive whose copies the close cannot replace (Info-ZIP stored them in a folder):
// zip-only closing keeps the newer loose book.
TEST_F(CookbookZipTest, ZipOnlyClosingNeverDeletesALooseBookNewerThanTheArchivesCopy) {
  MakeBook(2);
  fs::create_directory(dir_.path() + "/book");
  for (const char* ext : kBookFiles)
    fs::copy_file(Disk(std::string("X") + ext), dir_.path() + "/book/X" + ext);
  ASSERT_EQ(RunTool({"zip", "-q", "X.ZIP", "book/X.RWZ", "book/X.IX", "book/X.IX2"}, nullptr, dir_.path()), 0);
  fs::remove_all(dir_.path() + "/book");
  AddRecipeLoose("Later recipe");
  const std::map<std::string, Bytes> before = Loose();

  ZipSettings = {false, true};
  CookbookPath = "X.RWZ";
  BookChanged = true;
  CloseCookbook();
  EXPECT_EQ(Loose(), before);
}

// Opening an archive whose loose book is newer opens the loose book and unpacks nothing.
TEST_F(CookbookZipTest, OpeningAnArchiveNeverOverwritesANewerLooseBook) {
  MakeBook(2);
  PackThroughStore();
  AddRecipeLoose("Later recipe");
  fs::last_write_time(Disk("X.ZIP"), fs::file_time_type::clock::now() - std::chrono::hours(1));
  const std::map<std::string, Bytes> before = Loose();

  CookbookPath = "X.ZIP";
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  EXPECT_EQ(RecipesOpen(), 3);
  BTCloseFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;
  EXPECT_EQ(Loose(), before);
}

// The adapter's own promises: an item the component could not process raises; a named
// file that is not there cannot be added; unsaved changes are never written later.
TEST_F(CookbookZipTest, TheKitReportsEveryFailedItemAsAnError) {
  MakeBook(1);
  PackThroughStore();
  CookbookZip& zip = components_->Zip;
  const std::string folder = dir_.path() + "/";

  zip.SetBaseDirectory(folder);
  zip.SetFileName(folder + "X.zip");
  EXPECT_THROW(zip.AddFiles("X.RWZ"), zip::EAbException) << "a name already in the archive";
  EXPECT_THROW(zip.AddFiles("MISSING.RWZ"), zip::EAbFileNotFound);
  EXPECT_THROW(zip.EntryName(3), std::out_of_range);
  EXPECT_TRUE(zip.MatchesWildcard("x.rwz", "*.RWZ"));
  EXPECT_FALSE(zip.MatchesWildcard("X.IX2", "*.RWZ"));

  const Bytes archive = ReadWholeFile(Disk("X.ZIP"));
  ASSERT_TRUE(WriteTextLines(Data("NOTES.TXT"), {"note"}));
  zip.AddFiles("NOTES.TXT");
  zip.SetFileName(folder + "X.zip");  // not saved: dropped
  EXPECT_EQ(zip.Count(), 3);
  EXPECT_EQ(ReadWholeFile(Disk("X.ZIP")), archive);

  Bytes damaged = archive;
  ASSERT_TRUE(DamageEntry(damaged, "X.RWZ"));
  WriteWholeFile(Disk("X.ZIP"), damaged);
  zip.SetBaseDirectory(folder);
  zip.SetFileName(folder + "X.zip");
  const Bytes loose = ReadWholeFile(Disk("X.RWZ"));
  dialogs_->ExpectMessage("Cannot inflate block", platform::DialogResult::OK);
  EXPECT_THROW(zip.ExtractFiles("X.RWZ"), zip::EAbException);
  EXPECT_EQ(ReadWholeFile(Disk("X.RWZ")), loose);
}

// A pack into a new archive that fails (the index is missing) raises from the close,
// leaves no empty archive that a later open would take for the book's, and keeps the
// loose files.
TEST_F(CookbookZipTest, AFailedPackIntoANewArchiveLeavesNoArchiveBehind) {
  MakeBook(1);
  fs::remove(Disk("X.IX"));
  const std::map<std::string, Bytes> before = Loose();
  ZipSettings = {false, true};
  CookbookPath = "X.RWZ";
  EXPECT_THROW(CloseCookbook(), zip::EAbFileNotFound);
  EXPECT_FALSE(There("X.ZIP"));
  EXPECT_EQ(Loose(), before);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

unsigned ModeOf(const std::string& osPath) {
  struct stat st {};
  return ::stat(osPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A private book stays private under umask 022: opening its archive unpacks files no
// wider than the archive (its entries were packed from 0644 files), and a rebuild gives
// the data and index files back their own bits.
TEST_F(CookbookZipTest, UnpackedAndRebuiltFilesKeepTheBooksPermissionBits) {
  const mode_t savedMask = ::umask(022);
  for (const unsigned mode : {0600u, 0640u}) {
    SCOPED_TRACE("mode 0" + std::to_string(mode / 64) + std::to_string(mode / 8 % 8) + std::to_string(mode % 8));
    for (const std::string& f : FilesInData()) fs::remove(dir_.path() + "/" + f);
    MakeBook(3);
    PackThroughStore();
    RemoveLoose();
    ASSERT_EQ(::chmod(Disk("X.ZIP").c_str(), mode), 0);
    ZipSettings = {};
    CookbookPath = "X.ZIP";
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    for (const char* ext : kBookFiles) EXPECT_EQ(ModeOf(Disk(std::string("X") + ext)), mode) << ext << " unpacked";
    CloseCookbook();
    ResetCookbookState();

    for (const char* ext : {".RWZ", ".IX"}) ASSERT_EQ(::chmod(Disk(std::string("X") + ext).c_str(), mode), 0);
    ASSERT_TRUE(RunRebuild(Data("X.RWZ"), CookbookRecordKey, CookbookKeyTable()));
    for (const char* ext : {".RWZ", ".IX"}) EXPECT_EQ(ModeOf(Disk(std::string("X") + ext)), mode) << ext << " rebuilt";
    CookbookPath = "X.RWZ";
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    EXPECT_EQ(RecipesOpen(), 3);
    CloseCookbook();
    ResetCookbookState();
  }
  ::umask(savedMask);
}

// Packing a private book into a new archive under umask 022 gives a private archive.
TEST_F(CookbookZipTest, ANewArchiveOfAPrivateBookIsPrivate) {
  const mode_t savedMask = ::umask(022);
  MakeBook(2);
  for (const char* ext : kBookFiles) EXPECT_EQ(::chmod(Disk(std::string("X") + ext).c_str(), 0600), 0) << ext;
  PackThroughStore();
  EXPECT_EQ(ModeOf(Disk("X.ZIP")), 0600u);
  ::umask(savedMask);
}

// A book made private after it was packed narrows its archive when it is freshened in.
TEST_F(CookbookZipTest, FresheningAPrivateBookIntoAWiderArchiveNarrowsIt) {
  const mode_t savedMask = ::umask(022);
  MakeBook(2);
  PackThroughStore();
  ASSERT_EQ(ModeOf(Disk("X.ZIP")), 0644u);
  AddRecipeLoose("Recipe Z");
  for (const char* ext : kBookFiles) EXPECT_EQ(::chmod(Disk(std::string("X") + ext).c_str(), 0600), 0) << ext;
  AgeLoose(-10);  // newer than the archive's copies
  PackThroughStore();
  EXPECT_EQ(ModeOf(Disk("X.ZIP")), 0600u);
  ::umask(savedMask);
}

// A book that does not fit where it would be unpacked is refused with the reason before
// anything is written; the open then goes on as for an archive it cannot unzip.
TEST_F(CookbookZipTest, ABookLargerThanTheFreeSpaceIsRefusedAndNothingIsLeft) {
  constexpr int64_t kFree = 100;
  MakeBook(3);
  const uintmax_t dataSize = fs::file_size(Disk("X.RWZ"));
  PackThroughStore();
  RemoveLoose();
  const std::string book1 = platform::DataDir() + "BOOK1.RWZ";
  // The scratch folder's name is made during the open: the script is written when the
  // question of room is asked.
  std::vector<std::string> asked;
  const zip::AbFreeSpaceSource before = zip::AbSetFreeSpaceSource([&](const std::string& folder) {
    if (asked.empty())
      dialogs_
          ->ExpectMessage("Cannot extract X.RWZ - it needs " + std::to_string(dataSize) + " bytes but " +
                              platform::FromOsPath(dir_.path()) + " has only 100 bytes free",
                          platform::DialogResult::OK)
          .ExpectMessage("Unable to unzip X.ZIP, defaulting\rto " + book1 + ".", platform::DialogResult::OK)
          .ExpectMessage("\rCreate a new " + book1 + "\n cookbook?", platform::DialogResult::Yes);
    asked.push_back(folder);
    return kFree;
  });
  CookbookPath = "X.ZIP";
  const OpenOutcome outcome = OpenCookbook();
  zip::AbSetFreeSpaceSource(before);
  ASSERT_EQ(outcome, OpenOutcome::Opened);
  EXPECT_EQ(OpenName, book1);
  CloseCookbook();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(fs::path(asked[0]).parent_path(), fs::path(dir_.path())) << "unpacked beside the book";
  EXPECT_EQ(dialogs_->Pending(), 0u);
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    const std::string name = platform::AnsiUpperCase(e.path().filename().string());
    const bool bookOrScratch = name.rfind("X.", 0) == 0 || name.find("ZIP-") != std::string::npos;
    EXPECT_TRUE(name == "X.ZIP" || !bookOrScratch) << e.path() << " left behind";
  }
}

}  // namespace
}  // namespace app
