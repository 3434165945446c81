// The main window's Add on a disk that is really full: the cookbook lies on a small tmpfs
// of its own ($BRIMVALE_FULL_DISK, mounted by tests/app/ui/run_on_small_tmpfs.sh in a
// private mount namespace), filled up to the last byte before the recipe is saved. The
// refusal says why ("The disk is full."), whether the record or the index found no room,
// the editor keeps the recipe, it is stored once room is made, and the book opens again
// clean with every recipe and its keys. A close that fails says why and leaves the window
// closed with no book.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_lines.h"
#include "app/support_lists.h"
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "controls/browser/fvc_browser.h"
#include "platform/base/winfile.h"
#include "platform/testing/ui_testing.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/storage/cookbook/store_test_support.h"
#include "tests/storage/engine/test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

constexpr const char* kDiskFolderVariable = "BRIMVALE_FULL_DISK";

// Takes every free byte of the file system holding `folder` with one file; Release gives
// them back. The file goes on every path.
class DiskFiller {
 public:
  explicit DiskFiller(const std::string& folder) : path_(folder + "/filler") {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'x');
    // Down to single bytes, so that not even a part of a page is left.
    for (size_t size = block.size(); size > 0; size /= 2)
      while (::write(fd, block.data(), size) == ssize_t(size)) {
      }
    full_ = errno == ENOSPC;
    ::close(fd);
  }
  ~DiskFiller() { Release(); }
  DiskFiller(const DiskFiller&) = delete;
  DiskFiller& operator=(const DiskFiller&) = delete;
  bool Full() const { return full_; }
  void Release() { ::unlink(path_.c_str()); }

 private:
  std::string path_;
  bool full_ = false;
};

void FillRecipe(Teditdlg& e, const std::string& name, int lines = kEditorLines) {
  e.editname->SetCaption(name);
  e.combocategory->SetCaption("Soup");
  e.editmaining->SetCaption("Vegetables");
  e.editservings->SetCaption("8");
  e.editrecalc->SetCaption("4");
  e.editpreparation->SetCaption("Chop everything. Simmer two hours. Season to taste.");
  for (int i = 1; i <= lines; ++i) {
    EditQty[i] = std::to_string(i % 3 + 1) + " cups";
    EditIngName[i] = "Vegetable number " + std::to_string(i);
  }
  e.editservingsexit(&e);
}

class FullDiskAddTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* disk = std::getenv(kDiskFolderVariable);
    if (disk == nullptr || *disk == '\0') {
      if (std::getenv("CI") != nullptr) FAIL() << kDiskFolderVariable << " is not set: run through run_on_small_tmpfs.sh";
      GTEST_SKIP() << kDiskFolderVariable << " is not set (needs root to mount a small tmpfs)";
    }
    book = std::string(disk) + "/FULL.RWZ";
    storage::IsamInit(0, 16);
    storage::testing::MakeCookbook(book, BookAtStart());
    storage::IsamExit();
    storage::CookbookPath = book;
    storage::SortKeyNr = 1;
    editor = std::make_unique<Teditdlg>(nullptr);
    editor->combocategory->Items().Assign({"Pie/Pastry", "Soup"});
    editor->EditYield->Items().Assign({"Servings"});
    OpenWindow();
  }
  void TearDown() override {
    CloseWindow();
    editor.reset();
    ProcessPending();
    AisleList = {"aisle.lst", {}};
    PrepList = {"prep.lst", {}};
    if (!book.empty())
      for (const char* extension : {"RWZ", "IX", "IX2"}) ::unlink((book.substr(0, book.size() - 3) + extension).c_str());
  }
  virtual std::vector<storage::TRecipeRec> BookAtStart() const {
    return {storage::testing::MakeRecipe("Apple Pie", "Pie/Pastry", "Apple", 3),
            storage::testing::MakeRecipe("Bean Soup", "Soup", "Bean", 4)};
  }
  // Adds `name` with `lines` ingredient lines through the editor on the full disk: refused
  // with the cause, then stored once the room is given back.
  void AddOnTheFullDisk(const std::string& name, int lines) {
    DiskFiller filler(book.substr(0, book.rfind('/')));
    ASSERT_TRUE(filler.Full()) << "the tmpfs did not fill up";
    dialogs.ExpectMessage("Add operation failed\rThe disk is full.", DialogResult::OK);
    WhenIdle([&] {
      FillRecipe(*editor, name, lines);
      Click(editor->OKBtn);
      WhenIdle([&] {
        // Refused: the editor is back with the recipe as typed; with room made, OK stores it.
        EXPECT_TRUE(editor->Visible());
        EXPECT_EQ(editor->editname->Caption(), name);
        EXPECT_EQ(EditIngName[lines].str(), "Vegetable number " + std::to_string(lines));
        filler.Release();
        Click(editor->OKBtn);
      });
    });
    window->Find<TMenuItem>("Addarecipe1")->Click();
    filler.Release();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(storage::testing::CheckKeysMatchRecords(storage::CookbookFileBlock), "");
  }
  // The book opened again without a question: `names` in name order, each with its keys.
  void ExpectTheBookHolds(const std::vector<std::string>& names) {
    CloseWindow();
    OpenWindow();
    EXPECT_EQ(window->Panel3->Caption(), "Recipes: " + std::to_string(names.size()));
    std::vector<std::string> found;
    for (const auto& r : storage::testing::ReadByFirstKey(storage::CookbookFileBlock)) {
      EXPECT_TRUE(r.Read);
      found.push_back(r.Recipe.RecipeName.str());
    }
    EXPECT_EQ(found, names);
    EXPECT_EQ(storage::testing::CheckKeysMatchRecords(storage::CookbookFileBlock), "");
    EXPECT_TRUE(dialogs.Failures().empty());
  }
  void OpenWindow() {
    window = std::make_unique<TBrowser>(nullptr);
    window->Show();
    ProcessPending();
    ASSERT_TRUE(window->FvcBrowser1->Ready());
  }
  void CloseWindow() {
    if (!window) return;
    TCloseAction action = TCloseAction::caHide;
    window->OnClose(window.get(), action);
    window->Hide();
    window.reset();
  }

  testing::AppFolders folders;
  ScriptedDialogs dialogs;
  std::string book;
  std::unique_ptr<Teditdlg> editor;
  std::unique_ptr<TBrowser> window;
};

// A recipe longer than the free room of the data file's last page finds no room for its
// sections.
TEST_F(FullDiskAddTest, AddSaysTheDiskIsFullAndLosesNothing) {
  const std::string name = "Harvest Vegetable Soup";
  AddOnTheFullDisk(name, kEditorLines);
  ExpectTheBookHolds({"Apple Pie", "Bean Soup", name});
}

// Books whose index pages under each key are all full, the recipes added in name order:
// 62 fill the root page, 125 the root and its two leaves. The next recipe's record fits
// the data file's last page, but its keys need new pages, and so a new block of the index
// file: that block's room is taken when the index grows, so the add finds the disk full
// and says so, not the close. The refused add leaves the index as it stood: the book
// opens again with no rebuild question and every recipe listed with its keys.
class FullIndexPageTest : public FullDiskAddTest, public ::testing::WithParamInterface<int> {
 protected:
  std::vector<storage::TRecipeRec> BookAtStart() const override {
    std::vector<storage::TRecipeRec> recipes;
    for (int i = 0; i < GetParam(); ++i)
      recipes.push_back(storage::testing::MakeRecipe("Recipe " + std::to_string(100 + i), "Soup", "Bean", 2));
    return recipes;
  }
};

TEST_P(FullIndexPageTest, AnAddThatCannotGrowTheIndexSaysTheDiskIsFull) {
  EXPECT_TRUE(dialogs.Shown().empty()) << "the fresh book opened with a question";
  EXPECT_EQ(window->Panel3->Caption(), "Recipes: " + std::to_string(GetParam()));
  AddOnTheFullDisk("Tomato Soup", 2);
  std::vector<std::string> names;
  for (const auto& r : BookAtStart()) names.push_back(r.RecipeName.str());
  names.push_back("Tomato Soup");
  ExpectTheBookHolds(names);
}

INSTANTIATE_TEST_SUITE_P(FullPages, FullIndexPageTest,
                         ::testing::Values(storage::kIsamItemsPerPage, 2 * storage::kIsamItemsPerPage + 1));

// The write-back of the close finds the disk full: the cause is said, and the window
// closes as Exit closes it, with the book let go (marked for the rebuild at its next
// open), not left to carry on as if the book were open.
TEST_F(FullDiskAddTest, AFailedCloseSaysWhyAndTheWindowClosesWithNoBook) {
  storage::CurRecipe = storage::testing::MakeRecipe("Corn Bread", "Bread", "Corn", 2);
  int32_t ref = 0;
  ASSERT_TRUE(storage::InsertRecipe(ref));  // the book is changed: marked in use on disk
  dialogs.ExpectMessage("10140 Unable to close " + book + ".\rThe disk is full.", DialogResult::OK);
  storage::testing::FaultyOsFiles failing;
  failing.Arm(1, platform::kErrorDiskFull, true);
  storage::IsamSetOsFileApi(&failing);
  TCloseAction action = TCloseAction::caHide;
  EXPECT_NO_THROW(window->OnClose(window.get(), action));
  storage::IsamSetOsFileApi(nullptr);
  EXPECT_EQ(action, TCloseAction::caFree);
  EXPECT_TRUE(window->NoBookOpen());
  EXPECT_EQ(storage::CookbookFileBlock, nullptr);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(storage::testing::ReadWholeFile(book).at(20), 1) << "left marked in use for the rebuild";
  EXPECT_TRUE(dialogs.Failures().empty());
}

}  // namespace
}  // namespace app
