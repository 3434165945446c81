// Writing archives: the zip kit packs cookbooks that other zip tools accept, saves never
// risk the old archive, spanned sets, and the progress meter.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <ios>
#include <random>
#include <system_error>

#include "tests/zip/test_support.h"
#include "platform/ui/recording_canvas.h"
#include "zip/components.h"
#include "zip/compress.h"
#include "zip/messages.h"

using namespace zip;
using namespace ziptest;
namespace fs = std::filesystem;

namespace {

std::string RandomText(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += "Recipe " + std::to_string(rng() % 1000) + ": 2 cups flour, bake 20 minutes.\r\n";
  s.resize(n);
  return s;
}

std::string RandomBinary(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// The three files of a cookbook.
void MakeCookbook(const std::string& dir) {
  WriteFile(dir + "/BOOK1.RWZ", RandomText(150000, 1) + RandomBinary(20000, 2));
  WriteFile(dir + "/BOOK1.IX", RandomBinary(30000, 3));
  WriteFile(dir + "/BOOK1.IX2", "Main Ing\r\n");
}

// The zip kit as the main window sets it up.
void MainWindowSettings(TAbZipKit& kit) {
  kit.SetDeflationOption(doSuperFast);
  kit.SetStoreOptions(soStripDrive | soStripPath | soRemoveDots);
  kit.SetExtractOptions(0);
  kit.SetLogging(true);
}

void StripPath(TAbZipKit& kit) { kit.SetStoreOptions(soStripPath); }

// Saves the files matching `mask` below `base` into `zipFile` with a fresh zip kit set up
// by `setup` first.
void ZipFiles(const std::string& zipFile, const std::string& base, const std::string& mask,
              void (*setup)(TAbZipKit&) = nullptr) {
  TAbZipKit kit;
  if (setup) setup(kit);
  kit.SetFileName(zipFile);
  kit.SetBaseDirectory(base);
  kit.AddFiles(mask);
  kit.Save();
}

void ExpectPeersAccept(const std::string& zipFile, const std::string& password) {
  std::string out;
  std::string pw = password.empty() ? "" : " -P '" + password + "'";
  EXPECT_EQ(RunCommand("unzip -t" + pw + " '" + zipFile + "'", &out), 0) << out;
  std::string seven = SevenZip();
  ASSERT_FALSE(seven.empty()) << "7-Zip is not installed";
  EXPECT_EQ(RunCommand(seven + " t -p'" + password + "' '" + zipFile + "'", &out), 0) << out;
  std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n" +
                       (password.empty() ? std::string() : "z.setpassword(b'" + password + "')\n") +
                       "sys.exit(0 if z.testzip() is None else 1)\n";
  ScratchDir s;
  WriteFile(s / "t.py", script);
  EXPECT_EQ(RunCommand("python3 '" + s / "t.py" + "' '" + zipFile + "'", &out), 0) << out;
}

}  // namespace

TEST(ZipKit, CookbooksPackForEveryPeerAndUnpackByteIdentical) {
  for (const std::string password : {"", "Sesame"}) {
    ScratchDir d;
    MakeCookbook(d / "book");
    std::string zipName = d / "BOOK1.ZIP";
    {
      TAbZipKit kit;
      MainWindowSettings(kit);
      kit.SetPassword(password);
      kit.SetFileName(zipName);
      kit.SetBaseDirectory(d / "book");
      kit.AddFiles("BOOK1.RWZ");
      kit.AddFiles("BOOK1.IX");
      kit.AddFiles("BOOK1.IX2");
      EXPECT_EQ(kit.Count(), 3);
      kit.Save();
    }
    ExpectPeersAccept(zipName, password);
    fs::create_directories(d / "out");
    TAbZipKit kit;
    MainWindowSettings(kit);
    kit.SetPassword(password);
    kit.SetFileName(zipName);
    kit.SetBaseDirectory(d / "out");
    ASSERT_EQ(kit.Count(), 3);
    for (int i = 0; i < kit.Count(); ++i) EXPECT_TRUE(kit.Items(i)->MatchesMask("BOOK1.*"));
    // Best method: text is deflated, random data and tiny files are stored (12 more
    // bytes when encrypted).
    TAbZipArchive& a = *kit.Archive();
    EXPECT_EQ(a.ZipItem(a.FindFile("BOOK1.RWZ"))->CompressionMethod(), 8);
    EXPECT_EQ(a.ZipItem(a.FindFile("BOOK1.IX"))->CompressionMethod(), 0);
    const TAbZipItem* small = a.ZipItem(a.FindFile("BOOK1.IX2"));
    EXPECT_EQ(small->CompressionMethod(), 0);
    EXPECT_EQ(small->GetCompressedSize(), 10u + (password.empty() ? 0u : 12u));
    EXPECT_EQ(small->GetIsEncrypted(), !password.empty());
    kit.ExtractFiles("*.*");
    for (const char* n : {"BOOK1.RWZ", "BOOK1.IX", "BOOK1.IX2"})
      EXPECT_EQ(ReadFile(d / (std::string("out/") + n)), ReadFile(d / (std::string("book/") + n))) << n;
  }
}

TEST(ZipKit, CorruptArchiveReportsFailuresAndLeavesTheCookbookUntouched) {
  ScratchDir d;
  MakeCookbook(d / "book");
  ZipFiles(d / "BOOK1.ZIP", d / "book", "BOOK1.*", MainWindowSettings);
  // Damage the data of the item BOOK1.RWZ.
  std::size_t at;
  {
    auto a = OpenArchive(d / "BOOK1.ZIP");
    at = a->ZipItem(a->FindFile("BOOK1.RWZ"))->Header.RelativeOffset + 30 + 9 + 100;
  }
  std::string bytes = ReadFile(d / "BOOK1.ZIP");
  for (std::size_t i = at; i < at + 60; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  WriteFile(d / "BOOK1.ZIP", bytes);
  MakeCookbook(d / "live");
  WriteFile(d / "live/BOOK1.RWZ", "the user's current cookbook");
  TAbZipKit kit;
  MainWindowSettings(kit);
  std::vector<int> codes;
  kit.OnProcessItemFailure = [&](TAbBaseBrowser&, TAbArchiveItem*, TAbProcessType t, TAbErrorClass c, int code) {
    EXPECT_EQ(t, ptExtract);
    EXPECT_EQ(c, ecZipError);
    codes.push_back(code);
  };
  kit.SetFileName(d / "BOOK1.ZIP");
  kit.SetBaseDirectory(d / "live");
  kit.ExtractFiles("*.*");
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_TRUE(codes[0] == AbCRCError || codes[0] == AbInflateBlockError || codes[0] == AbInvalidData) << codes[0];
  EXPECT_EQ(ReadFile(d / "live/BOOK1.RWZ"), "the user's current cookbook");
  EXPECT_EQ(d.List().size(), 7u);  // book/3, live/3, BOOK1.ZIP: no stray temporary file
}

TEST(ZipKit, FreshenReplaceStubAndDescriptorsSurviveASave) {
  if (!HaveTool("zip") || !HaveTool("python3")) FAIL() << "zip and python3 are needed";
  ScratchDir d;
  MakeCookbook(d / "book");
  // An archive with a stub in front and a streamed (data descriptor) item from Python.
  std::string script =
      "import zipfile, io\n"
      "class U(io.RawIOBase):\n"
      "    def __init__(s, f): s.f = f\n"
      "    def writable(s): return True\n"
      "    def write(s, b): return s.f.write(b)\n"
      "with open('" + d / "plain.zip" + "', 'wb') as f:\n"
      "    with zipfile.ZipFile(U(f), 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "        with z.open('streamed.txt', 'w') as e: e.write(b'streamed data ' * 500)\n"
      "        with z.open(zipfile.ZipInfo('stored.txt'), 'w') as e: e.write(b'kept as is ' * 50)\n";
  WriteFile(d / "mk.py", script);
  ASSERT_EQ(RunCommand("python3 '" + d / "mk.py" + "'"), 0);
  WriteFile(d / "BOOK1.ZIP", "MZ" + std::string(3000, 's') + ReadFile(d / "plain.zip"));
  ASSERT_EQ(RunCommand("zip -q -A '" + d / "BOOK1.ZIP" + "'"), 0);
  ZipFiles(d / "BOOK1.ZIP", d / "book", "BOOK1.RWZ", StripPath);
  std::string saved = ReadFile(d / "BOOK1.ZIP");
  EXPECT_EQ(saved.substr(0, 3002), "MZ" + std::string(3000, 's'));
  std::string out;
  EXPECT_EQ(RunCommand("unzip -t '" + d / "BOOK1.ZIP" + "'", &out), 0) << out;
  // Both streamed items, deflated and stored, keep their descriptor after the data when
  // the archive around them is saved (the stub version above lost the flag to zip -A).
  fs::copy_file(d / "plain.zip", d / "DESC.ZIP");
  ZipFiles(d / "DESC.ZIP", d / "book", "BOOK1.IX2", StripPath);
  EXPECT_EQ(RunCommand("unzip -t '" + d / "DESC.ZIP" + "'", &out), 0) << out;
  {
    const std::string desc = ReadFile(d / "DESC.ZIP");
    auto a = OpenArchive(d / "DESC.ZIP");
    for (const char* name : {"streamed.txt", "stored.txt"}) {
      int at = a->FindFile(name);
      ASSERT_GE(at, 0) << name;
      const TAbZipDirectoryFileHeader& h = a->ZipItem(at)->Header;
      ASSERT_TRUE(h.HasDataDescriptor()) << name;
      auto get32 = [&](std::size_t p) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(desc[p + i]);
        return v;
      };
      std::size_t data = h.RelativeOffset + 30 + (get32(h.RelativeOffset + 26) & 0xFFFF) + (get32(h.RelativeOffset + 28) & 0xFFFF);
      std::size_t after = data + h.CompressedSize;
      ASSERT_LE(after + 12, desc.size());
      EXPECT_EQ(get32(after), h.CRC32) << name;
      EXPECT_EQ(get32(after + 4), h.CompressedSize) << name;
      EXPECT_EQ(get32(after + 8), h.UncompressedSize) << name;
      TAbMemoryStream m;
      a->ExtractItemToStreamAt(at, m);
      EXPECT_EQ(m.Data().size(), h.UncompressedSize) << name;
    }
  }

  // Replace the file by a smaller one: the archive ends right after the end record.
  WriteFile(d / "book/BOOK1.RWZ", "small now");
  struct stat st;
  ::stat((d / "book/BOOK1.RWZ").c_str(), &st);
  struct timespec t[2] = {{st.st_mtime + 10, 0}, {st.st_mtime + 10, 0}};
  ::utimensat(AT_FDCWD, (d / "book/BOOK1.RWZ").c_str(), t, 0);
  {
    TAbZipKit kit;
    kit.SetStoreOptions(soStripPath);
    kit.SetFileName(d / "BOOK1.ZIP");
    kit.SetBaseDirectory(d / "book");
    kit.FreshenFiles("BOOK1.RWZ");
    EXPECT_EQ(kit.Items(kit.Archive()->FindFile("BOOK1.RWZ"))->Action, aaFreshen);
    kit.Save();
    EXPECT_EQ(kit.Archive()->ZipfileComment(), "");
  }
  std::string after = ReadFile(d / "BOOK1.ZIP");
  EXPECT_LT(after.size(), saved.size());
  EXPECT_EQ(after.substr(after.size() - 22, 4), std::string("PK\x05\x06", 4));
  EXPECT_EQ(RunCommand("unzip -t '" + d / "BOOK1.ZIP" + "'", &out), 0) << out;
  auto a = OpenArchive(d / "BOOK1.ZIP");
  TAbMemoryStream m;
  a->ExtractItemToStreamAt(a->FindFile("BOOK1.RWZ"), m);
  EXPECT_EQ(std::string(m.Data().begin(), m.Data().end()), "small now");
}

TEST(ZipKit, AFailedOrAbortedSaveLeavesTheOldArchive) {
  ScratchDir d;
  MakeCookbook(d / "book");
  ZipFiles(d / "BOOK1.ZIP", d / "book", "BOOK1.IX2");
  const std::string before = ReadFile(d / "BOOK1.ZIP");
  TAbZipKit kit;
  kit.SetFileName(d / "BOOK1.ZIP");
  kit.SetBaseDirectory(d / "book");
  kit.AddFiles("BOOK1.RWZ");
  kit.AddFiles("BOOK1.IX");
  // Re-entering the archive from its own progress event is refused; aborting stops the save.
  int refused = 0;
  kit.OnArchiveProgress = [&](TAbBaseBrowser& k, uint8_t, bool& abort) {
    try {
      static_cast<TAbZipKit&>(k).AddFiles("BOOK1.IX2");
    } catch (const EAbArchiveBusy&) {
      ++refused;
    }
    abort = true;
  };
  EXPECT_THROW(kit.Save(), EAbUserAbort);
  EXPECT_GE(refused, 1);
  EXPECT_EQ(ReadFile(d / "BOOK1.ZIP"), before);
  EXPECT_EQ(d.List().size(), 4u);  // no temporary file left beside it
  // A file that vanished before the save is reported, the rest is saved.
  kit.OnArchiveProgress = nullptr;
  fs::remove(d / "book/BOOK1.IX");
  std::vector<TAbProcessType> failed;
  kit.OnProcessItemFailure = [&](TAbBaseBrowser&, TAbArchiveItem*, TAbProcessType t, TAbErrorClass, int) { failed.push_back(t); };
  kit.Save();
  EXPECT_EQ(failed, std::vector<TAbProcessType>{ptAdd});
  EXPECT_EQ(kit.Count(), 2);
  std::string out;
  EXPECT_EQ(RunCommand("unzip -t '" + d / "BOOK1.ZIP" + "'", &out), 0) << out;
}

TEST(ZipKit, AFullDiskFailsTheSaveAndKeepsTheOldArchive) {
  ScratchDir d;
  MakeCookbook(d / "book");
  WriteFile(d / "book/BIG.BIN", RandomBinary(3 << 20, 11));
  ZipFiles(d / "BOOK1.ZIP", d / "book", "BOOK1.IX2");
  const std::string before = ReadFile(d / "BOOK1.ZIP");
  // In a child process files may grow to 1 MB only: writes past it fail like a full disk.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = 3;
    try {
      TAbZipKit kit;
      kit.SetFileName(d / "BOOK1.ZIP");
      kit.SetBaseDirectory(d / "book");
      kit.AddFiles("BIG.BIN");
      kit.Save();
      code = 1;
    } catch (const EAbZipException& e) {
      code = (e.ErrorCode == AbStreamFull || e.ErrorCode == AbDiskFull || e.ErrorCode == AbVMSWriteFail) ? 0 : 2;
    } catch (...) {
      code = 4;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(d / "BOOK1.ZIP"), before);
  EXPECT_EQ(d.List().size(), 5u);  // the four files and the archive: no temporary file left
}

TEST(ZipKit, ComponentRulesFromTheForm) {
  ScratchDir d;
  MakeCookbook(d / "book");
  // A zip kit on a missing name makes an empty archive; its file appears only with a
  // save that writes entries, so saving it empty leaves no file behind.
  {
    TAbZipKit kit;
    kit.SetFileName(d / "NEW.ZIP");
    EXPECT_EQ(kit.Count(), 0);
    EXPECT_FALSE(Exists(d / "NEW.ZIP"));
    kit.Save();
  }
  EXPECT_FALSE(Exists(d / "NEW.ZIP"));
  // An unzipper on a missing file has no archive.
  TAbUnZipper unzipper;
  unzipper.SetFileName(d / "MISSING.ZIP");
  try {
    unzipper.ExtractFiles("*.*");
    FAIL();
  } catch (const EAbNoArchive& e) {
    EXPECT_STREQ(e.what(), "Archive does not exist - FileName is blank");
  }
  EXPECT_THROW(TAbZipKit().SetZipfileComment("x"), EAbNoArchive);
  // Duplicates: one item and one failure; with soReplace the item is replaced.
  TAbZipKit kit;
  int failures = 0, saves = 0;
  kit.OnProcessItemFailure = [&](TAbBaseBrowser&, TAbArchiveItem*, TAbProcessType t, TAbErrorClass, int) {
    EXPECT_EQ(t, ptAdd);
    ++failures;
  };
  kit.OnSave = [&](TAbBaseBrowser&) { ++saves; };
  kit.SetStoreOptions(soStripPath);
  kit.SetFileName(d / "A.ZIP");
  kit.SetBaseDirectory(d / "book");
  kit.AddFiles("BOOK1.IX2");
  kit.AddFiles("BOOK1.IX2");
  EXPECT_EQ(kit.Count(), 1);
  EXPECT_EQ(failures, 1);
  kit.SetStoreOptions(soStripPath | soReplace);
  kit.AddFiles("BOOK1.IX2");
  EXPECT_EQ(kit.Count(), 1);
  EXPECT_EQ(kit.Items(0)->Action, aaReplace);
  kit.SetZipfileComment("Cookbooks");
  // Changing FileName saves the pending changes first.
  kit.SetFileName(d / "B.ZIP");
  EXPECT_EQ(saves, 1);
  auto a = OpenArchive(d / "A.ZIP");
  EXPECT_EQ(a->Count(), 1);
  EXPECT_EQ(a->ZipfileComment(), "Cookbooks");
  kit.Save();  // nothing pending: no save, no event
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(kit.Version(), "2.01");
}

// Saving over an archive keeps its permission bits (files packed no narrower than it),
// and saving through a link updates the archive it names and leaves the link; a new
// archive follows the umask.
TEST(ZipKit, SavingKeepsTheArchivesModeAndLinks) {
  ScratchDir d;
  MakeCookbook(d / "book");
  const mode_t saved = ::umask(022);
  ZipFiles(d / "NEW.ZIP", d / "book", "BOOK1.IX2", StripPath);
  struct stat st {};
  ASSERT_EQ(::stat((d / "NEW.ZIP").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ::umask(saved);

  for (const char* name : {"BOOK1.RWZ", "BOOK1.IX", "BOOK1.IX2"})
    ASSERT_EQ(::chmod((d / ("book/" + std::string(name))).c_str(), 0664), 0) << name;
  ZipFiles(d / "BOOK1.ZIP", d / "book", "BOOK1.IX2", StripPath);
  ASSERT_EQ(::chmod((d / "BOOK1.ZIP").c_str(), 0664), 0);
  fs::create_directories(d / "links");
  fs::create_symlink("../BOOK1.ZIP", d / "links/BOOK1.ZIP");
  ZipFiles(d / "BOOK1.ZIP", d / "book", "BOOK1.IX", StripPath);
  ZipFiles(d / "links/BOOK1.ZIP", d / "book", "BOOK1.RWZ", StripPath);
  ASSERT_EQ(::lstat((d / "links/BOOK1.ZIP").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  ASSERT_EQ(::stat((d / "BOOK1.ZIP").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  TAbZipKit kit;
  kit.SetFileName(d / "BOOK1.ZIP");
  EXPECT_EQ(kit.Count(), 3) << "both saves reached the archive";
}

// A new archive is no wider than the narrowest file packed into it, whatever the umask
// would allow: a private book gives a private archive.
TEST(ZipKit, ANewArchiveIsNoWiderThanTheFilesPackedIntoIt) {
  const struct {
    mode_t rwz, ix, ix2, archive;
  } cases[] = {
      {0600, 0600, 0600, 0600},
      {0644, 0640, 0644, 0640},
      {0644, 0644, 0644, 0644},
      {0755, 0644, 0644, 0644},
  };
  ScratchDir d;
  MakeCookbook(d / "book");
  const mode_t saved = ::umask(022);
  int n = 0;
  for (const auto& c : cases) {
    const std::string zipFile = d / ("B" + std::to_string(n++) + ".ZIP");
    EXPECT_EQ(::chmod((d / "book/BOOK1.RWZ").c_str(), c.rwz), 0);
    EXPECT_EQ(::chmod((d / "book/BOOK1.IX").c_str(), c.ix), 0);
    EXPECT_EQ(::chmod((d / "book/BOOK1.IX2").c_str(), c.ix2), 0);
    ZipFiles(zipFile, d / "book", "BOOK1.*", StripPath);
    struct stat st {};
    EXPECT_EQ(::stat(zipFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.archive) << zipFile;
  }
  ::umask(saved);
}

TEST(ZipKit, NamesOutsideCp437AreStoredAsUtf8) {
  ScratchDir d;
  WriteFile(d / "src/caf\xC3\xA9.txt", "cp437 can hold this");  // café
  WriteFile(d / "src/price \xE2\x82\xAC.txt", "euro");           // the euro sign is not in 437
  TAbZipKit kit;
  kit.SetStoreOptions(soStripPath);
  kit.SetFileName(d / "n.zip");
  kit.SetBaseDirectory(d / "src");
  kit.AddFiles("*.txt");
  kit.Save();
  ASSERT_EQ(kit.Count(), 2);
  int utf8 = 0;
  for (int i = 0; i < 2; ++i) utf8 += (kit.Archive()->ZipItem(i)->Header.GeneralPurposeBitFlag & 0x800) ? 1 : 0;
  EXPECT_EQ(utf8, 1);
  std::string out;
  WriteFile(d / "ls.py", "import zipfile,sys\nprint(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))\n");
  ASSERT_EQ(RunCommand("python3 '" + d / "ls.py" + "' '" + d / "n.zip" + "'", &out), 0);
  EXPECT_NE(out.find("caf\xC3\xA9.txt"), std::string::npos) << out;
  EXPECT_NE(out.find("price \xE2\x82\xAC.txt"), std::string::npos) << out;
  // Disk names stay native when extracted again.
  fs::create_directories(d / "back");
  kit.SetBaseDirectory(d / "back");
  kit.ExtractFiles("*.*");
  EXPECT_EQ(ReadFile(d / "back/price \xE2\x82\xAC.txt"), "euro");
  EXPECT_EQ(ReadFile(d / "back/caf\xC3\xA9.txt"), "cp437 can hold this");
}

// Names the program text cannot hold keep their native form: stored as UTF-8 with the
// flag, told apart although both read "??????.txt" in 1252, found again for freshening,
// and extracted under the same names.
TEST(ZipKit, NamesOutsideCp1252KeepTheirNativeForm) {
  ScratchDir d;
  const std::string chinese = "\xE8\x8F\x9C\xE8\xB0\xB1.txt";                       // 菜谱
  const std::string borscht = "\xD0\xB1\xD0\xBE\xD1\x80\xD1\x89.txt";                // борщ
  const std::string blini = "\xD0\xB1\xD0\xBB\xD0\xB8\xD0\xBD.txt";                  // блин
  const std::string alpha = "\xCE\xB1lpha.txt";  // α: in 437, not in 1252
  const std::vector<std::string> names = {chinese, borscht, blini, alpha};
  for (const std::string& n : names) WriteFile(d / ("src/" + n), "contents of " + n);
  ZipFiles(d / "n.zip", d / "src", "*.txt", StripPath);
  TAbZipKit kit;
  kit.SetFileName(d / "n.zip");
  ASSERT_EQ(kit.Count(), 4) << "every file is in the archive";
  int utf8 = 0;
  for (int i = 0; i < 4; ++i) utf8 += (kit.Archive()->ZipItem(i)->Header.GeneralPurposeBitFlag & 0x800) ? 1 : 0;
  EXPECT_EQ(utf8, 3) << "alpha fits code page 437";
  std::string out;
  WriteFile(d / "ls.py", "import zipfile,sys\nprint('|'.join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))\n");
  ASSERT_EQ(RunCommand("python3 '" + d / "ls.py" + "' '" + d / "n.zip" + "'", &out), 0);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(out, sorted[0] + "|" + sorted[1] + "|" + sorted[2] + "|" + sorted[3] + "\n");
  // Adding the same files again finds them in the archive instead of adding copies.
  int dupes = 0;
  kit.SetBaseDirectory(d / "src");
  kit.SetStoreOptions(soStripPath);
  kit.OnProcessItemFailure = [&](TAbBaseBrowser&, TAbArchiveItem*, TAbProcessType, TAbErrorClass, int) { ++dupes; };
  kit.AddFiles("*.txt");
  EXPECT_EQ(dupes, 4);
  EXPECT_EQ(kit.Count(), 4);
  // A changed file is freshened from its own disk name.
  WriteFile(d / ("src/" + borscht), "changed");
  const std::time_t later = std::time(nullptr) + 60;
  struct timespec times[2] = {{later, 0}, {later, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (d / ("src/" + borscht)).c_str(), times, 0), 0);
  kit.FreshenFiles("*.*");
  kit.Save();
  fs::create_directories(d / "back");
  kit.SetBaseDirectory(d / "back");
  kit.ExtractFiles("*.*");
  for (const std::string& n : names)
    EXPECT_EQ(ReadFile(d / ("back/" + n)), n == borscht ? "changed" : "contents of " + n) << n;
}

TEST(ZipSpanning, ThresholdCutsImageFilesThatInfoZipJoins) {
  ScratchDir d;
  // One stored item sized so that the whole image is 250,000 bytes:
  // 4 (marker) + 30 + 8 (local header) + data + 46 + 8 (central header) + 22 (end).
  WriteFile(d / "src/data.bin", RandomBinary(250000 - 4 - 38 - 54 - 22, 9));
  {
    TAbZipKit kit;
    kit.SetStoreOptions(soStripPath);
    kit.SetCompressionMethodToUse(smStored);
    kit.SetSpanningThreshold(100000);
    kit.SetFileName(d / "SET.ZIP");
    kit.SetBaseDirectory(d / "src");
    kit.AddFiles("data.bin");
    kit.Save();
  }
  EXPECT_EQ(fs::file_size(d / "SET.ZIP"), 100000u);
  EXPECT_EQ(fs::file_size(d / "SET.Z01"), 100000u);
  EXPECT_EQ(fs::file_size(d / "SET.Z02"), 50000u);
  EXPECT_EQ(ReadFile(d / "SET.ZIP").substr(0, 4), std::string("PK\x07\x08", 4));
  // Read back from the first disk.
  auto a = OpenArchive(d / "SET.ZIP");
  ASSERT_TRUE(a->Spanned());
  TAbMemoryStream m;
  a->ExtractItemToStreamAt(0, m);
  EXPECT_EQ(std::string(m.Data().begin(), m.Data().end()), ReadFile(d / "src/data.bin"));
  // A spanned set is read, never updated.
  a->SetDirty(true);
  EXPECT_THROW(a->Save(), EAbZipSpanOverwrite);

  // Info-ZIP names the same set first .z01 ... last .zip; it joins and tests it.
  if (!HaveTool("zip") || !HaveTool("unzip")) FAIL() << "zip and unzip are needed";
  fs::create_directories(d / "iz");
  fs::copy_file(d / "SET.ZIP", d / "iz/set.z01");
  fs::copy_file(d / "SET.Z01", d / "iz/set.z02");
  fs::copy_file(d / "SET.Z02", d / "iz/set.zip");
  std::string out;
  ASSERT_EQ(RunCommand("cd '" + d / "iz" + "' && zip -q -s 0 set.zip --out joined.zip", &out), 0) << out;
  EXPECT_EQ(RunCommand("unzip -t '" + d / "iz/joined.zip" + "'", &out), 0) << out;
  // And we read sets in that naming, opened at their last file.
  auto b = OpenArchive(d / "iz/set.zip");
  ASSERT_TRUE(b->Spanned());
  TAbMemoryStream m2;
  b->ExtractItemToStreamAt(0, m2);
  EXPECT_EQ(m2.Data(), m.Data());
}

TEST(ZipSpanning, FreeSpaceIsReadAgainForEachDiskAndImagesCanBeNamed) {
  ScratchDir d;
  WriteFile(d / "src/data.bin", RandomBinary(250000 - 4 - 38 - 54 - 22, 9));
  WriteFile(d / "src/small.txt", RandomText(3000, 6));
  // The second disk finds only 60,000 bytes free: it is cut there and the rest follows.
  std::vector<std::string> asked;
  std::vector<int64_t> room = {1000000, 60000, 1000000};
  {
    TAbZipKit kit;
    kit.SetStoreOptions(soStripPath);
    kit.SetCompressionMethodToUse(smStored);
    kit.SetSpanningThreshold(100000);
    kit.SetFileName(d / "SET.ZIP");
    kit.Archive()->FreeSpaceSource = [&](const std::string& folder) {
      asked.push_back(folder);
      return asked.size() <= room.size() ? room[asked.size() - 1] : int64_t(-1);
    };
    kit.SetBaseDirectory(d / "src");
    kit.AddFiles("data.bin");
    kit.Save();
  }
  ASSERT_EQ(asked.size(), 3u);
  for (const auto& folder : asked) EXPECT_EQ(fs::path(folder), fs::path(d.path()));
  EXPECT_EQ(fs::file_size(d / "SET.ZIP"), 100000u);
  EXPECT_EQ(fs::file_size(d / "SET.Z01"), 60000u);
  EXPECT_EQ(fs::file_size(d / "SET.Z02"), 90000u);
  auto a = OpenArchive(d / "SET.ZIP");
  ASSERT_TRUE(a->Spanned());
  TAbMemoryStream m;
  a->ExtractItemToStreamAt(0, m);
  EXPECT_EQ(std::string(m.Data().begin(), m.Data().end()), ReadFile(d / "src/data.bin"));
  a.reset();
  // Opening the set asks once for its last disk; cancelling that request aborts the open.
  {
    int asks = 0;
    TAbUnZipper unzipper;
    unzipper.OnRequestLastDisk = [&](TAbBaseBrowser&, bool& abort) { abort = ++asks == 1; };
    EXPECT_THROW(unzipper.SetFileName(d / "SET.ZIP"), EAbUserAbort);
    EXPECT_EQ(unzipper.Count(), 0);
    unzipper.SetFileName(d / "SET.ZIP");
    EXPECT_EQ(asks, 2);
    EXPECT_EQ(unzipper.Count(), 1);
  }

  // A folder with no room for even a header fails the save with the disk-full error and
  // leaves the old archive and no stray file behind.
  {
    TAbZipKit kit;
    kit.SetStoreOptions(soStripPath);
    kit.SetSpanningThreshold(100000);
    kit.SetFileName(d / "ONE.ZIP");
    kit.SetBaseDirectory(d / "src");
    kit.AddFiles("small.txt");
    kit.Save();
    const std::string before = ReadFile(d / "ONE.ZIP");
    kit.Archive()->FreeSpaceSource = [](const std::string&) { return int64_t(20); };
    kit.AddFiles("data.bin");
    EXPECT_THROW(kit.Save(), EAbZipDiskFull);
    EXPECT_EQ(ReadFile(d / "ONE.ZIP"), before);
    for (const auto& e : fs::directory_iterator(d.path()))
      EXPECT_TRUE(e.path().filename() == "src" || e.path().extension() == ".ZIP" ||
                  e.path().extension().string().rfind(".Z0", 0) == 0)
          << e.path();
  }

  // A handler names the image files of the later disks.
  {
    TAbZipKit kit;
    kit.SetStoreOptions(soStripPath);
    kit.SetCompressionMethodToUse(smStored);
    kit.SetSpanningThreshold(100000);
    std::vector<int> numbers;
    kit.OnRequestImage = [&](TAbBaseBrowser&, int n, std::string& name, bool&) {
      numbers.push_back(n);
      name = d / ("part" + std::to_string(n) + ".img");
    };
    kit.SetFileName(d / "NAMED.ZIP");
    kit.SetBaseDirectory(d / "src");
    kit.AddFiles("data.bin");
    kit.Save();
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
  }
  EXPECT_EQ(fs::file_size(d / "NAMED.ZIP"), 100000u);
  EXPECT_EQ(fs::file_size(d / "part1.img"), 100000u);
  EXPECT_EQ(fs::file_size(d / "part2.img"), 50000u);
  EXPECT_FALSE(Exists(d / "NAMED.Z01"));
  // Reading, the handler names the last image first (number -1), then each disk needed.
  {
    std::vector<int> numbers;
    TAbUnZipper unzipper;
    unzipper.OnRequestImage = [&](TAbBaseBrowser&, int n, std::string& name, bool&) {
      numbers.push_back(n);
      name = d / ("part" + std::to_string(n < 0 ? 2 : n) + ".img");
    };
    fs::create_directories(d / "out");
    unzipper.SetFileName(d / "NAMED.ZIP");
    unzipper.SetBaseDirectory(d / "out");
    ASSERT_EQ(unzipper.Count(), 1);
    unzipper.ExtractFiles("*.*");
    EXPECT_EQ(ReadFile(d / "out/data.bin"), ReadFile(d / "src/data.bin"));
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers[0], -1);
  }
}

TEST(ZipSpanning, SmallImagesKeepTheMarkerAndPromptsCanBeCancelled) {
  ScratchDir d;
  WriteFile(d / "src/a.txt", RandomText(5000, 4));
  WriteFile(d / "src/big.bin", RandomBinary(30000, 5));
  {
    TAbZipKit kit;
    kit.SetStoreOptions(soStripPath);
    kit.SetSpanningThreshold(100000);
    kit.SetFileName(d / "ONE.ZIP");
    kit.SetBaseDirectory(d / "src");
    kit.AddFiles("a.txt");
    kit.Save();
  }
  EXPECT_EQ(ReadFile(d / "ONE.ZIP").substr(0, 4), "PK00");
  EXPECT_FALSE(Exists(d / "ONE.Z01"));
  std::string out;
  EXPECT_EQ(RunCommand("unzip -t '" + d / "ONE.ZIP" + "'", &out), 0) << out;
  // Info-ZIP's own split sets (first .z01 ... last .zip) extract.
  ASSERT_EQ(RunCommand("cd '" + d / "src" + "' && zip -q -s 64k ../iz.zip big.bin a.txt", &out), 0) << out;
  auto iz = OpenArchive(d / "iz.zip");
  ASSERT_TRUE(iz->Spanned());
  fs::create_directories(d / "x");
  iz->SetBaseDirectory(d / "x");
  iz->ExtractFiles("*.*");
  EXPECT_EQ(ReadFile(d / "x/big.bin"), ReadFile(d / "src/big.bin"));
  // Cancelling the request for the next disk aborts the save and writes no file.
  TAbZipKit kit;
  kit.SetStoreOptions(soStripPath);
  kit.SetCompressionMethodToUse(smStored);
  kit.SetSpanningThreshold(10000);
  kit.OnRequestBlankDisk = [](TAbBaseBrowser&, bool& abort) { abort = true; };
  kit.SetFileName(d / "CANCEL.ZIP");
  kit.SetBaseDirectory(d / "src");
  kit.AddFiles("big.bin");
  EXPECT_THROW(kit.Save(), EAbUserAbort);
  EXPECT_FALSE(Exists(d / "CANCEL.ZIP"));
  EXPECT_FALSE(Exists(d / "CANCEL.Z01"));
}

TEST(ZipMeter, TenBlocksFollowTheProgress) {
  TAbMeter meter;
  int repaints = 0, pumps = 0;
  meter.OnRepaint = [&] { ++repaints; };
  meter.OnProcessMessages = [&] { ++pumps; };
  meter.Progress(95);
  EXPECT_EQ(meter.UsedBlocks().size(), 9u);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(pumps, 1);
  meter.Progress(95);  // unchanged: no repaint
  EXPECT_EQ(repaints, 1);
  platform::TRecordingCanvas canvas;
  meter.Paint(canvas);
  const auto fills = canvas.CallsStartingWith("FillRect");
  ASSERT_EQ(fills.size(), 10u);  // the background and nine blocks
  EXPECT_EQ(fills[0], "FillRect " + platform::RectText(platform::Rect(0, 0, 150, 16)) + " brush=" + platform::ColorText(platform::clBtnFace));
  // (150 - 20) / 10 + 1 = 14 pixels a block, 2 of them the gap.
  EXPECT_EQ(fills[1], "FillRect " + platform::RectText(platform::Rect(3, 3, 15, 13)) + " brush=" + platform::ColorText(platform::clNavy));
  EXPECT_EQ(fills[2], "FillRect " + platform::RectText(platform::Rect(17, 3, 29, 13)) + " brush=" + platform::ColorText(platform::clNavy));
  EXPECT_EQ(canvas.CallsStartingWith("Line ").size(), 4u);  // the sunken frame
  meter.Progress(100);
  EXPECT_EQ(meter.Position(), 0);
  EXPECT_TRUE(meter.UsedBlocks().empty());
  meter.Orientation = moVertical;
  meter.Width = 16;
  meter.Height = 111;  // (111 - 11) / 10 + 1 = 11 tall, from the bottom
  meter.Ctl3D = false;
  meter.Progress(20);
  auto blocks = meter.UsedBlocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], platform::Rect(3, 99, 13, 108));
  EXPECT_EQ(blocks[1], platform::Rect(3, 88, 13, 97));
  platform::TRecordingCanvas c2;
  meter.Paint(c2);
  EXPECT_EQ(c2.Calls().back(), "FrameRect " + platform::RectText(platform::Rect(0, 0, 16, 111)) + " brush=" + platform::ColorText(platform::clBlack));
  meter.Progress(100);
  platform::TRecordingCanvas c3;
  meter.Paint(c3);
  EXPECT_EQ(c3.CallsStartingWith("FillRect").size(), 1u);  // 100 shows an empty bar
  // A zip kit moves its archive meter while it works and the meter goes back to 0.
  ScratchDir d;
  MakeCookbook(d / "book");
  TAbZipKit kit;
  TAbMeter archiveMeter;
  std::vector<int> seen;
  archiveMeter.OnRepaint = [&] { seen.push_back(archiveMeter.Position()); };
  kit.ArchiveProgressMeter = &archiveMeter;
  kit.SetFileName(d / "M.ZIP");
  kit.SetBaseDirectory(d / "book");
  kit.AddFiles("BOOK1.*");
  kit.Save();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 0);  // 100 shows an empty bar
  kit.Notification(&archiveMeter);
  EXPECT_EQ(kit.ArchiveProgressMeter, nullptr);
}

TEST(ZipModel, DuplicatesMovesDeletesAndTheLog) {
  ScratchDir d;
  MakeCookbook(d / "book");
  TAbArchiveList list;
  auto item = std::make_unique<TAbZipItem>();
  item->SetFileName("Book1.RWZ");
  TAbArchiveItem* first = item.get();
  list.Add(std::move(item));
  EXPECT_EQ(list.Find("BOOK1.rwz"), 0);
  TAbZipItem probe;
  probe.SetFileName("book1.RWZ");
  EXPECT_EQ(list.Find(probe), 0);
  EXPECT_TRUE(list.IsActiveDupe(probe));
  first->Action = aaDelete;
  EXPECT_FALSE(list.IsActiveDupe(probe));
  EXPECT_EQ(TAbArchiveList::Bucket("abc"), TAbArchiveList::Bucket("ABC"));

  TAbZipKit kit;
  struct Failure {
    TAbProcessType type;
    TAbErrorClass cls;
    int code;
  };
  std::vector<Failure> failures;
  kit.OnProcessItemFailure = [&](TAbBaseBrowser&, TAbArchiveItem*, TAbProcessType t, TAbErrorClass c, int code) {
    failures.push_back({t, c, code});
  };
  kit.SetStoreOptions(soStripPath);
  kit.SetFileName(d / "A.ZIP");
  kit.SetBaseDirectory(d / "book");
  kit.SetLogFile(d / "zip.log");
  EXPECT_TRUE(kit.Logging());
  kit.AddFiles("BOOK1.*");
  kit.AddFiles("BOOK1.IX");
  // A name already taken: class 7, code 0.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].type, ptAdd);
  EXPECT_EQ(failures[0].cls, ecDuplicateName);
  EXPECT_EQ(int(failures[0].cls), 7);
  EXPECT_EQ(failures[0].code, 0);
  kit.Save();
  TAbZipArchive& a = *kit.Archive();
  a.Move(a.Items(a.FindFile("BOOK1.IX")), "BOOK1.IX2");  // taken
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[1].type, ptMove);
  EXPECT_EQ(failures[1].cls, ecDuplicateName);
  EXPECT_EQ(failures[1].code, 0);
  a.Move(a.Items(a.FindFile("BOOK1.IX")), "renamed.ix");
  a.Delete(a.Items(a.FindFile("BOOK1.IX2")));
  kit.Save();
  auto back = OpenArchive(d / "A.ZIP");
  ASSERT_EQ(back->Count(), 2);
  EXPECT_GE(back->FindFile("RENAMED.IX"), 0);
  EXPECT_LT(back->FindFile("BOOK1.IX2"), 0);
  TAbMemoryStream m;
  back->ExtractItemToStreamAt(back->FindFile("renamed.ix"), m);
  EXPECT_EQ(std::string(m.Data().begin(), m.Data().end()), ReadFile(d / "book/BOOK1.IX"));
  std::string log = ReadFile(d / "zip.log");
  EXPECT_NE(log.find(" logging "), std::string::npos);
  EXPECT_NE(log.find("BOOK1.RWZ added "), std::string::npos);
  EXPECT_NE(log.find("BOOK1.IX moved "), std::string::npos) << log;
  EXPECT_NE(log.find("BOOK1.IX2 deleted "), std::string::npos);
}

TEST(ZipModel, FailuresAreClassedByTheirException) {
  struct Case {
    std::exception_ptr error;
    TAbErrorClass cls;
    int code;
  } cases[] = {
      {std::make_exception_ptr(EAbZipBadCRC()), ecZipError, AbCRCError},
      {std::make_exception_ptr(std::ios_base::failure("read", std::error_code(EIO, std::generic_category()))),
       ecInOutError, EIO},
      {std::make_exception_ptr(std::system_error(ENOSPC, std::generic_category())), ecInOutError, ENOSPC},
      {std::make_exception_ptr(std::runtime_error("other")), ecOther, 0},
  };
  for (const Case& c : cases) {
    TAbErrorClass cls = ecZipError;
    int code = -1;
    AbClassifyException(c.error, cls, code);
    EXPECT_EQ(cls, c.cls);
    EXPECT_EQ(code, c.code);
  }
}

TEST(ZipModel, APendingItemIsSavedBeforeItIsMovedOrExtracted) {
  ScratchDir d;
  MakeCookbook(d / "book");
  WriteFile(d / "book/NOTES.TXT", RandomText(20000, 9));
  // An archive of one saved item; then an item added and, before any save, moved.
  {
    TAbZipKit kit;
    StripPath(kit);
    kit.SetFileName(d / "A.ZIP");
    kit.SetBaseDirectory(d / "book");
    kit.AddFiles("BOOK1.RWZ");
    kit.Save();
    kit.AddFiles("BOOK1.IX");
    TAbZipArchive& a = *kit.Archive();
    a.Move(a.Items(a.FindFile("BOOK1.IX")), "MOVED.IX");
    kit.Save();
  }
  std::string out;
  EXPECT_EQ(RunCommand("unzip -t '" + d / "A.ZIP" + "'", &out), 0) << out;
  {
    auto back = OpenArchive(d / "A.ZIP");
    ASSERT_EQ(back->Count(), 2);
    TAbMemoryStream m;
    back->ExtractItemToStreamAt(back->FindFile("MOVED.IX"), m);
    EXPECT_EQ(std::string(m.Data().begin(), m.Data().end()), ReadFile(d / "book/BOOK1.IX"));
  }
  // Items added and extracted before any save, one by mask, one by index: the archive is
  // saved first and each extracted file is the one added.
  fs::create_directory(d / "out");
  {
    TAbZipKit kit;
    StripPath(kit);
    kit.SetFileName(d / "A.ZIP");
    kit.SetBaseDirectory(d / "book");
    kit.AddFiles("NOTES.TXT");
    kit.SetBaseDirectory(d / "out");
    kit.ExtractFiles("NOTES.TXT");
    EXPECT_EQ(ReadFile(d / "out/NOTES.TXT"), ReadFile(d / "book/NOTES.TXT"));
    kit.SetBaseDirectory(d / "book");
    kit.AddFiles("BOOK1.IX2");
    TAbZipArchive& a = *kit.Archive();
    a.ExtractAt(a.FindFile("BOOK1.IX2"), d / "out/IX2.TXT");
    EXPECT_EQ(ReadFile(d / "out/IX2.TXT"), "Main Ing\r\n");
  }
  EXPECT_EQ(RunCommand("unzip -t '" + d / "A.ZIP" + "'", &out), 0) << out;
  auto back = OpenArchive(d / "A.ZIP");
  EXPECT_EQ(back->Count(), 4);
}

TEST(ZipKit, ProgramNamesAreFoundOnDiskWithoutLetterCase) {
  ScratchDir d;
  MakeCookbook(d / "cr\xC3\xA8me");  // the folder "crème" on disk
  const std::string folder = d.path() + "/CR\xC8ME";  // program text (1252), other case
  TAbZipKit kit;
  kit.SetStoreOptions(soStripPath);
  kit.SetFileName(folder + "/book1.zip");
  kit.SetBaseDirectory(folder);
  kit.AddFiles("book1.rwz");
  kit.AddFiles("*.ix*");
  kit.Save();
  EXPECT_EQ(kit.Count(), 3);
  EXPECT_TRUE(Exists(d / "cr\xC3\xA8me/book1.zip"));
  auto a = OpenArchive(folder + "/BOOK1.ZIP");  // names given to the archive are program text
  EXPECT_GE(a->FindFile("BOOK1.RWZ"), 0);
}

TEST(ZipModel, ArchivesInMemoryTakeItemsFromStreams) {
  TAbMemoryStream image;
  std::string text = RandomText(40000, 8);
  {
    TAbZipArchive a(&image);
    a.InsertFromStreamHelper = AbZipFromStream;
    auto source = std::make_unique<TAbMemoryStream>();
    source->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    a.Add(a.CreateStreamItem("notes\\today.txt", std::move(source)));
    EXPECT_EQ(a.Items(0)->Action, aaStreamAdd);
    a.Save();
    EXPECT_EQ(a.Items(0)->Action, aaNone);
    EXPECT_EQ(a.ZipItem(0)->CompressionMethod(), 8);
    EXPECT_EQ(a.ZipItem(0)->Header.InternalFileAttributes, 1);  // guessed text
  }
  TAbZipArchive b(&image);
  ConnectExtraction(b);
  b.Load();
  ASSERT_EQ(b.Count(), 1);
  EXPECT_EQ(b.Items(0)->GetFileName(), "notes/today.txt");
  TAbMemoryStream out;
  b.ExtractItemToStreamAt(0, out);
  EXPECT_EQ(std::string(out.Data().begin(), out.Data().end()), text);
  // Without insertion routines a pending add cannot be saved.
  TAbMemoryStream other;
  TAbZipArchive c(&other);
  c.Add(c.CreateStreamItem("x.txt", std::make_unique<TAbMemoryStream>()));
  std::vector<int> codes;
  c.OnProcessItemFailure = [&](TAbArchive&, TAbArchiveItem*, TAbProcessType, TAbErrorClass, int code) { codes.push_back(code); };
  c.Save();
  EXPECT_EQ(codes, std::vector<int>{AbZipNoInsertion});
}

TEST(ZipModel, FreshenFindsBareNamesInSubfoldersWithRecursion) {
  ScratchDir d;
  WriteFile(d / "base/deep/x.txt", "first");
  {
    TAbZipKit kit;
    kit.SetStoreOptions(soStripPath | soRecurse);
    kit.SetFileName(d / "R.ZIP");
    kit.SetBaseDirectory(d / "base");
    kit.AddFiles("*.txt");
    ASSERT_EQ(kit.Count(), 1);
    kit.Save();
  }
  WriteFile(d / "base/deep/x.txt", "second, newer");
  struct timespec t[2] = {{1700000000, 0}, {1700000000, 0}};
  ::utimensat(AT_FDCWD, (d / "base/deep/x.txt").c_str(), t, 0);
  TAbZipKit kit;
  kit.SetStoreOptions(soStripPath | soRecurse);
  kit.SetFileName(d / "R.ZIP");
  kit.SetBaseDirectory(d / "base");
  kit.FreshenFiles("x.txt");
  EXPECT_EQ(kit.Items(0)->Action, aaFreshen);
  kit.Save();
  auto a = OpenArchive(d / "R.ZIP");
  TAbMemoryStream m;
  a->ExtractItemToStreamAt(0, m);
  EXPECT_EQ(std::string(m.Data().begin(), m.Data().end()), "second, newer");
}

TEST(ZipKit, FilesOf4GiBAndOverAreRefusedAndTheRestIsSaved) {
  ScratchDir d;
  WriteFile(d / "src/small.txt", RandomText(2000, 8));
  WriteFile(d / "src/huge.bin", "");
  // A sparse file: its size alone decides, nothing is read.
  ASSERT_EQ(::truncate((d / "src/huge.bin").c_str(), static_cast<off_t>(4294967296LL)), 0);
  TAbZipKit kit;
  kit.SetStoreOptions(soStripPath);
  kit.SetFileName(d / "BIG.ZIP");
  kit.SetBaseDirectory(d / "src");
  std::vector<std::pair<TAbErrorClass, int>> failed;
  kit.OnProcessItemFailure = [&](TAbBaseBrowser&, TAbArchiveItem*, TAbProcessType, TAbErrorClass c, int code) {
    failed.emplace_back(c, code);
  };
  kit.AddFiles("*.*");
  kit.Save();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].first, ecZipError);
  EXPECT_EQ(failed[0].second, int(AbTooLarge));
  auto a = OpenArchive(d / "BIG.ZIP");
  ASSERT_EQ(a->Count(), 1);
  EXPECT_EQ(a->Items(0)->FileName(), "small.txt");
}
