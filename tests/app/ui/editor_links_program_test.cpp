// The recipe editor of the started program reaching the other areas' own forms through its
// links: each command's menu item or button brings up the area's form (modal ones are
// closed again, shown ones hidden), with every question on the way answered.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/ui/editdlg.h"
#include "app/ui/program.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/menus.h"
#include "tests/app/ui/search_program.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

// Answers every dialog with its first choice and records it.
class AnsweringDialogs : public DialogService {
 public:
  AnsweringDialogs() : previous_(&Dialogs()) { SetDialogService(this); }
  ~AnsweringDialogs() override { SetDialogService(previous_); }
  DialogResult MessageBox(const std::string& text, const std::string&, MessageKind, MessageButtons b) override {
    shown.push_back(text);
    return b == MessageButtons::YesNo || b == MessageButtons::YesNoCancel ? DialogResult::No : DialogResult::OK;
  }
  std::optional<std::string> InputBox(const std::string&, const std::string& prompt, const std::string&) override {
    shown.push_back(prompt);
    return std::nullopt;
  }
  std::optional<std::string> OpenFile(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const FileDialogOptions&) override { return std::nullopt; }
  bool ChooseFont(FontChoice&) override { return false; }
  bool ChooseColor(ColorChoice&) override { return false; }
  bool PrintSetup() override { return false; }
  std::vector<std::string> shown;

 private:
  DialogService* previous_;
};

std::set<TForm*> ShownForms() {
  const std::vector<TForm*> forms = Screen().Forms();
  return {forms.begin(), forms.end()};
}

class EditorLinksProgramTest : public testing::SearchProgramTest {};

TEST_F(EditorLinksProgramTest, TheAreasFormsAreReachedFromTheEditor) {
  StartWith(testing::SearchRecipes(5));
  Teditdlg& editor = *program->EditDlg;
  editor.Show();
  ProcessPending();
  AnsweringDialogs dialogs;
  const std::vector<std::string> commands = {"Glossary1", "EditCoupons1", "NutritionLink1", "SpeedButton14"};
  for (const std::string& command : commands) {
    const std::set<TForm*> before = ShownForms();
    std::string reached;
    WhenIdle([&] {
      TForm* f = Screen().ActiveForm();
      if (f != nullptr && f != &editor && !before.count(f)) {
        reached = f->Name();
        f->ModalResult = mrCancel;
      }
    });
    if (auto* item = editor.TryFind<TMenuItem>(command)) item->Click();
    else Click(editor.Find<TControl>(command));
    ProcessPending();
    for (TForm* f : ShownForms())
      if (!before.count(f) && f != &editor) {
        if (reached.empty()) reached = f->Name();
        f->Hide();
      }
    ProcessPending();
    EXPECT_FALSE(reached.empty()) << command << " reached no form";
    EXPECT_EQ(editor.HintPanel->Caption().find("not available"), std::string::npos) << command;
    std::cout << command << " -> " << reached << "\n";
  }
  // The spell check of the spelling area runs over the (empty) recipe and says how it ended.
  dialogs.shown.clear();
  editor.Find<TMenuItem>("SpellCheck1")->Click();
  ProcessPending();
  EXPECT_EQ(editor.HintPanel->Caption().find("not available"), std::string::npos);
  for (const std::string& s : dialogs.shown) std::cout << "SpellCheck1 said: " << s << "\n";
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_TRUE(dialogs.shown.back() == "Recipe spell check complete." ||
              dialogs.shown.back().rfind("Unable to locate VELLDICT.DCT", 0) == 0)
      << dialogs.shown.back();
  editor.Hide();
}

}  // namespace
}  // namespace app
