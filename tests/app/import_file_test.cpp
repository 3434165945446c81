// The import command's file preparation without windows: the pre-scan's markers and its
// limits, a saved mail decoded into the text the importer reads, and ".ZIP" files taken
// out by base name into a scratch folder that goes afterwards.
#include "app/import_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/folders.h"
#include "tests/app/import_fixtures.h"
#include "tests/platform/base/scratch_folder.h"
#include "tests/zip/room_fixtures.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Points XDG_RUNTIME_DIR at the work scratch folder, so the import's work folder lands there (see
// the checks against platform::WorkFolder() and work.path()).
class ImportFileTest : public ::testing::Test {
 protected:
  // The member saved is declared first and so is constructed before this body runs setenv.
  ImportFileTest() { ::setenv("XDG_RUNTIME_DIR", work.path().c_str(), 1); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder.path() + "/" + name;
    // Binary mode writes the bytes as given, including CR, NUL and high bytes.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every file under the work folder.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(work.path()))
      if (e.is_regular_file()) out.push_back(e.path().string());
    return out;
  }

  SavedEnvironment saved{"XDG_RUNTIME_DIR"};
  ScratchFolder folder, work;
};

// From the cases, markers are matched without regard to case, but only in full; "*****BRIMVALE"
// alone is not enough. A mail marker gives Mail unless a format marker shares its line. A ".TXR"
// file counts as recognised with no marker at all.
TEST_F(ImportFileTest, PreScanFindsTheFirstMarkerWithinEachLinesFirstCharacters) {
  // Shows the per-line limit: 300 characters and then MEAL-MASTER on the same line is missed, but
  // MEAL-MASTER on the next line is found.
  const std::string longLine(300, 'x');
  struct Case {
    const char* name;
    std::string text;
    ImportScan expected;
  } cases[] = {
      {"own.txt", "junk\r\n*****Brimvale V5.0 Import File*****\r\n", ImportScan::Recognised},
      {"old.txt", "*****MarrowBridge import file\n", ImportScan::Recognised},
      {"half.txt", "*****BRIMVALE without the rest\n", ImportScan::NoFormat},
      {"rms.txt", "Recipe Management System\n", ImportScan::Recognised},
      {"mc.txt", "\n\nmicrocook\n", ImportScan::Recognised},
      {"mm.txt", "MMMMM----- Recipe via Meal-Master (tm) v8.05\n", ImportScan::Recognised},
      {"mxp.txt", "*  Exported from  MasterCook  *\n", ImportScan::Recognised},
      {"at.txt", "@@@@@\n", ImportScan::Recognised},
      {"mail.txt", "Subject: x\r\n\r\nThis is a multipart MIME message.\r\n", ImportScan::Mail},
      {"mailmm.txt", "This is a multipart MIME message. Meal-Master\r\n", ImportScan::Recognised},
      {"none.txt", "just some text\nand more\n", ImportScan::NoFormat},
      {"empty.txt", "", ImportScan::NoFormat},
      {"cut.txt", longLine + "MEAL-MASTER\nplain\n", ImportScan::NoFormat},
      {"after.txt", longLine + "\nMEAL-MASTER", ImportScan::Recognised},
      {"edge.txt", std::string(255 - 11, 'x') + "MEAL-MASTER\n", ImportScan::Recognised},
      {"junk.bin", std::string("\0\x01\xff\xfe\r\x80", 6) + std::string(100000, '\x7f'), ImportScan::NoFormat},
      {"cards.TXR", "no marker at all\n", ImportScan::Recognised},
  };
  // edge.txt puts the 11-character MEAL-MASTER after 244 others, so it ends exactly at character
  // 255 and is still found.
  for (const Case& c : cases) {
    EXPECT_EQ(ScanImportFile(Write(c.name, c.text)), c.expected) << c.name;
  }
  // A decoded mail is not decoded again: its mail marker counts for nothing.
  EXPECT_EQ(ScanImportFile(folder.path() + "/mail.txt", false), ImportScan::NoFormat);
  EXPECT_EQ(ScanImportFile(folder.path() + "/missing.txt"), ImportScan::CannotOpen);
}

TEST_F(ImportFileTest, DecodedMailNameReplacesTheExtension) {
  // Only the file name's last extension is replaced. A file name with no extension gains ".MMD",
  // and a dot in a folder name is left alone.
  EXPECT_EQ(DecodedMailName("/a/mail.txt"), "/a/mail.MMD");
  EXPECT_EQ(DecodedMailName("/a.b/mail"), "/a.b/mail.MMD");
  EXPECT_EQ(DecodedMailName("x.y.eml"), "x.y.MMD");
}

TEST_F(ImportFileTest, MailIsDecodedIntoTheTextTheImporterReads) {
  const std::string mail = Write("mail.eml", MailWith(MealMasterRecipe("Mail Soup")));
  ASSERT_EQ(ScanImportFile(mail), ImportScan::Mail);
  const std::string target = DecodedMailName(mail);
  // An empty string means success; a failure returns error text.
  EXPECT_EQ(DecodeMailFile(mail, target), "");
  const std::string decoded = Read(target);
  EXPECT_NE(decoded.find("Here are the recipes.\r\n"), std::string::npos);
  EXPECT_NE(decoded.find(MealMasterRecipe("Mail Soup")), std::string::npos);
  // The decoded file holds the text part and the attachment, so rescanning with mail ignored finds
  // the Meal-Master marker.
  EXPECT_EQ(ScanImportFile(target, false), ImportScan::Recognised);

  // Cut off in the middle of the attachment: what was there is decoded, nothing more.
  const std::string whole = MailWith(MealMasterRecipe("Mail Soup"));
  // Half the mail still decodes without an error, giving shorter text than the whole mail gave.
  const std::string cut = Write("cut.eml", whole.substr(0, whole.size() / 2));
  EXPECT_EQ(DecodeMailFile(cut, DecodedMailName(cut)), "");
  EXPECT_LT(Read(DecodedMailName(cut)).size(), decoded.size());

  // A mail that cannot be read writes nothing.
  const std::string missing = folder.path() + "/gone.eml";
  EXPECT_NE(DecodeMailFile(missing, DecodedMailName(missing)), "");
  EXPECT_FALSE(fs::exists(DecodedMailName(missing)));
}

// Entry names reduce to their base name, with both '/' and '\' treated as separators. "folder/"
// and "..", which leave no file name, are not listed. So none of the names can reach outside the
// scratch folder.
TEST_F(ImportFileTest, ArchiveFilesComeOutByBaseNameIntoAScratchFolderThatGoes) {
  const std::string zipPath =
      Write("in.zip", StoredZip({{"sub/dir/soup.mmf", "soup"},
                                 {"../../escape.txt", "up"},
                                 {"/etc/absolute.txt", "abs"},
                                 {"..\\back.txt", "back"},
                                 {"folder/", ""},
                                 {"..", "dots"}}));
  std::vector<std::string> taken;
  {
    ImportArchive archive;
    ASSERT_EQ(archive.Open(zipPath), "");
    EXPECT_EQ(archive.Files(), (std::vector<std::string>{"soup.mmf", "escape.txt", "absolute.txt", "back.txt"}));
    const std::string contents[] = {"soup", "up", "abs", "back"};
    for (size_t i = 0; i < archive.Files().size(); ++i) {
      std::string error;
      const std::string path = archive.Extract(i, error);
      ASSERT_NE(path, "") << error;
      EXPECT_EQ(fs::path(path).filename(), archive.Files()[i]);
      // Each file lies in a folder directly inside the work folder, not in the work folder itself.
      EXPECT_EQ(fs::path(path).parent_path().parent_path(), fs::path(platform::WorkFolder()));
      EXPECT_EQ(Read(path), contents[i]);
      taken.push_back(path);
    }
    std::string error;
    // An index past the list returns an empty path and fills in error.
    EXPECT_EQ(archive.Extract(9, error), "");
    EXPECT_NE(error, "");
  }
  for (const std::string& path : taken) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
  // Nothing was written beside the archive or above it.
  EXPECT_FALSE(fs::exists(folder.path() + "/../escape.txt"));
  EXPECT_FALSE(fs::exists(fs::path(folder.path()).parent_path().parent_path() / "escape.txt"));
  EXPECT_FALSE(fs::exists("/etc/absolute.txt"));
}

// For each damaged input, Open may either report an error or open with no files; both are
// accepted.
TEST_F(ImportFileTest, DamagedArchivesAreReportedNotOpened) {
  const std::string good = StoredZip({{"soup.mmf", std::string(5000, 's')}});
  const std::string cases[] = {"not a zip at all", good.substr(0, good.size() / 2), std::string(64, '\0')};
  for (const std::string& text : cases) {
    ImportArchive archive;
    const std::string error = archive.Open(Write("bad.zip", text));
    if (error.empty()) {
      EXPECT_TRUE(archive.Files().empty());
    }
  }
  // A body that does not match its check sum gives an error and leaves no file.
  std::string damaged = good;
  // The local header is 30 bytes and the name "soup.mmf" is 8, so byte 40 is the third byte of the
  // body and flipping it breaks the check sum.
  damaged[40] ^= 0x55;
  ImportArchive archive;
  ASSERT_EQ(archive.Open(Write("crc.zip", damaged)), "");
  std::string error;
  EXPECT_EQ(archive.Extract(0, error), "");
  EXPECT_NE(error, "");
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
}

// An archive of a few kilobytes that unpacks to more than the work folder has free: the
// file is refused before any of it is written, and the refusal says what it needs.
TEST_F(ImportFileTest, AnArchiveFileLargerThanTheRoomLeftIsRefused) {
  const std::string zipPath = folder.path() + "/bomb.zip";
  ziptest::MakeZeroArchive(zipPath, "zeros.bin", ziptest::kZeroArchiveSize);
  // The expected message gives kRoomGiven as the free figure, so the size check reads room's
  // figure while room lives.
  const ziptest::FreeSpaceFigure room(ziptest::kRoomGiven);
  ImportArchive archive;
  ASSERT_EQ(archive.Open(zipPath), "");
  std::string error;
  EXPECT_EQ(archive.Extract(0, error), "");
  // The message's middle, naming the folder inside the work folder, is not fixed, so only its
  // start and end are compared.
  const std::string says = "Cannot extract zeros.bin - it needs " + std::to_string(ziptest::kZeroArchiveSize) +
                           " bytes but " + work.path() + "/";
  const std::string free = " has only " + std::to_string(ziptest::kRoomGiven) + " bytes free";
  EXPECT_EQ(error.substr(0, says.size()), says) << error;
  EXPECT_TRUE(error.size() > free.size() && error.substr(error.size() - free.size()) == free) << error;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace app
