// The main window's Add on a disk that is really full: the cookbook lies on a small tmpfs
// of its own ($BRIMVALE_FULL_DISK, mounted by tests/app/ui/run_on_small_tmpfs.sh in a
// private mount namespace), filled up to the last byte before the recipe is saved. The
// refusal says why ("The disk is full."), the editor keeps the recipe, it is stored once
// room is made, and the book opens again clean with every recipe and its keys.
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
#include "platform/testing/ui_testing.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/storage/cookbook/store_test_support.h"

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

void FillRecipe(Teditdlg& e, const std::string& name) {
  e.editname->SetCaption(name);
  e.combocategory->SetCaption("Soup");
  e.editmaining->SetCaption("Vegetables");
  e.editservings->SetCaption("8");
  e.editrecalc->SetCaption("4");
  e.editpreparation->SetCaption("Chop everything. Simmer two hours. Season to taste.");
  for (int i = 1; i <= kEditorLines; ++i) {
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
    storage::testing::MakeCookbook(book, {storage::testing::MakeRecipe("Apple Pie", "Pie/Pastry", "Apple", 3),
                                          storage::testing::MakeRecipe("Bean Soup", "Soup", "Bean", 4)});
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

TEST_F(FullDiskAddTest, AddSaysTheDiskIsFullAndLosesNothing) {
  const std::string name = "Harvest Vegetable Soup";
  DiskFiller filler(book.substr(0, book.rfind('/')));
  ASSERT_TRUE(filler.Full()) << "the tmpfs did not fill up";
  dialogs.ExpectMessage("Add operation failed\rThe disk is full.", DialogResult::OK);
  WhenIdle([&] {
    FillRecipe(*editor, name);
    Click(editor->OKBtn);
    WhenIdle([&] {
      // Refused: the editor is back with the recipe as typed; with room made, OK stores it.
      EXPECT_TRUE(editor->Visible());
      EXPECT_EQ(editor->editname->Caption(), name);
      EXPECT_EQ(EditIngName[50].str(), "Vegetable number 50");
      filler.Release();
      Click(editor->OKBtn);
    });
  });
  window->Find<TMenuItem>("Addarecipe1")->Click();
  filler.Release();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(storage::testing::CheckKeysMatchRecords(storage::CookbookFileBlock), "");

  // Opened again without a question: the two recipes and the new one, each with its keys.
  CloseWindow();
  OpenWindow();
  EXPECT_EQ(window->Panel3->Caption(), "Recipes: 3");
  std::vector<std::string> names;
  for (const auto& r : storage::testing::ReadByFirstKey(storage::CookbookFileBlock)) {
    EXPECT_TRUE(r.Read);
    names.push_back(r.Recipe.RecipeName.str());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Apple Pie", "Bean Soup", name}));
  EXPECT_EQ(storage::testing::CheckKeysMatchRecords(storage::CookbookFileBlock), "");
  EXPECT_TRUE(dialogs.Failures().empty());
}

}  // namespace
}  // namespace app
