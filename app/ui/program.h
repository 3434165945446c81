// The program block: hands the cookbook store its services, fills the data folder,
// creates the forms in order while the about box shows the load meter, reads the
// settings where the configuration editor is made, runs the message loop with the main
// window and, at the end, saves the settings when asked to and frees the forms.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace app {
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

  // Creates every form and reads the settings (`args` without the program's name).
  void Create(const std::vector<std::string>& args);
  // Runs the message loop until the main window closes or the program is ended.
  void Run();
  // Saves the settings when "AutoSave on Exit" is on, frees the forms, stops the trace.
  void Finish();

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

 private:
  void ConnectEditor();
  void PlaceMainWindow();
  bool finished_ = false;
};

// The whole program: Qt started, the Qt dialogs installed, Create, Run, Finish.
int RunProgram(int argc, char** argv);

}  // namespace app
