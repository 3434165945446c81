// The two halves of the outside walk (tests/app/program/import_walk.py), run only when
// BRIMVALE_OUTSIDE_WALK names its folder:
// - WriteFiles writes the 16 collection files there as O01.TXT..O16.TXT and FILES.TXT
//   (one line each: the file's name, a tab, what it holds);
// - CheckWindowImports reads the cookbook W<nn>.RWZ the real program made of each by its
//   Import command, with the REJECTED.TXT it left copied to W<nn>.REJ: every word of each
//   recipe in its field or told, and the records equal byte for byte (but the day added)
//   to a headless import of the same file with the same preparation words (prep.lst).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/base/textlines.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "tests/recipe/import/import_collections.h"
#include "tests/recipe/import/import_test_support.h"

namespace recipe::testing {
namespace {

using namespace storage;

// Where DateAdded sits in a stored record (see recipe_record.h).
constexpr size_t kDateAddedOffset = 176;

std::string WalkFolder() {
  const char* folder = std::getenv("BRIMVALE_OUTSIDE_WALK");
  return folder ? folder : "";
}

char Name[8];
const char* FileName(const char* head, size_t index, const char* ext) {
  std::snprintf(Name, sizeof Name, "%s%02zu.%s", head, index + 1, ext);
  return Name;
}

class OutsideWalk : public ImportTest {
 protected:
  void SetUp() override {
    folder_ = WalkFolder();
    if (folder_.empty()) GTEST_SKIP() << "BRIMVALE_OUTSIDE_WALK not set";
    ImportTest::SetUp();
  }

  // The stored records in name order, the day added blanked.
  std::vector<std::string> StoredUndated() const {
    std::vector<std::string> out = StoredBytes();
    for (std::string& r : out)
      for (size_t i = 0; i < sizeof(int32_t) && kDateAddedOffset + i < r.size(); ++i) r[kDateAddedOffset + i] = '\0';
    return out;
  }

  // A copy of the program's cookbook opened in the scratch folder.
  void OpenWindowCookbook(size_t index) {
    if (CookbookFileBlock && BTIsOpen(CookbookFileBlock)) BTCloseFileBlock(CookbookFileBlock);
    for (const char* ext : {"RWZ", "IX"})
      std::filesystem::copy_file(folder_ + "/" + FileName("W", index, ext), Data(std::string("WINDOW.") + ext),
                                 std::filesystem::copy_options::overwrite_existing);
    BTOpenFileBlock(CookbookFileBlock, Data("WINDOW.RWZ"), false, false, false, false);
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    BTSetVariableRecBuffer(CookbookFileBlock);
  }

  std::string folder_;
};

TEST_F(OutsideWalk, WriteFiles) {
  std::string list;
  size_t index = 0;
  for (const OutsideFile& f : OutsideFiles()) {
    WriteFileText(folder_ + "/" + FileName("O", index++, "TXT"), f.Text);
    list += std::string(Name) + "\t" + f.What + "\n";
  }
  WriteFileText(folder_ + "/FILES.TXT", list);
  EXPECT_EQ(index, 16u);
}

TEST_F(OutsideWalk, CheckWindowImports) {
  host_.prepWords = platform::SplitTextLines(ReadFileText(folder_ + "/prep.lst"));
  std::printf("prep.lst: %zu preparation words\n", host_.prepWords.size());
  size_t index = 0;
  for (const OutsideFile& f : OutsideFiles()) {
    SCOPED_TRACE(f.What);
    OpenWindowCookbook(index);
    const std::string windowRejected = ReadFileText(folder_ + "/" + FileName("W", index, "REJ"));
    const CollectionResult res = CheckCollection(f.Recipes, Stored(), windowRejected, f.Utf8);
    const std::vector<std::string> window = StoredUndated();
    FreshCookbook(FileName("H", index, "RWZ"));
    const ImportSummary s = ImportFile(folder_ + "/" + FileName("O", index, "TXT"));
    const std::vector<std::string> headless = StoredUndated();
    size_t differ = window.size() == headless.size() ? 0 : std::max(window.size(), headless.size());
    for (size_t i = 0; i < std::min(window.size(), headless.size()); ++i) differ += window[i] != headless[i];
    std::printf("%s %-40s recipes %3d stored %3zu rejected %d phantom %d words %5d lost %d told %d; "
                "headless %3zu, records differing %zu, REJECTED.TXT %s\n",
                FileName("O", index, "TXT"), f.What.c_str(), res.Recipes, window.size(), s.Rejected + s.Unknown,
                res.Phantom, res.Words, res.Lost, res.Told, headless.size(), differ,
                windowRejected == Rejected() ? "same" : "differs");
    EXPECT_EQ(res.Stored, res.Recipes);
    EXPECT_EQ(res.Phantom, 0);
    EXPECT_EQ(res.Lost, 0) << ::testing::PrintToString(res.LostWords);
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(windowRejected, Rejected());
    ++index;
  }
  EXPECT_EQ(index, 16u);
}

}  // namespace
}  // namespace recipe::testing
