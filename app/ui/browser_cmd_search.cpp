// The main window's filter, find, replace, cookbook search, results and glossary commands.
//
// Filter, find and replace take their criteria through the recipe editor and then walk
// the cookbook in name order with the progress window up. While a walk runs, every
// command that could change the cookbook (or start another walk) is off and the list
// takes no input; the progress window's "Stop" ends the walk.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/cookbook_search.h"
#include "app/program_state.h"
#include "app/recipe_search.h"
#include "app/ui/browser.h"
#include "app/ui/criteria_entry.h"
#include "app/ui/editdlg.h"
#include "app/ui/search_links.h"
#include "app/ui/small_dialogs.h"
#include "controls/browser/fvc_browser.h"
#include "controls/ui/meter.h"
#include "platform/base/dialogs.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

using namespace platform;

namespace {

constexpr int16_t kFilterKey = 4;
constexpr const char* kFilterCaption = "Filter Criteria";
constexpr const char* kFindCaption = "Find What?";
constexpr const char* kReplaceCaption = "Enter Search Criteria for the Replace (one field only)?";
constexpr const char* kFilterProgress = "Filter Search";
constexpr const char* kFindProgress = "Search Progress...";
constexpr const char* kReplaceTitle = "Replace";
constexpr const char* kReplacePrompt = "Replace with:";
constexpr const char* kReplaceAll = "One replacement made, replace all?";
constexpr const char* kMatchesLabel = "Number of matches=";
constexpr const char* kNotFound = "Not Found...";
constexpr const char* kNoMore = "No more occurrences found.";
constexpr const char* kNoneFound = "No occurrences found.";
constexpr const char* kReplacementsMade = " Replacements made";
constexpr auto kMessageInterval = std::chrono::milliseconds(20);

// Menu items and controls that could change the cookbook or start another walk.
constexpr const char* kWalkMenuItems[] = {
    "New1", "Open1", "SaveAs1", "Delete1", "CookbookInfo1", "Import1", "Search1", "Replace1", "FindNext1",
    "Filter1", "CookbookSearch1", "Mark1", "MarkAll1", "ClearMarks1", "MarkUnMark1", "Order1", "Rebuild1",
    "ReformatRecipeMnu", "CheckforDuplicateRecipes1", "PKZIPacookbook1", "Unzipacookbook1"};
constexpr const char* kWalkControls[] = {"SpeedButton1", "SpeedButton2", "SaveAsButton", "DeleteButton",
                                         "SpeedButton6", "SpeedButton8", "SpeedButton17", "SpeedButton9",
                                         "SpeedButton10", "SpeedButton11", "FilterOff", "FvcBrowser1", "Tabs"};

// The criteria and the last match of this run.
struct SearchState {
  SearchCriteria Criteria = BlankCriteria();
  int32_t LastRef = 0;
  std::string LastKey;
};
SearchState& State() {
  static SearchState state;
  return state;
}

void Say(const std::string& text) {
  Dialogs().MessageBox(text, "", MessageKind::Information, MessageButtons::OK);
}
bool Ask(const std::string& text) {
  return Dialogs().MessageBox(text, "", MessageKind::Confirmation, MessageButtons::YesNo) == DialogResult::Yes;
}

// The commands that could change the cookbook off for the time of a walk, each back
// to what it was afterwards.
class WalkCommandsOff {
 public:
  explicit WalkCommandsOff(TBrowser& w) : w_(w) {
    w.DisableBookCommands();
    for (const char* name : kWalkMenuItems)
      if (TMenuItem* item = w.TryFind<TMenuItem>(name)) {
        items_.push_back({item, item->Enabled()});
        item->SetEnabled(false);
      }
    for (const char* name : kWalkControls)
      if (TControl* control = w.TryFind<TControl>(name)) {
        controls_.push_back({control, control->Enabled()});
        control->SetEnabled(false);
      }
  }
  ~WalkCommandsOff() {
    for (auto& [item, enabled] : items_) item->SetEnabled(enabled);
    for (auto& [control, enabled] : controls_) control->SetEnabled(enabled);
    w_.EnableBookCommands();
  }
  WalkCommandsOff(const WalkCommandsOff&) = delete;
  WalkCommandsOff& operator=(const WalkCommandsOff&) = delete;

 private:
  TBrowser& w_;
  std::vector<std::pair<TMenuItem*, bool>> items_;
  std::vector<std::pair<TControl*, bool>> controls_;
};

// The progress window over a walk: the meter, the match count and "Stop".
class WalkWindow {
 public:
  WalkWindow(TStatForm& form, const std::string& caption) : form_(form) {
    form.Progress().Show(caption, "");
    form.pctcomplete->SetPercent(0);
    form.pctcomplete->Show();
    form.Label2->SetCaption(kMatchesLabel + std::string("0"));
  }
  ~WalkWindow() { form_.Progress().Hide(); }
  WalkWindow(const WalkWindow&) = delete;
  WalkWindow& operator=(const WalkWindow&) = delete;

  // After each recipe: false once "Stop" was pressed. Waiting messages run every few
  // milliseconds rather than after every recipe, which would slow a long walk down.
  bool Step(int32_t visited, int32_t total, int32_t matches) {
    form_.pctcomplete->SetPercent(total > 0 ? int(int64_t(visited) * 100 / total) : 0);
    if (matches != shownMatches_) {
      shownMatches_ = matches;
      form_.Label2->SetCaption(kMatchesLabel + std::to_string(matches));
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastMessages_ < kMessageInterval) return true;
    lastMessages_ = now;
    return !form_.Progress().StopPressed();
  }
  SearchProgress Callback() {
    return [this](int32_t v, int32_t t, int32_t m) { return Step(v, t, m); };
  }

 private:
  TStatForm& form_;
  int32_t shownMatches_ = 0;
  std::chrono::steady_clock::time_point lastMessages_{};
};

TStatForm* ProgressWindow() {
  return TheSearchLinks().ProgressForm ? TheSearchLinks().ProgressForm() : nullptr;
}

// The list at `ref` under the key in use.
void ShowRecipe(TBrowser& w, const storage::TRecipeRec& recipe, int32_t ref) {
  w.FvcBrowser1->GoToKey(storage::BuildBrowserKey(recipe, storage::SortKeyNr), ref);
  w.FvcBrowser1RowChanged(&w);
}

void SetFindNext(TBrowser& w, bool enabled) {
  if (TMenuItem* item = w.TryFind<TMenuItem>("FindNext1")) item->SetEnabled(enabled);
}

void ReplaceAll(TBrowser& w, TStatForm& progress, const std::string& replacement) {
  SearchResult result;
  {
    WalkCommandsOff off(w);
    WalkWindow walk(progress, kFindProgress);
    result = ReplaceMatches(State().Criteria, replacement, [] { return Ask(kReplaceAll); }, walk.Callback());
  }
  for (const std::string& error : result.Errors) Say(error);
  w.FvcBrowser1->RefreshPage();
  w.FvcBrowser1RowChanged(&w);
  if (result.Outcome != SearchOutcome::Done) return;
  if (result.Matches == 0) Say(kNoneFound);
  else if (result.Matches > 1) Say(std::to_string(result.Matches) + kReplacementsMade);
}

void FindOrReplace(TBrowser& w, bool newSearch, bool replace, const char* command) {
  TStatForm* progress = ProgressWindow();
  if (editdlg == nullptr || progress == nullptr) {
    w.CommandNotBuilt(command);
    return;
  }
  w.TurnFilterOff();
  SearchState& s = State();
  if (newSearch) {
    if (!EnterCriteria(w, s.Criteria, {replace ? kReplaceCaption : kFindCaption}).Ok) return;
    s.LastRef = 0;
    s.LastKey.clear();
  }
  if (replace) {
    if (const std::string refusal = ReplaceRefusal(SingleReplaceField(s.Criteria)); !refusal.empty()) {
      Say(refusal);
      return;
    }
    const std::optional<std::string> replacement = Dialogs().InputBox(kReplaceTitle, kReplacePrompt, "");
    if (replacement) ReplaceAll(w, *progress, *replacement);
    return;
  }
  FindOutcome outcome;
  {
    WalkCommandsOff off(w);
    WalkWindow walk(*progress, kFindProgress);
    outcome = FindNextMatch(s.Criteria, s.LastRef, s.LastKey, walk.Callback(), &storage::CurRecipe);
  }
  switch (outcome) {
    case FindOutcome::Found:
      ShowRecipe(w, storage::CurRecipe, s.LastRef);
      SetFindNext(w, true);
      return;
    case FindOutcome::Vanished: Say(kNotFound); break;
    case FindOutcome::NoMore: Say(newSearch ? kNoneFound : kNoMore); break;
    case FindOutcome::Failed: Say(kMsgStartError); break;
    case FindOutcome::Stopped: return;
  }
  s.LastRef = 0;
  s.LastKey.clear();
  SetFindNext(w, false);
}

}  // namespace

void ResetSearchCommands() { State() = SearchState{}; }

void TBrowser::TurnFilterOff() {
  if (storage::SortKeyNr != kFilterKey) return;
  const int32_t ref = FvcBrowser1->CurrentRef();
  bool same = false;
  const bool haveRecipe = FvcBrowser1->Ready() && FvcBrowser1->GetCurrentRec(same) == 0 &&
                          storage::UnpackRecipeRecord(storage::PackedBuf.data(), FvcBrowser1->BrowseList()->BytesRead(),
                                                      storage::CurRecipe);
  storage::SortKeyNr = ReturnKeyNr >= 1 && ReturnKeyNr <= 3 ? ReturnKeyNr : 1;
  FilterOff->Hide();
  SetBrowserHeader();
  if (!FvcBrowser1->Ready()) return;
  FvcBrowser1->SetKeyNr(storage::SortKeyNr);
  FvcBrowser1->GoToKey(haveRecipe ? storage::BuildBrowserKey(storage::CurRecipe, storage::SortKeyNr) : std::string(),
                       haveRecipe ? ref : 0);
  FvcBrowser1RowChanged(this);
}

void TBrowser::Search1Click(TObject*) { FindOrReplace(*this, true, false, "Find"); }
void TBrowser::Replace1Click(TObject*) { FindOrReplace(*this, true, true, "Replace"); }
void TBrowser::FindNext1Click(TObject*) { FindOrReplace(*this, false, false, "Find Next"); }

void TBrowser::Filter1Click(TObject*) {
  TStatForm* progress = ProgressWindow();
  if (editdlg == nullptr || progress == nullptr) {
    CommandNotBuilt("Filter");
    return;
  }
  TurnFilterOff();
  SearchState& s = State();
  if (!EnterCriteria(*this, s.Criteria, {kFilterCaption}).Ok || CriteriaBlank(s.Criteria)) return;
  SearchResult result;
  {
    WalkCommandsOff off(*this);
    WalkWindow walk(*progress, kFilterProgress);
    result = RunFilter(s.Criteria, walk.Callback());
  }
  for (const std::string& error : result.Errors) Say(error);
  if (result.Outcome != SearchOutcome::Done) return;
  if (result.Matches == 0) {
    Say(kMsgNoMatches);
    return;
  }
  storage::SortKeyNr = kFilterKey;
  SetBrowserHeader();
  FvcBrowser1->SetKeyNr(kFilterKey);
  FvcBrowser1->GoToKey(result.FirstKey, result.FirstRef);
  FilterOff->Show();
  FvcBrowser1RowChanged(this);
}

void TBrowser::FilterOffClick(TObject*) { TurnFilterOff(); }

void TBrowser::CookbookSearch1Click(TObject*) {
  if (TheSearchLinks().CookbookSearch) TheSearchLinks().CookbookSearch();
  else CommandNotBuilt("Cookbook Search");
}

void TBrowser::mslrClick(TObject*) {
  if (TheSearchLinks().ShowTextFile) TheSearchLinks().ShowTextFile(kResultsFileName);
  else CommandNotBuilt("Last Book Search Results");
}

void TBrowser::Glossary1Click(TObject*) {
  if (TheSearchLinks().ShowGlossary) TheSearchLinks().ShowGlossary();
  else CommandNotBuilt("Glossary");
}

SearchLinks& TheSearchLinks() {
  static SearchLinks links;
  return links;
}

}  // namespace app
