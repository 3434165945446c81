// A several-line text pasted with Ctrl+V into every kind of one-line field of the real forms:
// a plain box (the options' start-up sound), a picture field (the options' Subtitle, the
// recipe editor's Name), a table cell (the editor's Ingredient column, a store cell of the
// Aisle Editor's grid), a combo box (the editor's Category) and the Replace box. Each line
// break (CR LF, LF, CR) and each tab comes in as one blank. Run under a window manager by
// app_paste_wm, where the clipboard is held by another program (clipboard_owner) as when a
// person copies from a document; the offscreen run fills the program's own clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editor_lines.h"
#include "app/support_lists.h"
#include "app/ui/aisle.h"
#include "app/ui/editcfg.h"
#include "app/ui/editdlg.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table.h"
#include "planning/aisle_grid.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/dialogs_qt.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/util/shortstring.h"
#include "tests/app/app_folders.h"
#include "tests/platform/ui/probe_process.h"

#ifndef CLIPBOARD_OWNER
#define CLIPBOARD_OWNER ""  // no other program: the program's own clipboard
#endif

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

struct PasteCase {
  const char* name;
  const char* pasted;
};

// Each way of breaking a line and a tab, between words a person copied.
const PasteCase kCases[] = {
    {"CR LF", "Alpha One\r\nBeta"},
    {"LF", "Alpha One\nBeta"},
    {"CR", "Alpha One\rBeta"},
    {"tab", "Alpha One\tBeta"},
};
// What every one-line field holds after each of them.
constexpr const char* kOneLine = "Alpha One Beta";

// The clipboard holding `text`: on a real X server another program owns it, offscreen the
// program's own clipboard holds it.
class ClipboardText {
 public:
  ClipboardText(const testing::AppFolders& folders, const std::string& text) {
    if (PlatformName() != "xcb" || std::string(CLIPBOARD_OWNER).empty()) {
      QGuiApplication::clipboard()->setText(QString::fromStdString(text));
      return;
    }
    const std::string file = folders.Data("clipboard.txt");
    std::ofstream(file, std::ios::binary) << text;
    owner_ = std::make_unique<platform::test::Probe>(CLIPBOARD_OWNER, std::vector<std::string>{file});
    EXPECT_EQ(owner_->ReadLine(), "owned");
    EXPECT_TRUE(RunLoopUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); }));
    EXPECT_TRUE(RunLoopUntil([&] { return QGuiApplication::clipboard()->text().toStdString() == text; }));
  }

 private:
  std::unique_ptr<platform::test::Probe> owner_;
};

class PasteTableTest : public ::testing::Test {
 protected:
  // Ctrl+V into the emptied field.
  void PasteInto(TWinControl* field, const char* pasted) {
    ClipboardText clip(folders, pasted);
    field->SetCaption("");
    field->SetFocus();
    ProcessPending();
    PressKey('V', ssCtrl);
    ProcessPending();
  }

  testing::AppFolders folders;
  ScriptedDialogs dialogs;
};

TEST_F(PasteTableTest, PlainBoxAndPictureFieldOfTheOptions) {
  // The editor's lists and cookbook, so that it shows without asking.
  std::ofstream(folders.Data("BOOK1.RWZ"), std::ios::binary) << "x";
  std::ofstream(folders.Data("VELL16.CAT"), std::ios::binary) << "Soup\r\n";
  std::ofstream(folders.Data("SERVINGS.LST"), std::ios::binary) << "Servings\r\n";
  std::ofstream(folders.Ini(), std::ios::binary) << "[Configuration]\r\nTipsOn=0\r\n";
  TEditCfg editor(nullptr);
  editor.LoadConfiguration({});
  WhenIdle([&] {
    for (const PasteCase& c : kCases) {
      editor.PageControl1->SetActivePage(editor.Find<TTabSheet>("General"));
      PasteInto(editor.wavfile, c.pasted);
      EXPECT_EQ(editor.wavfile->Text(), kOneLine) << "plain box, " << c.name;
      editor.PageControl1->SetActivePage(editor.Find<TTabSheet>("Printing"));
      PasteInto(editor.CfgSubtitle, c.pasted);
      EXPECT_EQ(storage::TrimBlanks(editor.CfgSubtitle->AsString()), kOneLine) << "picture field, " << c.name;
    }
    Click(editor.CancelBtn);
  });
  EXPECT_EQ(editor.ShowModal(), mrCancel);
}

TEST_F(PasteTableTest, PictureFieldTableCellAndComboBoxOfTheRecipeEditor) {
  Teditdlg form(nullptr);
  form.combocategory->Items().Assign({"Bread", "Soup"});
  storage::CurRecipe = storage::TRecipeRec{};
  storage::CurRecipe.PrepLen = 1;
  storage::CurRecipe.Directions[0] = storage::kDirectionsEnd;
  RecipeToEditor();
  WhenIdle([&] {
    controls::TOvcTable* table = form.IngredientTable;
    int row = 1;
    for (const PasteCase& c : kCases) {
      PasteInto(form.editname, c.pasted);
      EXPECT_EQ(storage::TrimBlanks(form.editname->AsString()), kOneLine) << "picture field, " << c.name;
      PasteInto(form.combocategory, c.pasted);
      EXPECT_EQ(form.combocategory->Caption(), kOneLine) << "combo box, " << c.name;
      // The Ingredient cell of the next line: F2 opens its editor, Enter closes it.
      form.tabs->SetActivePage(form.TabSheet1);
      table->SetFocus();
      table->SetActiveCell(row, 1);
      ProcessPending();
      PressKey(VK_F1 + 1);  // F2
      ProcessPending();
      {
        ClipboardText clip(folders, c.pasted);
        PressKey('V', ssCtrl);
        ProcessPending();
      }
      PressKey(VK_RETURN);
      ProcessPending();
      EXPECT_EQ(storage::TrimBlanks(EditIngName[row].str()), kOneLine) << "table cell, " << c.name;
      ++row;
    }
    Click(form.CancelBtn);
  });
  form.ShowModal();
}

// A cell of the Aisle Editor's string grid: F2 opens its editor, the paste goes in, Enter
// stores it. A line break kept there would split the aisle into two shopping list lines.
TEST_F(PasteTableTest, AStoreCellOfTheAisleEditor) {
  AisleList.Lines = {"Item^Link^Shopwell^Price^^^^^^^^", "Flour^^^^^^^^^^^"};
  TAisleEditor form(nullptr);
  WhenIdle([&] {
    const int store = planning::AisleColumnOf(1);
    for (const PasteCase& c : kCases) {
      form.aisle->SetFocus();
      form.aisle->SetCell(store, 1);
      ProcessPending();
      PressKey(VK_F1 + 1);  // F2
      ProcessPending();
      {
        ClipboardText clip(folders, c.pasted);
        PressKey('A', ssCtrl);
        PressKey('V', ssCtrl);
        ProcessPending();
      }
      PressKey(VK_RETURN);
      ProcessPending();
      EXPECT_EQ(form.Grid().Cell(store, 1), kOneLine) << "grid cell, " << c.name;
    }
    form.EditorChanged = false;
    Click(form.CancelBtn);
  });
  form.ShowModal();
  AisleList.Lines.clear();
}

TEST_F(PasteTableTest, TheReplaceBox) {
  QtDialogs qt;
  DialogService* scripted = &Dialogs();
  SetDialogService(&qt);
  for (const PasteCase& c : kCases) {
    WhenIdle([&] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      auto* line = box->findChild<QLineEdit*>();
      ASSERT_NE(line, nullptr);
      line->setFocus();
      ASSERT_TRUE(RunLoopUntil([&] { return line->hasFocus(); }));
      {
        ClipboardText clip(folders, c.pasted);
        PressKey('V', ssCtrl);
        ProcessPending();
      }
      EXPECT_EQ(line->text().toStdString(), kOneLine) << "Replace box shows, " << c.name;
      box->accept();
    });
    EXPECT_EQ(Dialogs().InputBox("Replace", "Replace with:", ""), std::optional<std::string>(kOneLine)) << c.name;
  }
  SetDialogService(scripted);
}

// The editor's number fields (Servings, ReCalc, the preparation time) take a pasted number
// whole or keep what they held: "12.5" never becomes 125 servings.
TEST_F(PasteTableTest, TheRecipeEditorsNumberFieldsTakeAPastedNumberOrNothing) {
  Teditdlg form(nullptr);
  storage::CurRecipe = storage::TRecipeRec{};
  storage::CurRecipe.RecipeName = "Stew";
  storage::CurRecipe.PrepLen = 1;
  storage::CurRecipe.Directions[0] = storage::kDirectionsEnd;
  RecipeToEditor();
  struct Case {
    controls::TOvcPictureField* field;
    const char* held;
    const char* pasted;
    const char* after;  // what the field holds then
  };
  const Case cases[] = {
      {form.editservings, "4", "12", "12"},      {form.editservings, "4", " 6\r\n", "6"},
      {form.editservings, "4", "12,5", "4"},     {form.editservings, "4", "1 2", "4"},
      {form.editservings, "4", "1234", "4"},     {form.editservings, "4", "six", "4"},
      {form.editservings, "4", "12.5", "4"},     {form.editrecalc, "8", "2.5", "8"},
      {form.editrecalc, "8", "16", "16"},        {form.editPrepTime, "01:30", "02:15", "02:15"},
      {form.editPrepTime, "01:30", "12.5", "01:30"},
  };
  WhenIdle([&] {
    for (const Case& c : cases) {
      const std::string label = c.field->Name() + " pasted " + ::testing::PrintToString(std::string(c.pasted));
      c.field->SetCaption(c.held);
      c.field->SetFocus();
      ProcessPending();
      PressKey(VK_HOME);
      PressKey(VK_END, ssShift);
      {
        ClipboardText clip(folders, c.pasted);
        PressKey('V', ssCtrl);
        ProcessPending();
      }
      EXPECT_EQ(storage::TrimBlanks(c.field->Caption()), c.after) << label;
    }
    // The recipe takes what the fields hold after the last paste into each.
    EditorToRecipe();
    EXPECT_EQ(storage::CurRecipe.Servings.str(), "4");
    EXPECT_EQ(storage::CurRecipe.ReCalc.str(), "16");
    EXPECT_EQ(storage::CurRecipe.PrepTime.str(), "01:30");
    Click(form.CancelBtn);
  });
  form.ShowModal();
}

}  // namespace
}  // namespace app
