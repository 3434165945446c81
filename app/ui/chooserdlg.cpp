// The chooser (see chooserdlg.h).
#include "app/ui/chooserdlg.h"

#include "app/trace.h"
#include "platform/base/dialogs.h"
#include "storage/util/shortstring.h"

namespace app {

using namespace platform;

Tchooserdlg::Tchooserdlg(TComponent* owner) : TForm(owner) {
  TEventTable& e = Events();
  e.Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  e.Add<TNotifyEvent>("FormDestroy", [](TObject*) {});  // written by the destructor
  e.Add<TNotifyEvent>("OKBtnClick", [this](TObject* s) { OKBtnClick(s); });
  LoadLayout("CHOOSERDLG");
  Label1 = Find<TLabel>("Label1");
  ingname = Find<TLabel>("ingname");
  Label2 = Find<TLabel>("Label2");
  Label3 = Find<TLabel>("Label3");
  // r1..r10 land in Choices[0]..Choices[9].
  for (size_t i = 0; i < Choices.size(); ++i) Choices[i] = Find<TRadioButton>("r" + std::to_string(i + 1));
  OKBtn = Find<TButton>("OKBtn");
  CancelBtn = Find<TButton>("CancelBtn");
  BitBtn1 = Find<TBitBtn>("BitBtn1");
}

Tchooserdlg::~Tchooserdlg() { TraceDestroying("ChooserDlg"); }

void Tchooserdlg::SetChoices(const std::vector<std::string>& captions) {
  // Captions past the tenth are ignored; buttons without one get a blank caption.
  for (size_t i = 0; i < Choices.size(); ++i) Choices[i]->SetCaption(i < captions.size() ? captions[i] : "");
}

// The first checked button counts: r3 checked gives 3.
int Tchooserdlg::Chosen() const {
  for (size_t i = 0; i < Choices.size(); ++i)
    if (Choices[i]->Checked()) return int(i) + 1;
  return 0;
}

// Every showing starts with nothing checked, and a caption of only blanks hides its button too.
void Tchooserdlg::FormActivate(TObject*) {
  for (TRadioButton* r : Choices) {
    r->SetChecked(false);
    r->SetVisible(!storage::TrimBlanks(r->Caption()).empty());
  }
}

void Tchooserdlg::OKBtnClick(TObject*) {
  // With nothing checked the dialog stays open; mrOk is set only after a choice.
  if (Chosen() == 0) {
    Dialogs().MessageBox("Please choose an item before clicking OK.", "", MessageKind::Information,
                         MessageButtons::OK);
    return;
  }
  ModalResult = mrOk;
}

}  // namespace app
