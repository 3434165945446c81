// The program's forms under a window manager (test app_forms_activation_wm): what a person
// picked or typed stays through a message box, a dialog and a switch to another application
// and back, which the window system reports as the form's window becoming active again.
// Elsewhere (offscreen) nothing takes the activation away and the tests skip.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_lines.h"
#include "app/program_state.h"
#include "app/ui/catform.h"
#include "app/ui/editcfg.h"
#include "app/ui/editdlg.h"
#include "app/ui/ingorder.h"
#include "app/ui/sortbyform.h"
#include "controls/ui/entry_field.h"
#include "controls/ui/picture_field.h"
#include "platform/testing/ui_testing.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "tests/app/app_folders.h"
#include "tests/platform/ui/activating_dialogs.h"
#include "tests/platform/ui/x11_frame.h"
#include "tests/platform/ui/x11_other_client.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

const char* const kAlreadyPicked =
    "Already picked. Choose another, unselect in\rreverse order or click \"Clear\" to start over.";
const char* const kPerServingNotice =
    "This recipe appears to have nutritional values\rlisted in the preparations text which may be\r"
    "affected by this change.  Be sure to re-analyze\rthe nutritional values if necessary.";

bool Active(TForm& form) { return QApplication::activeWindow() == form.Widget(); }

// Another application takes the activation and the person comes back to `form`.
void SwitchAwayAndBack(TForm& form) {
  OtherX11Client other;
  ASSERT_TRUE(other.TakeActivation()) << "the other application did not get the activation";
  ASSERT_TRUE(other.GiveBack(form.Widget())) << "active: "
      << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none") << " "
      << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "");
  ProcessPending();
}

class FormActivationWm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PlatformName() != "xcb") GTEST_SKIP() << "needs a window manager on X11 (test app_forms_activation_wm)";
    TForm probe(nullptr);
    probe.LoadLayoutText("object Probe: TProbe\n  Left = 40\n  Top = 40\nend\n");
    probe.Show();
    if (!SettledX11Placement(probe.Widget()).framed) GTEST_SKIP() << "no window manager frames the windows";
    probe.Hide();
    CurRecipeReset();
  }
  void TearDown() override {
    ProcessPending();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialogs.Failures().empty());
  }
  static void CurRecipeReset() {
    storage::CurRecipe = storage::TRecipeRec{};
    storage::CurRecipe.PrepLen = 1;
    storage::CurRecipe.Directions[0] = storage::kDirectionsEnd;
  }
  // Runs `work` once `form` is shown modally and active; a form that `work` left open (a
  // failed check) is closed so that the test goes on.
  static void WhenActiveModal(TForm& form, std::function<void()> work) {
    WhenModalShown([&form](TForm& f) { return &f == &form && Active(form); },
                   [&form, work = std::move(work)](TForm&) {
                     work();
                     if (form.Visible() && form.ModalResult == mrNone) {
                       ADD_FAILURE() << form.Name() << " is still open";
                       form.ModalResult = mrCancel;
                     }
                   });
  }

  testing::AppFolders folders;
  ActivatingDialogs dialogs;
};

TEST_F(FormActivationWm, ReorderKeepsThePicksThroughMessagesAndASwitch) {
  ClearEditorLines();
  const std::vector<std::string> names{"A", "B", "C", "D", "E"};
  for (size_t i = 0; i < names.size(); ++i) {
    EditQty[i + 1] = "1 cup";
    EditIngName[i + 1] = names[i];
  }
  Tingorder dlg(nullptr);
  auto pick = [&](int row) {
    dlg.inglist->SetCaret(row, 0);
    dlg.inglistClick(dlg.inglist);
  };
  bool reached = false;
  WhenActiveModal(dlg, [&] {
    pick(2);
    pick(0);
    // C again: refused with a message box; the picks stay.
    dialogs.ExpectMessage(kAlreadyPicked, DialogResult::OK);
    pick(2);
    EXPECT_EQ(dlg.inglist->Lines()[2], "[ 1] 1 cup C");
    EXPECT_EQ(dlg.inglist->Lines()[0], "[ 2] 1 cup A");
    SwitchAwayAndBack(dlg);
    EXPECT_EQ(dlg.inglist->Lines()[2], "[ 1] 1 cup C");
    EXPECT_EQ(dlg.Order().Count(), 2);
    // No to the question takes back the appended rows; the form stays with the picks.
    dialogs.ExpectMessage("Reorder ingredients as shown?", DialogResult::No);
    Click(dlg.OKBtn);
    ProcessPending();
    EXPECT_TRUE(dlg.Visible());
    EXPECT_EQ(dlg.ModalResult, mrNone);
    EXPECT_EQ(dlg.Order().Count(), 2);
    EXPECT_EQ(dlg.Order().Lines(), (std::vector<int>{3, 1}));
    reached = true;
    dialogs.ExpectMessage("Reorder ingredients as shown?", DialogResult::Yes);
    Click(dlg.OKBtn);
  });
  ASSERT_TRUE(dlg.Run("Bread"));
  EXPECT_TRUE(reached);
  EXPECT_EQ(dialogs.BoxesActivated(), 3);
  std::vector<std::string> now;
  for (int i = 1; i <= 5; ++i) now.push_back(EditIngName[i].str());
  EXPECT_EQ(now, (std::vector<std::string>{"C", "A", "B", "D", "E"}));
  // Shown again, the order starts empty.
  WhenActiveModal(dlg, [&] {
    EXPECT_EQ(dlg.Order().Count(), 0);
    EXPECT_EQ(dlg.inglist->Lines()[0], "[  ] 1 cup C");
    Click(dlg.CancelBtn);
  });
  EXPECT_FALSE(dlg.Run("Bread"));
}

TEST_F(FormActivationWm, ListEditorKeepsTypedEntriesThroughASwitch) {
  std::ofstream(folders.Data("VELL16.CAT"), std::ios::binary) << "Soup\r\nPie\r\n";
  TCatForm cat(nullptr);
  WhenActiveModal(cat, [&] {
    ASSERT_EQ(cat.listbox->Lines().Items(), (std::vector<std::string>{"Soup", "Pie"}));
    cat.listbox->SetFocus();
    cat.listbox->SetCaret(1, 3);
    ProcessPending();
    PressKey(VK_RETURN);
    TypeText("Bread");
    ProcessPending();
    ASSERT_EQ(cat.listbox->Lines().Items(), (std::vector<std::string>{"Soup", "Pie", "Bread"}));
    SwitchAwayAndBack(cat);
    EXPECT_EQ(cat.listbox->Lines().Items(), (std::vector<std::string>{"Soup", "Pie", "Bread"}));
    Click(cat.SaveBtn);
  });
  ASSERT_TRUE(cat.Edit(1));
  EXPECT_EQ(ReadListFile("VELL16.CAT", {}), (std::vector<std::string>{"Bread", "Pie", "Soup"}));
}

TEST_F(FormActivationWm, SortDialogKeepsTheChoiceThroughASwitch) {
  storage::SortKeyNr = 1;
  Tsortbyform sortby(nullptr);
  WhenActiveModal(sortby, [&] {
    EXPECT_TRUE(sortby.Sort1->Checked());
    sortby.sort2->SetFocus();
    PressKey(VK_SPACE);
    ProcessPending();
    ASSERT_TRUE(sortby.sort2->Checked());
    SwitchAwayAndBack(sortby);
    EXPECT_TRUE(sortby.sort2->Checked());
    EXPECT_FALSE(sortby.Sort1->Checked());
    Click(sortby.OKBtn);
  });
  ASSERT_EQ(sortby.ShowModal(), mrOk);
  EXPECT_EQ(sortby.ChosenKey(), 2);
}

// The caret stays in Servings through a switch: nothing is recomputed and no notice shows
// until the person leaves the field, and then once.
TEST_F(FormActivationWm, EditorRecomputesServingsWhenTheFieldIsLeftNotOnASwitch) {
  Teditdlg editor(nullptr);
  RecipeToEditor();
  editor.editservings->SetCaption("4");
  editor.editrecalc->SetCaption("4");
  editor.editservings->SetModified(false);  // as loaded from the recipe
  editor.PreparationMemo()->Lines().Assign({"Mix well.", "Per serving: 210 calories."});
  bool reached = false;
  WhenActiveModal(editor, [&] {
    editor.editservings->SetFocus();
    ProcessPending();
    TypeText("8");
    ProcessPending();
    SwitchAwayAndBack(editor);
    EXPECT_TRUE(editor.editservings->Focused());
    EXPECT_EQ(dialogs.Shown().size(), 0u) << "the notice came while the caret was in Servings: "
                                          << (dialogs.Shown().empty() ? "" : dialogs.Shown()[0]);
    dialogs.ExpectMessage(kPerServingNotice, DialogResult::OK);
    PressKey(VK_TAB);
    ProcessPending();
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    reached = true;
    editor.ModalResult = mrCancel;
  });
  editor.ShowModal();
  EXPECT_TRUE(reached);
}

// A value typed in the configuration editor stays through a font dialog.
TEST_F(FormActivationWm, ConfigurationEditorKeepsATypedValueThroughAFontDialog) {
  std::ofstream(folders.Data("BOOK1.RWZ"), std::ios::binary) << "x";
  std::ofstream(folders.Data("VELL16.CAT"), std::ios::binary) << "Soup\r\n";
  std::ofstream(folders.Data("SERVINGS.LST"), std::ios::binary) << "Servings\r\n";
  TEditCfg cfg(nullptr);
  cfg.LoadConfiguration({});
  const int before = Options.Wrap8x11;
  const int typed = before == 50 ? 60 : 50;
  WhenActiveModal(cfg, [&] {
    cfg.PageControl1->SetActivePage(cfg.Find<TTabSheet>("Printing"));
    ProcessPending();
    cfg.wrap8x11->SetFocus();
    ProcessPending();
    controls::SetAsInteger(*cfg.wrap8x11, typed);
    ProcessPending();
    dialogs.ExpectFont(std::nullopt);
    Click(cfg.Find<TButton>("Button1"));
    ProcessPending();
    EXPECT_EQ(cfg.wrap8x11->AsInteger(), typed);
    cfg.ModalResult = mrCancel;
  });
  cfg.ShowModal();
}

}  // namespace
}  // namespace app
