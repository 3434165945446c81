// The cookbook information dialog over the store's information-file routines.
#include "app/ui/cookbookform.h"

#include "controls/ui/controller.h"
#include "controls/ui/picture_field.h"
#include "platform/base/dialogs.h"
#include "platform/base/exception.h"
#include "platform/base/winfile.h"
#include "storage/cookbook/cookbook_info.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"

namespace app {

using namespace platform;

namespace {

// The open cookbook's full name, as opening it resolved it.
std::string BookName() { return storage::ResolveCookbookName(storage::CookbookPath); }

}  // namespace

// The event names are put in the table before LoadLayout runs, and the entry-field classes are
// registered before the layout creates the picture field cat2.
Tcookbookform::Tcookbookform(TComponent* owner) : TForm(owner) {
  controls::RegisterEntryFieldClasses();
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  Events().Add<TNotifyEvent>("FormHide", [this](TObject* s) { FormHide(s); });
  Events().Add<TNotifyEvent>("Button1Click", [this](TObject* s) { Button1Click(s); });
  LoadLayout("COOKBOOKFORM");
  Label1 = Find<TLabel>("Label1");
  cat2 = Find<controls::TOvcPictureField>("cat2");
  label3 = Find<TLabel>("label3");
  Label2 = Find<TLabel>("Label2");
  Memo1 = Find<TMemo>("Memo1");
  Memo2 = Find<TMemo>("Memo2");
  Button1 = Find<TButton>("Button1");
  OvcController1 = Find<controls::TOvcController>("OvcController1");
}

void Tcookbookform::FormActivate(TObject*) {
  // loaded_ is cleared only by FormHide, so the file is read on the first activation of each
  // showing.
  if (loaded_) return;
  loaded_ = true;
  Memo1->Lines().Clear();
  const std::string name = BookName();
  if (FileExists(storage::CookbookInfoFileName(name))) {
    const storage::CookbookInfo info = storage::LoadCookbookInfo(name);
    // A load problem is only shown as a warning: whatever notes and heading came back are still
    // put in the dialog.
    if (!info.Problem.empty())
      Dialogs().MessageBox(info.Problem, "", MessageKind::Warning, MessageButtons::OK);
    Memo1->Lines().Assign(info.Notes);
    cat2->SetText(info.Heading);
  } else {
    // With no information file the heading gets the default text and the focus, and the notes stay
    // empty from the Clear above.
    cat2->SetText(storage::kDefaultThirdKeyHeading);
    cat2->SetFocus();
  }
}

void Tcookbookform::FormHide(TObject*) { loaded_ = false; }

void Tcookbookform::Button1Click(TObject*) {
  const std::string name = BookName();
  // A failed save throws with the file's name before the dialog is closed, so what was typed is
  // still there to try again.
  if (!storage::SaveCookbookInfo(name, Memo1->Lines().Items(), cat2->Text()))
    throw Exception("Cannot create file " + storage::CookbookInfoFileName(name));
  if (Modal()) ModalResult = mrOk;
  else Hide();
}

}  // namespace app
