// Every command of the main window's menus, pop-up menu and tool bar, run from the real
// window of the started program with scripted answers. One table holds each command's
// caption, shortcut and handler as the layout must bind them, what running it must bring
// up (a form, a question, a file, colour, font or printer dialog, a help page) and, for
// the commands that show nothing, what it must have done (a file written, marks, the
// key of the list). Commands with a shortcut run by their key, buttons by the mouse. A
// form brought up is captured to PNG and closed; the answers leave the cookbook as it
// was. The commands' further paths are their own areas' tests. Started without a
// cookbook, the window keeps every command that needs one off, its keys and buttons too.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "app/ui/help.h"
#include "app/ui/program.h"
#include "controls/browser/fvc_browser.h"
#include "platform/base/folders.h"
#include "platform/base/winfile.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"
#include "reports/device.h"
#include "reports/platform_print_service.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/app/import_fixtures.h"
#include "tests/app/ui/search_program.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

constexpr const char* kNotBuilt = "not available in this version yet";
constexpr int kBookRecipes = 6;
constexpr const char* kPrinted = "printed.pdf";

enum class Place { Menu, Popup, Button, ListDoubleClick, Tab };

// What a command brings up, answered so that it leaves the cookbook alone: a form (by
// caption; closed, or confirmed), a message (its text), a file, colour, font or printer
// dialog (cancelled), the help page handed to the browser.
struct Step {
  enum Kind { Form, Message, Open, Save, PrintSetup, Color, Font, Help } kind;
  std::string text;
  DialogResult answer = DialogResult::No;
};

struct Row {
  const char* name;
  Place place;
  const char* caption;   // menu items: the caption with its accelerator; buttons: the hint
  const char* shortcut;  // empty for none; the command then runs by a click
  const char* handler;   // the handler the layout binds
  std::vector<Step> steps;
  // What running it must have done, for commands that show nothing.
  std::function<void(TBrowser&)> effect = {};
  // Off until something turns it on (Find Next before a find): its key does nothing.
  bool enabled = true;
};

// The highlighted recipe's name.
std::string HighlightedName(TBrowser& w) {
  storage::TFvcBrowser* list = w.FvcBrowser1;
  bool same = false;
  EXPECT_EQ(list->GetCurrentRec(same), 0);
  storage::TRecipeRec r{};
  storage::UnpackRecipeRecord(storage::PackedBuf.data(), list->BrowseList()->BytesRead(), r);
  return r.RecipeName.str();
}

std::function<void(TBrowser&)> Marks(int count) {
  return [count](TBrowser&) { EXPECT_EQ(storage::MarkCount, count); };
}
std::function<void(TBrowser&)> SortedBy(int keyNr) {
  return [keyNr](TBrowser& w) {
    EXPECT_EQ(storage::SortKeyNr, keyNr);
    EXPECT_EQ(w.FvcBrowser1->KeyNr(), keyNr);
  };
}
// The file `name` of the data folder was written (and is taken away for the next row).
std::function<void(TBrowser&)> Written(const std::string& name, const std::string& holding = "") {
  return [name, holding](TBrowser&) {
    const std::string path = DataDir() + name;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_NE(ReadWholeFile(path).find(holding), std::string::npos) << holding;
    std::filesystem::remove(path);
  };
}

// Clicks tab `index` of a tab strip in the middle of the tab, as a person does.
void ClickTab(TTabSet& tabs, int index) {
  const QRect r = static_cast<QTabBar*>(tabs.Widget())->tabRect(index);
  Click(&tabs, r.center().x(), r.center().y());
}

Step FormShown(const std::string& caption) { return {Step::Form, caption}; }
// A form confirmed with its default button (the command goes on to its next form).
Step FormConfirmed(const std::string& caption) { return {Step::Form, caption, DialogResult::OK}; }
Step Asked(const std::string& text, DialogResult answer = DialogResult::No) { return {Step::Message, text, answer}; }
const Step kOpenCancelled{Step::Open, ""};
const Step kSaveCancelled{Step::Save, ""};
const Step kPrintSetupCancelled{Step::PrintSetup, ""};
const Step kColorCancelled{Step::Color, ""};
const Step kFontCancelled{Step::Font, ""};
// The help page handed to the desktop's browser.
Step HelpPage(const std::string& page) { return {Step::Help, page}; }
const Step kDiscardNew = Asked("Discard this new recipe?", DialogResult::Yes);

// Every command of the window, in the order it runs (marks and sort keys build on the
// rows before them). The button "Turn Filter Off" shows only while a filter is on: the
// search commands' tests run it.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"New1", Place::Menu, "Ne&w Cookbook (Create)", "Ctrl+W", "New1Click", {kSaveCancelled}},
      {"SpeedButton1", Place::Button, "", "", "New1Click", {kSaveCancelled}},
      {"Open1", Place::Menu, "&Open Existing Cookbook", "Ctrl+O", "Open1Click", {kOpenCancelled}},
      {"SpeedButton2", Place::Button, "", "", "Open1Click", {kOpenCancelled}},
      {"SaveAs1", Place::Menu, "Save &As...", "", "SaveAsButtonClick", {kSaveCancelled}},
      {"SaveAsButton", Place::Button, "", "", "SaveAsButtonClick", {kSaveCancelled}},
      {"Delete1", Place::Menu, "Delete...", "", "DeleteButtonClick", {Asked("Delete this cookbook (@)?")}},
      {"DeleteButton", Place::Button, "", "", "DeleteButtonClick", {Asked("Delete this cookbook (@)?")}},
      {"CookbookInfo1", Place::Menu, "Cookbook Info", "", "CookbookInfo1Click", {FormShown("Cookbook Information")}},
      {"Addarecipe1", Place::Menu, "Add a New Recipe", "Ins", "Addarecipe1Click", {FormShown("Add Record"), kDiscardNew}},
      {"SpeedButton3", Place::Button, "", "", "Addarecipe1Click", {FormShown("Add Record"), kDiscardNew}},
      {"A1", Place::Popup, "&Add Recipe", "", "A1Click", {FormShown("Add Record"), kDiscardNew}},
      {"Deletethisrecipe1", Place::Menu, "Delete Highlighted Recipe", "Del", "Deletethisrecipe1Click",
       {Asked("Delete this recipe?")}},
      {"SpeedButton4", Place::Button, "", "", "Deletethisrecipe1Click", {Asked("Delete this recipe?")}},
      {"D1", Place::Popup, "&Delete Recipe", "", "D1Click", {Asked("Delete this recipe?")}},
      {"E1", Place::Popup, "&Edit Recipe", "", "E1Click", {FormShown("Edit Recipe")}},
      {"FvcBrowser1", Place::ListDoubleClick, "", "", "EditRecord1Click", {FormShown("Edit Recipe")}},
      {"Export1", Place::Menu, "&Export Brimvale Format", "Ctrl+E", "Export1Click", {kSaveCancelled}},
      {"SpeedButton5", Place::Button, "", "", "Export1Click", {kSaveCancelled}},
      {"ExportMealMaster1", Place::Menu, "Export Meal-Master Format", "", "ExportMealMaster1Click", {kSaveCancelled}},
      {"Import1", Place::Menu, "&Import", "Ctrl+I", "Import1Click", {kOpenCancelled}},
      {"SpeedButton6", Place::Button, "", "", "Import1Click", {kOpenCancelled}},
      {"EMail1", Place::Menu, "EMail", "", "EmailButtonClick", {FormShown("Recipe Mailer")}},
      {"EmailButton", Place::Button, "", "", "EmailButtonClick", {FormShown("Recipe Mailer")}},
      {"PrinterSetup1", Place::Menu, "Printer Setup", "", "SpeedButton20Click", {kPrintSetupCancelled}},
      {"SpeedButton20", Place::Button, "", "", "SpeedButton20Click", {kPrintSetupCancelled}},
      {"PrintPreview1", Place::Menu, "Print Pre&view", "", "PrintPreview1Click", {FormConfirmed("Brimvale Report Setup"), FormConfirmed("How Many?"), FormShown("Brimvale Previewer")}},
      {"SpeedButton7", Place::Button, "", "", "PrintPreview1Click", {FormConfirmed("Brimvale Report Setup"), FormConfirmed("How Many?"), FormShown("Brimvale Previewer")}},
      {"PrintCookbook2", Place::Menu, "Print Cookbook", "", "PrintCookbook2Click", {FormShown("CookBook Options")}},
      {"PrintCookBook1", Place::Menu, "Print Cookbook (all recipes)", "", "PrintCookBook1Click",
       {FormShown("CookBook Options")}},
      {"Avery3x5IndexCardPrint1", Place::Menu, "Avery 3x5 Index Card Print", "", "Avery3x5IndexCardPrint1Click",
       {FormShown("Avery Card Chooser")}},
      {"SpeedButton19", Place::Button, "", "", "Avery3x5IndexCardPrint1Click", {FormShown("Avery Card Chooser")}},
      {"Avery3x5IndexCardPrint2", Place::Menu, "Avery 4x6 Index Card Print", "", "Avery3x5IndexCardPrint2Click",
       {FormShown("Avery Card Chooser")}},
      {"SpeedButton21", Place::Button, "", "", "SpeedButton21Click", {FormShown("Avery Card Chooser")}},
      {"Print1", Place::Menu, "&Print", "Ctrl+P", "Print1Click", {FormConfirmed("How Many?")}, Written(kPrinted)},
      {"SpeedButton16", Place::Button, "", "", "Print1Click", {FormConfirmed("How Many?")}, Written(kPrinted)},
      {"OutputRTFFile1", Place::Menu, "Output RTF File", "", "OutputRTFFile1Click", {}, Written("RECIPE.RTF", "Apple Pie 0")},
      {"OutputRTFCookbook1", Place::Menu, "Output RTF Cookbook", "", "OutputRTFCookbook1Click",
       {Asked("Output every recipe of this cookbook to COOKBOOK.RTF?")}},
      {"CustomSetup1", Place::Menu, "Custom Setup", "", "CustomSetup1Click", {FormShown("Custom Report Setup")}},
      {"PrintCustom1", Place::Menu, "&Custom Print", "", "PrintCustom1Click",
       {Asked("Custom report written to %CUSTOM.OUT", DialogResult::OK)}, Written("CUSTOM.OUT", "Apple Pie 0")},
      {"ptoc", Place::Popup, "Table of Contents", "", "ptocClick",
       {Asked("Output Table of Contents for this cookbook?")}},
      {"Exit1", Place::Menu, "E&xit", "", "Exit1Click", {Asked("Exit Brimvale?")}},
      {"Search1", Place::Menu, "&Find", "Ctrl+F", "Search1Click", {FormShown("Find What?")}},
      {"SpeedButton8", Place::Button, "", "", "Search1Click", {FormShown("Find What?")}},
      {"Replace1", Place::Menu, "&Replace", "", "Replace1Click",
       {FormShown("Enter Search Criteria for the Replace (one field only)?")}},
      {"FindNext1", Place::Menu, "Find &Next", "F3", "FindNext1Click", {}, {}, false},
      {"Filter1", Place::Menu, "Fil&ter", "Ctrl+T", "Filter1Click", {FormShown("Filter Criteria")}},
      {"SpeedButton17", Place::Button, "", "", "Filter1Click", {FormShown("Filter Criteria")}},
      {"CookbookSearch1", Place::Menu, "Cookboo&k Search", "Ctrl+K", "CookbookSearch1Click",
       {FormShown("Multiple Cookbook Search")}},
      {"mslr", Place::Menu, "Last Book Search Results", "", "mslrClick", {FormShown("%results.txt")}},
      {"Mark1", Place::Menu, "&Mark/UnMark", "Ctrl+M", "MarkUnmark", {}, Marks(1)},
      {"MarkUnMark1", Place::Popup, "&Mark/UnMark", "", "MarkUnmark", {}, Marks(0)},
      {"MarkAll1", Place::Menu, "Mark All", "", "MarkAll1Click", {}, Marks(kBookRecipes)},
      {"ClearMarks1", Place::Menu, "&Clear All Marks", "Ctrl+C", "ClearMarks",
       {Asked("Unmark all Recipes?", DialogResult::Yes)}, Marks(0)},
      {"Order1", Place::Menu, "&Sort Order", "Ctrl+S", "Order1Click", {FormShown("Browser Sort Definition")}},
      {"SpeedButton9", Place::Button, "Sort by Category", "", "SpeedButton9Click", {}, SortedBy(2)},
      {"SpeedButton11", Place::Button, "Sort by Main Ing", "", "SpeedButton11Click", {}, SortedBy(3)},
      {"SpeedButton10", Place::Button, "Sort by Name", "", "SpeedButton10Click", {}, SortedBy(1)},
      {"Tabs", Place::Tab, "", "", "TabsClick", {},
       [](TBrowser& w) { EXPECT_EQ(HighlightedName(w), "Pumpkin Pie 3"); }},
      {"Button1", Place::Button, "", "", "Button1Click", {}, [](TBrowser& w) { EXPECT_EQ(w.JumpText(), ""); }},
      {"Configuration1", Place::Menu, "&Defaults/Options", "Ctrl+D", "configuration1click",
       {FormShown("Configuration Editor")}},
      {"SpeedButton18", Place::Button, "", "", "configuration1click", {FormShown("Configuration Editor")}},
      {"Browser1", Place::Menu, "Browser Background Color", "", "Browser1Click", {kColorCancelled}},
      {"Font1", Place::Menu, "Browser Font", "", "Font1Click", {kFontCancelled}},
      {"EditCategoryList1", Place::Menu, "Categories", "", "EditCategoryList1Click", {FormShown("Categories Editor")}},
      {"EditUnitList1", Place::Menu, "Units List", "", "EditUnitList1Click", {FormShown("Units List Editor")}},
      {"EditPreparationsList1", Place::Menu, "Preparations List", "", "EditPreparationsList1Click",
       {FormShown("Preparations List Editor")}},
      {"EditDescriptionsList1", Place::Menu, "Descriptions List", "", "EditDescriptionsList1Click",
       {FormShown("Descriptions List Editor")}},
      {"EditServingsList1", Place::Menu, "Yield List", "", "EditServingsList1Click", {FormShown("Servings List Editor")}},
      {"EditBrandNames1", Place::Menu, "Edit Brand Names", "", "EditBrandNames1Click", {FormShown("Brand Names Editor")}},
      {"EditNutritionalData1", Place::Menu, "Nutritional Data", "", "EditNutritionalData1Click",
       {Asked("Nutritional database doesn't exist. Create?", DialogResult::Yes), FormShown("USDA Nutritional Data")}},
      {"Rebuild1", Place::Menu, "Re&build", "Ctrl+B", "Rebuild1Click",
       {Asked("Pack the database and rebuild the Index file?")}},
      {"ReformatRecipeMnu", Place::Menu, "Reformat All Recipes", "", "ReformatRecipeMnuClick",
       {Asked("Force the preparations text to mixed case?"),
        Asked("Do you want the preparations text structure reformatted?")}},
      {"CheckforDuplicateRecipes1", Place::Menu, "Delete Duplicate Recipes", "", "CheckforDuplicateRecipes1Click",
       {Asked("Check for and delete duplicate recipes?")}},
      {"Compare1", Place::Menu, "Compare", "", "Compare1Click", {kOpenCancelled}},
      {"PKZIPacookbook1", Place::Menu, "PK&ZIP a cookbook", "Ctrl+Z", "PKZIPacookbook1Click",
       {Asked("This will ZIP the current cookbook (@), OK?", DialogResult::Cancel)}},
      {"Unzipacookbook1", Place::Menu, "PK&UNZIP a cookbook", "Ctrl+U", "Unzipacookbook1Click", {kOpenCancelled}},
      {"AddCurrentRecipe1", Place::Menu, "Add Current Recipe to List", "", "ShoppingList1Click",
       {FormConfirmed("How Many?"), FormShown("List Manager")}},
      {"SpeedButton12", Place::Button, "", "", "ShoppingList1Click",
       {FormConfirmed("How Many?"), FormShown("List Manager")}},
      {"Edit2", Place::Menu, "Edit Shopping List", "", "ShopListEditClick", {FormShown("List Manager")}},
      {"SpeedButton13", Place::Button, "", "", "ShopListEditClick", {FormShown("List Manager")}},
      {"EditCouponList1", Place::Menu, "Edit Coupons", "", "EditCouponList1Click", {FormShown("Coupon Form")}},
      {"EditStoreData1", Place::Menu, "Edit Store Data (Aisles/Prices)", "", "EditAisleTable1Click",
       {FormShown("Aisle Editor")}},
      {"Calendar1", Place::Menu, "Meal Planner", "", "Calender1Click", {FormShown("Brimvale Meal Planner")}},
      {"SpeedButton14", Place::Button, "", "", "Calender1Click", {FormShown("Brimvale Meal Planner")}},
      {"Contents1", Place::Menu, "&Contents", "", "Contents1Click", {HelpPage(kHelpContentsPage)}},
      {"TopicSearch1", Place::Menu, "&Topic Search", "", "TopicSearch1Click", {HelpPage(kHelpIndexPage)}},
      {"SpeedButton15", Place::Button, "", "", "TopicSearch1Click", {HelpPage(kHelpIndexPage)}},
      {"Glossary1", Place::Menu, "Glossary", "", "Glossary1Click", {FormShown("Brimvale Glossary")}},
      {"About1", Place::Menu, "&About", "", "About1Click", {FormShown("About Brimvale")}},
  };
  return rows;
}

// The handler each object's OnClick (the list: OnDblClick, the tab strip: OnChange) names
// in the layout.
void CollectClickHandlers(const TLayoutObject& object, std::map<std::string, std::string>& out) {
  const std::string event = object.name == "FvcBrowser1" ? "OnDblClick" : object.name == "Tabs" ? "OnChange" : "OnClick";
  for (const TLayoutProperty& p : object.properties)
    if (p.name == event) out[object.name] = p.value.text;
  for (const TLayoutObject& child : object.children) CollectClickHandlers(child, out);
}

// The key of a shortcut text as the menus show it.
std::pair<int, TShiftState> ShortCutKey(const std::string& text) {
  if (text == "Ins") return {VK_INSERT, 0};
  if (text == "Del") return {VK_DELETE, 0};
  if (text.size() >= 2 && text[0] == 'F') return {VK_F1 + std::stoi(text.substr(1)) - 1, 0};
  if (text.rfind("Ctrl+", 0) == 0 && text.size() == 6) return {text[5], ssCtrl};
  ADD_FAILURE() << "no key for shortcut " << text;
  return {0, 0};
}

// "@" in a text stands for the open cookbook's path, "%" for the data folder.
std::string Replaced(std::string text, const std::string& book) {
  if (const size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, book);
  if (const size_t at = text.find('%'); at != std::string::npos) text.replace(at, 1, DataDir());
  return text;
}

// Answers the forms a command shows, in order, as soon as each shows: captured, then
// closed (or confirmed with its default button). When a form does not come within a few
// seconds (or a command that should show none shows one), any modal form left is closed
// and named, so that the test goes on.
class FormCloser {
 public:
  struct Expected {
    std::string caption;
    bool confirm = false;
  };
  FormCloser(std::vector<Expected> forms, std::string capture) : state_(std::make_shared<State>()) {
    state_->forms = std::move(forms);
    state_->capture = std::move(capture);
    Poll(state_);
  }
  ~FormCloser() { state_->stopped = true; }
  // Answers a form still shown (one shown modelessly); the captions not seen.
  std::string Finish() {
    while (state_->next < state_->forms.size() && AnswerIfShown(*state_)) {
    }
    state_->stopped = true;
    std::string missing;
    for (size_t i = state_->next; i < state_->forms.size(); ++i) missing += "\"" + state_->forms[i].caption + "\" ";
    return missing;
  }
  const std::string& Other() const { return state_->other; }

 private:
  static constexpr int kPollMs = 10, kMaxPolls = 300;
  struct State {
    std::vector<Expected> forms;
    std::string capture;
    size_t next = 0;
    bool stopped = false;
    int polls = 0;
    std::string other;  // a modal form of another caption, closed after waiting
  };
  // Clicks the form's default button, as Enter would.
  static void Confirm(TForm& form) {
    for (int i = 0; i < form.ComponentCount(); ++i)
      if (auto* button = dynamic_cast<TButton*>(form.Components(i)); button != nullptr && button->Default())
        return Click(button);
    ADD_FAILURE() << form.Caption() << " has no default button";
  }
  static bool AnswerIfShown(State& s) {
    const Expected& want = s.forms[s.next];
    for (TForm* form : Screen().Forms()) {
      if (!form->Visible() || form->Caption() != want.caption) continue;
      CaptureToPng(form, s.capture + (s.next ? "_" + std::to_string(s.next) : std::string()));
      ++s.next;
      if (want.confirm) Confirm(*form);
      else form->Close();
      return true;
    }
    return false;
  }
  static void Poll(std::shared_ptr<State> s) {
    QTimer::singleShot(kPollMs, [s] {
      if (s->stopped || (!s->forms.empty() && s->next == s->forms.size())) return;
      if (s->next < s->forms.size() && AnswerIfShown(*s)) s->polls = 0;
      if (!s->forms.empty() && s->next == s->forms.size()) return;
      if (++s->polls < kMaxPolls) return Poll(s);
      for (TForm* form : Screen().Forms())
        if (form->Visible() && form->Modal()) {
          s->other += "\"" + form->Caption() + "\" ";
          form->Close();
        }
    });
  }
  std::shared_ptr<State> state_;
};

class MainWindowCommandsTest : public testing::SearchProgramTest {
 protected:
  void SetUp() override {
    SearchProgramTest::SetUp();
    reports::InstallPlatformPrintService();
    reports::ResetRPDev();
    ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
    WriteWholeFile(folders.Data("results.txt"), "Soups\r\n  Bean Soup 1\r\n");
    // The custom report goes to a file of the data folder.
    WriteWholeFile(folders.Data("custom.rpt"), "\r\n\r\n60\r\nF\r\nF\r\nF\r\nF\r\nFILE\r\n");
    std::filesystem::copy(std::string(BRIMVALE_SOURCE_DIR) + "/resources/help", resources.path() + "/help");
    savedOpener = TheHelpOpener();
    TheHelpOpener() = [this](const std::vector<std::string>& args) {
      opened = args;
      return true;
    };
    StartWith(testing::SearchRecipes(kBookRecipes), "HOME.RWZ");
    home = storage::CookbookPath;
  }
  void TearDown() override {
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialogs.Failures().empty());
    SearchProgramTest::TearDown();
    reports::ResetRPDev();
    TheHelpOpener() = savedOpener;
  }
  TBrowser& Window() const { return *program->Browser; }
  TMenuItem* Item(const Row& row) const {
    return (row.place == Place::Popup ? static_cast<TMenu*>(Window().PopupMenu1)
                                      : static_cast<TMenu*>(Window().MainMenu1))
        ->FindItem(row.name);
  }
  // Runs the row's command as a person would: its key, or a click.
  void Run(const Row& row) {
    TBrowser& w = Window();
    // A form shown modelessly and closed leaves no window active here (no window
    // manager gives it back): the person's click on the main window.
    w.Widget()->activateWindow();
    ProcessPending();
    w.FvcBrowser1->SetFocus();
    ProcessPending();
    if (row.place == Place::Button) return Click(w.Find<TControl>(row.name));
    if (row.place == Place::Tab) return ClickTab(*w.Tabs, 'P' - 'A');
    if (row.place == Place::ListDoubleClick) return DoubleClick(w.FvcBrowser1, 40, 30);
    if (*row.shortcut != '\0') {
      const auto [key, shift] = ShortCutKey(row.shortcut);
      return PressKey(key, shift);
    }
    Item(row)->Click();
  }

  std::string home;
  HelpOpener savedOpener;
  std::vector<std::string> opened;  // what the help would have started
};

TEST_F(MainWindowCommandsTest, EveryCommandIsThereBoundAndRunsFromTheWindow) {
  TBrowser& w = Window();
  const std::optional<std::string> layout = FindFormLayout("BROWSER");
  ASSERT_TRUE(layout.has_value());
  std::map<std::string, std::string> bound;
  CollectClickHandlers(ParseFormLayout(*layout), bound);

  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(bound[row.name], row.handler);
    EXPECT_TRUE(w.Events().Has(row.handler));
    if (row.place == Place::Menu || row.place == Place::Popup) {
      TMenuItem* item = Item(row);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->Caption(), row.caption);
      EXPECT_EQ(item->ShortCut(), row.shortcut);
      EXPECT_TRUE(item->Visible());
      EXPECT_EQ(item->Enabled(), row.enabled);
    } else if (row.place == Place::Button) {
      auto* button = w.TryFind<TControl>(row.name);
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(button->Visible());
      if (*row.caption != '\0') {
        EXPECT_EQ(button->Hint(), row.caption);
      }
    }

    std::vector<FormCloser::Expected> forms;
    std::string helpPage;
    opened.clear();
    for (const Step& step : row.steps) {
      switch (step.kind) {
        case Step::Form: forms.push_back({Replaced(step.text, home), step.answer == DialogResult::OK}); break;
        case Step::Message: dialogs.ExpectMessage(Replaced(step.text, home), step.answer); break;
        case Step::Open: dialogs.ExpectOpenFile(std::nullopt); break;
        case Step::Save: dialogs.ExpectSaveFile(std::nullopt); break;
        case Step::PrintSetup: dialogs.ExpectPrintSetup(false); break;
        case Step::Color: dialogs.ExpectColor(std::nullopt); break;
        case Step::Font: dialogs.ExpectFont(std::nullopt); break;
        case Step::Help: helpPage = step.text; break;
      }
    }
    const size_t failures = dialogs.Failures().size();
    FormCloser closer(forms, std::string("main_window_") + row.name);
    reports::RPDev().SetOutputFile(DataDir() + kPrinted);
    w.SetStatusText("");
    Run(row);
    ProcessPending();
    const std::string missing = closer.Finish();
    EXPECT_EQ(missing, "") << "not shown";
    EXPECT_EQ(closer.Other(), "") << "shown and left open";
    if (row.effect) row.effect(w);
    if (!helpPage.empty()) {
      ASSERT_EQ(opened.size(), 2u);
      EXPECT_EQ(opened[1], HelpFolder() + "/" + helpPage);
    }
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(dialogs.Failures().size(), failures) << dialogs.Failures().back();
    EXPECT_EQ(w.StatusText().find(kNotBuilt), std::string::npos) << w.StatusText();
    // Nothing was changed: the same cookbook is open with every recipe, the program runs.
    EXPECT_FALSE(Application().Terminated());
    EXPECT_EQ(storage::CookbookPath, home);
    ASSERT_NE(storage::CookbookFileBlock, nullptr);
    EXPECT_EQ(AllRecipes().size(), size_t(kBookRecipes));
    EXPECT_TRUE(w.Visible());
  }
}

// The items the window could hide (RTF output, the whole-cookbook print, the custom
// report, Replace, and the separators around them) are offered: the table runs them.
TEST_F(MainWindowCommandsTest, TheItemsThatCouldBeHiddenAreOffered) {
  for (const char* name : {"OutputRTFFile1", "OutputRTFCookbook1", "PrintCookBook1", "CustomSetup1", "PrintCustom1",
                           "Replace1", "N13", "N2"}) {
    TMenuItem* item = Window().MainMenu1->FindItem(name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_TRUE(item->Visible()) << name;
  }
  EXPECT_EQ(Window().MainMenu1->FindItem("N13")->Caption(), "-");
}

// A new cookbook, and Yes to importing into it: the import runs over the new cookbook.
TEST_F(MainWindowCommandsTest, NewCookbookImportsWhenAsked) {
  const std::string source = folders.Data("two.mmf");
  WriteWholeFile(source, testing::MealMasterRecipe("Carrot Soup") + testing::MealMasterRecipe("Leek Soup"));
  dialogs.ExpectSaveFile(folders.Data("Fresh"))
      .ExpectMessage("Do you want to import recipes into the new cookbook?", DialogResult::Yes)
      .ExpectOpenFile(source)
      .ExpectMessage("You can preview each recipe as it's imported\rto decide if you want to add it to your "
                     "cookbook or not.\rDo you want to preview them?",
                     DialogResult::No)
      .ExpectMessage("Force the note & preparations text to mixed case?", DialogResult::No)
      .ExpectMessage("Do you want the preparations text structure reformatted?", DialogResult::No)
      .ExpectMessage("Do you want the imported recipes marked?", DialogResult::No)
      .ExpectMessage("Check for and delete duplicate recipes?", DialogResult::No);
  PressKey('W', ssCtrl);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(storage::CookbookPath, folders.Data("Fresh.RWZ"));
  std::vector<std::string> names;
  for (const auto& r : AllRecipes()) names.push_back(r.RecipeName.str());
  EXPECT_EQ(names, (std::vector<std::string>{"Carrot Soup", "Leek Soup"}));
  EXPECT_EQ(Window().Panel3->Caption(), "Recipes: 2");
  CaptureToPng(&Window(), "main_window_new_imported");
}

// While the editor is up the window's record commands are off and Ins and Del are no
// shortcuts; closing it brings them back (Find Next stays off until a find).
TEST_F(MainWindowCommandsTest, TheEditorTurnsTheRecordCommandsAndTheirKeysOff) {
  TBrowser& w = Window();
  const char* const records[] = {"New1",    "Open1",          "Deletethisrecipe1", "Addarecipe1",     "Export1",
                                 "Import1", "Print1",         "Search1",           "Filter1",         "Replace1",
                                 "Order1",  "Mark1",          "ClearMarks1",       "Configuration1",  "Rebuild1",
                                 "CookbookSearch1", "OutputRTFFile1", "OutputRTFCookbook1"};
  auto expect = [&](bool on) {
    for (const char* name : records) EXPECT_EQ(w.MainMenu1->FindItem(name)->Enabled(), on) << name;
    EXPECT_FALSE(w.MainMenu1->FindItem("FindNext1")->Enabled());
    EXPECT_EQ(w.MainMenu1->FindItem("Addarecipe1")->ShortCut(), on ? "Ins" : "");
    EXPECT_EQ(w.MainMenu1->FindItem("Deletethisrecipe1")->ShortCut(), on ? "Del" : "");
  };
  WhenModal<Teditdlg>([&](Teditdlg& editor) {
    EXPECT_EQ(editor.Caption(), "Add Record");
    expect(false);
    PressKey(VK_ESCAPE);
  });
  dialogs.ExpectMessage("Discard this new recipe?", DialogResult::Yes);
  w.FvcBrowser1->SetFocus();
  ProcessPending();
  PressKey(VK_INSERT);
  ProcessPending();
  expect(true);
  EXPECT_EQ(AllRecipes().size(), size_t(kBookRecipes));
}

// Alt with a letter goes first to a button of the window that shows it ("&Reset" beside the
// "&Recipes" menu), and opens the menu bar's menu of that letter where no control shows it.
TEST_F(MainWindowCommandsTest, AltLettersPressAButtonBeforeTheMenuBar) {
  TBrowser& w = Window();
  const std::pair<char, const char*> cases[] = {{'R', nullptr}, {'O', "Options1"}, {'P', "Shopping1"}, {'H', "Help1"}};
  for (const auto& [letter, name] : cases) {
    SCOPED_TRACE(letter);
    w.FvcBrowser1->SetFocus();
    ProcessPending();
    TypeText("z");
    const std::string jump = w.JumpText();
    ASSERT_FALSE(jump.empty());
    PressKey(letter, ssAlt);
    ProcessPending();
    QMenu* recipes = w.MainMenu1->FindItem("Recipes1")->SubMenu();
    if (name == nullptr) {
      EXPECT_EQ(w.JumpText(), "");  // "&Reset" was pressed
      EXPECT_FALSE(recipes->isVisible());
      continue;
    }
    QMenu* menu = w.MainMenu1->FindItem(name)->SubMenu();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->activeAction(), menu->actions().front());  // Enter chooses the first item
    menu->close();
    ProcessPending();
    EXPECT_EQ(w.JumpText(), jump);
  }
}

// Exit answered Yes closes the window, which ends the program's loop as the main form.
TEST_F(MainWindowCommandsTest, ExitClosesTheWindowAndEndsTheProgram) {
  dialogs.ExpectMessage("Exit Brimvale?", DialogResult::No).ExpectMessage("Exit Brimvale?", DialogResult::Yes);
  WhenIdle([this] {
    Window().MainMenu1->FindItem("Exit1")->Click();
    EXPECT_TRUE(Window().Visible());
    Window().MainMenu1->FindItem("Exit1")->Click();
  });
  program->Run();
  EXPECT_FALSE(Window().Visible());
  EXPECT_EQ(storage::CookbookFileBlock, nullptr);
  EXPECT_TRUE(std::filesystem::exists(home));
}

// ---- the window without a cookbook ----

// Every command that reads or changes the open cookbook or its highlighted recipe: off
// while no cookbook is open.
const std::set<std::string>& NeedsACookbook() {
  static const std::set<std::string> names = {
      "SaveAs1", "SaveAsButton", "Delete1", "DeleteButton", "CookbookInfo1", "Addarecipe1", "SpeedButton3", "A1",
      "Deletethisrecipe1", "SpeedButton4", "D1", "E1", "FvcBrowser1", "Export1", "SpeedButton5",
      "ExportMealMaster1", "Import1", "SpeedButton6", "EMail1", "EmailButton", "PrintPreview1", "SpeedButton7",
      "PrintCookbook2", "PrintCookBook1", "Avery3x5IndexCardPrint1", "SpeedButton19", "Avery3x5IndexCardPrint2",
      "SpeedButton21", "Print1", "SpeedButton16", "OutputRTFFile1", "OutputRTFCookbook1", "PrintCustom1", "ptoc",
      "Search1", "SpeedButton8", "Replace1", "FindNext1", "Filter1", "SpeedButton17", "CookbookSearch1", "Mark1",
      "MarkUnMark1", "MarkAll1", "ClearMarks1", "Order1", "SpeedButton9", "SpeedButton11", "SpeedButton10",
      "Rebuild1", "ReformatRecipeMnu", "CheckforDuplicateRecipes1", "Compare1", "PKZIPacookbook1",
      "AddCurrentRecipe1", "SpeedButton12"};
  return names;
}

// Runs `act`; the captions of the modal forms it brought up (each closed as soon as it
// shows), "" when none came.
std::string FormsBroughtUpBy(const std::function<void()>& act) {
  std::string shown;
  QTimer closer;
  closer.setInterval(5);
  QObject::connect(&closer, &QTimer::timeout, [&shown] {
    for (TForm* form : Screen().Forms())
      if (form->Visible() && form->Modal()) {
        shown += "\"" + form->Caption() + "\" ";
        form->Close();
      }
  });
  closer.start();
  act();
  ProcessPending();
  closer.stop();
  return shown;
}

// The program's first start, every offer declined (no cookbook made, none picked): the
// window stays up with no cookbook open.
class NoCookbookTest : public testing::SearchProgramTest {
 protected:
  void SetUp() override {
    SearchProgramTest::SetUp();
    // "Last Book Search Results" needs no cookbook: it is on while there are results.
    WriteWholeFile(folders.Data("results.txt"), "Soups\r\n  Bean Soup 1\r\n");
    // A cookbook to open later (made before the program starts its engine).
    home = MakeBook("HOME.RWZ", testing::SearchRecipes(kBookRecipes));
    const std::string gone = folders.Data("BOOK1.RWZ");
    dialogs.ExpectMessage("\rCreate a new " + gone + "\n cookbook?", DialogResult::No)
        .ExpectMessage("9903 Unable to open " + gone + ".\rThe system cannot find the file specified.\r"
                       "Would you like to pick a different cookbook file?",
                       DialogResult::No);
    program = std::make_unique<Program>();
    program->Create({});
    program->Browser->Show();
    ProcessPending();
    ASSERT_EQ(dialogs.Failures(), std::vector<std::string>{});
    ASSERT_TRUE(program->Browser->NoBookOpen());
    ASSERT_EQ(dialogs.Pending(), 0u);
  }
  void TearDown() override {
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(dialogs.Failures(), std::vector<std::string>{});
    SearchProgramTest::TearDown();
  }
  TBrowser& Window() const { return *program->Browser; }
  TMenuItem* Item(const Row& row) const {
    return (row.place == Place::Popup ? static_cast<TMenu*>(Window().PopupMenu1)
                                      : static_cast<TMenu*>(Window().MainMenu1))
        ->FindItem(row.name);
  }
  std::string home;
  bool On(const Row& row) const {
    if (row.place == Place::Menu || row.place == Place::Popup) return Item(row)->Enabled();
    if (row.place == Place::ListDoubleClick) return Window().TryFind<TMenuItem>("E1")->Enabled();
    return Window().Find<TControl>(row.name)->Enabled();
  }
  // Every command that needs a cookbook is off, every other one on.
  void ExpectOnlyTheCommandsWithoutACookbook() {
    for (const Row& row : Rows()) {
      if (row.place == Place::Tab) continue;
      EXPECT_EQ(On(row), NeedsACookbook().count(row.name) == 0) << row.name;
    }
    EXPECT_EQ(Window().MainMenu1->FindItem("Addarecipe1")->ShortCut(), "Ins");
    EXPECT_FALSE(Window().BookCommandsEnabled());
  }
  // Nothing came of what the person did: no form, no dialog, no message, no cookbook.
  void ExpectNothingCameOf(const std::string& what, const std::function<void()>& act) {
    SCOPED_TRACE(what);
    TBrowser& w = Window();
    w.Widget()->activateWindow();
    w.FvcBrowser1->SetFocus();
    ProcessPending();
    w.SetStatusText("");
    const size_t failures = dialogs.Failures().size();
    EXPECT_EQ(FormsBroughtUpBy(act), "");
    EXPECT_EQ(dialogs.Failures().size(), failures) << dialogs.Failures().back();
    EXPECT_EQ(w.StatusText(), "");
    EXPECT_EQ(storage::CookbookFileBlock, nullptr);
    EXPECT_FALSE(Application().Terminated());
    ExpectOnlyTheCommandsWithoutACookbook();
  }
};

// With no cookbook open, the commands that need one are greyed in the menus and on the
// tool bar: their keys, the record keys of the list and clicks on their buttons do nothing.
TEST_F(NoCookbookTest, CommandsThatNeedACookbookAreOffWithTheirKeysAndButtons) {
  ExpectOnlyTheCommandsWithoutACookbook();
  CaptureToPng(&Window(), "main_window_no_cookbook");
  for (const Row& row : Rows()) {
    if (NeedsACookbook().count(row.name) == 0) continue;
    if (row.place == Place::Button) {
      ExpectNothingCameOf(row.name, [&] { Click(Window().Find<TControl>(row.name)); });
    } else if (row.place == Place::ListDoubleClick) {
      ExpectNothingCameOf(row.name, [&] { DoubleClick(Window().FvcBrowser1, 40, 30); });
    } else if (*row.shortcut != '\0') {
      const auto [key, shift] = ShortCutKey(row.shortcut);
      ExpectNothingCameOf(std::string(row.name) + " " + row.shortcut, [key, shift] { PressKey(key, shift); });
    }
  }
  // The list's own record keys.
  ExpectNothingCameOf("Enter", [] { PressKey(VK_RETURN); });
  ExpectNothingCameOf("Insert", [] { PressKey(VK_INSERT); });
  ExpectNothingCameOf("Delete", [] { PressKey(VK_DELETE); });
  // A dialog of the record commands coming and going leaves them as they were: off.
  Window().DisableBookCommands();
  Window().EnableBookCommands();
  ExpectOnlyTheCommandsWithoutACookbook();
}

// A cookbook opened after that brings the commands back; the editor opened on it and
// closed again leaves every command as it was before it opened.
TEST_F(NoCookbookTest, OpeningACookbookBringsTheCommandsBackAndTheEditorKeepsThem) {
  TBrowser& w = Window();
  dialogs.ExpectOpenFile(home);
  w.FvcBrowser1->SetFocus();
  PressKey('O', ssCtrl);
  ProcessPending();
  ASSERT_NE(storage::CookbookFileBlock, nullptr);
  EXPECT_FALSE(w.NoBookOpen());
  auto states = [&] {
    std::vector<std::pair<std::string, bool>> out;
    for (const Row& row : Rows())
      if (row.place != Place::Tab) out.emplace_back(row.name, On(row));
    return out;
  };
  const auto before = states();
  for (const auto& [name, on] : before) EXPECT_EQ(on, std::string(name) != "FindNext1") << name;
  dialogs.ExpectMessage("Discard this new recipe?", DialogResult::Yes);
  w.FvcBrowser1->SetFocus();
  ProcessPending();
  EXPECT_EQ(FormsBroughtUpBy([] { PressKey(VK_INSERT); }), "\"Add Record\" ");
  EXPECT_EQ(states(), before);
  EXPECT_EQ(w.MainMenu1->FindItem("Addarecipe1")->ShortCut(), "Ins");
  EXPECT_EQ(w.MainMenu1->FindItem("Deletethisrecipe1")->ShortCut(), "Del");
  EXPECT_EQ(AllRecipes().size(), size_t(kBookRecipes));
  // Import is there again: its key brings up the file dialog.
  dialogs.ExpectOpenFile(std::nullopt);
  PressKey('I', ssCtrl);
  ProcessPending();
}

}  // namespace
}  // namespace app
