// The settings of "BRIMVALE.INI" in the started program: each one from the file to the
// window or routine that uses it, changed there, written by Options > OK or at the end,
// and read back by the next start. Also every [Configuration] key the program writes
// mapped to the state it changes; the quantity switches and the limit notice through the
// recipe editor; the window places kept over two runs; and the configuration editor
// keeping what other windows changed and what the person typed.
#include <gtest/gtest.h>

#include <QAction>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/editor_lines.h"
#include "app/planning_links.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/tips.h"
#include "app/ui/browser.h"
#include "app/ui/editcfg.h"
#include "app/ui/editdlg.h"
#include "app/ui/program.h"
#include "app/ui/program_planner.h"
#include "app/ui/caldlg.h"
#include "app/ui/recipe_printing.h"
#include "app/ui/report_preview_form.h"
#include "app/ui/tipsform.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table.h"
#include "planning/nutrition_analysis.h"
#include "platform/base/profile.h"
#include "platform/base/winfile.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_internal.h"
#include "platform/ui/x11_events.h"
#include "reports/report_filer.h"
#include "recipe/quantity.h"
#include "recipe/quantity_context.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/app/ui/readonly_folder_run.h"
#include "tests/app/ui/search_program.h"
#include "tests/platform/ui/x11_frame.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

constexpr const char* kLimitNotice = "Qty limit is 10,000.";

std::string Flag(bool b) { return b ? "1" : "0"; }

std::string Place(const TForm& f) {
  return std::to_string(f.Left()) + "," + std::to_string(f.Top()) + "," + std::to_string(f.Width()) + "," +
         std::to_string(f.Height());
}

// A quantity as the program writes it now (the switches of the moment).
std::string Scaled(const std::string& text, double factor = 1) {
  return recipe::ScaleQuantity(recipe::ProgramQuantityContext(), text, factor);
}

class SettingsProgramTest : public testing::SearchProgramTest {
 protected:
  void WriteIni(const std::string& text) { std::ofstream(folders.Ini(), std::ios::binary) << text; }
  std::string Key(const char* section, const std::string& key) {
    return GetPrivateProfileString(section, key, "<missing>", kSettingsFile);
  }
  // The program made from the settings file as it stands, the main window not shown.
  void Make(const std::vector<std::string>& args = {}) {
    program = std::make_unique<Program>();
    program->Create(args);
  }
  // Ends the program as the person does: the main window closes, then the program ends.
  void Stop() {
    TCloseAction action = TCloseAction::caHide;
    program->Browser->OnClose(program->Browser.get(), action);
    program->Finish();
    program.reset();
    ProcessPending();
  }
  // "Defaults/Options" confirmed with OK, after `inside` ran in the open editor.
  void OptionsOk(const std::function<void(TEditCfg&)>& inside = nullptr) {
    TEditCfg& cfg = *program->EditCfg;
    WhenIdle([&] {
      if (inside) inside(cfg);
      Click(cfg.OKBtn);
    });
    program->Browser->ShowConfigurationEditor();
  }
  Teditdlg& Editor() { return *program->EditDlg; }
  void WriteTips() {
    std::ofstream(folders.Data("VELLDICT.TIP"), std::ios::binary) << EncodeTipsFile({"Tip one", "Tip two"});
  }
};

// ---- one row per setting: file -> consumer -> changed in the program -> file -> consumer ----

struct SettingRow {
  const char* name;
  std::function<std::string(Program&)> consumer;
  std::string fromFile;                 // the consumer's state with the file below
  std::function<void(Program&, ScriptedDialogs&)> change;  // done in the program (may be empty)
  std::vector<std::pair<std::string, std::string>> saved;  // "Section/Key" -> value after saving
  std::string afterRestart;             // the consumer's state at the next start
};

TEST_F(SettingsProgramTest, EachSettingReachesItsWindowAndComesBack) {
  WriteTips();
  WriteIni(
      "[Configuration]\r\nCapWord=0\r\nAutoGuess=0\r\nAutoOn=0\r\nSinglePage=0\r\nCvt2Gals=0\r\nCvt2Can10=1\r\n"
      "TipsOn=0\r\nSaveWindow=1\r\n"
      "[Window]\r\nEditLeft=120\r\nEditTop=90\r\nEditWidth=600\r\nEditHeight=420\r\n"
      "[Font2]\r\nName=Default\r\n");
  FontChoice mono;
  mono.name = "Liberation Mono";
  mono.size = 11;
  const std::vector<SettingRow> rows = {
      {"CapWord", [](Program& p) { return Flag(p.EditDlg->Menucapword->Checked()) + " " + Scaled("2 tbl"); }, "0 2 tbl",
       [](Program& p, ScriptedDialogs&) { p.EditDlg->Menucapword->Click(); }, {{"Configuration/CapWord", "1"}},
       "1 2 Tbl"},
      {"AutoGuess", [](Program& p) { return Flag(p.EditDlg->autoguess->Checked()); }, "0",
       [](Program& p, ScriptedDialogs&) { p.EditDlg->autoguess->Click(); }, {{"Configuration/AutoGuess", "1"}}, "1"},
      {"AutoOn", [](Program& p) { return Flag(p.EditDlg->AutoConnect1->Checked()); }, "0",
       [](Program& p, ScriptedDialogs&) { p.EditDlg->AutoConnect1->Click(); }, {{"Configuration/AutoOn", "1"}}, "1"},
      {"SinglePage",
       // In single-page format the "Preparation" tab is gone: typing there would be lost.
       [](Program& p) {
         return Flag(p.EditDlg->SPF->Checked()) + " " + p.EditDlg->TabSheet1->Caption() + " " +
                Flag(p.EditDlg->TabSheet2->TabVisible());
       },
       "0 Ingredients 1", [](Program& p, ScriptedDialogs&) { p.EditDlg->SPF->Click(); },
       {{"Configuration/SinglePage", "1"}}, "1 Ingredients / Preparation 0"},
      {"Edit*", [](Program& p) { return Place(*p.EditDlg); }, "120,90,600,420",
       [](Program& p, ScriptedDialogs&) {  // moved and sized while it shows
         WhenIdle([&p] {
           p.EditDlg->SetBounds(p.EditDlg->Left(), p.EditDlg->Top(), 610, 430);
           p.EditDlg->PlaceFrame(130, 100);
           Click(p.EditDlg->CancelBtn);
         });
         p.EditDlg->ShowModal();
       },
       {{"Window/EditLeft", "130"}, {"Window/EditTop", "100"}, {"Window/EditWidth", "610"}, {"Window/EditHeight", "430"}},
       "130,100,610,430"},
      // Gallons ticked in Options unticks the cans.
      {"Cvt2Can10 / Cvt2Gals", [](Program&) { return Scaled("800 tsp") + " / " + Scaled("4 qt"); },
       "1 #10 can / 1 #10 can", nullptr, {{"Configuration/Cvt2Gals", "1"}, {"Configuration/Cvt2Can10", "0"}},
       "1 Gal+ 2/3 Cup / 1 Gal"},
      // Ticked in the tip window and closed with the title bar's X.
      {"TipsOn", [](Program& p) { return Flag(p.Tips->showonstart->Checked()); }, "0",
       [](Program& p, ScriptedDialogs&) {
         WhenIdle([&p] {
           Click(p.Tips->showonstart);
           p.Tips->Close();
         });
         p.Tips->ShowModal();
       },
       {{"Configuration/TipsOn", "1"}}, "1"},
      // Chosen with the editor's "Editor Font"; Options > OK keeps it.
      {"Save Editor Font", [](Program& p) { return p.EditDlg->editname->Font().Name; }, "",
       [mono](Program& p, ScriptedDialogs& d) {
         d.ExpectFont(mono);
         p.EditDlg->Find<TMenuItem>("Edi1")->Click();
       },
       {{"Configuration/SaveEditFont", "1"}, {"Font2/Name", "Liberation Mono"}}, "Liberation Mono"},
  };
  Make();
  const std::string builtInEditorFont = Editor().editname->Font().Name;
  for (const SettingRow& row : rows) {
    const std::string expected = std::string(row.name) == "Save Editor Font" ? builtInEditorFont : row.fromFile;
    EXPECT_EQ(row.consumer(*program), expected) << row.name << " from the file";
  }
  for (const SettingRow& row : rows)
    if (row.change) row.change(*program, dialogs);
  OptionsOk([](TEditCfg& cfg) { Click(cfg.Cvt2Gals); });
  for (const SettingRow& row : rows)
    for (const auto& [where, value] : row.saved) {
      const size_t slash = where.find('/');
      EXPECT_EQ(Key(where.substr(0, slash).c_str(), where.substr(slash + 1)), value) << row.name << ": " << where;
    }
  Stop();
  Make();
  for (const SettingRow& row : rows) EXPECT_EQ(row.consumer(*program), row.afterRestart) << row.name << " read back";
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// The editor's Tools switches show a check box as they stand, ticked or not, from the start
// and after each click ("Single Page Format" showed none after a start with it off).
TEST_F(SettingsProgramTest, EditorSwitchesShowTheirCheckAsItStands) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    const std::string v = Flag(on);
    WriteIni("[Configuration]\r\nTipsOn=0\r\nCapWord=" + v + "\r\nAutoGuess=" + v + "\r\nAutoOn=" + v +
             "\r\nSinglePage=" + v + "\r\n");
    Make();
    Teditdlg& e = Editor();
    for (TMenuItem* item : {e.Menucapword, e.autoguess, e.AutoConnect1, e.SPF}) {
      SCOPED_TRACE(item->Caption());
      for (const bool ticked : {on, !on, on}) {
        EXPECT_TRUE(item->Action()->isCheckable());
        EXPECT_EQ(item->Action()->isChecked(), ticked);
        item->Action()->trigger();  // chosen in the menu
      }
    }
    Stop();
  }
}

// ---- every [Configuration] key the program writes has a consumer that follows it ----

struct KeyRow {
  const char* key;
  const char* value;  // a value other than the default
  int start;          // keys that would hide each other are given in separate starts
  std::function<std::string(Program&)> consumer;
};

std::string PrintProbe(const std::function<std::string(const recipe::RecipePrintSettings&)>& f) {
  return f(PrintSettingsFromOptions());
}

std::vector<KeyRow> ConfigurationKeyRows() {
  auto print = [](std::function<std::string(const recipe::RecipePrintSettings&)> f) {
    return [f](Program&) { return PrintProbe(f); };
  };
  auto editor = [](std::function<std::string(Teditdlg&)> f) { return [f](Program& p) { return f(*p.EditDlg); }; };
  std::vector<KeyRow> rows = {
      {"SubTitle", "Family favourites", 1, print([](auto& s) { return s.Subtitle; })},
      {"Wavfile", "start.wav", 1, [](Program& p) { return p.EditCfg->wavfile->Text(); }},
      {"AutoSave", "1", 1, [](Program&) { return Flag(Options.AutoSave); }},
      {"SaveWindow", "1", 1, [](Program& p) { return Place(*p.Browser); }},
      {"UseTabs", "1", 1,
       editor([](Teditdlg& e) {
         e.FormActivate(&e);
         return Flag((e.IngredientTable->Options() & controls::otoTabToArrow) != 0);
       })},
      {"AutoSize", "1", 1, print([](auto& s) { return Flag(s.AutoSize); })},
      {"ZipOnExit", "1", 1, [](Program&) { return Flag(storage::ZipSettings.ZipOnClose); }},
      {"OrigQty", "1", 1, print([](auto& s) { return Flag(s.OrigQty); })},
      {"ZipOnly", "1", 1, [](Program&) { return Flag(storage::ZipSettings.ZipOnly); }},
      {"TipsOn", "0", 1, [](Program& p) { return Flag(p.Tips->showonstart->Checked()); }},
      {"InitialOrder", "2", 1, [](Program&) { return std::to_string(storage::SortKeyNr); }},
      {"CookBook", "OTHER.RWZ", 1, [](Program&) { return storage::CookbookPath; }},
      {"MeasurementSystem", "1", 3, editor([](Teditdlg& e) { return Flag(e.USButton->Checked()); })},
      {"Cvt2Gals", "1", 2, [](Program&) { return Scaled("4 qt"); }},
      {"Cvt2Can10", "1", 1, [](Program&) { return Scaled("800 tsp"); }},
      {"CapWord", "0", 1, editor([](Teditdlg& e) { return Flag(e.Menucapword->Checked()) + Scaled("2 tbl"); })},
      {"AutoGuess", "0", 1, editor([](Teditdlg& e) { return Flag(e.autoguess->Checked()); })},
      {"AutoOn", "0", 1, editor([](Teditdlg& e) { return Flag(e.AutoConnect1->Checked()); })},
      {"SinglePage", "0", 1, editor([](Teditdlg& e) { return e.TabSheet1->Caption(); })},
      {"Italicize", "0", 1, print([](auto& s) { return Flag(s.ItalicNotes); })},
      {"PSubtitle", "0", 1, print([](auto& s) { return Flag(s.PrintSubtitle); })},
      // The justification is one choice of four radio buttons: what printing reads.
      {"PrepLeft", "0", 1, [](Program& p) { return Flag(p.EditCfg->PrepLeft->Checked()); }},
      {"PrepCenter", "1", 1, print([](auto& s) { return std::to_string(int(s.Prep)); })},
      {"PrepRight", "1", 2, print([](auto& s) { return std::to_string(int(s.Prep)); })},
      {"PrepBlock", "1", 3, print([](auto& s) { return std::to_string(int(s.Prep)); })},
      {"Wrap8x11", "40", 1, print([](auto& s) { return std::to_string(s.Wrap8x11); })},
      {"Wrap4x6", "41", 1, print([](auto& s) { return std::to_string(s.Wrap4x6); })},
      {"Wrap3x5", "42", 1, print([](auto& s) { return std::to_string(s.Wrap3x5); })},
      {"Pml4x6", "1", 1, print([](auto& s) { return Flag(s.CutLines4x6); })},
      {"Pml3x5", "1", 1, print([](auto& s) { return Flag(s.CutLines3x5); })},
  };
  // The nutrients: the line the nutrition form adds to a recipe, with that nutrient alone
  // as the settings flag it.
  for (size_t i = 0; i < size_t(kNutrientCount); ++i)
    rows.push_back({kNutrientKeys[i], "0", 1, [i](Program&) {
                      planning::TNutrientRecord totals;
                      for (size_t n = 0; n < totals.Nutrients.size(); ++n) totals.Nutrients[n] = float(n + 1);
                      std::array<bool, kNutrientCount> flags{};
                      flags[i] = Options.Nutrients[i];
                      return planning::AnalysisLine("", totals, flags);
                    }});
  return rows;
}

// Written so that the next start knows which font sections to keep; the font sections
// themselves are what is read.
const std::set<std::string> kWrittenOnlyKeys = {"SaveFont",       "SaveEditFont",          "SaveTitleFont",
                                                "SaveFieldFont",  "SaveAvery3x5TitleFont", "SaveAvery3x5FieldFont",
                                                "SaveAvery4x6TitleFont", "SaveAvery4x6FieldFont"};

// The keys of [Configuration] in a settings file as the program writes it.
std::vector<std::string> WrittenConfigurationKeys(const std::string& iniPath) {
  std::ifstream in(iniPath, std::ios::binary);
  std::vector<std::string> keys;
  std::string line;
  bool inConfiguration = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') inConfiguration = line == "[Configuration]";
    else if (inConfiguration && line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
  }
  return keys;
}

TEST_F(SettingsProgramTest, EveryConfigurationKeyTheProgramWritesChangesWhatUsesIt) {
  const std::vector<KeyRow> rows = ConfigurationKeyRows();
  std::set<std::string> mapped = kWrittenOnlyKeys;
  for (const KeyRow& row : rows) mapped.insert(row.key);
  {
    TIniFile ini(kSettingsFile);
    ASSERT_TRUE(WriteSettings(ini, AppSettings{}));
  }
  const std::vector<std::string> written = WrittenConfigurationKeys(folders.Ini());
  ASSERT_GT(written.size(), 60u);
  for (const std::string& key : written) EXPECT_TRUE(mapped.count(key)) << key << " is written but nothing reads it";

  std::ofstream(folders.Data("OTHER.RWZ"), std::ios::binary) << "x";
  auto consumers = [&](int start) {
    Make();
    std::map<std::string, std::string> seen;
    for (const KeyRow& row : rows)
      if (start == 0 || row.start == start) seen[row.key] = row.consumer(*program);
    program->Finish();
    program.reset();
    ProcessPending();
    return seen;
  };
  WriteIni("");
  const std::map<std::string, std::string> defaults = consumers(0);
  for (int start = 1; start <= 3; ++start) {
    std::string file = "[Configuration]\r\n";
    for (const KeyRow& row : rows)
      if (row.start == start) file += std::string(row.key) + "=" + row.value + "\r\n";
    file += "[Window]\r\nBrowseLeft=40\r\nBrowseTop=30\r\nBrowseWidth=500\r\nBrowseHeight=400\r\n";
    WriteIni(file);
    const std::map<std::string, std::string> changed = consumers(start);
    for (const auto& [key, state] : changed)
      EXPECT_NE(state, defaults.at(key)) << key << " is read but changes nothing";
  }
}

// ---- quantities through the recipe editor ----

class EditorQuantityTest : public SettingsProgramTest {
 protected:
  void StartWithRecipe(const std::string& ini) {
    WriteIni(ini);
    storage::TRecipeRec r = storage::testing::MakeRecipe("Big Omelette", "Soups", "Egg", 0);
    r.Servings = "4";
    r.ReCalc = "8";
    const char* const lines[][2] = {{"20000", "eggs"}, {"4 qt", "milk"}, {"1 tbl", "sugar"}};
    for (int i = 0; i < 3; ++i) {
      r.OrigQty[size_t(i)] = lines[i][0];
      r.IngName[size_t(i)] = lines[i][1];
    }
    r.IngCount = 3;
    StartWith({r});
  }
  int Notices() const {
    int n = 0;
    for (const std::string& s : dialogs.Shown()) n += s.find(kLimitNotice) != std::string::npos;
    return n;
  }
};

TEST_F(EditorQuantityTest, TheLimitIsToldOnceAndSwitchServingsKeepsTheLine) {
  StartWithRecipe("[Configuration]\r\nCvt2Gals=1\r\n");
  dialogs.ExpectMessage(kLimitNotice, DialogResult::OK);  // the ReCalc column worked out on opening
  dialogs.ExpectMessage(kLimitNotice, DialogResult::OK);  // Switch Servings
  WhenIdle([&] {
    Teditdlg& e = Editor();
    ProcessPending();
    e.IngredientTable->InvalidateTable();
    ProcessPending();  // repainting tells nothing more
    EXPECT_EQ(Notices(), 1);
    EXPECT_EQ(EditReCalc[1].str(), "");
    EXPECT_EQ(EditReCalc[2].str(), "2 Gals");
    EXPECT_EQ(EditReCalc[3].str(), "2 Tbl");
    e.Find<TMenuItem>("SwitchServings1")->Click();
    EXPECT_EQ(Notices(), 2);
    EXPECT_EQ(EditQty[1].str(), "20000");
    EXPECT_EQ(EditQty[2].str(), "2 Gals");
    EXPECT_EQ(EditQty[3].str(), "2 Tbl");
    EXPECT_EQ(e.editservings->Caption(), "8");
    Click(e.OKBtn);
  });
  program->Browser->Find<TMenuItem>("E1")->Click();
  const storage::TRecipeRec stored = CurrentRecipe();
  EXPECT_EQ(stored.OrigQty[0].str(), "20000");
  EXPECT_EQ(stored.OrigQty[1].str(), "2 Gals");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(EditorQuantityTest, GallonsCansAndCaseFollowTheSettingsTheMenuAndCapsLock) {
  StartWithRecipe("[Configuration]\r\nCvt2Gals=1\r\n");
  struct Case {
    const char* name;
    std::function<void(Teditdlg&)> set;
    const char* milk;
    const char* sugar;
  };
  const std::vector<Case> cases = {
      {"gallons, capitalised", [](Teditdlg&) {}, "2 Gals", "2 Tbl"},
      {"capitalise off", [](Teditdlg& e) { e.Menucapword->Click(); }, "2 gals", "2 tbl"},
      {"caps lock", [](Teditdlg&) { NoteKeyToggled(VK_CAPITAL, true); }, "2 GALS", "2 TBL"},
  };
  auto inEditor = [&](const std::function<void(Teditdlg&)>& work) {
    dialogs.ExpectMessage(kLimitNotice, DialogResult::OK);  // line 1 on opening
    WhenIdle([&] {
      work(Editor());
      Click(Editor().CancelBtn);
    });
    program->Browser->Find<TMenuItem>("E1")->Click();
  };
  inEditor([&](Teditdlg& e) {
    for (const Case& c : cases) {
      c.set(e);
      e.editservingsexit(&e);
      EXPECT_EQ(EditReCalc[2].str(), c.milk) << c.name;
      EXPECT_EQ(EditReCalc[3].str(), c.sugar) << c.name;
    }
    NoteKeyToggled(VK_CAPITAL, false);
  });
  // "#10 Cans" ticked in Options (which unticks "Gallons").
  OptionsOk([](TEditCfg& cfg) { Click(cfg.c10box); });
  inEditor([&](Teditdlg&) {
    EXPECT_EQ(EditReCalc[2].str(), "2 #10 can");
    EXPECT_EQ(EditReCalc[3].str(), "2 tbl");
  });
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// ---- the configuration editor keeps what others changed and what the person typed ----

TEST_F(SettingsProgramTest, OptionsOkKeepsWhatOtherWindowsChanged) {
  WriteTips();
  WriteIni("[Configuration]\r\nTipsOn=1\r\n[TitleFont]\r\nName=Liberation Sans\r\nSize=14\r\n");
  Make();
  // The tip window's switch, unticked and left with OK.
  WhenIdle([&] {
    Click(program->Tips->showonstart);
    Click(program->Tips->Button1);
  });
  program->Tips->ShowModal();
  // The editor's font.
  FontChoice serif;
  serif.name = "Liberation Serif";
  serif.size = 12;
  dialogs.ExpectFont(serif);
  Editor().Find<TMenuItem>("Edi1")->Click();
  // A title font chosen in the preview.
  TJMPreviewForm* preview = nullptr;
  for (TForm* f : Screen().AllForms())
    if (auto* p = dynamic_cast<TJMPreviewForm*>(f)) preview = p;
  ASSERT_NE(preview, nullptr);
  FontChoice mono;
  mono.name = "Liberation Mono";
  mono.size = 9;
  dialogs.ExpectFont(mono);
  preview->SBFontTitleClick(preview);
  ASSERT_EQ(Options.Fonts[kTitleFont].Name, "Liberation Mono");
  OptionsOk();
  EXPECT_FALSE(Options.TipsOn);
  EXPECT_EQ(Key("Configuration", "TipsOn"), "0");
  EXPECT_EQ(Key("Configuration", "SaveEditFont"), "1");
  EXPECT_EQ(Key("Font2", "Name"), "Liberation Serif");
  EXPECT_EQ(Options.Fonts[kTitleFont].Name, "Liberation Mono");
  EXPECT_EQ(Key("TitleFont", "Name"), "Liberation Mono");
  EXPECT_EQ(Key("TitleFont", "Size"), "9");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(SettingsProgramTest, TypedValuesOutliveAFontDialogOpenedFromOptions) {
  WriteIni("");
  Make();
  dialogs.ExpectFont(std::nullopt);
  OptionsOk([](TEditCfg& cfg) {
    cfg.PageControl1->SetActivePage(cfg.Find<TTabSheet>("Printing"));
    ProcessPending();
    cfg.wrap8x11->SetFocus();
    ProcessPending();
    controls::SetAsInteger(*cfg.wrap8x11, 40);
    Click(cfg.Button1);  // "Titles", cancelled
    // The editor is active again once the font dialog is gone.
    cfg.FormActivate(&cfg);
    EXPECT_EQ(cfg.wrap8x11->AsInteger(), 40);
  });
  EXPECT_EQ(Key("Configuration", "Wrap8x11"), "40");
  EXPECT_EQ(Options.Wrap8x11, 40);
}

// ---- window places over two runs ----

std::vector<std::string> WindowKeys() {
  std::vector<std::string> keys;
  for (const char* prefix : {"Browse", "Edit", "Shop", "Cal"})
    for (const char* side : {"Left", "Top", "Width", "Height"}) keys.push_back(std::string(prefix) + side);
  return keys;
}

class SettingsWindowsTest : public SettingsProgramTest {};

TEST_F(SettingsWindowsTest, StartAndExitTwiceKeepsEveryPlace) {
  WriteIni(
      "[Configuration]\r\nSaveWindow=1\r\nAutoSave=1\r\nTipsOn=0\r\n"
      "[Window]\r\nBrowseLeft=60\r\nBrowseTop=70\r\nBrowseWidth=632\r\nBrowseHeight=460\r\n"
      "EditLeft=90\r\nEditTop=80\r\nEditWidth=619\r\nEditHeight=471\r\n"
      "ShopLeft=100\r\nShopTop=60\r\nShopWidth=634\r\nShopHeight=452\r\n"
      "CalLeft=20\r\nCalTop=40\r\nCalWidth=275\r\nCalHeight=298\r\n");
  const std::string book = MakeBook("SEARCH.RWZ", testing::SearchRecipes(3));
  std::vector<std::map<std::string, std::string>> runs;
  for (int run = 0; run < 3; ++run) {
    Make({book});
    program->Browser->Show();
    ProcessPending();
    Planning().ShowMealPlanner();
    ProcessPending();
    WhenIdle([&] {
      ProcessPending();
      Click(Editor().CancelBtn);
    });
    program->Browser->Find<TMenuItem>("E1")->Click();
    ProcessPending();
    Stop();
    std::map<std::string, std::string> places;
    for (const std::string& key : WindowKeys()) places[key] = Key("Window", key);
    runs.push_back(places);
  }
  // The first run may settle a place the window manager would not take; after that every
  // run writes what it read.
  for (const std::string& key : WindowKeys()) EXPECT_EQ(runs[2].at(key), runs[1].at(key)) << key;
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// "Save window positions" switched on in a run whose windows were never all shown: those
// keep the place they have in the settings (the defaults here) rather than where a window
// that never showed happens to stand.
TEST_F(SettingsWindowsTest, WindowsNeverShownKeepTheirPlaces) {
  WriteIni("[Configuration]\r\nSaveWindow=0\r\nTipsOn=0\r\n");
  Make({MakeBook("SEARCH.RWZ", testing::SearchRecipes(3))});
  program->Browser->Show();
  ProcessPending();
  OptionsOk([](TEditCfg& cfg) { Click(cfg.CfgSaveWindow); });
  for (WindowSlot slot : {kEditWindow, kShopWindow, kCalWindow}) {
    const std::string prefix = kWindowPrefixes[slot];
    SCOPED_TRACE(prefix);
    EXPECT_EQ(Key("Window", prefix + "Left"), std::to_string(DefaultWindowPlace(slot).Left));
    EXPECT_EQ(Key("Window", prefix + "Top"), std::to_string(DefaultWindowPlace(slot).Top));
  }
  Stop();
}

// ---- window places under a window manager (test app_settings_windows_wm) ----

xcb_atom_t AtomNamed(xcb_connection_t* c, const char* name) {
  X11Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Has the window manager put the frame's outer corner at `corner` (and size the window to
// `size` when one is given), as when a person drags the window there by its title bar and
// by its edge; true once the frame stands there.
bool MoveFrameTo(const TForm& form, QPoint corner, QSize size = {}) {
  SettledX11Placement(form.Widget());  // shown and framed first, as a person sees it
  xcb_connection_t* c = X11Connection();
  constexpr uint32_t kNorthWestGravity = 1, kXGiven = 1u << 8, kYGiven = 1u << 9, kWidthGiven = 1u << 10,
                     kHeightGiven = 1u << 11, kFromPager = 2u << 12;
  xcb_client_message_event_t move{};
  move.response_type = XCB_CLIENT_MESSAGE;
  move.format = 32;
  move.window = static_cast<xcb_window_t>(form.Widget()->winId());
  move.type = AtomNamed(c, "_NET_MOVERESIZE_WINDOW");
  move.data.data32[0] = kNorthWestGravity | kXGiven | kYGiven | kFromPager;
  move.data.data32[1] = static_cast<uint32_t>(corner.x());
  move.data.data32[2] = static_cast<uint32_t>(corner.y());
  if (size.isValid()) {
    move.data.data32[0] |= kWidthGiven | kHeightGiven;
    move.data.data32[3] = static_cast<uint32_t>(size.width());
    move.data.data32[4] = static_cast<uint32_t>(size.height());
  }
  SendCoreEvent(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, move);
  xcb_flush(c);
  const bool there = RunLoopUntil([&] {
    const X11Placement now = ReadX11Placement(form.Widget());
    return now.frame.topLeft() == corner && (!size.isValid() || now.client.size() == size);
  });
  SettledX11Placement(form.Widget());
  return there;
}

QPoint FrameCorner(const TForm& form) { return SettledX11Placement(form.Widget()).frame.topLeft(); }

// The main window (moved and resized), the meal planner and the recipe editor (moved) as a
// person moves them: the settings keep their frames' corners as the window manager shows
// them, the next run opens each frame there, and that run writes the very same places again.
TEST_F(SettingsWindowsTest, MovedWindowsReopenWhereTheyWereLeft) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "needs a window manager (test app_settings_windows_wm)";
  WriteIni("[Configuration]\r\nSaveWindow=1\r\nAutoSave=1\r\nTipsOn=0\r\n");
  const std::string book = MakeBook("SEARCH.RWZ", testing::SearchRecipes(3));
  const std::map<std::string, QPoint> moved = {{"Browse", {328, 287}}, {"Cal", {602, 340}}, {"Edit", {150, 120}}};
  const QSize browseSize(660, 420);
  // One run: shows the three windows, reads where their frames stand, moves them when asked.
  const auto run = [&](bool move) {
    std::map<std::string, QPoint> corners;
    Make({book});
    program->Browser->Show();
    ProcessPending();
    Planning().ShowMealPlanner();
    ProcessPending();
    TForm* planner = MealPlannerForm();
    for (auto [prefix, form] : {std::pair<std::string, TForm*>{"Browse", program->Browser.get()}, {"Cal", planner}}) {
      if (move) {
        EXPECT_TRUE(MoveFrameTo(*form, moved.at(prefix), prefix == "Browse" ? browseSize : QSize())) << prefix;
      }
      corners[prefix] = FrameCorner(*form);
    }
    WhenIdle([&] {
      if (move) {
        EXPECT_TRUE(MoveFrameTo(Editor(), moved.at("Edit")));
      }
      corners["Edit"] = FrameCorner(Editor());
      Click(Editor().CancelBtn);
    });
    program->Browser->Find<TMenuItem>("E1")->Click();
    Stop();
    return corners;
  };
  const auto saved = [&] {
    std::map<std::string, std::string> places;
    for (const std::string& key : WindowKeys()) places[key] = Key("Window", key);
    return places;
  };
  run(true);
  const std::map<std::string, std::string> first = saved();
  for (const auto& [prefix, corner] : moved) {
    EXPECT_EQ(first.at(prefix + "Left"), std::to_string(corner.x())) << prefix;
    EXPECT_EQ(first.at(prefix + "Top"), std::to_string(corner.y())) << prefix;
  }
  EXPECT_EQ(first.at("BrowseWidth"), std::to_string(browseSize.width()));
  EXPECT_EQ(first.at("BrowseHeight"), std::to_string(browseSize.height()));
  const std::map<std::string, QPoint> reopened = run(false);
  for (const auto& [prefix, corner] : moved) EXPECT_EQ(reopened.at(prefix), corner) << prefix;
  EXPECT_EQ(saved(), first);
}

// A printout's previewer moved by the person: the previewer made at start-up, never shown,
// does not write its start-up place over it at the end, and the next run's printout shows
// its frame where the person left it.
TEST_F(SettingsWindowsTest, ThePreviewReopensWhereItWasLeft) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "needs a window manager (test app_settings_windows_wm)";
  WriteIni("[Configuration]\r\nTipsOn=0\r\n");
  const std::string book = MakeBook("SEARCH.RWZ", testing::SearchRecipes(3));
  const std::string report = folders.Data("shown.rpt");
  {
    reports::TReportFiler filer(nullptr);
    filer.StreamMode = reports::smFile;
    filer.FileName = report;
    filer.OnPrint = [](reports::TBaseReport* r) { r->PrintLn("Bean Soup"); };
    filer.Execute();
  }
  const QPoint left(210, 95);
  const auto preview = [&](bool move) {
    QPoint corner;
    Make({book});
    program->Browser->Show();
    ProcessPending();
    WhenModal<TJMPreviewForm>([&](TJMPreviewForm& form) {
      if (move) {
        EXPECT_TRUE(MoveFrameTo(form, left));
      }
      corner = FrameCorner(form);
      Click(form.SBDone);
    });
    ThePrintLinks().ShowPreview(report);
    Stop();
    return corner;
  };
  preview(true);
  EXPECT_EQ(Key("Window", "PreviewLeft"), std::to_string(left.x()));
  EXPECT_EQ(Key("Window", "PreviewTop"), std::to_string(left.y()));
  EXPECT_EQ(Key("Window", "PreviewWidth"), std::to_string(kPreviewWidth));
  EXPECT_EQ(preview(false), left);
}

// ---- a settings folder that cannot be written ----

// The settings folder on a read-only mount, which holds for root too. The test runs itself
// again through tests/app/ui/run_readonly_settings.sh, which mounts the folder in a private
// mount namespace and names it in BRIMVALE_READONLY_SETTINGS; there the program is driven.
class ReadOnlySettingsTest : public SettingsProgramTest {
 protected:
  // Runs this test once more on the read-only folder; its exit status.
  int RunOnReadOnlyFolder() {
    WriteIni("[Configuration]\r\nTipsOn=1\r\nAutoSave=0\r\n");
    return testing::RunThisTestOnReadOnlyFolder(folders.Ini());
  }
};

TEST_F(ReadOnlySettingsTest, AChangeThatCannotBeSavedIsToldOnceWithTheFile) {
  const char* folder = std::getenv("BRIMVALE_READONLY_SETTINGS");
  if (folder == nullptr) {
    const int code = RunOnReadOnlyFolder();
    if (code == 77) GTEST_SKIP() << "no read-only mount can be made here (see the run's SKIP line)";
    EXPECT_EQ(code, 0) << "the run on the read-only settings folder failed";
    return;
  }
  ::setenv("BRIMVALE_CONFIG", folder, 1);
  const std::string ini = std::string(folder) + "/BRIMVALE.INI";
  auto fileText = [&ini] {
    std::ifstream in(ini, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = fileText();
  ASSERT_NE(before.find("TipsOn=1"), std::string::npos);
  StartWith(testing::SearchRecipes(3));
  // Ctrl+D, "Show Tips on Startup" off (and "AutoSave on Exit" on, so that the end saves
  // again), OK: told once, with the file.
  std::string why = WindowsErrorText(WindowsErrorFromErrno(EROFS));
  ASSERT_FALSE(why.empty());
  if (why.back() == '.') why.pop_back();
  dialogs.ExpectMessage("The settings cannot be saved: " + ini + " cannot be written (" + why +
                            ").\rChanges made now last only until Brimvale ends.",
                        DialogResult::OK);
  WhenModal<TEditCfg>([](TEditCfg& cfg) {
    Click(cfg.cfgtips);
    Click(cfg.CfgAutoSave);
    Click(cfg.OKBtn);
  });
  PressKey('D', ssCtrl);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_FALSE(Options.TipsOn);  // the change holds for the run
  // File > Exit: nothing more is said.
  dialogs.ExpectMessage("Exit Brimvale?", DialogResult::Yes);
  WhenIdle([this] { program->Browser->MainMenu1->FindItem("Exit1")->Click(); });
  program->Run();
  program->Finish();
  program.reset();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(fileText(), before);
}

}  // namespace
}  // namespace app
