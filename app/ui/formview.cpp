/*
 * Shows a text file in a read-only viewer window, prints it, and turns a double-clicked result
 * line into the matching recipe in the main browser. The one live TFormView is kept in a
 * file-scope pointer that the constructor sets, the destructor clears and FormView() returns.
 * ShowFile sets the viewer's file name, shows the window and runs FormActivate, which copies the
 * browser list's font and opens the viewer. Printing rereads the file from disk through a report
 * callback, and the double-click path may switch cookbooks, rebuild the browser list and move it
 * to the found recipe.
 */
#include "app/ui/formview.h"

#include <fstream>

#include "app/program_state.h"
#include "app/search_result_open.h"
#include "app/ui/browser.h"
#include "app/ui/printout_turn.h"
#include "controls/browser/fvc_browser.h"
#include "controls/ui/controller.h"
#include "platform/base/dialogs.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "reports/printer_report.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "widgets/ui/viewer.h"

namespace app {

using namespace platform;

namespace {

// Matched anywhere in the viewed path after upper-casing it, so any letter case of this name
// qualifies a file for double-click opening.
constexpr const char* kResultsName = "RESULTS.TXT";
TFormView* viewerForm = nullptr;
constexpr char kEndOfText = 0x1A;

// Only ASCII a to z are changed; every other byte is kept as it is.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// The file's lines (CR LF or LF; a Ctrl-Z ends the text); false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(ToOsPath(path), std::ios::binary);
  if (!in) return false;
  std::string line;
  // Reading stops at the first Ctrl-Z or at end of file. A CR is dropped only right before an LF,
  // so a lone CR stays inside its line. For example "A\r\nB" gives {"A", "B"}, and "A\n" gives
  // just {"A"}, because an empty final piece is not added.
  for (char c; in.get(c) && c != kEndOfText;) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return true;
}

void Tell(const std::string& text, MessageKind kind = MessageKind::Information) {
  Dialogs().MessageBox(text, "", kind, MessageButtons::OK);
}

}  // namespace

// The viewer classes and the handlers are registered first, then the layout is loaded and its
// controls are found by name. From here on, this form is the one FormView() returns.
TFormView::TFormView(TComponent* owner) : TTraceForm(owner, "FormView") {
  widgets::RegisterViewerClasses();
  TEventTable& e = Events();
  e.Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  e.Add<TNotifyEvent>("E1Click", [this](TObject* s) { E1Click(s); });
  e.Add<TNotifyEvent>("Print1Click", [this](TObject* s) { Print1Click(s); });
  e.Add<TNotifyEvent>("FViewDblClick", [this](TObject* s) { FViewDblClick(s); });
  LoadLayout("FORMVIEW");
  FView = Find<widgets::TOvcTextFileViewer>("FView");
  OvcController1 = Find<controls::TOvcController>("OvcController1");
  MainMenu1 = Find<TMainMenu>("MainMenu1");
  File1 = Find<TMenuItem>("File1");
  Print1 = Find<TMenuItem>("Print1");
  E1 = Find<TMenuItem>("E1");
  viewerForm = this;
}

// The global is cleared only if it still points at this form, so a viewer registered later is not
// lost.
TFormView::~TFormView() {
  FormDestroy(this);
  if (viewerForm == this) viewerForm = nullptr;
}

TFormView* FormView() { return viewerForm; }

// Only the name, size and style come from the browser list, so the viewer keeps its own colour.
// With no browser the font is left unchanged.
void TFormView::FormActivate(TObject*) {
  SetCaption(FView->FileName());
  if (TBrowser* w = Browser()) {
    TFont font = FView->Font();
    const TFont& list = w->FvcBrowser1->Font();
    font.Name = list.Name;
    font.SetSize(list.Size());
    font.Style = list.Style;
    FView->SetFont(font);
  }
  if (!FView->IsOpen()) FView->SetIsOpen(true);
}

void TFormView::FormDestroy(TObject*) {
  if (FView != nullptr && FView->IsOpen()) FView->SetIsOpen(false);
}

void TFormView::ShowFile(const std::string& path) {
  // A list removed since its command was enabled: said in words, and no empty viewer.
  if (!FileExists(path)) {
    Tell("Unable to open " + path, MessageKind::Warning);
    return;
  }
  FView->SetFileName(path);
  // When the viewer is closed, it is opened instead by the FormActivate call below, after Show.
  if (FView->IsOpen()) FView->SetIsOpen(true);
  Show();
  FormActivate(this);
  BringToFront();
}

void TFormView::E1Click(TObject*) { Close(); }

void TFormView::Print1Click(TObject*) {
  // The printout turn is held for the whole print. When the turn is refused, no printer setup is
  // offered.
  const TPrintoutTurn turn;
  if (turn.Refused()) return;
  if (!Dialogs().PrintSetup()) return;
  reports::TPrinterReport report(nullptr);
  // The callback reads the file from disk, not from the viewer's contents.
  report.OnPrint = [this](reports::TBaseReport* r) { CpReportPrint(r); };
  report.Execute();
}

void TFormView::CpReportPrint(reports::TBaseReport* Report) {
  std::vector<std::string> lines;
  if (!ReadLines(FView->FileName(), lines)) {
    Tell("Unable to open " + FView->FileName() + " for printing...");
    return;
  }
  if (TBrowser* w = Browser()) {
    const TFont& font = w->FvcBrowser1->Font();
    Report->SetFont(font.Name, font.Size());
  }
  for (const std::string& line : lines) {
    // A new page starts before a line only when no line is left on the current one.
    if (Report->LinesLeft() <= 0) Report->NewPage();
    Report->PrintLn(line);
  }
}

void TFormView::FViewDblClick(TObject*) {
  if (Upper(FView->FileName()).find(kResultsName) == std::string::npos) return;
  TBrowser* w = Browser();
  if (w == nullptr) return;
  // The list lets go of the cookbook before a switch closes it (a repaint meanwhile would
  // read the closed file) and starts over on whichever cookbook is open afterwards.
  const ResultTarget target =
      OpenResultLine(FView->CaretLineText(), [w] { w->FvcBrowser1->AttachBrowseList(nullptr); });
  if (storage::CookbookFileBlock == nullptr) {
    // Neither the result's cookbook nor the one before could be opened.
    Tell("Unable to reopen " + storage::CookbookPath + ", try restarting...", MessageKind::Error);
    Application().Terminate();
    return;
  }
  // A null list means OpenResultLine ran the detach callback, so the list is rebuilt on whichever
  // cookbook is now open.
  if (w->FvcBrowser1->BrowseList() == nullptr) {
    if (storage::SortKeyNr == 4) {
      // With SortKeyNr 4, a ReturnKeyNr of 2 gives key 2, and a ReturnKeyNr of 0 or 5 gives key 1.
      storage::SortKeyNr = ReturnKeyNr >= 1 && ReturnKeyNr <= 3 ? ReturnKeyNr : 1;
      w->FilterOff->Hide();
    }
    // The new list's first row becomes the current recipe; the result's is kept.
    const storage::TRecipeRec found = storage::CurRecipe;
    w->RefreshBrowser();
    storage::CurRecipe = found;
  }
  // When the result did not open, the rebuilt list stays as it is. A failed reopen is reported as
  // an error and other outcomes as information.
  if (target.Outcome != ResultOpen::Opened) {
    Tell(target.Message, target.Outcome == ResultOpen::ReopenFailed ? MessageKind::Error : MessageKind::Information);
    return;
  }
  // The key is built from the current recipe for the list's own key number and paired with the
  // result's reference. The row-changed handler is then run as if the person had moved the row.
  w->FvcBrowser1->GoToKey(storage::BuildBrowserKey(storage::CurRecipe, w->FvcBrowser1->KeyNr()), target.Reference);
  w->FvcBrowser1RowChanged(w);
  w->BringToFront();
}

}  // namespace app
