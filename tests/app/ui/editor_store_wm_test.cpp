// The recipe editor on the desktop under a window manager (test app_editor_store_wm): keys
// typed through the X server (xdotool) into the editor opened from the main window over a
// real cookbook, and the cookbook read back through the engine after every edit, record
// bytes and every key of the index. Recipes stored in lower case, in upper case, written
// by another program (blanks, cut lengths, characters above 127, a yield and servings the
// fields do not take) and imported from Meal-Master files. Also the editor's own keys:
// undo in a grid cell, a paste into Servings, the selection kept across another form and
// the spell check, Escape in a cell. Offscreen, where no X server types, the tests skip.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/editor_lines.h"
#include "app/settings.h"
#include "app/support_lists.h"
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/program_spell.h"
#include "app/ui/small_dialogs.h"
#include "controls/browser/fvc_browser.h"
#include "controls/date_util.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table.h"
#include "controls/ui/table_cells.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/messaging.h"
#include "platform/ui/x11_focus.h"
#include "recipe/import/import_host.h"
#include "recipe/import/import_session.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/platform/ui/xdotool_input.h"
#include "tests/spell/spell_test_support.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using storage::CurRecipe;
using storage::TRecipeRec;
using Bytes = std::vector<uint8_t>;

bool Active(TForm& form) { return QApplication::activeWindow() == form.Widget(); }

// A loaded machine may take long to hand the keys and the focus over.
constexpr int kPatienceMs = 20000;

// Once the editor is shown modally and active with its Name focused (the window manager's
// focus arrives after the activation), runs `work`; then `finish` unless `work` closed it.
// `reached` tells whether it ran.
void WhenEditorActive(Teditdlg& editor, std::function<void()> work, std::function<void()> finish,
                      bool& reached) {
  reached = false;
  WhenModalShown([&editor](TForm& f) { return &f == &editor; },
                 [&editor, &reached, work = std::move(work), finish = std::move(finish)](TForm&) {
                   if (!RunLoopUntil([&] { return Active(editor); }))
                     RunTool({"xdotool", "windowactivate", "--sync", std::to_string(editor.Widget()->winId())});
                   EXPECT_TRUE(RunLoopUntil([&] { return Active(editor); }, kPatienceMs)) << "the editor never became active";
                   EXPECT_TRUE(RunLoopUntil([&] { return editor.editname->Focused(); }, kPatienceMs));
                   ProcessPending();
                   work();
                   reached = true;
                   if (editor.Visible() && editor.ModalResult == mrNone) finish();
                 });
}

// Focus on a control of the editor, its page shown first.
void FocusIn(Teditdlg& editor, TWinControl* control) {
  if (control == editor.IngredientTable) editor.tabs->SetActivePage(editor.TabSheet1);
  control->SetFocus();
  ASSERT_TRUE(RunLoopUntil([&] { return control->Focused(); }, kPatienceMs)) << control->Name();
}

// F2 on the grid's active cell, until its edit has begun.
void StartCellEdit(controls::TOvcTable& grid) {
  for (int attempt = 0; attempt < 3 && !grid.InEditingState(); ++attempt) {
    Keys({"F2"});
    RunLoopUntil([&] { return grid.InEditingState(); }, kPatienceMs / 3);
  }
  ASSERT_TRUE(grid.InEditingState());
}

// End in a focused entry field, until the caret stands at the end with nothing selected
// (the field selects its text when the window manager's focus arrives).
void CaretToEnd(controls::TOvcPictureField& field) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    Keys({"End"});
    if (RunLoopUntil([&] { return field.SelLength() == 0; }, kPatienceMs / 3)) return;
  }
  ADD_FAILURE() << "End left the text selected";
}

// Empties a combo box's line as a person does: select it all, delete; again while the
// keys have not reached it yet.
void EmptyBox(TComboBox& box) {
  for (int attempt = 0; attempt < 3 && !box.Caption().empty(); ++attempt) {
    Keys({"Home", "shift+End", "BackSpace"});
    RunLoopUntil([&] { return box.Caption().empty(); }, kPatienceMs / 3);
  }
  EXPECT_EQ(box.Caption(), "");
}

bool UnderX() { return PlatformName() == "xcb" && !OnPath("xdotool").empty(); }

// The stored record at `ref`, as the file holds it.
Bytes StoredBytes(int32_t ref) {
  Bytes buf(storage::kPackedRecipeSize, 0);
  uint16_t length = 0;
  storage::BTGetVariableRec(storage::CookbookFileBlock, ref, buf.data(), uint32_t(buf.size()), length);
  EXPECT_EQ(storage::IsamStatus.Ok, 1) << "record " << ref;
  buf.resize(length);
  return buf;
}

TRecipeRec Unpacked(const Bytes& bytes) {
  TRecipeRec r;
  EXPECT_TRUE(storage::UnpackRecipeRecord(bytes.data(), bytes.size(), r));
  return r;
}

Bytes Packed(TRecipeRec r) {
  r.IngCount = uint16_t(storage::CountIngredientLines(r));
  storage::TPackedRecipeRec packed{};
  storage::PackRecipeRecord(r, packed);
  return Bytes(packed.begin(), packed.begin() + storage::StoredRecipeLength(r));
}

// Every key of indexes 1-3 read through the engine.
std::multiset<std::pair<std::string, int32_t>> AllKeys(int keyNr) {
  std::multiset<std::pair<std::string, int32_t>> keys;
  storage::BTClearKey(storage::CookbookFileBlock, keyNr);
  for (;;) {
    int32_t ref = 0;
    std::string key;
    storage::BTNextKey(storage::CookbookFileBlock, keyNr, ref, key);
    if (!storage::IsamStatus.Ok) break;
    keys.insert({key, ref});
  }
  return keys;
}

// A recipe written by another program: blanks around its texts, a name longer than its
// key, characters above 127, a category of the list in other case, a yield not in the
// list, servings with a blank, ReCalc and a time the fields do not take, and stale bytes
// after a slot's text.
Bytes OtherProgramsRecord() {
  TRecipeRec r = storage::testing::MakeRecipe("  cr\xE8me br\xFBl\xE9" "e de la maison du chef p\xE2tissier  ",
                                              "dessert ", " eggs", 2, "Serve cold.", "Bake.\nChill.");
  r.Servings = "4 ";
  r.Yield = "Ramekins";
  r.ReCalc = "ab";
  r.PrepTime = "130";
  r.BmpFile = "Creme.Bmp";
  Bytes bytes = Packed(r);
  constexpr size_t kNameSlot = 4, kNameLength = 50;
  bytes[kNameSlot] = kNameLength;  // the slot's length byte says less than its text holds
  return bytes;
}

// OK closes the gaps between the ingredient lines: a line with no quantity, name and
// preparation goes, the lines after it move up.
void CompactLines(TRecipeRec& r) {
  int to = 0;
  for (int from = 0; from < kEditorLines; ++from) {
    const size_t f = size_t(from);
    if (r.OrigQty[f].empty() && r.IngName[f].empty() && r.Preparation[f].empty()) continue;
    const size_t t = size_t(to++);
    r.OrigQty[t] = r.OrigQty[f];
    r.IngName[t] = r.IngName[f];
    r.Preparation[t] = r.Preparation[f];
    r.NutriLink[t] = r.NutriLink[f];
  }
  for (size_t t = size_t(to); t < size_t(kEditorLines); ++t) {
    r.OrigQty[t].clear();
    r.IngName[t].clear();
    r.Preparation[t].clear();
    r.NutriLink[t].clear();
  }
}

// One edit made as a person makes it, and what it should change in the stored recipe.
struct Edit {
  const char* what;
  std::function<void(Teditdlg&)> type;
  std::function<void(TRecipeRec&)> expect;
};

class EditorStoreWm : public ::testing::Test {
 public:
  void SetUp() override {
    if (!UnderX()) GTEST_SKIP() << "needs X11, xdotool and a window manager (test app_editor_store_wm)";
    storage::IsamInit(0, 16);
    storage::testing::MakeCookbook(
        folders.Data("WALK.RWZ"),
        {storage::testing::MakeRecipe("omega", "soup", "ham", 2), storage::testing::MakeRecipe("BEEF STEW", "MEAT", "BEEF", 3),
         storage::testing::MakeRecipe("Apple Pie", "Pie/Pastry", "Apple", 1)});
    AddRawRecord(folders.Data("WALK.RWZ"), OtherProgramsRecord());
    ImportMealMaster(folders.Data("WALK.RWZ"));
    storage::IsamExit();
    storage::CookbookPath = folders.Data("WALK.RWZ");
    storage::SortKeyNr = 1;
    Options.CapWord = true;  // the default: the names' masks capitalise typed words
    editor = std::make_unique<Teditdlg>(nullptr);
    editor->combocategory->Items().Assign({"Dessert", "Meat", "Pie/Pastry", "Soup"});
    editor->EditYield->Items().Assign({"Dozen", "Servings"});
    editor->TakeMenuSettings();
    editor->autoguess->SetChecked(false);
    window = std::make_unique<TBrowser>(nullptr);
    window->Show();
    ProcessPending();
    ASSERT_TRUE(window->FvcBrowser1->Ready());
  }
  void TearDown() override {
    if (window) {
      TCloseAction action = TCloseAction::caHide;
      window->OnClose(window.get(), action);
      window->Hide();
    }
    window.reset();
    editor.reset();
    ProcessPending();
    AisleList = {"aisle.lst", {}};
    PrepList = {"prep.lst", {}};
  }

  // A record stored as it is, with keys 1-3 built from what it unpacks to (as the program
  // that wrote it keyed it).
  static void AddRawRecord(const std::string& path, Bytes bytes) {
    storage::BTOpenFileBlock(storage::CookbookFileBlock, path, false, false, false, false);
    ASSERT_EQ(storage::IsamStatus.Ok, 1);
    storage::BTSetVariableRecBuffer(storage::CookbookFileBlock);
    int32_t ref = 0;
    storage::BTAddVariableRec(storage::CookbookFileBlock, ref, bytes.data(), uint16_t(bytes.size()));
    ASSERT_EQ(storage::IsamStatus.Ok, 1);
    const TRecipeRec r = Unpacked(bytes);
    for (int k = 1; k <= 3; ++k) ASSERT_TRUE(storage::AddRecipeKey(storage::BuildBrowserKey(r, k), ref, k));
    storage::BTCloseFileBlock(storage::CookbookFileBlock);
    storage::CookbookFileBlock = nullptr;
  }
  // The first recipes of a Meal-Master file written by another program, imported.
  void ImportMealMaster(const std::string& path) {
    const std::filesystem::path file = "../shared/data/recipes/mealmaster/mealmaster.mmf";
    std::filesystem::path found;
    for (std::filesystem::path dir = std::filesystem::current_path(); !dir.empty(); dir = dir.parent_path()) {
      if (std::filesystem::exists(dir / file)) {
        found = dir / file;
        break;
      }
      if (dir == dir.parent_path()) break;
    }
    if (found.empty()) {
      std::cout << "no Meal-Master file under ../shared/data: the walk goes without imported recipes\n";
      return;
    }
    storage::BTOpenFileBlock(storage::CookbookFileBlock, path, false, false, false, false);
    ASSERT_EQ(storage::IsamStatus.Ok, 1);
    storage::BTSetVariableRecBuffer(storage::CookbookFileBlock);
    recipe::FixedAnswersHost host;
    host.yes = {"Do you want to accept recipes with no ingredients?\r(might indicate a formatting error)"};
    recipe::ImportRecipes(found.string(), host);
    storage::BTCloseFileBlock(storage::CookbookFileBlock);
    storage::CookbookFileBlock = nullptr;
  }

  // Shows the editor for the highlighted recipe and runs `work` once it is active; the
  // editor ends with OK unless `work` closed it.
  void EditHighlighted(const std::function<void()>& work) {
    bool reached = false;
    WhenEditorActive(*editor, work, [this] { Click(editor->OKBtn); }, reached);
    window->Find<TMenuItem>("E1")->Click();
    EXPECT_TRUE(reached);
  }
  void FocusOn(TWinControl* control) { FocusIn(*editor, control); }
  void Highlight(int32_t ref) {
    const TRecipeRec r = Unpacked(StoredBytes(ref));
    window->FvcBrowser1->GoToKey(storage::BuildBrowserKey(r, window->FvcBrowser1->KeyNr()), ref);
    ProcessPending();
    ASSERT_EQ(window->FvcBrowser1->CurrentRef(), ref);
  }
  // The references of every recipe, in name order.
  static std::vector<int32_t> Refs() {
    std::vector<int32_t> refs;
    for (const auto& k : storage::testing::ReadByFirstKey(storage::CookbookFileBlock)) refs.push_back(k.Ref);
    return refs;
  }

  // Makes `edit` on the recipe at `ref`, then reads the cookbook back: the record's bytes
  // must be those expected and every key of the three indexes must be the keys built from
  // the records, nothing more. Counts what it read; "" or the differences found.
  std::string EditAndReadBack(int32_t ref, const Edit& edit) {
    const Bytes before = StoredBytes(ref);
    TRecipeRec expected = Unpacked(before);
    const TRecipeRec stored = expected;
    edit.expect(expected);
    Highlight(ref);
    EditHighlighted([&] { edit.type(*editor); });
    ++edits;
    std::string differences;
    const Bytes after = StoredBytes(ref);
    ++recordsRead;
    CompactLines(expected);
    if (storage::SameRecipe(expected, stored)) {
      if (after != before) differences += "the record was rewritten although nothing was edited; ";
    } else {
      // What OK does to any recipe it saves: an empty yield is the one shown, "Servings".
      if (stored.Yield.empty() && expected.Yield.empty()) expected.Yield = "Servings";
      expected.DateAdded = controls::CurrentDate();
      expected.FormatLevel = storage::kCurrentFormatLevel;
      if (after != Packed(expected)) {
        const TRecipeRec got = Unpacked(after);
        differences += "record holds name '" + got.RecipeName.str() + "' category '" + got.Category.str() +
                       "' main '" + got.MainIng.str() + "' servings '" + got.Servings.str() + "' yield '" +
                       got.Yield.str() + "'; expected '" + expected.RecipeName.str() + "' '" +
                       expected.Category.str() + "' '" + expected.MainIng.str() + "' '" + expected.Servings.str() +
                       "' '" + expected.Yield.str() + "'; ";
        for (size_t i = 0; i < size_t(kEditorLines); ++i)
          if (got.OrigQty[i] != expected.OrigQty[i] || got.IngName[i] != expected.IngName[i] ||
              got.Preparation[i] != expected.Preparation[i] || got.NutriLink[i] != expected.NutriLink[i])
            differences += "line " + std::to_string(i + 1) + " holds '" + got.OrigQty[i].str() + "|" +
                           got.IngName[i].str() + "|" + got.Preparation[i].str() + "|" + got.NutriLink[i].str() +
                           "', expected '" + expected.OrigQty[i].str() + "|" + expected.IngName[i].str() + "|" +
                           expected.Preparation[i].str() + "|" + expected.NutriLink[i].str() + "'; ";
      }
    }
    // Every key against every record.
    std::multiset<std::pair<std::string, int32_t>> built[4];
    const std::vector<int32_t> refs = Refs();
    for (int32_t r : refs) {
      const TRecipeRec rec = Unpacked(StoredBytes(r));
      ++recordsRead;
      for (int k = 1; k <= 3; ++k) built[k].insert({storage::BuildBrowserKey(rec, k), r});
    }
    for (int k = 1; k <= 3; ++k) {
      const auto keys = AllKeys(k);
      keysRead += int(keys.size());
      for (const auto& [key, r] : keys)
        if (built[k].count({key, r}) == 0) differences += "index " + std::to_string(k) + " holds a stray key '" + key + "'; ";
      for (const auto& [key, r] : built[k])
        if (keys.count({key, r}) == 0) differences += "index " + std::to_string(k) + " lacks the key '" + key + "'; ";
    }
    if (!differences.empty()) ++differencesFound;
    return differences;
  }

  testing::AppFolders folders;
  ScriptedDialogs dialogs;
  std::unique_ptr<Teditdlg> editor;
  std::unique_ptr<TBrowser> window;
  int edits = 0, recordsRead = 0, keysRead = 0, differencesFound = 0;
};

// The edits of the walk, each as a person makes it.
std::vector<Edit> WalkEdits(EditorStoreWm& t) {
  auto focus = [&t](TWinControl* c) { t.FocusOn(c); };
  return {
      {"OK without a change", [](Teditdlg&) {}, [](TRecipeRec&) {}},
      {"Tab through the header fields, OK",
       [focus](Teditdlg& e) {
         focus(e.editname);
         for (int i = 0; i < 7; ++i) Keys({"Tab"});
       },
       [](TRecipeRec&) {}},
      {"2 added to the name",
       [focus](Teditdlg& e) {
         focus(e.editname);
         CaretToEnd(*e.editname);
         Type("2");
       },
       [](TRecipeRec& r) {
         // End goes past the last character that is not a blank.
         std::string name = r.RecipeName.str();
         while (!name.empty() && name.back() == ' ') name.pop_back();
         r.RecipeName = storage::TrimBlanks(name.substr(0, 69) + "2");
       }},
      {"servings typed over",
       [focus](Teditdlg& e) {
         focus(e.editservings);
         Keys({"Home", "shift+End"});
         Type("6");
       },
       [](TRecipeRec& r) { r.Servings = "6"; }},
      {"category typed in lower case",
       [focus](Teditdlg& e) {
         focus(e.combocategory);
         EmptyBox(*e.combocategory);
         Type("stew pot");
         Keys({"Tab"});
       },
       [](TRecipeRec& r) { r.Category = "Stew Pot"; }},
      {"an ingredient added on a free line",
       [focus](Teditdlg& e) {
         const int line = std::min(storage::CountIngredientLines(CurRecipe) + 1, kEditorLines);
         focus(e.IngredientTable);
         e.IngredientTable->SetActiveCell(line, 1);
         ProcessPending();
         StartCellEdit(*e.IngredientTable);
         Type("eggs");
         Keys({"Return"});
       },
       [](TRecipeRec& r) {
         const int line = std::min(storage::CountIngredientLines(r) + 1, kEditorLines);
         r.IngName[size_t(line - 1)] = "Eggs";
       }},
  };
}

// Item of the walk: every recipe of the book edited in every way a person does, the book
// read back after each edit. The figures go to the test's output.
TEST_F(EditorStoreWm, EveryEditStoresWhatWasTypedAndKeepsTheIndexWhole) {
  const std::vector<Edit> edits_ = WalkEdits(*this);
  const std::vector<int32_t> refs = Refs();
  ASSERT_GE(refs.size(), 4u);
  for (int32_t ref : refs)
    for (const Edit& edit : edits_) {
      SCOPED_TRACE(std::string(edit.what) + " on record " + std::to_string(ref));
      EXPECT_EQ(EditAndReadBack(ref, edit), "");
    }
  EXPECT_TRUE(dialogs.Failures().empty());
  std::cout << "walk: " << refs.size() << " recipes, " << edits << " edits, " << recordsRead << " records and "
            << keysRead << " keys read back, " << differencesFound << " differences\n";
  RecordProperty("edits", edits);
  RecordProperty("records_read", recordsRead);
  RecordProperty("keys_read", keysRead);
}

// A recipe stored in lower case opens as stored with capitals on, and "2" added to its
// name is the one change: no rebuild question, no key left of the old name, category and
// main ingredient as they were.
TEST_F(EditorStoreWm, LowerCaseRecipeKeepsItsCaseAndItsKeys) {
  int32_t omega = 0;
  for (const auto& k : storage::testing::ReadByFirstKey(storage::CookbookFileBlock))
    if (k.Recipe.RecipeName.str() == "omega") omega = k.Ref;
  ASSERT_NE(omega, 0);
  const Edit edit{"2 added to the name",
                  [this](Teditdlg& e) {
                    EXPECT_EQ(e.editname->Caption(), "omega");
                    EXPECT_EQ(e.combocategory->Caption(), "soup");
                    EXPECT_EQ(e.editmaining->Caption(), "ham");
                    FocusOn(e.editname);
                    CaretToEnd(*e.editname);
                    Type("2");
                  },
                  [](TRecipeRec& r) { r.RecipeName = "omega2"; }};
  EXPECT_EQ(EditAndReadBack(omega, edit), "");
  const TRecipeRec got = Unpacked(StoredBytes(omega));
  EXPECT_EQ(got.Category.str(), "soup");
  EXPECT_EQ(got.MainIng.str(), "ham");
  EXPECT_EQ(window->Panel3->Caption(), "Recipes: " + std::to_string(Refs().size()));
  EXPECT_TRUE(dialogs.Failures().empty());
}

// A yield typed over the list is no yield: the stored yield is the entry picked.
TEST_F(EditorStoreWm, TypedYieldIsNotStored) {
  const int32_t ref = Refs().front();
  const Edit typed{"yield typed",
                   [this](Teditdlg& e) {
                     FocusOn(e.EditYield);
                     EmptyBox(*e.EditYield);
                     Type("Servings\xC3\xA4\xC2\xBF");
                   },
                   [](TRecipeRec& r) { r.Yield = ""; }};
  EXPECT_EQ(EditAndReadBack(ref, typed), "");
  const Edit picked{"yield picked",
                    [this](Teditdlg& e) {
                      FocusOn(e.EditYield);
                      EmptyBox(*e.EditYield);
                      Type("Dozen");
                    },
                    [](TRecipeRec& r) { r.Yield = "Dozen"; }};
  EXPECT_EQ(EditAndReadBack(ref, picked), "");
}

// The editor alone on the desktop, for its keys.
class EditorKeysStoreWm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UnderX()) GTEST_SKIP() << "needs X11, xdotool and a window manager (test app_editor_store_wm)";
    Options.CapWord = true;
    program = std::make_unique<Program>();
    program->EditDlg = std::make_unique<Teditdlg>(nullptr);
    program->MsgBox = std::make_unique<Tmsgbox>(nullptr);
    editor = program->EditDlg.get();
    editor->combocategory->Items().Assign({"Soup"});
    editor->EditYield->Items().Assign({"Servings"});
    editor->TakeMenuSettings();
    CurRecipe = storage::TRecipeRec{};
    CurRecipe.PrepLen = 1;
    CurRecipe.Directions[0] = storage::kDirectionsEnd;
  }
  void TearDown() override {
    TheEditorLinks().About = nullptr;
    if (spellForms) FreeSpellForms();
    program.reset();
    ProcessPending();
    AisleList = {"aisle.lst", {}};
  }
  int Run(const std::function<void()>& work) {
    RecipeToEditor();
    bool reached = false;
    WhenEditorActive(*editor, work, [this] { editor->ModalResult = mrCancel; }, reached);
    const int result = editor->ShowModal();
    EXPECT_TRUE(reached);
    return result;
  }
  void FocusOn(TWinControl* control) { FocusIn(*editor, control); }
  controls::TOvcPictureField& NameCell() { return editor->OvcTCPictureField2->EditField(); }

  testing::AppFolders folders;
  ScriptedDialogs dialogs;
  std::unique_ptr<Program> program;
  Teditdlg* editor = nullptr;
  bool spellForms = false;
};

// Ctrl+Z in a name cell gives back the text as it stood, with capitals on and an aisle
// item that would complete it.
TEST_F(EditorKeysStoreWm, UndoInANameCellGivesBackTheTextAsItStood) {
  AisleList.Lines = {"Item Name^Nutri^^^^^^^^^^", "Milk^01077^^^^^^^^^^"};
  AisleList.Loaded = true;
  editor->autoguess->SetChecked(true);
  CurRecipe.IngName[0] = "milk";
  CurRecipe.OrigQty[0] = "1 cup";
  Run([&] {
    FocusOn(editor->IngredientTable);
    editor->IngredientTable->SetActiveCell(1, 1);
    ProcessPending();
    StartCellEdit(*editor->IngredientTable);
    Keys({"End"});
    Type("xx");
    EXPECT_EQ(NameCell().Caption(), "milkxx");
    Keys({"ctrl+z"});
    EXPECT_EQ(NameCell().Caption(), "milk");
    Keys({"Return"});
    EXPECT_EQ(EditIngName[1].str(), "milk");
  });
}

// Ctrl+V over the selected servings puts the digits of the pasted text in its place.
TEST_F(EditorKeysStoreWm, PasteOverSelectedServingsTakesItsDigits) {
  CurRecipe.Servings = "4";
  Run([&] {
    FocusOn(editor->editservings);
    Keys({"Home", "shift+End"});
    ASSERT_TRUE(SetClipboardText("12a3"));
    Keys({"ctrl+v"});
    EXPECT_EQ(editor->editservings->Caption(), "123");
  });
}

// A selection in the Name stays as it was after another form was shown over the editor,
// and after the spell check of the fields: the next key replaces it.
TEST_F(EditorKeysStoreWm, SelectionStaysAcrossAnotherFormAndTheSpellCheck) {
  const std::string built = spell_test::BuiltDictionary();
  if (built.empty()) GTEST_SKIP() << "the build made no VELLDICT.DCT (no word list installed)";
  std::filesystem::copy_file(built, folders.Data("VELLDICT.DCT"));
  CreateSpellForms(*program);
  spellForms = true;
  TForm about(nullptr);
  about.SetCaption("About Brimvale");
  about.SetBounds(200, 200, 300, 200);
  TheEditorLinks().About = [&] {
    WhenModalShown([&](TForm& f) { return &f == &about; },
                   [&](TForm&) {
                     RunLoopUntil([&] { return Active(about); });
                     Keys({"Escape"});
                     if (about.Visible()) about.ModalResult = mrCancel;
                   });
    about.ShowModal();
  };
  CurRecipe.RecipeName = "bread";
  Run([&] {
    FocusOn(editor->editname);
    Keys({"Home", "shift+End"});
    const int start = editor->editname->SelStart(), length = editor->editname->SelLength();
    ASSERT_EQ(start, 0);
    ASSERT_GE(length, 4);
    ASSERT_TRUE(ChooseMenuItem(editor, editor->Menu()->FindItem("About1")));
    ASSERT_TRUE(RunLoopUntil([&] { return Active(*editor) && editor->editname->Focused(); }, kPatienceMs));
    EXPECT_EQ(editor->editname->SelStart(), start) << "after the about box";
    EXPECT_EQ(editor->editname->SelLength(), length) << "after the about box";
    Type("z");  // the next key replaces the selection
    EXPECT_EQ(editor->editname->Caption(), "Z");  // capitals on
    Keys({"ctrl+z"});
    ASSERT_EQ(editor->editname->Caption(), "bread");
    // The check's progress window shows and hides in a moment; whenever the window manager
    // gets to it, the keys come back to the editor: many rounds, to meet the race.
    constexpr int kCheckRounds = 20;
    for (int round = 0; round < kCheckRounds; ++round) {
      SCOPED_TRACE("spell check round " + std::to_string(round));
      dialogs.ExpectMessage("Recipe spell check complete.", DialogResult::OK);
      editor->editname->SetSelection(start, start + length);
      Keys({"ctrl+h"});
      ASSERT_TRUE(RunLoopUntil([&] { return dialogs.Pending() == 0; }, kPatienceMs)) << "the check never ended";
      EXPECT_EQ(editor->editname->SelStart(), start) << "after the spell check";
      EXPECT_EQ(editor->editname->SelLength(), length) << "after the spell check";
      // A person types once the window manager has given the focus back.
      ASSERT_TRUE(RunLoopUntil([&] { return ServerFocusWindow() == editor->Widget()->winId(); }, kPatienceMs));
      Type("z");
      ASSERT_TRUE(RunLoopUntil([&] { return editor->editname->Caption() == "Z"; }, kPatienceMs))
          << "the key after the check did not replace the Name: \"" << editor->editname->Caption() << "\"";
      Keys({"ctrl+z"});
      ASSERT_TRUE(RunLoopUntil([&] { return editor->editname->Caption() == "bread"; }, kPatienceMs));
    }
  });
}

// Escape in a cell being edited drops the cell's edit and the editor stays, every time.
TEST_F(EditorKeysStoreWm, EscapeInACellDropsOnlyTheCellsEdit) {
  CurRecipe.IngName[0] = "flour";
  const int result = Run([&] {
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      FocusOn(editor->IngredientTable);
      editor->IngredientTable->SetActiveCell(1, 1);
      ProcessPending();
      StartCellEdit(*editor->IngredientTable);
      Keys({"End"});
      Type("zz");
      Keys({"Escape"});
      ASSERT_TRUE(RunLoopUntil([&] { return !editor->IngredientTable->InEditingState(); }, kPatienceMs));
      RunLoopFor(100);
      EXPECT_TRUE(editor->Visible());
      EXPECT_EQ(editor->ModalResult, mrNone);
      EXPECT_EQ(EditIngName[1].str(), "flour");
    }
    editor->ModalResult = mrOk;
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace
}  // namespace app
