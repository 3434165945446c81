/*
 * Turns the shared recipe editor into a criteria form for one modal showing, then back into its
 * normal state. CriteriaForm makes the changes in its constructor and undoes them in its
 * destructor, so the editor and the main window's book commands are restored on every way out of
 * its block. The criteria go in and come out through CurRecipe and the three check boxes.
 */
#include "app/ui/criteria_entry.h"

#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "storage/cookbook/cookbook_state.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* kResetCaption = "Reset";
constexpr const char* kResetHint = "Initialize search record";
constexpr const char* kMarkedCaption = "Marked";
constexpr const char* kZippedCaption = "Zipped";
constexpr const char* kNoMatchesYet = "Number of matches=0";

// The editor as a criteria form for as long as it lives; its normal state afterwards.
class CriteriaForm {
 public:
  // The button's caption, hint and handler are saved in the initializers, before the body changes
  // them.
  CriteriaForm(Teditdlg& e, TBrowser& w, const CriteriaPrompt& prompt, bool& reset)
      : e_(e), w_(w), spellCaption_(e.SpellBtn->Caption()), spellHint_(e.SpellBtn->Hint()),
        spellClick_(e.SpellBtn->OnClick) {
    e.SetCaption(prompt.Caption);
    e.SetHint(kNoMatchesYet);
    e.markbox->SetCaption(prompt.ZippedBox ? kZippedCaption : kMarkedCaption);
    for (TCheckBox* box : {e.markbox, e.picturecheckbox, e.soundcheckbox}) box->SetVisible(true);
    e.SpellBtn->SetCaption(kResetCaption);
    e.SpellBtn->SetHint(kResetHint);
    // The handler writes the caller's answer.Reset by reference; the destructor puts the saved
    // handler back, so this one cannot run once the form is gone.
    e.SpellBtn->OnClick = [&e, &reset](TObject* sender) {
      e.SpellBtnClick(sender);
      reset = true;
    };
    CriteriaMode = true;
    w.DisableBookCommands();
  }
  // Restores the normal state rather than what was there before: the box caption always becomes
  // "Marked" and the hint is emptied.
  ~CriteriaForm() {
    CriteriaMode = false;
    e_.SpellBtn->SetCaption(spellCaption_);
    e_.SpellBtn->SetHint(spellHint_);
    e_.SpellBtn->OnClick = spellClick_;
    e_.markbox->SetCaption(kMarkedCaption);
    for (TCheckBox* box : {e_.markbox, e_.picturecheckbox, e_.soundcheckbox}) box->SetVisible(false);
    e_.SetHint("");
    w_.EnableBookCommands();
  }
  CriteriaForm(const CriteriaForm&) = delete;
  CriteriaForm& operator=(const CriteriaForm&) = delete;

 private:
  Teditdlg& e_;
  TBrowser& w_;
  std::string spellCaption_, spellHint_;
  TNotifyEvent spellClick_;
};

}  // namespace

CriteriaAnswer EnterCriteria(TBrowser& window, SearchCriteria& criteria, const CriteriaPrompt& prompt) {
  CriteriaAnswer answer;
  Teditdlg& e = *editdlg;
  // RecipeToEditor shows CurRecipe, so the criteria's record is put there first.
  storage::CurRecipe = criteria.Recipe;
  int result = mrNone;
  {
    // The block ends the form before TakeHighlightedRecipe runs, so the editor is already back to
    // normal by then.
    CriteriaForm form(e, window, prompt, answer.Reset);
    RecipeToEditor();
    e.markbox->SetChecked(criteria.MarkedOnly);
    e.picturecheckbox->SetChecked(criteria.PictureOnly);
    e.soundcheckbox->SetChecked(criteria.SoundOnly);
    result = e.ShowModal();
    // On cancel the criteria stay untouched, though answer.Reset may still be true.
    if (result == mrOk) {
      EditorToRecipe();
      criteria.Recipe = storage::CurRecipe;
      criteria.MarkedOnly = e.markbox->Checked();
      criteria.PictureOnly = e.picturecheckbox->Checked();
      criteria.SoundOnly = e.soundcheckbox->Checked();
    }
  }
  // The editor took the criteria through CurRecipe: whatever the answer, the current
  // recipe is the highlighted one again.
  window.TakeHighlightedRecipe();
  answer.Ok = result == mrOk;
  return answer;
}

}  // namespace app
