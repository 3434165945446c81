// The small dialogs other parts fill and show: the about box (also the splash screen
// while the program starts), the picture box, "How Many?", the message box without
// buttons, the print status line and the "Rebuild Status" window.
#pragma once

#include <memory>
#include <string>

#include "app/ui/trace_form.h"
#include "platform/ui/image.h"
#include "platform/ui/input_hold.h"
#include "platform/ui/stdctrls.h"
#include "storage/cookbook/cookbook_services.h"

namespace controls {
class TOvcController;
class TOvcMeter;
}  // namespace controls

namespace app {

inline constexpr const char* kVersionText = "Brimvale V5.09f/32";

class TAboutBox : public TTraceForm {
 public:
  explicit TAboutBox(platform::TComponent* owner);
  platform::TPanel* Panel1;
  platform::TImage* ProgramIcon;
  platform::TLabel* ProductName;
  platform::TLabel* Version;
  platform::TLabel* Slogan;
  platform::TLabel* Maker;
  platform::TLabel* Address;
  platform::TLabel* WebAddress;
  platform::TLabel* TotalMem;
  platform::TLabel* AvailMem;
  platform::TButton* OKButton;
  controls::TOvcMeter* loadmeter;
  controls::TOvcController* OvcController1;

  void FormActivate(platform::TObject* Sender);
  // The splash: OK hidden, caption "Loading...", meter shown at 0 %, shown at once.
  void BeginSplash();
  void SetLoadPercent(int percent);
  // Back to the about box: meter hidden, OK shown, hidden; `finished` gives the caption
  // "About Brimvale".
  void EndSplash(bool finished);
};

class TPictureBox : public TTraceForm {
 public:
  explicit TPictureBox(platform::TComponent* owner);
  platform::TImage* PictureImage;
  void FormActivate(platform::TObject* Sender);
  void FormDeactivate(platform::TObject* Sender);
  // Loads the picture, sizes the client area to it and captions the form with the file
  // name; false when the file is no picture.
  bool LoadPicture(const std::string& fileName);
};

class THowManyDlg : public TTraceForm {
 public:
  explicit THowManyDlg(platform::TComponent* owner);
  platform::TLabel* Title1;
  platform::TLabel* Title3;
  platform::TLabel* Label1;
  platform::TButton* Serving1Button;
  platform::TButton* Serving2Button;
  platform::TButton* CancelBtn;
};

class Tmsgbox : public TTraceForm {
 public:
  explicit Tmsgbox(platform::TComponent* owner);
  platform::TPanel* msg;
};

class TPrintStatusForm : public TTraceForm {
 public:
  explicit TPrintStatusForm(platform::TComponent* owner);
  platform::TPanel* Panel1;
  platform::TLabel* Label1;
};

// The "Rebuild Status" window.
class TStatForm : public TTraceForm {
 public:
  explicit TStatForm(platform::TComponent* owner);
  ~TStatForm() override;
  platform::TLabel* Label1;
  platform::TLabel* Label2;
  platform::TLabel* Label3;
  controls::TOvcMeter* pctcomplete;
  platform::TBitBtn* BitBtn1;
  controls::TOvcController* OvcController1;

  void BitBtn1Click(platform::TObject* Sender);

  // The window as the cookbook store's rebuild progress view.
  storage::RebuildProgressView& Progress() { return progress_; }

 private:
  class ProgressView : public storage::RebuildProgressView {
   public:
    explicit ProgressView(TStatForm& form) : form_(form) {}
    // Meter hidden, caption set, the title on the first line, labels centred, shown.
    void Show(const std::string& caption, const std::string& title) override;
    void SetLabels(const std::string& keyLine, const std::string& readLine,
                   const std::string& writtenLine) override;
    // Lets waiting messages run; true once "Stop" was pressed.
    bool StopPressed() override;
    // Meter shown again, window closed.
    void Hide() override;

   private:
    TStatForm& form_;
  };
  ProgressView progress_{*this};
  bool stopped_ = false;
  // The other windows, held while the progress shows: nothing reaches the files in work.
  std::unique_ptr<platform::TInputHold> hold_;
};

}  // namespace app
