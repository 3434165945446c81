// The incremental search list on a form: delayed search, completion, restart of the
// delay, an empty edit, the case rule, and picking an item with the mouse.
#include <gtest/gtest.h>

#include "controls/ovc_exceptions.h"
#include "controls/ui/search_list.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"

namespace controls {
namespace {

using namespace platform;
using namespace platform::testing;

// Each test gets a shown form with one search list (a 200 ms key delay and three items), its edit
// focused so typed keys reach it.
class SearchListTest : public ::testing::Test {
 protected:
  SearchListTest() {
    RegisterSearchListClasses();
    form.LoadLayoutText(
        "object SearchForm: TForm\n"
        "  ClientWidth = 200\n"
        "  ClientHeight = 200\n"
        "  object OvcController1: TOvcController\n"
        "  end\n"
        "  object List1: TOvcSearchList\n"
        "    Left = 8\n"
        "    Top = 8\n"
        "    Width = 150\n"
        "    Height = 150\n"
        "    KeyDelay = 200\n"
        "    Items.Strings = (\n"
        "      'Banana'\n"
        "      'Apricot'\n"
        "      'Apple')\n"
        "  end\n"
        "end\n");
    list = form.Find<TOvcSearchList>("List1");
    form.Show();
    list->Edit().SetFocus();
    // Lets the focus change settle before any test types.
    ProcessPending();
  }
  TForm form{nullptr};
  TOvcSearchList* list;
};

TEST_F(SearchListTest, TypingSearchesAfterTheDelayAndCompletes) {
  // The items were stored unsorted and the list holds them sorted, so indexes 0, 1 and 2 are
  // Apple, Apricot and Banana.
  EXPECT_EQ(list->Items().Items(), (std::vector<std::string>{"Apple", "Apricot", "Banana"}));
  TypeText("a");
  RunLoopFor(80);
  TypeText("p");  // within the delay: the search waits again
  // "p" came 80 ms after "a"; another 120 ms makes 200 ms since "a" but only 120 since "p", so the
  // absence of a search shows that "p" restarted the delay.
  RunLoopFor(120);
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_TRUE(list->Edit().SearchPending());
  ASSERT_TRUE(RunLoopUntil([&] { return list->ItemIndex() == 0; }, 2000));
  EXPECT_EQ(list->Edit().Text(), "Apple");
  // The two typed letters stay unselected and the completed "ple" is selected, so the next key
  // replaces it.
  EXPECT_EQ(list->Edit().SelStart(), 2);
  EXPECT_EQ(list->Edit().SelLength(), 3);
  TypeText("r");  // replaces the completion
  ASSERT_TRUE(RunLoopUntil([&] { return list->ItemIndex() == 1; }, 2000));
  EXPECT_EQ(list->Edit().Text(), "Apricot");
}

TEST_F(SearchListTest, CaseSensitiveSearchSkipsOtherCase) {
  list->Edit().CaseSensitive = true;
  TypeText("b");
  // Twice the key delay: the search has run and found no item starting with a lowercase "b".
  RunLoopFor(400);
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(list->Edit().Text(), "b");
  // Removes the unmatched "b" so the edit holds only "B".
  PressKey(VK_BACK);
  TypeText("B");
  ASSERT_TRUE(RunLoopUntil([&] { return list->ItemIndex() == 2; }, 2000));
  EXPECT_EQ(list->Edit().Text(), "Banana");
}

TEST_F(SearchListTest, EmptyEditSelectsTheFirstItemAndClickFillsTheEdit) {
  TypeText("b");
  ASSERT_TRUE(RunLoopUntil([&] { return list->ItemIndex() == 2; }, 2000));
  PressKey(VK_BACK);  // the completion
  PressKey(VK_BACK);  // the typed letter
  // With the edit empty, the search picks the first item, Apple.
  ASSERT_TRUE(RunLoopUntil([&] { return list->ItemIndex() == 0; }, 2000));
  EXPECT_EQ(list->Edit().Text(), "");
  const int row = list->ListBox().ItemHeight();
  // One and a half row heights down is the middle of the second row, which holds item 1.
  Click(&list->ListBox(), 10, row + row / 2);
  ProcessPending();
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(list->Edit().Text(), "Apricot");
}

// The edit's settings a form stores on the list reach the edit.
TEST(SearchListLayout, PasswordCharAndHideSelectionReachTheEdit) {
  RegisterSearchListClasses();
  TForm form(nullptr);
  form.LoadLayoutText(
      "object SearchForm: TForm\n"
      "  object OvcController1: TOvcController\n"
      "  end\n"
      "  object List1: TOvcSearchList\n"
      "    HideSelection = False\n"
      "    PasswordChar = '*'\n"
      "  end\n"
      "end\n");
  const TOvcSearchEdit& edit = form.Find<TOvcSearchList>("List1")->Edit();
  EXPECT_FALSE(edit.HideSelection());
  EXPECT_EQ(edit.PasswordChar(), '*');
}

TEST(SearchListNoController, RefusesToMakeItsWindow) {
  RegisterSearchListClasses();
  TForm form(nullptr);
  auto* list = new TOvcSearchList(&form);
  list->SetParent(&form);
  // No controller is on this form, so creating the edit's window throws.
  EXPECT_THROW(list->Edit().HandleNeeded(), ENoControllerAssigned);
}

}  // namespace
}  // namespace controls
