// The configuration editor driven headless: it shows the settings file, a change on
// every page is written by OK, Cancel writes nothing and puts the controls back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/settings.h"
#include "app/ui/editcfg.h"
#include "controls/ui/picture_field.h"
#include "platform/base/profile.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/dialogs_qt.h"
#include "platform/ui/x11_focus.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/app/app_folders.h"
#include "tests/platform/ui/xdotool_input.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

class EditCfgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folders.Data("BOOK1.RWZ"), std::ios::binary) << "x";
    std::ofstream(folders.Data("VELL16.CAT"), std::ios::binary) << "Soup\r\n";
    std::ofstream(folders.Data("SERVINGS.LST"), std::ios::binary) << "Servings\r\n";
    std::ofstream(folders.Ini(), std::ios::binary)
        << "[Configuration]\r\nCookBook=BOOK1.RWZ\r\nInitialOrder=1\r\nWrap3x5=50\r\n"
           "[Report]\r\nTMargin=0.75\r\n";
    editor = std::make_unique<TEditCfg>(nullptr);
    editor->LoadConfiguration({});
  }
  std::string Key(const char* section, const char* key) {
    return GetPrivateProfileString(section, key, "<missing>", kSettingsFile);
  }
  void Page(const char* name) {
    editor->PageControl1->SetActivePage(editor->Find<TTabSheet>(name));
    ProcessPending();
  }
  // Replaces a field's text as the user does.
  void TypeInto(TWinControl* field, const std::string& text) {
    field->SetFocus();
    ProcessPending();
    TypeText(text);
  }

  testing::AppFolders folders;
  ScriptedDialogs dialogs;
  std::unique_ptr<TEditCfg> editor;
};

TEST_F(EditCfgTest, ShowsTheSettingsOnFourPages) {
  EXPECT_EQ(editor->Caption(), "Configuration Editor");
  EXPECT_EQ(editor->PageControl1->PageCount(), 4);
  EXPECT_EQ(editor->cfgTheFileblockName->AsString(), folders.Data("BOOK1.RWZ"));
  EXPECT_EQ(editor->cfgBrowserOrder->ItemIndex(), 1);
  EXPECT_EQ(editor->cfgEngorNot->ItemIndex(), 0);
  EXPECT_EQ(editor->wrap3x5->AsInteger(), 50);
  EXPECT_FLOAT_EQ(float(editor->tmargin->AsFloat()), 0.75f);
  EXPECT_FLOAT_EQ(float(editor->tweakleft->AsFloat()), 0.15f);
  EXPECT_TRUE(editor->cfgtips->Checked());
  EXPECT_EQ(editor->zipit->Caption(), "ZIP files when closing");
  EXPECT_EQ(editor->CfgSaveWindow->Caption(), "Save Window Settings ");
  for (TCheckBox* box : editor->NutrientBoxes) {
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Checked());
  }
  EXPECT_EQ(editor->NutrientBoxes.back()->Caption(), "Chol");
  // A heading the user named shows its "&" as it is, not as an accelerator.
  storage::ThirdKeyHeading = "R&D";
  WhenIdle([&] {
    EXPECT_EQ(editor->cfgprintcat->Caption(), "Print Category/R&&D");
    for (const char* page : {"General", "Printing", "Cards", "Nutrition"}) {
      Page(page);
      CaptureToPng(editor.get(), std::string("editcfg_") + page);
    }
    Click(editor->CancelBtn);
  });
  EXPECT_EQ(editor->ShowModal(), mrCancel);
}

TEST_F(EditCfgTest, OkWritesAChangeFromEveryPage) {
  WhenIdle([&] {
    Page("General");
    Click(editor->zipit);
    editor->cfgEngorNot->SetFocus();
    PressKey(VK_DOWN);  // Metric
    Page("Printing");
    Click(editor->rpttypecheck);
    TypeInto(editor->CfgSubtitle, "Family favourites");
    Page("Cards");
    TypeInto(editor->wrap4x6, "44");
    Page("Nutrition");
    Click(editor->NutrientBoxes.back(), 8, 8);  // on the box itself
    Click(editor->OKBtn);
  });
  ASSERT_TRUE(editor->ShowConfigurationEditor());
  EXPECT_EQ(Key("Configuration", "ZipOnExit"), "1");
  EXPECT_EQ(Key("Configuration", "MeasurementSystem"), "1");
  EXPECT_EQ(Key("Report", "Type"), "1");
  EXPECT_EQ(Key("Configuration", "SubTitle"), "Family favourites");
  EXPECT_EQ(Key("Configuration", "Wrap4x6"), "44");
  EXPECT_EQ(Key("Configuration", "Chol"), "0");
  EXPECT_EQ(Key("Configuration", "Water"), "1");
  // Untouched values are written as they were read.
  EXPECT_EQ(Key("Configuration", "Wrap3x5"), "50");
  EXPECT_EQ(Key("Report", "TMargin"), "0.75");
  EXPECT_EQ(Key("Configuration", "InitialOrder"), "1");
  EXPECT_TRUE(Options.ZipOnExit);
  EXPECT_TRUE(storage::ZipSettings.ZipOnClose);
  EXPECT_FALSE(USMeasures());
}

// A line-break column stays in the range the previewer keeps (10-66): a paste outside it
// or of no number is refused with a beep, and a value that never passed the field's check
// is not saved.
TEST_F(EditCfgTest, TheLineBreakColumnsStayInTheirRange) {
  int beeps = 0;
  WhenIdle([&] {
    Page("Printing");
    const int before = BeepCount();
    for (const char* pasted : {"0", "9", "67", "abc", "12.5"}) {
      SetClipboardText(pasted);
      editor->wrap8x11->SetFocus();
      ProcessPending();
      PressKey('V', ssCtrl);
      EXPECT_EQ(editor->wrap8x11->AsInteger(), 66) << pasted;
    }
    beeps = BeepCount() - before;
    Page("Cards");
    SetClipboardText("42\r\n");
    editor->wrap3x5->SetFocus();
    ProcessPending();
    PressKey('V', ssCtrl);
    EXPECT_EQ(editor->wrap3x5->AsInteger(), 42);
    // OK with a value outside the range reports it and stays: nothing is written.
    controls::SetAsInteger(*editor->wrap4x6, 5);
    dialogs.ExpectMessage("Value is not within required range", DialogResult::OK);
    Click(editor->OKBtn);
    ProcessPending();
    EXPECT_EQ(editor->ModalResult, mrNone);
    EXPECT_EQ(Key("Configuration", "Wrap4x6"), "<missing>");
    controls::SetAsInteger(*editor->wrap4x6, 30);
    Click(editor->OKBtn);
  });
  ASSERT_TRUE(editor->ShowConfigurationEditor());
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(beeps, 5);
  EXPECT_EQ(Key("Configuration", "Wrap8x11"), "66");
  EXPECT_EQ(Key("Configuration", "Wrap3x5"), "42");
  EXPECT_EQ(Key("Configuration", "Wrap4x6"), "30");
  EXPECT_EQ(Options.Wrap8x11, 66);
}

TEST_F(EditCfgTest, CancelWritesNothingAndPutsTheControlsBack) {
  const std::string before = ReadWholeFile(folders.Ini());
  WhenIdle([&] {
    Click(editor->CfgAutoSave);
    Click(editor->Cvt2Gals);
    Page("Cards");
    Click(editor->pml3x5, 8, 8);
    EXPECT_TRUE(editor->pml3x5->Checked());
    Page("Nutrition");
    Click(editor->NutrientBoxes.front(), 8, 8);
    EXPECT_FALSE(editor->NutrientBoxes.front()->Checked());
    PressKey(VK_ESCAPE);
  });
  EXPECT_FALSE(editor->ShowConfigurationEditor());
  EXPECT_EQ(ReadWholeFile(folders.Ini()), before);
  EXPECT_FALSE(editor->CfgAutoSave->Checked());
  EXPECT_FALSE(editor->Cvt2Gals->Checked());
  EXPECT_FALSE(editor->pml3x5->Checked());
  EXPECT_TRUE(editor->NutrientBoxes.front()->Checked());
  EXPECT_FALSE(Options.AutoSave);
}

TEST_F(EditCfgTest, GallonsAndCansExcludeEachOtherAndUsdaIsRefused) {
  Click(editor->Cvt2Gals);
  Click(editor->c10box);
  EXPECT_FALSE(editor->Cvt2Gals->Checked());
  EXPECT_TRUE(editor->c10box->Checked());
  Click(editor->Cvt2Gals);
  EXPECT_FALSE(editor->c10box->Checked());

  dialogs.ExpectOpenFile(folders.Data("usda.rwz"))
      .ExpectMessage("USDA.RWZ is the nutritional database and\rcan't be assigned as the default cookbook.",
                     DialogResult::OK)
      .ExpectOpenFile(folders.Data("Other.RWZ"));
  Click(editor->Button3);
  EXPECT_EQ(editor->cfgTheFileblockName->AsString(), folders.Data("BOOK1.RWZ"));
  Click(editor->Button3);
  EXPECT_EQ(editor->cfgTheFileblockName->AsString(), folders.Data("Other.RWZ"));

  // A missing name and an empty one (which names the cookbook's folder, no sound) are
  // not found: said under the name looked for last, the cookbook's folder (the data
  // folder for a book named without one) in front of a relative name only.
  const std::string bells = "Gl\xF6" "ckchen l\xE4" "uten.wav", nowhere = "/no/such/folder/" + bells;
  const struct {
    std::string book, typed, shown;
  } missing[] = {{folders.Data("BOOK1.RWZ"), "missing.wav", folders.data.path() + "/missing.wav"},
                 {folders.Data("BOOK1.RWZ"), "", folders.data.path() + "/"},
                 {"BOOK1.RWZ", bells, folders.Data(bells)},
                 {folders.Data("BOOK1.RWZ"), nowhere, nowhere}};
  for (const auto& c : missing) {
    storage::CookbookPath = c.book;
    editor->wavfile->SetText(c.typed);
    dialogs.ExpectMessage(c.shown + "\r not found...", DialogResult::OK);
    Click(editor->Button9);
    EXPECT_EQ(dialogs.Pending(), 0u) << "\"" << c.typed << "\"";
  }
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
}

// The focus going to another window of the program (a message box over the editor) and
// coming back, as often as the window manager flips the activation, leaves a bad value in
// its field unchecked, as a switch to another application does; moving on within the
// editor still reports it, once.
TEST_F(EditCfgTest, FocusInAnotherWindowLeavesABadValueUnchecked) {
  WhenIdle([&] {
    Page("Printing");
    editor->wrap8x11->SetFocus();
    ASSERT_TRUE(RunLoopUntil([&] { return editor->wrap8x11->Focused(); }));
    editor->wrap8x11->SelectAll();
    TypeText("5");
    QMessageBox box(QMessageBox::Information, "", "Elsewhere", QMessageBox::Ok, editor->Widget());
    box.show();
    for (int flip = 0; flip < 3; ++flip) {
      box.activateWindow();
      ASSERT_TRUE(RunLoopUntil([&] { return box.isActiveWindow(); }));
      ProcessPending();
      editor->Widget()->activateWindow();
      ASSERT_TRUE(RunLoopUntil([&] { return QApplication::activeWindow() == editor->Widget() && editor->wrap8x11->Focused(); }));
      ProcessPending();
    }
    EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.Shown().size() << " shown: " << dialogs.Shown().front();
    box.hide();
    dialogs.ExpectMessage("Value is not within required range", DialogResult::OK);
    PressKey(VK_TAB);
    ProcessPending();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(editor->wrap8x11->Focused());
    editor->ModalResult = mrCancel;
  });
  EXPECT_FALSE(editor->ShowConfigurationEditor());
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
}

// The program's own message boxes, each counted and answered once the window manager has
// made it active, as a person answers it; the scripted answers come back afterwards.
class AnsweredBoxes {
 public:
  explicit AnsweredBoxes(DialogService& after) : after_(after) {
    SetDialogService(&real_);
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr || !box->isVisible()) continue;
        // Marked on the box itself: a new box may take the place of one gone.
        if (!box->property(kCounted).isValid()) {
          box->setProperty(kCounted, true);
          texts_.push_back(box->text().toStdString());
          box->activateWindow();
        }
        if (box->isActiveWindow()) box->done(QMessageBox::Ok);
      }
    });
    timer_.start();
  }
  ~AnsweredBoxes() {
    timer_.stop();
    SetDialogService(&after_);
  }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  DialogService& after_;
  QtDialogs real_;
  QTimer timer_;
  std::vector<std::string> texts_;
  static constexpr const char* kCounted = "brimvaleCounted";
};

// Under a window manager (test app_editcfg_errors_wm), with the program's own message
// boxes taking the focus as a person's do: a line-break column out of its range, left by
// Tab, is reported in one box, and Cancel leaves the editor with the value still there.
TEST_F(EditCfgTest, UnderAWindowManagerOneValueOneReportAndCancelLeaves) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "needs a window manager on X11 (test app_editcfg_errors_wm)";
  AnsweredBoxes boxes(dialogs);
  // An editor that Cancel could not leave (or a step that failed) is ended after a while,
  // for the test to go on.
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [&] {
    if (editor->Visible()) editor->ModalResult = mrAbort;
  });
  WhenIdle([&] {
    giveUp.start(30000);
    ASSERT_TRUE(RunLoopUntil([&] { return QApplication::activeWindow() == editor->Widget(); }, 15000));
    Page("Printing");
    editor->wrap8x11->SetFocus();
    ASSERT_TRUE(RunLoopUntil([&] { return editor->wrap8x11->Focused(); }));
    editor->wrap8x11->SelectAll();
    TypeText("5");
    PressKey(VK_TAB);
    // The report comes and goes and the field has the focus back.
    ASSERT_TRUE(RunLoopUntil(
        [&] {
          return !boxes.Texts().empty() && QApplication::activeWindow() == editor->Widget() &&
                 editor->wrap8x11->Focused();
        },
        15000));
    ProcessPending();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Value is not within required range"});
    EXPECT_EQ(editor->wrap8x11->AsInteger(), 5);
    // A person's click: the window system's events between the press and the release.
    MouseDown(editor->CancelBtn, 10, 10);
    ProcessPending();
    MouseUp(editor->CancelBtn, 10, 10);
    giveUp.start(3000);
  });
  EXPECT_EQ(editor->ShowModal(), mrCancel) << "Cancel did not leave the editor";
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

// The editor walked on the desktop as a person walks it: keys and clicks through the X
// server, each page in turn, left by OK (clicked or Enter), Escape and Cancel with good and
// bad values; the settings file is read back after each time.
class EditCfgWalkWm : public EditCfgTest {
 protected:
  void SetUp() override {
    if (PlatformName() != "xcb") GTEST_SKIP() << "needs a window manager on X11 (test app_editcfg_errors_wm)";
    if (OnPath("xdotool").empty()) GTEST_SKIP() << "xdotool (scripts/packages/app.list)";
    EditCfgTest::SetUp();
  }
  // Runs the editor as "Defaults/Options" does, with `work` done once the editor is the
  // active window; an editor `work` did not end is ended for the test to go on (false).
  bool Run(const std::function<void()>& work) {
    bool reached = false;
    WhenIdle([&] {
      auto active = [&] { return QApplication::activeWindow() == editor->Widget(); };
      if (!RunLoopUntil(active, 15000))
        RunTool({"xdotool", "windowactivate", "--sync", std::to_string(editor->Widget()->winId())});
      EXPECT_TRUE(RunLoopUntil(active)) << "the editor never became active";
      EXPECT_TRUE(WaitForPlacement(editor->Widget())) << "the editor was never placed";
      work();
      reached = true;
      if (editor->ModalResult == mrNone) {
        ADD_FAILURE() << "the editor is still open";
        editor->ModalResult = mrAbort;
      }
    });
    const bool ok = editor->ShowConfigurationEditor();
    EXPECT_TRUE(reached);
    return ok;
  }
  // The page by its tab's accelerator.
  void PageByKey(const char* key, const char* name) {
    Keys({key});
    ASSERT_TRUE(RunLoopUntil([&] { return editor->PageControl1->ActivePage() == editor->Find<TTabSheet>(name); }))
        << name;
  }
  void ClickOn(TControl* c) { ClickAt(c, 8, c->Height() / 2); }
  // Replaces a field's text by keys, as a person selects it all and types.
  void Retype(TWinControl* field, const std::string& text) {
    ClickOn(field);
    ASSERT_TRUE(RunLoopUntil([&] { return field->Focused(); })) << field->Name();
    Keys({"Home", "shift+End"});
    Type(text);
  }
  // Where the activation and the server's focus are, for a failed wait's message.
  std::string FocusState() const {
    auto name = [](const QWidget* w) {
      if (w == nullptr) return std::string("none");
      return std::string(w->metaObject()->className()) + " " + std::to_string(w->winId()) +
             (w->isVisible() ? " shown" : " hidden");
    };
    const QWindow* focus = QGuiApplication::focusWindow();
    std::string s = "active " + name(QApplication::activeWindow()) + ", editor " + name(editor->Widget()) +
                    ", server focus " + std::to_string(ServerFocusWindow()) + ", Qt focus " +
                    (focus != nullptr ? std::to_string(focus->winId()) : "none");
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) s += "; shown " + name(w);
    return s;
  }
  // Waits for the report of a bad value to come and go and for the editor to be active
  // again with the focus on `field` (when given), the editor still open.
  void ExpectReportedAndKept(const AnsweredBoxes& boxes, size_t reports, TWinControl* field) {
    EXPECT_TRUE(RunLoopUntil(
        [&] {
          return boxes.Texts().size() >= reports && QApplication::activeWindow() == editor->Widget() &&
                 (field == nullptr || field->Focused());
        },
        15000))
        << (field != nullptr ? field->Name() : "") << ": " << boxes.Texts().size() << " reports; " << FocusState();
    ProcessPending();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>(reports, "Value is not within required range"));
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(editor->ModalResult, mrNone);
    ++checks;
  }
  void ExpectFile(const std::string& bytes, const char* when) {
    EXPECT_EQ(ReadWholeFile(folders.Ini()), bytes) << when;
    ++checks;
  }
  struct Written {
    const char* section;
    const char* key;
    const char* value;
  };
  void ExpectKeys(const std::vector<Written>& keys) {
    for (const Written& w : keys) {
      EXPECT_EQ(Key(w.section, w.key), w.value) << w.section << "." << w.key;
      ++checks;
    }
  }

  int checks = 0;
};

// Escape and Cancel leave with nothing written whatever was changed on the four pages (a bad
// value among them); OK clicked or Enter with a bad value reports it once each time, keeps
// the editor and writes nothing; OK with good values writes every change.
TEST_F(EditCfgWalkWm, EveryPageEveryWayOut) {
  AnsweredBoxes boxes(dialogs);
  const std::string original = ReadWholeFile(folders.Ini());
  auto changeEveryPage = [&] {
    PageByKey("alt+g", "General");
    ClickOn(editor->zipit);
    Retype(editor->wavfile, "bell.wav");
    Keys({"alt+q", "alt+j"});  // no accelerator: types nothing
    EXPECT_EQ(editor->wavfile->Text(), "bell.wav");
    PageByKey("alt+p", "Printing");
    ClickOn(editor->AutoSize);
    Retype(editor->tmargin, "1.25");
    PageByKey("alt+i", "Cards");
    ClickOn(editor->pml3x5);
    Retype(editor->wrap3x5, "44");
    PageByKey("alt+n", "Nutrition");
    ClickOn(editor->NutrientBoxes.front());
  };

  // Escape, then Cancel with a bad value: nothing written, the boxes as they were.
  EXPECT_FALSE(Run([&] {
    changeEveryPage();
    Keys({"Escape"});
  }));
  ExpectFile(original, "after Escape");
  EXPECT_FALSE(Run([&] {
    changeEveryPage();
    PageByKey("alt+p", "Printing");
    Retype(editor->wrap8x11, "0");
    ClickOn(editor->CancelBtn);
  }));
  ExpectFile(original, "after Cancel");
  EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
  ++checks;
  for (TCheckBox* box : {editor->zipit, editor->AutoSize, editor->pml3x5}) EXPECT_FALSE(box->Checked()) << box->Name();
  EXPECT_TRUE(editor->NutrientBoxes.front()->Checked());
  EXPECT_EQ(editor->wavfile->Text(), "");
  EXPECT_EQ(editor->wrap8x11->AsInteger(), 66);
  EXPECT_EQ(editor->wrap3x5->AsInteger(), 50);
  checks += 7;

  // OK with "Line break column" at 0: clicked, then by Enter, then by Enter from another
  // page's field (a bad value out of sight); each time one report and nothing written.
  // Mended, the value and every other change are written.
  EXPECT_TRUE(Run([&] {
    changeEveryPage();
    PageByKey("alt+p", "Printing");
    Retype(editor->wrap8x11, "0");
    ClickOn(editor->OKBtn);
    ExpectReportedAndKept(boxes, 1, editor->wrap8x11);
    ExpectFile(original, "after OK clicked");
    Keys({"Return"});
    ExpectReportedAndKept(boxes, 2, editor->wrap8x11);
    ExpectFile(original, "after Enter");
    Retype(editor->wrap8x11, "40");
    PageByKey("alt+i", "Cards");
    Retype(editor->wrap4x6, "99");
    PageByKey("alt+g", "General");
    ExpectReportedAndKept(boxes, 3, nullptr);  // leaving the field by the page change
    Keys({"Return"});
    ExpectReportedAndKept(boxes, 4, editor->wrap4x6);  // its page comes up
    EXPECT_EQ(editor->PageControl1->ActivePage(), editor->Find<TTabSheet>("Cards"));
    ExpectFile(original, "after Enter with 99 out of sight");
    Retype(editor->wrap4x6, "60");
    Keys({"Return"});
  }));
  EXPECT_EQ(boxes.Texts().size(), 4u);
  ExpectKeys({{"Configuration", "ZipOnExit", "1"},
              {"Configuration", "Wavfile", "bell.wav"},
              {"Configuration", "AutoSize", "1"},
              {"Report", "TMargin", "1.25"},
              {"Configuration", "Pml3x5", "1"},
              {"Configuration", "Wrap3x5", "44"},
              {"Configuration", "Wrap8x11", "40"},
              {"Configuration", "Wrap4x6", "60"},
              {"Configuration", "Water", "0"},
              {"Configuration", "Chol", "1"},
              {"Configuration", "InitialOrder", "1"}});

  // Reopened, the editor shows what was written; OK without a change writes it again as it is.
  const std::string written = ReadWholeFile(folders.Ini());
  EXPECT_TRUE(Run([&] {
    EXPECT_TRUE(editor->AutoSize->Checked());
    EXPECT_EQ(editor->wrap8x11->AsInteger(), 40);
    EXPECT_EQ(editor->wrap4x6->AsInteger(), 60);
    checks += 3;
    ClickOn(editor->OKBtn);
  }));
  ExpectFile(written, "after OK without a change");
  std::cout << "[ walk ] " << checks << " checks, " << boxes.Texts().size() << " reports\n";
}

// The keys of each kind of control: a dropped-down list takes its own Enter and Escape (the
// editor stays) and leaves by Tab; Space presses a check box, arrows choose among the
// justification buttons; Enter from a button's focus is OK.
TEST_F(EditCfgWalkWm, KeysOfEveryKindOfControl) {
  AnsweredBoxes boxes(dialogs);
  const std::string original = ReadWholeFile(folders.Ini());
  auto dropped = [](TComboBox* box) { return RunLoopUntil([&] { return box->DroppedDown(); }); };
  auto closed = [](TComboBox* box) { return RunLoopUntil([&] { return !box->DroppedDown(); }); };
  EXPECT_TRUE(Run([&] {
    PageByKey("alt+g", "General");
    ClickOn(editor->zipit);
    ASSERT_TRUE(RunLoopUntil([&] { return editor->zipit->Checked(); }));
    Keys({"space"});
    EXPECT_FALSE(editor->zipit->Checked());
    Keys({"space"});
    ++checks;
    // Measurement: the list chooses "Metric" by its Enter, then closes by Escape.
    ClickOn(editor->cfgEngorNot);
    ASSERT_TRUE(dropped(editor->cfgEngorNot));
    Keys({"Down", "Return"});
    EXPECT_TRUE(closed(editor->cfgEngorNot));
    EXPECT_EQ(editor->cfgEngorNot->ItemIndex(), 1);
    Keys({"F4"});
    ASSERT_TRUE(dropped(editor->cfgEngorNot));
    Keys({"Escape"});
    EXPECT_TRUE(closed(editor->cfgEngorNot));
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(editor->ModalResult, mrNone);
    checks += 4;
    // Initial order: "Name" chosen in the list, which Tab then leaves for the next field.
    ClickOn(editor->cfgBrowserOrder);
    ASSERT_TRUE(dropped(editor->cfgBrowserOrder));
    Keys({"Up"});
    Keys({"Tab"});
    EXPECT_TRUE(closed(editor->cfgBrowserOrder));
    EXPECT_TRUE(RunLoopUntil([&] { return !editor->cfgBrowserOrder->Focused(); })) << "Tab stayed in the box";
    checks += 2;
    PageByKey("alt+p", "Printing");
    ClickOn(editor->PrepCenter);
    Keys({"Down"});
    EXPECT_TRUE(editor->PrepRight->Checked());
    EXPECT_FALSE(editor->PrepCenter->Checked());
    ++checks;
    Keys({"Return"});
  }));
  EXPECT_TRUE(boxes.Texts().empty());
  ExpectKeys({{"Configuration", "ZipOnExit", "1"},
              {"Configuration", "MeasurementSystem", "1"},
              {"Configuration", "InitialOrder", "0"},
              {"Configuration", "PrepLeft", "0"},
              {"Configuration", "PrepCenter", "0"},
              {"Configuration", "PrepRight", "1"}});
  EXPECT_NE(ReadWholeFile(folders.Ini()), original);
  std::cout << "[ walk ] " << checks << " checks\n";
}

}  // namespace
}  // namespace app
