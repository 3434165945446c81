// The program block: lets a later copy hand over to the running one (single_instance.h),
// hands the cookbook store its services, fills the data folder, creates the forms while
// the about box shows the load meter (load_meter.h), reads the settings where the
// configuration editor is made, plays the start-up sound, runs the message loop with the
// main window and, at the end, saves the settings when asked to and frees the forms.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {
class TForm;
}

namespace app {
class LoadMeter;
class Teditdlg;
class Tingorder;
class TCatForm;
class TColCfg;

class TBrowser;
class TAboutBox;
class Ttips;
class THowManyDlg;
class TPrintStatusForm;
class TStatForm;
class Tmsgbox;
class TPictureBox;
class TEditCfg;

class Program {
 public:
  Program();
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Creates every form and reads the settings (`args` without the program's name). The
  // about box is the splash meanwhile; it is hidden again whatever happens.
  void Create(const std::vector<std::string>& args);
  // The configured start-up sound, as app/sound.h finds it; silent on any failure.
  void PlayStartupSound();
  // Runs the message loop until the main window closes or the program is ended.
  void Run();
  // Saves the settings when "AutoSave on Exit" is on, frees the forms, stops the trace.
  void Finish();
  // The session ended from outside (a signal, the window system gone): the main window
  // closes as File > Exit closes it, nothing asked, then Finish. An open editor's unsaved
  // changes are dropped (nobody confirmed them). With the window system gone the process
  // ends under the loops still running (a question's, a modal form's): the files are
  // written, but no form is freed under its loop.
  void EndSession();

  std::unique_ptr<TBrowser> Browser;
  std::unique_ptr<TAboutBox> AboutBox;
  std::unique_ptr<Ttips> Tips;
  std::unique_ptr<TEditCfg> EditCfg;
  std::unique_ptr<THowManyDlg> HowManyDlg;
  std::unique_ptr<TPrintStatusForm> PrintStatusForm;
  std::unique_ptr<TStatForm> StatForm;
  std::unique_ptr<Tmsgbox> MsgBox;
  std::unique_ptr<TPictureBox> PictureBox;
  std::unique_ptr<Teditdlg> EditDlg;
  std::unique_ptr<Tingorder> IngOrder;
  std::unique_ptr<TCatForm> CatForm;
  std::unique_ptr<TColCfg> ColCfg;
  // The splash's load meter, with the percentages it went through.
  std::unique_ptr<LoadMeter> Meter;

 private:
  void CreateForms(const std::vector<std::string>& args);
  // Tells the meter about the forms made since the last call.
  void MeterFormsMade();
  void ConnectEditor();
  void PlaceMainWindow();
  void WriteEndFiles();
  bool finished_ = false;
  std::vector<const platform::TForm*> metered_;
};

// The whole program: Qt started; a later copy asks the running one to come forward and
// ends with success; else the Qt dialogs installed, Create, the start-up sound, Run,
// Finish. SIGTERM, SIGHUP and the X connection lost end it through EndSession.
int RunProgram(int argc, char** argv);

}  // namespace app
