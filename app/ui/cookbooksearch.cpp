#include "app/ui/cookbooksearch.h"

#include "app/cookbook_search.h"
#include "app/ui/browser.h"
#include "app/ui/criteria_entry.h"
#include "app/ui/search_links.h"
#include "app/ui/search_walk.h"
#include "app/ui/small_dialogs.h"
#include "controls/ui/meter.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "storage/cookbook/cookbook_state.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* kCriteriaCaption = "COOKBOOK Search Filter Criteria";
constexpr const char* kStopped = "Search stopped...";
constexpr const char* kNoMatches = "No matches found...";

void Say(const std::string& text) { Dialogs().MessageBox(text, "", MessageKind::Information, MessageButtons::OK); }

std::string CannotCreateResults() {
  return "Unable to create output file (" + DataDir() + "\rRESULTS.TXT)\rCheck that path exists and try again...";
}

}  // namespace

Tcookbooksearch::Tcookbooksearch(TComponent* owner) : TTraceForm(owner, "cookbooksearch") {
  Events().Add<TNotifyEvent>("OKBtnClick", [this](TObject* s) { OKBtnClick(s); });
  Events().Add<TNotifyEvent>("CancelBtnClick", [this](TObject* s) { CancelBtnClick(s); });
  LoadLayout("COOKBOOKSEARCH");
  Memo1 = Find<TMemo>("Memo1");
  OKBtn = Find<TButton>("OKBtn");
  CancelBtn = Find<TButton>("CancelBtn");
}

void Tcookbooksearch::CancelBtnClick(TObject*) { cancelled_ = true; }

// The dialog is made once and shown again and again: the control it last had the focus on
// is not kept. After a search through the criteria form the window manager may hand the
// hidden dialog a late activation that focuses "Cancel", and Return would then cancel.
void Tcookbooksearch::Open() {
  SetActiveControl(OKBtn);
  ShowModal();
}

void Tcookbooksearch::OKBtnClick(TObject*) {
  cancelled_ = false;
  ModalResult = mrOk;
  TBrowser* w = Browser();
  TStatForm* progress = ProgressForm ? ProgressForm() : nullptr;
  if (w == nullptr || progress == nullptr) return;
  SearchCriteria& criteria = SearchRecipe();
  if (CriteriaReset()) {
    criteria = BlankCriteria();
    zippedToo_ = false;
    CriteriaReset() = false;
  }
  // Here the criteria's "Marked" box reads "Zipped": its tick stays this search's own and
  // never becomes the "Marked" of the next Find or Filter.
  const bool markedOnly = criteria.MarkedOnly;
  criteria.MarkedOnly = zippedToo_;
  const CriteriaAnswer answer = EnterCriteria(*w, criteria, {kCriteriaCaption, true});
  zippedToo_ = criteria.MarkedOnly;
  criteria.MarkedOnly = markedOnly;
  if (answer.Reset) CriteriaReset() = true;
  if (!answer.Ok) return;
  // "Zipped" only widens the search: with nothing else asked for, nothing is searched.
  SearchCriteria asked = criteria;
  asked.MarkedOnly = false;
  CookbookSearchResult result;
  if (CriteriaBlank(asked)) {
    result.ResultsWritten = WriteResultsHeading(ResultsFilePath());
  } else {
    WalkCommandsOff off(*w);
    // The window's meter follows each book from 0 to 100.
    SearchCriteria zipped = asked;
    zipped.MarkedOnly = zippedToo_;
    result = SearchAcrossCookbooks(zipped, &progress->Progress(), [progress](int percent) {
      progress->pctcomplete->SetPercent(percent);
      progress->pctcomplete->Show();
    });
  }
  if (storage::CookbookFileBlock == nullptr) {
    Dialogs().MessageBox("Unable to reopen " + storage::CookbookPath + ", try restarting...", "",
                         MessageKind::Error, MessageButtons::OK);
    Application().Terminate();
    return;
  }
  if (!CriteriaBlank(asked)) w->RefreshBrowser();
  if (!result.ResultsWritten) {
    Say(CannotCreateResults());
    return;
  }
  if (result.Stopped) Say(kStopped);
  else if (result.Matches == 0) Say(kNoMatches);
  else if (ShowResults) ShowResults(kResultsFileName);
}

}  // namespace app
