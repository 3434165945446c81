// The results viewer: a text file (the search results, the cookbook comparison) in a
// read-only viewer in the main window's list font. Double-clicking a result line opens
// its cookbook when it is another one and goes to the recipe; the file can be printed.
#pragma once

#include <string>

#include "app/ui/trace_form.h"
#include "platform/ui/menus.h"

namespace controls {
class TOvcController;
}
namespace reports {
class TBaseReport;
}
namespace widgets {
class TOvcTextFileViewer;
}

namespace app {

class TFormView : public TTraceForm {
 public:
  explicit TFormView(platform::TComponent* owner);
  ~TFormView() override;

  widgets::TOvcTextFileViewer* FView;
  controls::TOvcController* OvcController1;
  platform::TMainMenu* MainMenu1;
  platform::TMenuItem* File1;
  platform::TMenuItem* Print1;
  platform::TMenuItem* E1;

  // Caption from the file name, the list's font, the file opened when it is not.
  void FormActivate(platform::TObject* Sender);
  void FormDestroy(platform::TObject* Sender);
  void E1Click(platform::TObject* Sender);
  // Printer setup; on OK the file is printed.
  void Print1Click(platform::TObject* Sender);
  // Prints the file's lines, a new page whenever one is full.
  void CpReportPrint(reports::TBaseReport* Report);
  // Opens the recipe of the line under the caret (results files only).
  void FViewDblClick(platform::TObject* Sender);

  // Shows `path` (a full name), reading it again when it was open.
  void ShowFile(const std::string& path);
};

// The form global (set while the viewer exists).
TFormView* FormView();

}  // namespace app
