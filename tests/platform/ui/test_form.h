// The test form of the window-layer tests: built from the TESTFORM layout, with handlers
// bound by name, and the TESTDIALOG form it opens modally.
#pragma once

#include <string>
#include <vector>

#include "platform/base/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace platform::test {

// Registers the layout folder under the source tree once, when either form class is first built.
// The static flag stops later forms from adding the folder again.
inline void UseSourceLayouts() {
  static bool added = false;
  if (!added) AddFormLayoutFolder(BRIMVALE_SOURCE_DIR "/tests/platform/ui/layouts");
  added = true;
}

class TTestDialog : public TForm {
 public:
  explicit TTestDialog(TComponent* owner) : TForm(owner) {
    UseSourceLayouts();
    LoadLayout("TESTDIALOG");
    // Controls exist only after LoadLayout, so ValueEdit is looked up after the load.
    ValueEdit = Find<TEdit>("ValueEdit");
  }
  TEdit* ValueEdit;
};

class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* owner) : TForm(owner) {
    UseSourceLayouts();
    // Every handler is registered before LoadLayout, because the layout binds events by name and
    // an unknown name stops the load.
    Events().Add<TNotifyEvent>("NameEditChange", [this](TObject*) { ++nameChanges; });
    // The key is passed by reference and logged before it is changed. Setting it to 0 drops the
    // character, and any other value replaces it.
    Events().Add<TKeyPressEvent>("NameEditKeyPress", [this](TObject*, char& key) {
      log.push_back(std::string("edit:") + key);
      if (key == '#') key = 0;  // refused
      if (key == '~') key = '-';  // replaced
    });
    Events().Add<TKeyPressEvent>("FormKeyPress", [this](TObject*, char& key) {
      log.push_back(std::string("form:") + key);
      // The form's handler runs before the edit's, so a key cleared here is never seen by the
      // edit.
      if (key == '!') key = 0;  // the form takes it first
    });
    Events().Add<TNotifyEvent>("MarkedClick", [this](TObject*) { log.push_back("marked"); });
    Events().Add<TNotifyEvent>("OkClick", [this](TObject*) { log.push_back("ok"); });
    Events().Add<TNotifyEvent>("ExitClick", [this](TObject*) { log.push_back("exit"); });
    Events().Add<TNotifyEvent>("MoreClick", [this](TObject*) {
      // The dialog is owned by this form and runs its own modal loop. Its result and ValueEdit
      // text are read after ShowModal returns.
      TTestDialog dialog(this);
      int result = dialog.ShowModal();
      StatusPanel->SetCaption(result == mrOk ? "More: " + dialog.ValueEdit->Text() : "More cancelled");
    });
    Events().Add<TNotifyEvent>("AskClick", [this](TObject*) {
      DialogResult r = Dialogs().MessageBox("Save changes?", "", MessageKind::Confirmation, MessageButtons::YesNo);
      StatusPanel->SetCaption(r == DialogResult::Yes ? "Saved" : "Not saved");
    });
    LoadLayout("TESTFORM");
    // Fields are filled only after the layout is loaded, because Find looks up controls the load
    // created.
    NameEdit = Find<TEdit>("NameEdit");
    CategoryCombo = Find<TComboBox>("CategoryCombo");
    NotesMemo = Find<TMemo>("NotesMemo");
    MarkedCheck = Find<TCheckBox>("MarkedCheck");
    USRadio = Find<TRadioButton>("USRadio");
    MetricRadio = Find<TRadioButton>("MetricRadio");
    ItemsList = Find<TListBox>("ItemsList");
    OkButton = Find<TButton>("OkButton");
    CancelButton = Find<TButton>("CancelButton");
    MoreButton = Find<TButton>("MoreButton");
    AskButton = Find<TButton>("AskButton");
    StatusPanel = Find<TPanel>("StatusPanel");
    Tabs = Find<TTabSet>("Tabs");
  }

  TEdit* NameEdit;
  TComboBox* CategoryCombo;
  TMemo* NotesMemo;
  TCheckBox* MarkedCheck;
  TRadioButton* USRadio;
  TRadioButton* MetricRadio;
  TListBox* ItemsList;
  TButton* OkButton;
  TButton* CancelButton;
  TButton* MoreButton;
  TButton* AskButton;
  TPanel* StatusPanel;
  TTabSet* Tabs;
  // nameChanges counts NameEditChange events. The log records keys and clicks in the order they
  // arrive.
  int nameChanges = 0;
  std::vector<std::string> log;
};

}  // namespace platform::test
