// The sort order dialog: its buttons follow the key in use and the third key's heading,
// and the user's choice comes back by mouse or keys.
#include <gtest/gtest.h>

#include "app/ui/sortbyform.h"
#include "platform/testing/ui_testing.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/app/app_folders.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

class SortByFormTest : public ::testing::Test {
 protected:
  void SetUp() override { storage::ResetCookbookState(); }
  void TearDown() override { storage::ResetCookbookState(); }
  testing::AppFolders folders;
};

TEST_F(SortByFormTest, ButtonsFollowTheKeyInUse) {
  Tsortbyform form(nullptr);
  EXPECT_EQ(form.Caption(), "Browser Sort Definition");
  EXPECT_EQ(form.Label1->Caption(), "Choose the browser display order");
  EXPECT_EQ(form.OKBtn->Caption(), "&OK");
  EXPECT_EQ(form.CancelBtn->Caption(), "&Cancel");
  storage::ThirdKeyHeading = "Cuisine";
  struct Case {
    int16_t key;
    int16_t checked;
  };
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 0}}) {
    SCOPED_TRACE(c.key);
    storage::SortKeyNr = c.key;
    form.FormActivate(&form);
    EXPECT_EQ(form.ChosenKey(), c.checked);
    EXPECT_EQ(form.sort3->Caption(), "Cuisine");
  }
}

TEST_F(SortByFormTest, ChoiceByMouseAndKeys) {
  Tsortbyform form(nullptr);
  storage::SortKeyNr = 1;
  WhenIdle([&] {
    Click(form.sort3, 6, 8);
    Click(form.OKBtn);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(form.ChosenKey(), 3);
  WhenIdle([&] { PressKey(VK_ESCAPE); });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  storage::SortKeyNr = 2;
  WhenIdle([&] {
    form.sort2->SetFocus();
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(form.ChosenKey(), 3);
  storage::SortKeyNr = 2;
  form.Show();
  form.FormActivate(&form);
  ProcessPending();
  CaptureToPng(&form, "sortbyform");
}

// A heading with an ampersand reads as named and marks no accelerator: Alt+D does not
// pick "R&D".
TEST_F(SortByFormTest, AmpersandInTheHeadingIsShownAsTyped) {
  Tsortbyform form(nullptr);
  storage::ThirdKeyHeading = "R&D";
  storage::SortKeyNr = 1;
  WhenIdle([&] {
    PressKey('D', ssAlt);
    PressKey(VK_RETURN);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(form.ChosenKey(), 1);
  EXPECT_EQ(form.sort3->Caption(), "R&&D");
}

}  // namespace
}  // namespace app
