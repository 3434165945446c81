// Reading archives: shared fixtures, archives made by real zip tools, hostile archives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/zip/room_fixtures.h"
#include "tests/zip/test_support.h"
#include "zip/components.h"
#include "zip/extract.h"
#include "zip/messages.h"
#include "zip/utils.h"

using namespace zip;
using namespace ziptest;

namespace {

// One failure as passed to OnProcessItemFailure: the item's name, what was being done, the error
// class and the code.
struct Failure {
  std::string name;
  TAbProcessType type;
  TAbErrorClass cls;
  int code;
};

// Extracts every item into `dir` (folders kept) and records the failures.
std::vector<Failure> ExtractAll(TAbZipArchive& a, const std::string& dir, const std::string& password = "") {
  std::vector<Failure> failures;
  // Failures are appended in the order the items are processed. The name is read while the event
  // fires.
  a.OnProcessItemFailure = [&](TAbArchive&, TAbArchiveItem* item, TAbProcessType t, TAbErrorClass c, int code) {
    failures.push_back({item->GetFileName(), t, c, code});
  };
  a.SetBaseDirectory(dir);
  // eoRestorePath keeps the stored folders and eoCreateDirs makes any that are missing. The
  // ZipExtract test shows that restoring paths without eoCreateDirs fails for a missing folder.
  a.ExtractOptions = eoCreateDirs | eoRestorePath;
  a.Password = password;
  a.ExtractFiles("*.*");
  return failures;
}

// Writes the script into its own scratch folder and runs it with python3. A non-zero exit fails
// the test and shows the output, but the output is returned either way.
std::string Python(const std::string& script) {
  ScratchDir d;
  WriteFile(d / "script.py", script);
  std::string out;
  int rc = RunCommand("python3 '" + d / "script.py" + "'", &out);
  EXPECT_EQ(rc, 0) << out;
  return out;
}

// A missing tool is reported as a failure that names the package list, not as a skip.
void RequireTool(const std::string& tool) {
  if (!HaveTool(tool)) FAIL() << tool << " is not installed (scripts/packages/zip.list)";
}

// A small set of files to pack with the peers.
void MakeSourceFiles(const ScratchDir& d) {
  // The files cover several cases: 2000 CRLF text lines that compress well, 70,000 bytes taken
  // from the high byte of i times a fixed constant, a file in a subfolder, and an empty file.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "Line " + std::to_string(i) + ": 2 cups flour, 1 tsp salt.\r\n";
  WriteFile(d / "src/BOOK1.RWZ", text);
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 2654435761u) >> 24);
  WriteFile(d / "src/BOOK1.IX", binary);
  WriteFile(d / "src/sub/notes.txt", "notes\n");
  WriteFile(d / "src/empty.txt", "");
}

// Compares each named file under `to` with the same path under `from`, naming the file when they
// differ.
void ExpectSameFiles(const ScratchDir& d, const std::string& from, const std::string& to,
                     const std::vector<std::string>& names) {
  for (const auto& n : names) EXPECT_EQ(ReadFile(d / (to + "/" + n)), ReadFile(d / (from + "/" + n))) << n;
}


// A stored archive laid out by hand: local records in order, then central entries that
// each point at one of them (several may point at the same one) under a name of their
// own, optionally claiming more data than the local record holds.
struct LocalRecord {
  // name is written into the local header and data is stored as is, uncompressed.
  std::string name, data;
};
struct CentralEntry {
  std::string name;
  // Index into the locals vector. Several entries may share one index to make them overlap.
  std::size_t local;
  uint32_t claimedSize = 0;  // 0: the local record's own size
};

// Put16 and Put32 write little-endian, as ZIP fields are.
void Put16(std::string& out, uint16_t v) {
  for (int i = 0; i < 2; ++i) out += static_cast<char>(v >> (8 * i));
}
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

// Each local header has version 20, zero flags, method 0 (stored), zero time, a fixed date, the
// CRC and both sizes of the data, and no extra field. Each central entry copies its local record's
// CRC and offset but uses the claimed size. The end record gives zero disk numbers, the entry
// count twice, the directory size and offset, and no comment.
std::string HandMadeZip(const std::vector<LocalRecord>& locals, const std::vector<CentralEntry>& entries) {
  constexpr uint16_t kVersion = 20, kDate = 0x5A21;
  std::string image;
  std::vector<uint32_t> offsets;
  // AbUpdateCRC started from all ones and inverted at the end gives the standard CRC-32.
  auto crc = [](const std::string& data) { return ~AbUpdateCRC(0xFFFFFFFFu, data.data(), data.size()); };
  for (const LocalRecord& l : locals) {
    // The offset is taken before the header is written so that central entries can point at the
    // start of the record.
    offsets.push_back(static_cast<uint32_t>(image.size()));
    Put32(image, 0x04034B50);
    // Version needed, flags, compression method, time and date, in local header order.
    for (uint16_t v : {kVersion, uint16_t(0), uint16_t(0), uint16_t(0), kDate}) Put16(image, v);
    Put32(image, crc(l.data));
    Put32(image, static_cast<uint32_t>(l.data.size()));
    Put32(image, static_cast<uint32_t>(l.data.size()));
    Put16(image, static_cast<uint16_t>(l.name.size()));
    Put16(image, 0);
    image += l.name + l.data;
  }
  // The central directory starts right after the last local record.
  const uint32_t directoryAt = static_cast<uint32_t>(image.size());
  for (const CentralEntry& e : entries) {
    const LocalRecord& l = locals[e.local];
    const uint32_t size = e.claimedSize ? e.claimedSize : static_cast<uint32_t>(l.data.size());
    Put32(image, 0x02014B50);
    // Version made by, version needed, flags, method, time and date.
    for (uint16_t v : {kVersion, kVersion, uint16_t(0), uint16_t(0), uint16_t(0), kDate}) Put16(image, v);
    Put32(image, crc(l.data));
    Put32(image, size);
    Put32(image, size);
    // Name length, extra length, comment length, starting disk and internal attributes. External
    // attributes and the local offset follow as 32-bit fields.
    for (uint16_t v : {static_cast<uint16_t>(e.name.size()), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0)})
      Put16(image, v);
    Put32(image, 0);
    Put32(image, offsets[e.local]);
    image += e.name;
  }
  // The end record needs the directory's length as well as its start.
  const uint32_t directorySize = static_cast<uint32_t>(image.size()) - directoryAt;
  Put32(image, 0x06054B50);
  // This disk, the disk holding the directory, the entries on this disk, and the total entries.
  for (uint16_t v : {uint16_t(0), uint16_t(0), static_cast<uint16_t>(entries.size()), static_cast<uint16_t>(entries.size())})
    Put16(image, v);
  Put32(image, directorySize);
  Put32(image, directoryAt);
  Put16(image, 0);
  return image;
}

}  // namespace

// ---------------- shared fixtures ----------------

TEST(ZipFixtures, LegacyMethodsExtractByteExact) {
  // These tests read archives from the shared test data and skip when it is not present.
  if (!HaveSharedData()) GTEST_SKIP() << "shared test data absent";
  struct Case {
    const char* archive;
    const char* expected;  // file in the shared data the single item must equal
  };
  // Each archive uses one older compression method and has one item that must match its expected
  // file byte for byte.
  const Case cases[] = {
      {"zip2/legacy/shrink.zip", "zip2/first.txt"},
      {"zip2/legacy/reduce.zip", "zip2/first.txt"},
      {"zip2/legacy/implode.zip", "zip2/first.txt"},
      {"commons-compress/imploding-4Kdict-2trees.zip", "commons-compress/expected/imploding-4Kdict-2trees/HEADER.TXT"},
      {"commons-compress/imploding-8Kdict-3trees.zip", "commons-compress/expected/imploding-8Kdict-3trees/LICENSE.TXT"},
      {"commons-compress/lorem-ipsum-implode.zip", "commons-compress/expected/lorem-ipsum.txt"},
  };
  // Only the first item of each archive is compared.
  for (const Case& c : cases) {
    auto a = OpenArchive(SharedZip(c.archive));
    ASSERT_GE(a->Count(), 1) << c.archive;
    TAbMemoryStream out;
    a->ExtractItemToStreamAt(0, out);
    std::string got(out.Data().begin(), out.Data().end());
    EXPECT_EQ(got, ReadFile(SharedZip(c.expected))) << c.archive;
  }
  ScratchDir d;
  // SHRUNK.ZIP has two items. Both are extracted to disk without any failure and compared with
  // their expected files.
  auto shrunk = OpenArchive(SharedZip("commons-compress/SHRUNK.ZIP"));
  EXPECT_TRUE(ExtractAll(*shrunk, d.path()).empty());
  for (const char* n : {"TEST1.XML", "TEST2.XML"})
    EXPECT_EQ(ReadFile(d / n), ReadFile(SharedZip(std::string("commons-compress/expected/SHRUNK/") + n))) << n;
}

// TestItemAt checks each of the 135 items without writing anything. A throw names the failing
// item.
TEST(ZipFixtures, EveryItemOfALargeImplodedArchivePassesTheTest) {
  if (!HaveSharedData()) GTEST_SKIP() << "shared test data absent";
  auto a = OpenArchive(SharedZip("commons-compress/moby-imploded.zip"));
  ASSERT_EQ(a->Count(), 135);
  for (int i = 0; i < a->Count(); ++i) EXPECT_NO_THROW(a->TestItemAt(i)) << a->Items(i)->GetFileName();
}

TEST(ZipFixtures, TraditionalEncryptionWithRightAndWrongPasswords) {
  if (!HaveSharedData()) GTEST_SKIP() << "shared test data absent";
  std::string first = ReadFile(SharedZip("zip2/first.txt"));
  // The four archives use traditional encryption with deflated, stored and streamed items, with
  // and without a data descriptor. PasswordRetries 0 makes the wrong password throw at once
  // without asking again.
  for (const char* name : {"zipcrypto_deflate.zip", "zipcrypto_stored.zip", "zipcrypto_streamed_datadescriptor.zip",
                           "zipcrypto_pkzip2_style_nodd.zip"}) {
    auto a = OpenArchive(SharedZip(std::string("generated/") + name));
    a->Password = "test";
    TAbMemoryStream out;
    ASSERT_NO_THROW(a->ExtractItemToStreamAt(0, out)) << name;
    EXPECT_EQ(std::string(out.Data().begin(), out.Data().end()), first) << name;
    a->Password = "wrong";
    a->PasswordRetries = 0;
    EXPECT_THROW(a->ExtractItemToStreamAt(0, out), EAbZipException) << name;
  }
  auto two = OpenArchive(SharedZip("generated/zipcrypto_two_files.zip"));
  ScratchDir d;
  EXPECT_TRUE(ExtractAll(*two, d.path(), "secret").empty());
  EXPECT_EQ(d.List().size(), 2u);

  // Unknown password: each item fails with the password error and leaves no file.
  auto locked = OpenArchive(SharedZip("commons-compress/password-encrypted.zip"));
  ScratchDir e;
  int asked = 0;
  // After "nope" fails, each item asks OnNeedPassword twice and gets "guess1", "guess2" and so on.
  // 10 items × 2 gives 20 asks, all of them wrong, so each item reports AbZipInvalidPassword and
  // no file is left behind.
  locked->PasswordRetries = 2;
  locked->OnNeedPassword = [&](TAbZipArchive&, std::string& pw) {
    ++asked;
    pw = "guess" + std::to_string(asked);
  };
  auto failures = ExtractAll(*locked, e.path(), "nope");
  ASSERT_EQ(failures.size(), 10u);
  for (const auto& f : failures) {
    EXPECT_EQ(f.code, AbZipInvalidPassword);
    EXPECT_EQ(f.cls, ecZipError);
  }
  EXPECT_EQ(asked, 20);  // two retries per item, each with a new password
  EXPECT_TRUE(e.List().empty());
}

TEST(ZipFixtures, UnsupportedMethodsAndMalformedItemsFailCleanly) {
  if (!HaveSharedData()) GTEST_SKIP() << "shared test data absent";
  // Every item of these archives must fail and nothing may be written, so the number of failures
  // equals the number of items.
  for (const char* name : {"commons-compress/moby.zip", "zip2/aes_archive.zip", "zip2/ignore_encryption_flag.zip"}) {
    auto a = OpenArchive(SharedZip(name));
    ScratchDir d;
    auto failures = ExtractAll(*a, d.path(), "password");
    EXPECT_EQ(static_cast<int>(failures.size()), a->Count()) << name;
    EXPECT_TRUE(d.List().empty()) << name;
  }
}

// ---------------- real peers ----------------

TEST(ZipPeers, InfoZipArchivesAtEveryLevelWithPasswordCommentAndStub) {
  RequireTool("zip");
  ScratchDir d;
  MakeSourceFiles(d);
  const std::vector<std::string> names = {"BOOK1.RWZ", "BOOK1.IX", "sub/notes.txt", "empty.txt"};
  std::string comment(60000, 'c');
  WriteFile(d / "comment.txt", comment);
  struct Case {
    std::string args, password;
  };
  // The cases are store only, fastest, best, level 6 with a password, and -z, which reads the
  // archive comment from standard input.
  const Case cases[] = {{"-0", ""}, {"-1", ""}, {"-9", ""}, {"-6 -P s3cret", "s3cret"}, {"-z", ""}};
  int n = 0;
  for (const Case& c : cases) {
    std::string zipName = d / ("a" + std::to_string(n++) + ".zip");
    // -r adds a folder entry for sub, so four files give five items.
    std::string cmd = "cd '" + d.path() + "/src' && zip -q -X -r " + c.args + " '" + zipName + "' BOOK1.RWZ BOOK1.IX sub empty.txt";
    // The 60,000-byte comment pushes the end record far back from the end of the file.
    if (c.args == "-z") cmd += " < '" + d / "comment.txt" + "'";
    ASSERT_EQ(RunCommand(cmd), 0) << c.args;
    auto a = OpenArchive(zipName);
    EXPECT_EQ(a->Count(), 5) << c.args;  // with the folder entry
    if (c.args == "-z") {
      EXPECT_GT(a->ZipfileComment().size(), 50000u);
      EXPECT_EQ(a->ZipfileComment().substr(0, 100), comment.substr(0, 100));
    }
    // n was already incremented, so the first case extracts to "out1".
    std::string out = "out" + std::to_string(n);
    std::filesystem::create_directories(d / out);
    EXPECT_TRUE(ExtractAll(*a, d / out, c.password).empty()) << c.args;
    ExpectSameFiles(d, "src", out, names);
  }
  // A self-extracting stub in front, offsets adjusted with -A.
  std::string stub = "MZ" + std::string(5000, 'x');
  WriteFile(d / "sfx.zip", stub + ReadFile(d / "a1.zip"));
  ASSERT_EQ(RunCommand("zip -q -A '" + d / "sfx.zip" + "'"), 0);
  auto sfx = OpenArchive(d / "sfx.zip");
  EXPECT_TRUE(sfx->IsExecutable());
  EXPECT_EQ(sfx->StubSize(), 5002);
  std::filesystem::create_directories(d / "outsfx");
  EXPECT_TRUE(ExtractAll(*sfx, d / "outsfx").empty());
  ExpectSameFiles(d, "src", "outsfx", names);
}

TEST(ZipPeers, SevenZipZipCryptoAndPythonArchives) {
  std::string seven = SevenZip();
  if (seven.empty()) FAIL() << "7-Zip is not installed (scripts/packages/zip.list)";
  RequireTool("python3");
  ScratchDir d;
  MakeSourceFiles(d);
  // 7-Zip writes ZipCrypto entries with the password OpenUp.
  ASSERT_EQ(RunCommand("cd '" + d.path() + "/src' && " + seven + " a -tzip -mem=ZipCrypto -pOpenUp '" + d / "seven.zip" +
                "' BOOK1.RWZ BOOK1.IX >/dev/null"),
            0);
  auto a = OpenArchive(d / "seven.zip");
  std::filesystem::create_directories(d / "o7");
  EXPECT_TRUE(ExtractAll(*a, d / "o7", "OpenUp").empty());
  ExpectSameFiles(d, "src", "o7", {"BOOK1.RWZ", "BOOK1.IX"});

  // zipfile writes stored, deflated and streamed archives and an empty one. The streamed archive
  // goes through a writer with no seek, so the sizes have to follow the data in a data descriptor.
  Python("import zipfile, io\n"
         "src = '" + d.path() + "/src/'\n"
         "data = open(src + 'BOOK1.RWZ', 'rb').read()\n"
         "with zipfile.ZipFile('" + d / "py_stored.zip" + "', 'w', zipfile.ZIP_STORED) as z: z.writestr('BOOK1.RWZ', data)\n"
         "with zipfile.ZipFile('" + d / "py_deflated.zip" + "', 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('BOOK1.RWZ', data)\n"
         "class Unseekable(io.RawIOBase):\n"
         "    def __init__(self, f): self.f = f\n"
         "    def writable(self): return True\n"
         "    def write(self, b): return self.f.write(b)\n"
         "with open('" + d / "py_streamed.zip" + "', 'wb') as f:\n"
         "    with zipfile.ZipFile(Unseekable(f), 'w', zipfile.ZIP_DEFLATED) as z:\n"
         "        with z.open('BOOK1.RWZ', 'w') as e: e.write(data)\n"
         "zipfile.ZipFile('" + d / "py_empty.zip" + "', 'w').close()\n");
  for (const char* name : {"py_stored.zip", "py_deflated.zip", "py_streamed.zip"}) {
    auto p = OpenArchive(d / name);
    ASSERT_EQ(p->Count(), 1) << name;
    // Only the streamed item is expected to carry the data descriptor flag.
    if (std::string(name) == "py_streamed.zip") {
      EXPECT_TRUE(p->ZipItem(0)->Header.HasDataDescriptor());
    }
    EXPECT_NO_THROW(p->TestItemAt(0)) << name;
    TAbMemoryStream out;
    p->ExtractItemToStreamAt(0, out);
    EXPECT_EQ(std::string(out.Data().begin(), out.Data().end()), ReadFile(d / "src/BOOK1.RWZ")) << name;
  }
  auto empty = OpenArchive(d / "py_empty.zip");
  // An archive with no entries opens and has zero items.
  EXPECT_EQ(empty->Count(), 0);
}

TEST(ZipPeers, NamesAreReadAsUtf8WithTheFlagAndAsCp437Without) {
  RequireTool("python3");
  ScratchDir d;
  // Python sets the UTF-8 flag for names outside ASCII; the second name is CP437 bytes.
  Python("import zipfile\n"
         "with zipfile.ZipFile('" + d / "names.zip" + "', 'w') as z:\n"
         "    z.writestr('cr\\u00e8me br\\u00fbl\\u00e9e.txt', b'sweet')\n"
         "    i = zipfile.ZipInfo('x'); i.filename = 'caf\\u00e9.txt'\n"
         "    z.writestr(i, b'coffee')\n"
         "data = bytearray(open('" + d / "names.zip" + "', 'rb').read())\n"
         "# Second item: store its name as CP437 0x82 (e-acute) and clear the UTF-8 flag.\n"
         "open('" + d / "names.zip" + "', 'wb').write(data)\n");
  auto a = OpenArchive(d / "names.zip");
  ASSERT_EQ(a->Count(), 2);
  EXPECT_EQ(a->Items(0)->GetFileName(), "cr\xE8me br\xFBl\xE9" "e.txt");  // 1252 program text
  ScratchDir out;
  EXPECT_TRUE(ExtractAll(*a, out.path()).empty());
  // On disk the name is written in UTF-8.
  EXPECT_EQ(ReadFile(out / "crème brûlée.txt"), "sweet");

  // An item built in memory: the raw CP437 byte 0x82 without the UTF-8 flag reads as e-acute. That
  // is byte 0xE9 in GetFileName and UTF-8 in NativeName.
  TAbZipItem item;
  item.SetRawName("caf\x82.txt");  // CP437 without the flag
  EXPECT_EQ(item.GetFileName(), "caf\xE9.txt");
  EXPECT_EQ(item.NativeName(), "café.txt");
}

// ---------------- hostile archives ----------------

TEST(ZipHostile, EscapingNamesAreRefusedAndWriteNothingOutside) {
  RequireTool("python3");
  ScratchDir d;
  std::filesystem::create_directories(d / "base");
  // Three names climb out of the base with "..", in either slash form, and are refused. The rest
  // are absolute or begin with a drive letter; they are written below the base, with backslashes
  // treated as folder separators.
  Python("import zipfile\n"
         "with zipfile.ZipFile('" + d / "evil.zip" + "', 'w') as z:\n"
         "    for n in ['../up.txt', 'a/../../up2.txt', '..\\\\win.txt', 'ok.txt']:\n"
         "        i = zipfile.ZipInfo('x'); i.filename = n\n"
         "        z.writestr(i, b'data')\n"
         "    for n in ['/abs.txt', 'C:/drive.txt', 'C:\\\\back\\\\slash.txt']:\n"
         "        i = zipfile.ZipInfo('x'); i.filename = n\n"
         "        z.writestr(i, b'kept below')\n");
  auto a = OpenArchive(d / "evil.zip");
  auto failures = ExtractAll(*a, d / "base");
  ASSERT_EQ(failures.size(), 3u);
  for (const auto& f : failures) EXPECT_EQ(f.code, AbUnsafeName);
  // Absolute names and drive letters land below the base folder.
  EXPECT_EQ(d.List(), (std::vector<std::string>{"base/abs.txt", "base/back/slash.txt", "base/drive.txt",
                                                "base/ok.txt", "evil.zip"}));
}

TEST(ZipHostile, PlantedSymlinksAreNeverFollowed) {
  RequireTool("python3");
  ScratchDir d;
  std::filesystem::create_directories(d / "base");
  std::filesystem::create_directories(d / "outside");
  // The links are planted in the base before extracting: a folder link and a file link, both
  // pointing outside.
  ASSERT_EQ(::symlink((d / "outside").c_str(), (d / "base/link").c_str()), 0);
  ASSERT_EQ(::symlink((d / "outside/target.txt").c_str(), (d / "base/file.txt").c_str()), 0);
  // A link stored in the archive (Unix mode 0120777) comes out as a plain file.
  Python("import zipfile\n"
         "with zipfile.ZipFile('" + d / "links.zip" + "', 'w') as z:\n"
         "    z.writestr('link/owned.txt', b'x')\n"
         "    z.writestr('file.txt', b'replaced the link itself')\n"
         "    i = zipfile.ZipInfo('stored_link'); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
         "    z.writestr(i, '" + d / "outside" + "')\n");
  auto a = OpenArchive(d / "links.zip");
  auto failures = ExtractAll(*a, d / "base");
  // Only link/owned.txt fails, because its path runs through the planted folder link.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].name, "link/owned.txt");
  // file.txt replaces the link itself instead of writing through it, so outside stays empty.
  EXPECT_TRUE(std::filesystem::is_empty(d / "outside"));
  EXPECT_FALSE(std::filesystem::is_symlink(d / "base/file.txt"));
  EXPECT_EQ(ReadFile(d / "base/file.txt"), "replaced the link itself");
  // The entry stored as a link does not come out as a symlink.
  EXPECT_FALSE(std::filesystem::is_symlink(d / "base/stored_link"));
}

// Extracted files get the item's bits as a new file of the user would: less the umask,
// and never writable by group or others whatever the archive says.
TEST(ZipHostile, ExtractedModesFollowTheUmaskAndNeverOpenWriting) {
  RequireTool("python3");
  ScratchDir d;
  Python("import zipfile\n"
         "with zipfile.ZipFile('" + d / "modes.zip" + "', 'w') as z:\n"
         "    for n, m in (('open', 0o666), ('exec', 0o777), ('setid', 0o6755), ('private', 0o600)):\n"
         "        i = zipfile.ZipInfo(n); i.create_system = 3; i.external_attr = (0o100000 | m) << 16\n"
         "        z.writestr(i, b'data')\n"
         "    i = zipfile.ZipInfo('dos'); i.create_system = 0\n"
         "    z.writestr(i, b'data')\n"
         "    i = zipfile.ZipInfo('dosro'); i.create_system = 0; i.external_attr = 1\n"
         "    z.writestr(i, b'data')\n");
  struct Case {
    mode_t umask;
    std::vector<std::pair<std::string, unsigned>> modes;
  };
  // Take umask 022: 0666 becomes 0644, 0777 becomes 0755, and 06755 loses its set-id bits to
  // become 0755. An item without Unix mode becomes 0644, or 0444 when DOS read-only. With umask
  // 002, group write is still removed, so the results are the same as with 022.
  const Case cases[] = {
      {022, {{"open", 0644}, {"exec", 0755}, {"setid", 0755}, {"private", 0600}, {"dos", 0644}, {"dosro", 0444}}},
      {077, {{"open", 0600}, {"exec", 0700}, {"setid", 0700}, {"private", 0600}, {"dos", 0600}, {"dosro", 0400}}},
      {002, {{"open", 0644}, {"exec", 0755}, {"setid", 0755}, {"private", 0600}, {"dos", 0644}, {"dosro", 0444}}},
  };
  for (const Case& c : cases) {
    // The umask is changed only around the extraction and restored before any ASSERT can return.
    const mode_t saved = ::umask(c.umask);
    const std::string base = d / ("umask" + std::to_string(c.umask));
    std::filesystem::create_directories(base);
    // The archive is opened again for each case so that every run starts fresh.
    auto a = OpenArchive(d / "modes.zip");
    const auto failures = ExtractAll(*a, base);
    ::umask(saved);
    EXPECT_TRUE(failures.empty());
    for (const auto& [name, mode] : c.modes) {
      struct stat st;
      ASSERT_EQ(::stat((base + "/" + name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_mode & 07777, mode) << name << " with umask 0" << std::oct << c.umask;
    }
  }
}

// Whoever may not read the archive may not read what comes out of it: an item is never
// given a bit the archive file lacks (execute bits follow read).
TEST(ZipHostile, ExtractedModesAreNeverWiderThanTheArchive) {
  RequireTool("python3");
  ScratchDir d;
  Python("import zipfile\n"
         "with zipfile.ZipFile('" + d / "modes.zip" + "', 'w') as z:\n"
         "    for n, m in (('open', 0o666), ('exec', 0o755), ('private', 0o600)):\n"
         "        i = zipfile.ZipInfo(n); i.create_system = 3; i.external_attr = (0o100000 | m) << 16\n"
         "        z.writestr(i, b'data')\n"
         "    i = zipfile.ZipInfo('dosro'); i.create_system = 0; i.external_attr = 1\n"
         "    z.writestr(i, b'data')\n");
  struct Case {
    unsigned archiveMode;
    std::vector<std::pair<std::string, unsigned>> modes;
  };
  // Take archive mode 0640: "open" gives 0644 under the umask, then 0640 once capped to the
  // archive, and "exec" gives 0750 because group may read. Archive mode 0400 leaves only owner
  // read, plus execute for exec.
  const Case cases[] = {
      {0600, {{"open", 0600}, {"exec", 0700}, {"private", 0600}, {"dosro", 0400}}},
      {0640, {{"open", 0640}, {"exec", 0750}, {"private", 0600}, {"dosro", 0440}}},
      {0400, {{"open", 0400}, {"exec", 0500}, {"private", 0400}, {"dosro", 0400}}},
  };
  // The umask is fixed at 022 so that only the archive mode changes between cases.
  const mode_t saved = ::umask(022);
  for (const Case& c : cases) {
    // The same archive file is given a different mode for each case.
    ASSERT_EQ(::chmod((d / "modes.zip").c_str(), c.archiveMode), 0);
    const std::string base = d / ("archive" + std::to_string(c.archiveMode));
    std::filesystem::create_directories(base);
    auto a = OpenArchive(d / "modes.zip");
    EXPECT_TRUE(ExtractAll(*a, base).empty());
    for (const auto& [name, mode] : c.modes) {
      struct stat st;
      ASSERT_EQ(::stat((base + "/" + name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_mode & 07777, mode) << name << " from an archive of mode 0" << std::oct << c.archiveMode;
    }
  }
  ::umask(saved);
}

TEST(ZipHostile, CorruptDirectoriesAndPlainFilesAreInvalidArchives) {
  RequireTool("python3");
  ScratchDir d;
  WriteFile(d / "plain.txt", "This is not an archive, just a recipe: 2 eggs.\n");
  // A plain text file must be refused as an invalid archive.
  EXPECT_THROW(OpenArchive(d / "plain.txt"), EAbZipInvalid);
  // Patch fields of a good archive: each patch must be refused at load.
  Python("import zipfile, struct\n"
         "with zipfile.ZipFile('" + d / "good.zip" + "', 'w') as z:\n"
         "    z.writestr('a.txt', b'alpha' * 100); z.writestr('b.txt', b'beta')\n"
         "data = open('" + d / "good.zip" + "', 'rb').read()\n"
         "eocd = data.rfind(b'PK\\x05\\x06'); cd = data.find(b'PK\\x01\\x02')\n"
         "def patch(name, at, fmt, value):\n"
         "    b = bytearray(data); struct.pack_into(fmt, b, at, value); open('" + d.path() + "/' + name, 'wb').write(b)\n"
         "patch('cd_offset.zip', eocd + 16, '<I', 0x7FFFFFF0)\n"
         "patch('cd_size.zip', eocd + 12, '<I', 0xFFFFFF00)\n"
         "patch('count.zip', eocd + 10, '<H', 3)\n"
         "patch('count64.zip', eocd + 10, '<H', 0xFFFF)\n"
         "patch('item_offset.zip', cd + 42, '<I', 0xFFFFFFF0)\n"
         "patch('item_size.zip', cd + 20, '<I', 0x7FFFFFFF)\n"
         "patch('name_len.zip', cd + 28, '<H', 0xFFFF)\n"
         "patch('disk.zip', eocd + 6, '<H', 7)\n");
  // The patches change the directory offset and size, the entry count (3 instead of 2, or 0xFFFF),
  // one item's offset, compressed size and name length, and the disk number. Each patch must make
  // opening throw a zip error.
  for (const char* name : {"cd_offset.zip", "cd_size.zip", "count.zip", "count64.zip", "item_offset.zip",
                           "item_size.zip", "name_len.zip", "disk.zip"}) {
    EXPECT_THROW(OpenArchive(d / name), EAbZipException) << name;
  }
  // A 60,000-byte comment still opens (the end record lies far back).
  Python("import zipfile\n"
         "with zipfile.ZipFile('" + d / "long.zip" + "', 'w') as z:\n"
         "    z.writestr('a.txt', b'alpha'); z.comment = b'PK\\x05\\x06' + b'#' * 60000\n");
  EXPECT_EQ(OpenArchive(d / "long.zip")->Count(), 1);
}

TEST(ZipHostile, BombsAndBadCrcLeaveEarlierFilesIntact) {
  RequireTool("python3");
  ScratchDir d;
  std::filesystem::create_directories(d / "base");
  WriteFile(d / "base/bomb.bin", "earlier bomb.bin");
  WriteFile(d / "base/crc.txt", "earlier crc.txt");
  // The bomb declares 1,000 bytes and inflates to 10 MB; crc.txt has a wrong CRC.
  Python("import zipfile, struct\n"
         "with zipfile.ZipFile('" + d / "bad.zip" + "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
         "    z.writestr('bomb.bin', bytes(10_000_000)); z.writestr('crc.txt', b'checked text')\n"
         "b = bytearray(open('" + d / "bad.zip" + "', 'rb').read())\n"
         "at = 0\n"
         "while True:\n"
         "    at = b.find(b'PK\\x01\\x02', at)\n"
         "    if at < 0: break\n"
         "    n = struct.unpack_from('<H', b, at + 28)[0]; name = bytes(b[at + 46:at + 46 + n])\n"
         "    off = struct.unpack_from('<I', b, at + 42)[0]\n"
         "    if name == b'bomb.bin':\n"
         "        struct.pack_into('<I', b, at + 24, 1000); struct.pack_into('<I', b, off + 22, 1000)\n"
         "    else:\n"
         "        struct.pack_into('<I', b, at + 16, 0x12345678); struct.pack_into('<I', b, off + 14, 0x12345678)\n"
         "    at += 4\n"
         "open('" + d / "bad.zip" + "', 'wb').write(b)\n");
  auto a = OpenArchive(d / "bad.zip");
  auto failures = ExtractAll(*a, d / "base");
  // Both items fail. The second one is crc.txt with a CRC error, and neither earlier file is
  // overwritten.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[1].code, AbCRCError);
  EXPECT_EQ(failures[1].cls, ecZipError);
  EXPECT_EQ(ReadFile(d / "base/bomb.bin"), "earlier bomb.bin");
  EXPECT_EQ(ReadFile(d / "base/crc.txt"), "earlier crc.txt");
  // No temporary or partial file is left in base.
  EXPECT_EQ(d.List(), (std::vector<std::string>{"bad.zip", "base/bomb.bin", "base/crc.txt"}));
}

// Entries that share bytes (one local record under several central names, or data that
// runs over the next entry's header) are how small archives unpack to huge ones: the
// archive is refused when it is opened and nothing is written.
TEST(ZipHostile, OverlappingEntriesAreRefusedAndWriteNothing) {
  // a.txt's record is a 30-byte header, a 5-byte name and 1000 bytes of data, so b.txt's record
  // starts at offset 1035.
  const std::vector<LocalRecord> locals = {{"a.txt", std::string(1000, 'a')}, {"b.txt", "bee"}};
  struct Case {
    const char* file;
    std::vector<CentralEntry> entries;
    const char* message;
  };
  // In shared.zip three names use one record and the first pair is reported. covering.zip claims
  // 1038 bytes from offset 35, which runs over b.txt's header at 1035. listed_backwards.zip lists
  // the entries in the other order and claims 1031 bytes, ending at 1066, yet outer.txt is still
  // named first.
  const Case cases[] = {
      {"shared.zip", {{"x.txt", 0}, {"y.txt", 0}, {"z.txt", 0}}, "Cannot open archive - entries x.txt and y.txt overlap"},
      {"covering.zip", {{"outer.txt", 0, 1000 + 30 + 5 + 3}, {"b.txt", 1}},
       "Cannot open archive - entries outer.txt and b.txt overlap"},
      {"listed_backwards.zip", {{"b.txt", 1}, {"outer.txt", 0, 1000 + 30 + 1}},
       "Cannot open archive - entries outer.txt and b.txt overlap"},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    std::filesystem::create_directories(d / "base");
    WriteFile(d / c.file, HandMadeZip(locals, c.entries));
    TAbUnZipper kit;
    kit.SetBaseDirectory(d / "base");
    // SetFileName opens the archive and must throw. ExtractFiles is reached only when the open
    // succeeds, which the test counts as a failure.
    try {
      kit.SetFileName(d / c.file);
      ADD_FAILURE() << c.file << " was opened";
      kit.ExtractFiles("*.*");
    } catch (const EAbZipOverlap& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.ErrorCode, AbOverlappingEntries);
    }
    // After the refusal the component holds no archive and the folder holds only the archive file.
    EXPECT_EQ(kit.Archive(), nullptr);
    EXPECT_EQ(d.List(), std::vector<std::string>{c.file});
  }
  // The same records, each entry on its own bytes, open and extract.
  ScratchDir d;
  // The same records with one entry each open and extract without failure.
  WriteFile(d / "apart.zip", HandMadeZip(locals, {{"a.txt", 0}, {"b.txt", 1}}));
  auto a = OpenArchive(d / "apart.zip");
  std::filesystem::create_directories(d / "base");
  EXPECT_TRUE(ExtractAll(*a, d / "base").empty());
  EXPECT_EQ(ReadFile(d / "base/b.txt"), "bee");
}

// An entry whose local header names it otherwise is extracted under its central name;
// the other name is said and never used.
TEST(ZipHostile, ALocalNameThatDiffersIsSaidAndNotUsed) {
  ScratchDir d;
  std::filesystem::create_directories(d / "base");
  WriteFile(d / "renamed.zip",
            HandMadeZip({{"evil.txt", "text"}, {"same.txt", "same"}}, {{"good.txt", 0}, {"same.txt", 1}}));
  TAbUnZipper kit;
  kit.SetBaseDirectory(d / "base");
  std::vector<std::string> notices;
  kit.OnItemNotice = [&](TAbBaseBrowser&, TAbArchiveItem* item, const std::string& text) {
    notices.push_back(item->FileName() + ": " + text);
  };
  std::vector<int> failures;
  kit.OnProcessItemFailure = [&](TAbBaseBrowser&, TAbArchiveItem*, TAbProcessType, TAbErrorClass, int code) {
    failures.push_back(code);
  };
  kit.SetFileName(d / "renamed.zip");
  kit.ExtractFiles("*.*");
  EXPECT_TRUE(failures.empty());
  // Exactly one notice is given, and only for the entry whose names differ.
  EXPECT_EQ(notices, std::vector<std::string>{
                         "good.txt: Entry good.txt is named evil.txt in its local header; that name is not used"});
  EXPECT_EQ(d.List(), (std::vector<std::string>{"base/good.txt", "base/same.txt", "renamed.zip"}));
  EXPECT_EQ(ReadFile(d / "base/good.txt"), "text");
}

TEST(ZipExtract, OptionsDecideFoldersAndTheCurrentFolderNeverChanges) {
  RequireTool("zip");
  ScratchDir d;
  MakeSourceFiles(d);
  // -r on sub stores a folder entry and sub/notes.txt, next to BOOK1.RWZ.
  ASSERT_EQ(RunCommand("cd '" + d.path() + "/src' && zip -q -r '" + d / "a.zip" + "' sub BOOK1.RWZ"), 0);
  char before[4096];
  ASSERT_TRUE(::getcwd(before, sizeof before));
  auto a = OpenArchive(d / "a.zip");
  std::filesystem::create_directories(d / "flat");
  a->SetBaseDirectory(d / "flat");
  // With no options stored paths are dropped, so sub/notes.txt lands flat. "*.txt" leaves out
  // BOOK1.RWZ.
  a->ExtractOptions = 0;
  a->ExtractFiles("*.txt");
  EXPECT_EQ(ReadFile(d / "flat/notes.txt"), "notes\n");
  EXPECT_FALSE(Exists(d / "flat/BOOK1.RWZ"));
  // Restoring paths into a missing folder without creating it fails for that item.
  std::vector<int> codes;
  a->OnProcessItemFailure = [&](TAbArchive&, TAbArchiveItem*, TAbProcessType, TAbErrorClass, int c) { codes.push_back(c); };
  // Restoring the path without eoCreateDirs needs flat/sub, which does not exist.
  a->ExtractOptions = eoRestorePath;
  a->ExtractFiles("notes.txt");
  EXPECT_EQ(codes, std::vector<int>{AbNoSuchDirectory});
  // Extracting must not change the current folder.
  char after[4096];
  ASSERT_TRUE(::getcwd(after, sizeof after));
  EXPECT_STREQ(before, after);
  // An existing file is kept when the overwrite is not confirmed, or goes to another name.
  WriteFile(d / "flat/notes.txt", "mine");
  a->ExtractOptions = 0;
  // Refusing to confirm keeps the existing file.
  a->OnConfirmOverwrite = [](std::string&, bool& confirm) { confirm = false; };
  a->ExtractFiles("notes.txt");
  EXPECT_EQ(ReadFile(d / "flat/notes.txt"), "mine");
  // The handler leaves confirm as it is and gives a new name. The item goes there and the old file
  // is kept.
  a->OnConfirmOverwrite = [&](std::string& name, bool&) { name = d / "flat/renamed.txt"; };
  a->ExtractFiles("notes.txt");
  EXPECT_EQ(ReadFile(d / "flat/renamed.txt"), "notes\n");
  EXPECT_EQ(ReadFile(d / "flat/notes.txt"), "mine");
  // With no handler the existing file is replaced, so the stat below reads the extracted file.
  a->OnConfirmOverwrite = nullptr;
  a->ExtractFiles("notes.txt");
  // Items keep their date.
  struct stat st;
  ASSERT_EQ(::stat((d / "flat/notes.txt").c_str(), &st), 0);
  uint16_t date, time;
  // The file's time is turned back into DOS date and time, and only the date is compared with the
  // header.
  AbUnixToDos(st.st_mtime, date, time);
  EXPECT_EQ(date, a->ZipItem(a->FindFile("sub/notes.txt"))->Header.LastModFileDate);
}

namespace {

// The text of the exception being handled ("" outside a handler).
std::string HandledText() {
  // Outside a handler current_exception is null. Inside one, rethrowing gets the message, and an
  // exception that is not a std::exception gives "?".
  if (!std::current_exception()) return "";
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "?";
  }
}

}  // namespace

// An archive of a few kilobytes whose entry unpacks to eight times the free space: the
// component's extraction counts every chosen entry before writing and refuses; so does a
// single entry taken out on its own. Nothing is written either way.
TEST(ZipRoom, AnArchiveThatUnpacksBeyondTheFreeSpaceIsRefusedBeforeWriting) {
  ScratchDir d;
  MakeZeroArchive(d / "bomb.zip", "zeros.bin", kZeroArchiveSize);
  // The expected message joins the needed size, the output folder and the free space the test
  // reports.
  const std::string needs = "Cannot extract zeros.bin - it needs " + std::to_string(kZeroArchiveSize) + " bytes but ";
  const std::string free = " has only " + std::to_string(kRoomGiven) + " bytes free";
  // The archive itself fits in the room; only its unpacked size does not.
  ASSERT_LT(std::filesystem::file_size(d / "bomb.zip"), uintmax_t(kRoomGiven));
  std::filesystem::create_directories(d / "out");
  const FreeSpaceFigure room(kRoomGiven);

  TAbUnZipper kit;
  kit.SetFileName(d / "bomb.zip");
  kit.SetBaseDirectory(d / "out");
  std::vector<std::string> said;
  kit.OnProcessItemFailure = [&](TAbBaseBrowser&, TAbArchiveItem*, TAbProcessType, TAbErrorClass, int code) {
    said.push_back(std::to_string(code) + " " + HandledText());
  };
  // The component's ExtractFiles throws EAbZipNoRoom for the whole run.
  try {
    kit.ExtractFiles("*");
    ADD_FAILURE() << "no refusal";
  } catch (const EAbZipNoRoom& e) {
    EXPECT_EQ(std::string(e.what()), needs + d / "out" + free);
  }
  // Extracting the one item through the archive does not throw. It reports code 408 with the same
  // message through OnProcessItemFailure.
  kit.Archive()->ExtractAt(0, "");
  EXPECT_EQ(said, std::vector<std::string>{"408 " + needs + d / "out" + free});
  // Nothing is written either way.
  EXPECT_TRUE(std::filesystem::is_empty(d / "out"));
}

// A write that fails for want of room (here the file size limit, as a full disk would)
// removes the part written and says why.
TEST(ZipRoom, AWriteThatRunsOutOfRoomRemovesItsPartAndSaysSo) {
  ScratchDir d;
  // 4 MiB of zeros against a 1 MiB file size limit.
  MakeZeroArchive(d / "zeros.zip", "zeros.bin", int64_t(4) << 20);
  std::filesystem::create_directories(d / "out");
  auto a = OpenArchive(d / "zeros.zip");
  a->SetBaseDirectory(d / "out");
  std::vector<std::string> said;
  a->OnProcessItemFailure = [&](TAbArchive&, TAbArchiveItem*, TAbProcessType, TAbErrorClass, int code) {
    said.push_back(std::to_string(code) + " " + HandledText());
  };
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  small.rlim_cur = 1 << 20;
  // SIGXFSZ is ignored so that going over the limit makes the write fail instead of ending the
  // process. The limit and the handler are restored after the run.
  const sighandler_t oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  a->ExtractFiles("*");
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, oldHandler);
  // Code 409 is reported and the partial file is removed, so out stays empty.
  EXPECT_EQ(said, std::vector<std::string>{"409 Cannot extract zeros.bin - the disk became full; the part written "
                                           "was removed"});
  EXPECT_TRUE(std::filesystem::is_empty(d / "out"));
}
