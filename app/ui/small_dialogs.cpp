// The small dialogs (see small_dialogs.h).
#include "app/ui/small_dialogs.h"

#include "controls/ui/controller.h"
#include "controls/ui/meter.h"
#include "platform/base/paths.h"
#include "reports/report_bitmap.h"

namespace app {

using namespace platform;

namespace {

// Registers the meter and image classes that the about box, picture box and status form layouts
// make; each of these constructors calls it before LoadLayout.
void RegisterDialogClasses() {
  controls::RegisterMeterClasses();
  RegisterImageClass();
}

}  // namespace

// ---- about box and splash ----

TAboutBox::TAboutBox(TComponent* owner) : TTraceForm(owner, "AboutBox") {
  RegisterDialogClasses();
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  LoadLayout("ABOUTBOX");
  Panel1 = Find<TPanel>("Panel1");
  ProgramIcon = Find<TImage>("ProgramIcon");
  ProductName = Find<TLabel>("ProductName");
  Version = Find<TLabel>("Version");
  Slogan = Find<TLabel>("Slogan");
  Maker = Find<TLabel>("Maker");
  Address = Find<TLabel>("Address");
  WebAddress = Find<TLabel>("WebAddress");
  TotalMem = Find<TLabel>("TotalMem");
  AvailMem = Find<TLabel>("AvailMem");
  OKButton = Find<TButton>("OKButton");
  loadmeter = Find<controls::TOvcMeter>("loadmeter");
  OvcController1 = Find<controls::TOvcController>("OvcController1");
}

// The two memory labels are blanked but kept showing on each activation.
void TAboutBox::FormActivate(TObject*) {
  Version->SetCaption(kVersionText);
  TotalMem->SetCaption("");
  AvailMem->SetCaption("");
  TotalMem->Show();
  AvailMem->Show();
}

void TAboutBox::BeginSplash() {
  OKButton->Hide();
  SetCaption("Loading...");
  loadmeter->Show();
  // The meter starts at 0 each time the splash begins.
  loadmeter->SetPercent(0);
  // The program reads no events while it starts: the splash must be painted as it shows.
  ShowPainted();
}

void TAboutBox::SetLoadPercent(int percent) {
  loadmeter->SetPercent(percent);
  // Repainting at once matters for the same reason as ShowPainted: no events are read during
  // start-up, so a queued paint would not show the new percent.
  loadmeter->Repaint();
}

void TAboutBox::EndSplash(bool finished) {
  loadmeter->Hide();
  OKButton->Show();
  TForm::Hide();
  // The caption becomes the about title only when loading finished; otherwise it stays
  // "Loading...".
  if (finished) SetCaption("About Brimvale");
}

// ---- picture box ----

TPictureBox::TPictureBox(TComponent* owner) : TTraceForm(owner, "PictureBox") {
  RegisterDialogClasses();
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  Events().Add<TNotifyEvent>("FormDeactivate", [this](TObject* s) { FormDeactivate(s); });
  LoadLayout("PICTUREBOX");
  PictureImage = Find<TImage>("PictureImage");
}

// The picture fills the client area only while the box is active; deactivating returns it to its
// own bounds.
void TPictureBox::FormActivate(TObject*) { PictureImage->SetAlign(TAlign::alClient); }

void TPictureBox::FormDeactivate(TObject*) { PictureImage->SetAlign(TAlign::alNone); }

// Bitmaps are read by the program's own reader; other picture files (and bitmap forms it
// does not read) by the window layer's.
bool TPictureBox::LoadPicture(const std::string& fileName) {
  // The program's bitmap reader is tried first, with an OS-form path; when it answers nothing, the
  // window layer's loader is tried, and false comes back only when both fail.
  if (auto bmp = reports::TReportBitmap::LoadFromFile(ToOsPath(fileName))) {
    TBitmap bitmap(bmp->Width(), bmp->Height());
    bitmap.Canvas().StretchDIBits(TRect{0, 0, bmp->Width(), bmp->Height()}, bmp->Bits());
    PictureImage->Assign(bitmap);
  } else if (!PictureImage->LoadFromFile(fileName)) {
    return false;
  }
  // The image and the client area take the picture's size, so the box fits the picture exactly.
  PictureImage->SetBounds(0, 0, PictureImage->PictureWidth(), PictureImage->PictureHeight());
  SetClientSize(PictureImage->PictureWidth(), PictureImage->PictureHeight());
  SetCaption(fileName);
  return true;
}

// ---- how many ----

THowManyDlg::THowManyDlg(TComponent* owner) : TTraceForm(owner, "HowManyDlg") {
  LoadLayout("HOWMANYDLG");
  Title1 = Find<TLabel>("Title1");
  Title3 = Find<TLabel>("Title3");
  Label1 = Find<TLabel>("Label1");
  Serving1Button = Find<TButton>("Serving1Button");
  Serving2Button = Find<TButton>("Serving2Button");
  CancelBtn = Find<TButton>("CancelBtn");
}

// ---- message box ----

Tmsgbox::Tmsgbox(TComponent* owner) : TTraceForm(owner, "MsgBox") {
  LoadLayout("MSGBOX");
  msg = Find<TPanel>("msg");
}

// ---- print status ----

TPrintStatusForm::TPrintStatusForm(TComponent* owner) : TTraceForm(owner, "PrintStatusForm") {
  LoadLayout("PRINTSTATUSFORM");
  Panel1 = Find<TPanel>("Panel1");
  Label1 = Find<TLabel>("Label1");
}

// ---- rebuild status ----

TStatForm::TStatForm(TComponent* owner) : TTraceForm(owner, "StatForm") {
  RegisterDialogClasses();
  Events().Add<TNotifyEvent>("BitBtn1Click", [this](TObject* s) { BitBtn1Click(s); });
  LoadLayout("STATFORM");
  Label1 = Find<TLabel>("Label1");
  Label2 = Find<TLabel>("Label2");
  Label3 = Find<TLabel>("Label3");
  pctcomplete = Find<controls::TOvcMeter>("pctcomplete");
  BitBtn1 = Find<TBitBtn>("BitBtn1");
  OvcController1 = Find<controls::TOvcController>("OvcController1");
}

TStatForm::~TStatForm() = default;

// The flag is read by StopPressed and reset by ProgressView::Show.
void TStatForm::BitBtn1Click(TObject*) { stopped_ = true; }

void TStatForm::ProgressView::Show(const std::string& caption, const std::string& title) {
  // Each showing starts with the stop flag clear, the meter hidden and all three labels centred
  // and blank, with the title in Label1.
  form_.stopped_ = false;
  form_.pctcomplete->Hide();
  form_.SetCaption(caption);
  for (TLabel* l : {form_.Label1, form_.Label2, form_.Label3}) {
    l->SetAlignment(TAlignment::taCenter);
    l->SetCaption("");
  }
  form_.Label1->SetCaption(title);
  // One input hold is made on first showing and kept until Hide releases it.
  if (!form_.hold_) form_.hold_ = std::make_unique<TInputHold>(&form_);
  form_.TForm::Show();
  // Pending messages are handled so the form is painted before the work begins.
  Application().ProcessMessages();
}

void TStatForm::ProgressView::SetLabels(const std::string& keyLine, const std::string& readLine,
                                        const std::string& writtenLine) {
  form_.Label1->SetCaption(keyLine);
  form_.Label2->SetCaption(readLine);
  form_.Label3->SetCaption(writtenLine);
}

bool TStatForm::ProgressView::StopPressed() {
  // Messages are handled here so that a click on the stop button reaches BitBtn1Click; either that
  // flag or an abort result stops the work.
  Application().ProcessMessages();
  return form_.stopped_ || form_.ModalResult == mrAbort;
}

void TStatForm::ProgressView::Hide() {
  // The meter is shown again and ModalResult reset to mrNone, so the next run does not see an old
  // abort as a stop request.
  form_.pctcomplete->Show();
  form_.Close();
  form_.ModalResult = mrNone;
  form_.hold_.reset();
}

}  // namespace app
