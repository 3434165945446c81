// The main window's filter, find, replace, cookbook search, results and glossary commands.
//
// Filter, find and replace take their criteria through the recipe editor and then walk
// the cookbook in name order with the progress window up. While a walk runs, every
// command that could change the cookbook (or start another walk) is off and the list
// takes no input; the progress window's "Stop" ends the walk.
#include <optional>
#include <string>

#include "app/cookbook_search.h"
#include "app/program_state.h"
#include "app/recipe_search.h"
#include "app/ui/browser.h"
#include "app/ui/criteria_entry.h"
#include "app/ui/editdlg.h"
#include "app/ui/search_links.h"
#include "app/ui/search_walk.h"
#include "app/ui/small_dialogs.h"
#include "controls/browser/fvc_browser.h"
#include "platform/base/dialogs.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

using namespace platform;

namespace {

// The key number the list is on while a filter's results show; TurnFilterOff and Filter1Click
// compare and set storage::SortKeyNr with it.
constexpr int16_t kFilterKey = 4;
constexpr const char* kFilterCaption = "Filter Criteria";
constexpr const char* kFindCaption = "Find What?";
constexpr const char* kReplaceCaption = "Enter Search Criteria for the Replace (one field only)?";
constexpr const char* kFilterProgress = "Filter Search";
constexpr const char* kFindProgress = "Search Progress...";
constexpr const char* kReplaceTitle = "Replace";
constexpr const char* kReplacePrompt = "Replace with:";
constexpr const char* kReplaceAll = "One replacement made, replace all?";
constexpr const char* kNotFound = "Not Found...";
constexpr const char* kNoMore = "No more occurrences found.";
constexpr const char* kNoneFound = "No occurrences found.";
constexpr const char* kReplacementsMade = " Replacements made";

// The criteria and the last match of this run.
struct SearchState {
  // The criteria stay between commands, so Find Next reuses them; LastRef and LastKey go back to 0
  // and empty on a new search and on every find that ends without a match.
  SearchCriteria Criteria = BlankCriteria();
  int32_t LastRef = 0;
  std::string LastKey;
};
// One instance for the program, made on first use; ResetSearchCommands replaces it with a fresh
// one.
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

// Null when the search links hold no progress-form hook, which callers treat as the command not
// being built.
TStatForm* ProgressWindow() {
  return TheSearchLinks().ProgressForm ? TheSearchLinks().ProgressForm() : nullptr;
}

// The list at `ref` under the key in use.
void ShowRecipe(TBrowser& w, const storage::TRecipeRec& recipe, int32_t ref) {
  // The key is built under storage::SortKeyNr, the key the list is on, so GoToKey lands on this
  // recipe's row.
  w.FvcBrowser1->GoToKey(storage::BuildBrowserKey(recipe, storage::SortKeyNr), ref);
  w.FvcBrowser1RowChanged(&w);
}

void SetFindNext(TBrowser& w, bool enabled) {
  if (TMenuItem* item = w.TryFind<TMenuItem>("FindNext1")) item->SetEnabled(enabled);
}

// The walk runs in its own block so the commands come back on and the progress window closes
// before results are reported. Errors, index damage and the page refresh happen on every outcome;
// the counts only after a finished walk.
void ReplaceAll(TBrowser& w, TStatForm& progress, const std::string& replacement) {
  SearchResult result;
  {
    WalkCommandsOff off(w);
    WalkWindow walk(progress, kFindProgress);
    result = ReplaceMatches(State().Criteria, replacement, [] { return Ask(kReplaceAll); }, walk.Callback());
  }
  for (const std::string& error : result.Errors) Say(error);
  if (result.IndexDamaged) w.ReportWalkDamage("Replace");
  w.FvcBrowser1->RefreshPage();
  w.FvcBrowser1RowChanged(&w);
  if (result.Outcome != SearchOutcome::Done) return;
  // Exactly one replacement gets no message.
  if (result.Matches == 0) Say(kNoneFound);
  else if (result.Matches > 1) Say(std::to_string(result.Matches) + kReplacementsMade);
}

// newSearch asks for fresh criteria and clears the last match; replace takes the replace path
// instead of finding.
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
    // When ReplaceRefusal's text is not empty, the replace stops before any replacement is asked
    // for.
    if (const std::string refusal = ReplaceRefusal(SingleReplaceField(s.Criteria)); !refusal.empty()) {
      Say(refusal);
      return;
    }
    // Cancel gives no value and ends the command; an empty reply still runs the replace.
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
    // NoMore says none were found on a first search and no more on Find Next.
    case FindOutcome::Vanished: Say(kNotFound); break;
    case FindOutcome::NoMore: Say(newSearch ? kNoneFound : kNoMore); break;
    case FindOutcome::Failed: Say(kMsgStartError); break;
    // A stopped walk leaves the last match and Find Next's state as they were.
    case FindOutcome::Stopped: return;
  }
  s.LastRef = 0;
  s.LastKey.clear();
  SetFindNext(w, false);
}

}  // namespace

void ResetSearchCommands() {
  State() = SearchState{};
  CriteriaReset() = false;
}

SearchCriteria& SearchRecipe() { return State().Criteria; }

bool& CriteriaReset() {
  static bool reset = false;
  return reset;
}

// Nothing happens unless the filter key is in use; otherwise the list key switches to ReturnKeyNr,
// or to key 1 when that is outside 1 to 3, so ReturnKeyNr 0 gives 1.
void TBrowser::TurnFilterOff() {
  if (storage::SortKeyNr != kFilterKey) return;
  FilterOff->Hide();
  SwitchListKey(ReturnKeyNr >= 1 && ReturnKeyNr <= 3 ? ReturnKeyNr : 1);
}

void TBrowser::Search1Click(TObject*) { FindOrReplace(*this, true, false, "Find"); }
void TBrowser::Replace1Click(TObject*) { FindOrReplace(*this, true, true, "Replace"); }
void TBrowser::FindNext1Click(TObject*) { FindOrReplace(*this, false, false, "Find Next"); }

// Cancelled or blank criteria end the command before any walk; the list moves to the filter key
// only after a finished walk with at least one match, starting at the first match.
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
  if (result.IndexDamaged) ReportWalkDamage("Filter");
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

// Each command here checks its hook in this object and reports itself as not built when the hook
// is unset.
SearchLinks& TheSearchLinks() {
  static SearchLinks links;
  return links;
}

}  // namespace app
