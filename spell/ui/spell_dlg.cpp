/*
 * Runs checks of edit and memo controls and of strings: TSpellDlg copies its properties into the
 * checker, gives it a TControlText or TStringText, and supplies Starting, WordFound and Ask, which
 * receive the checked text. Starting places and shows the non-modal dialog, Ask pumps messages
 * until the dialog has a result or is hidden, and Close hides it and clears its Dictionary. With
 * ForceModal the other forms are disabled from Starting until Close or destruction. Each checked
 * control's selection is saved first and put back afterwards, also when the check throws, and
 * CheckTypedWord checks the word before the caret as the user types.
 */
#include "spell/ui/spell_dlg.h"

#include <algorithm>

#include "platform/base/codepage.h"
#include "platform/ui/stdctrls.h"
#include "spell/messages.h"
#include "spell/oemtext.h"

namespace spell {

using namespace platform;

namespace {

constexpr const char* kNotFoundLabel = "Not found:";
constexpr const char* kFoundLabel = "Word found:";
constexpr const char* kUnknownControl = "Error : Unknown control.";
constexpr int kDialogFontPoints = 8;
constexpr int kScreenMargin = 10;
constexpr int kMaxParentSteps = 999;
constexpr std::uint16_t kKeyEnter = 13;
constexpr std::uint16_t kKeySpace = 32;

// Converts one 1252 character to 437 and asks IsWordChar about it; a character that converts to
// nothing is no word character.
bool IsWordChar1252(char c) {
  const std::string oem = Cp1252ToCp437(std::string(1, c));
  return !oem.empty() && IsWordChar(static_cast<unsigned char>(oem[0]));
}

// Selection of an edit or memo control.
struct EditSelection {
  int start = 0, length = 0;
  bool hide = true;
};

EditSelection SaveSelection(TControl* c) {
  if (auto* e = dynamic_cast<TEdit*>(c)) return {e->SelStart(), e->SelLength(), e->HideSelection()};
  // Anything that is not a TEdit is taken to be a TMemo, so callers pass only controls
  // IsEditControl accepts.
  auto* m = static_cast<TMemo*>(c);
  return {m->SelStart(), m->SelLength(), m->HideSelection()};
}

void SetHideSelection(TControl* c, bool hide) {
  if (auto* e = dynamic_cast<TEdit*>(c)) e->SetHideSelection(hide);
  else static_cast<TMemo*>(c)->SetHideSelection(hide);
}

void RestoreSelection(TControl* c, const EditSelection& s) {
  if (auto* e = dynamic_cast<TEdit*>(c)) e->SetSelection(s.start, s.length);
  else static_cast<TMemo*>(c)->SetSelection(s.start, s.length);
  // HideSelection comes back last, after CheckControl turned it off so the checked word stays
  // visible while the dialog has focus.
  SetHideSelection(c, s.hide);
}

int EditCaret(TControl* c) {
  if (auto* e = dynamic_cast<TEdit*>(c)) return e->SelStart();
  return static_cast<TMemo*>(c)->SelStart();
}

void SelectInEdit(TControl* c, int start, int length) {
  if (auto* e = dynamic_cast<TEdit*>(c)) e->SetSelection(start, length);
  else static_cast<TMemo*>(c)->SetSelection(start, length);
}

void ReplaceInEdit(TControl* c, const std::string& text) {
  if (auto* e = dynamic_cast<TEdit*>(c)) e->SetSelText(text);
  else static_cast<TMemo*>(c)->SetSelText(text);
}

}  // namespace

TSpellDlg::TSpellDlg(TComponent* owner) : TComponent(owner) {
  Font.Name = "MS Sans Serif";
  Font.SetSize(kDialogFontPoints);
  Font.Style = fsBold;
  // Builds the default dialog right away, so dialog_ exists from construction on.
  SetDialogStyle(dtWordPerfect);
}

// Re-enables the forms ForceModal disabled if the component is destroyed before Close.
TSpellDlg::~TSpellDlg() { EnableOtherWindows(); }

void TSpellDlg::SetDialogStyle(TDialogTypes style) {
  style_ = style;
  // The old dialog is destroyed before the new one is made; the new one then gets the font, the
  // suggestion count and the glyph setting.
  dialog_.reset();
  switch (style) {
    case dtWordPerfect: dialog_ = std::make_unique<TWPSpellDlg>(nullptr); break;
    case dtMSWord: dialog_ = std::make_unique<TMSSpellDlg>(nullptr); break;
    case dtWordPro96: dialog_ = std::make_unique<TW96SpellDlg>(nullptr); break;
  }
  dialog_->SetFont(Font);
  dialog_->Suggestions = Suggestions();
  if (!ShowGlyphs) dialog_->RemoveGlyphs();
}

void TSpellDlg::SetSuggestions(int count) {
  checker_.SetSuggestions(count);
  // The dialog takes the count as the checker holds it after SetSuggestions.
  dialog_->Suggestions = checker_.Suggestions();
}

void TSpellDlg::SetExclusionList(const std::string& name) {
  exclusionList_ = name;
  checker_.ExclusionList = name;
  // With dictionaries open, a non-empty name is passed on at once; otherwise it is only stored for
  // the next run.
  if (checker_.Dictionary() != nullptr && !name.empty()) checker_.Dictionary()->SetExclusionList(name);
}

// Called at the start of each check path, so property changes since the last run take effect.
void TSpellDlg::ApplyOptions() {
  checker_.AutoCorrectList = AutoCorrectList;
  checker_.AutoSuggest = AutoSuggest;
  checker_.ConfirmAdd = ConfirmAdd;
  checker_.DictionaryName = DictionaryName;
  checker_.DictionaryPath = DictionaryPath;
  checker_.ExclusionList = exclusionList_;
  checker_.Faster = Faster;
  checker_.ShowCompletedDialog = ShowCompletedDialog;
  checker_.SupportHTML = SupportHTML;
  checker_.UserDictionary = UserDictionary;
}

void TSpellDlg::UnknownControl() { ShowSpellMessage(kUnknownControl, MessageKind::Error); }

int TSpellDlg::CheckControl(TControl* control) {
  if (!TCEBuffer::IsEditControl(control)) {
    UnknownControl();
    return kCheckNoChange;
  }
  // Saved before HideSelection is turned off, so the original flag is the one that comes back.
  const EditSelection saved = SaveSelection(control);
  SetHideSelection(control, false);
  TControlText text(std::make_unique<TCEBuffer>(static_cast<TWinControl*>(control)));
  int result = kCheckNoChange;
  try {
    result = CheckBufferText(text);
  } catch (...) {
    RestoreSelection(control, saved);
    throw;
  }
  RestoreSelection(control, saved);
  return result;
}

int TSpellDlg::CheckBufferText(TControlText& text) {
  // The cursor goes back to the default on both return and throw.
  ApplyOptions();
  Screen().SetCursor(crHourGlass);
  int result = kCheckNoChange;
  try {
    result = checker_.CheckText(text);
  } catch (...) {
    Screen().SetCursor(crDefault);
    throw;
  }
  Screen().SetCursor(crDefault);
  return result;
}

int TSpellDlg::CheckString(std::string& text) {
  TStringText checked(text);
  ApplyOptions();
  const int result = checker_.CheckText(checked);
  // The checked text is copied back into the caller's string.
  text = checked.Text();
  return result;
}

bool TSpellDlg::BeginCheck() {
  ApplyOptions();
  // When BeginRun returns false, the callers return without checking.
  return checker_.BeginRun();
}

void TSpellDlg::EndCheck() {
  // Ends the run when one is active; otherwise only closes the dialog.
  if (checker_.Running()) checker_.EndCheck();
  else Close();
}

int TSpellDlg::CheckAllControls(TWinControl* parent, bool showMessage) {
  if (!BeginCheck()) return kCheckNoChange;
  int combined = kCheckNoChange;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    if (!TCEBuffer::IsEditControl(child)) continue;
    const int result = CheckControl(child);
    // Same combining as CheckAllFields: Closed stops the loop, and Replaced sticks once seen.
    if (result == kCheckClosed) {
      combined = kCheckClosed;
      break;
    }
    if (result == kCheckReplaced) combined = kCheckReplaced;
  }
  EndCheck();
  if (showMessage) TSpellChecker::ClosingMessage(combined);
  return combined;
}

void TSpellDlg::CountBuffer(TAbsBuffer& buffer, int32_t& words, int32_t& unique) {
  // The count form is made once and reused, and shows zeroed counts before counting starts.
  if (!wordForm_) wordForm_ = std::make_unique<TWordForm>(nullptr);
  wordForm_->ShowCounts(0, 0);
  if (!wordForm_->Visible()) wordForm_->Show();
  // Each progress report updates the counts, pumps messages and returns whether the form is still
  // visible, so the count can tell when the user has closed the form.
  buffer.OnCountProgress = [this](int32_t w, int32_t u) {
    wordForm_->ShowCounts(w, u);
    Application().ProcessMessages();
    return wordForm_->Visible();
  };
  buffer.CountWords(words, unique);
  buffer.OnCountProgress = nullptr;
  wordForm_->ShowCounts(words, unique);
}

void TSpellDlg::CountWords(TControl* control, int32_t& words, int32_t& unique) {
  words = unique = 0;
  if (!TCEBuffer::IsEditControl(control)) return;
  TCEBuffer buffer(static_cast<TWinControl*>(control));
  CountBuffer(buffer, words, unique);
}

void TSpellDlg::ShowControlPage(TControl* control) {
  int steps = 0;
  // The same walk as BringControlToFront, without notebook pages.
  for (TWinControl* p = control->Parent(); p != nullptr && steps < kMaxParentSteps; p = p->Parent(), ++steps) {
    if (dynamic_cast<TForm*>(p) != nullptr) break;
    if (auto* sheet = dynamic_cast<TTabSheet*>(p); sheet != nullptr && sheet->PageControl() != nullptr)
      sheet->PageControl()->SetActivePage(sheet);
  }
}

void TSpellDlg::CheckTypedWord(TControl* control, std::uint16_t key, bool autocorrect) {
  if (!TCEBuffer::IsEditControl(control) || (key != kKeyEnter && key != kKeySpace)) return;
  ApplyOptions();
  const std::string text = control->Text();
  // The caret is clamped into the text; `end` then moves back over non-word characters such as the
  // space just typed, and `start` back over the word. For "the teh " with the caret at 8, end
  // stops at 7 and start at 4, giving "teh".
  const int caret = std::clamp(EditCaret(control), 0, static_cast<int>(text.size()));
  int end = caret;
  while (end > 0 && !IsWordChar1252(text[static_cast<size_t>(end) - 1])) --end;
  int start = end;
  while (start > 0 && IsWordChar1252(text[static_cast<size_t>(start) - 1])) --start;
  // No word before the caret: nothing to check.
  if (start == end) return;
  const std::string word = text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  std::string replacement;
  switch (checker_.CheckTypedWord(word, autocorrect, replacement)) {
    case TTypedWord::Corrected: {
      SelectInEdit(control, start, end - start);
      ReplaceInEdit(control, replacement);
      // The caret shifts by the change in length: at 8, "teh" to "the" leaves it at 8, and "teh"
      // to "thee" moves it to 9.
      const int moved = caret + static_cast<int>(replacement.size()) - static_cast<int>(word.size());
      SelectInEdit(control, moved, 0);
      break;
    }
    case TTypedWord::Misspelled:
      // The handler gets the word's 0-based start in the control's text.
      if (OnMisspelledWord) OnMisspelledWord(control, word, start);
      break;
    case TTypedWord::Accepted: break;
  }
}

// ------------------------------------------------------------------ the dialog

void TSpellDlg::PlaceDialog() {
  TAbsSpellDialog& d = *dialog_;
  d.SetFont(Font);
  d.Suggestions = Suggestions();
  d.SetLabelLanguage(LabelLanguage);
  d.ShowAccents((AccentIcons & acSpanish) != 0);
  if (!ShowGlyphs) d.RemoveGlyphs();
  // Centered across the screen; the vertical place is set only by MoveAwayFrom, and only with
  // AutoShift on.
  d.SetLeft(Screen().Width() / 2 - d.Width() / 2);
  // A word point of 0 puts the dialog at the bottom.
  if (AutoShift) MoveAwayFrom(0);
  if (!d.Visible()) d.Show();
}

void TSpellDlg::MoveAwayFrom(int wordY) {
  TAbsSpellDialog& d = *dialog_;
  // A word in the upper half of the screen puts the dialog at the bottom, kScreenMargin from the
  // edge, and any other at the top. A 768-high screen, a 300-high dialog and a word at 200 give
  // top 768 - 300 - 10 = 458.
  const int top = wordY < Screen().Height() / 2 ? Screen().Height() - d.Height() - kScreenMargin : kScreenMargin;
  if (top == d.Top()) return;
  const int moved = top - d.Top();
  d.SetTop(top);
  const TPoint pointer = Screen().CursorPos();
  // The mouse pointer moves by the same amount as the dialog, so it stays over the same spot of
  // the dialog.
  Screen().SetCursorPos(TPoint{pointer.X, pointer.Y + moved});
}

void TSpellDlg::DisableOtherWindows() {
  for (TForm* form : Screen().Forms()) {
    // Skips the dialog and forms already disabled, so EnableOtherWindows re-enables only the forms
    // turned off here.
    if (form == dialog_.get() || !form->Enabled()) continue;
    form->SetEnabled(false);
    disabled_.push_back(form);
  }
}

void TSpellDlg::EnableOtherWindows() {
  for (TForm* form : disabled_) form->SetEnabled(true);
  disabled_.clear();
}

void TSpellDlg::Starting(TCheckedText&) {
  Application().ProcessMessages();
  // A non-empty list means the forms are already disabled, so they are disabled once per run.
  if (ForceModal && disabled_.empty()) DisableOtherWindows();
  dialog_->Dictionary = checker_.Dictionary();
  PlaceDialog();
  // Clears any answer left from an earlier run.
  dialog_->SetResult(kSpellNone);
}

bool TSpellDlg::WordFound(TCheckedText&, const std::string& word, bool show) {
  if (show) {
    dialog_->SetCaptionLabel(kFoundLabel);
    dialog_->SetWordLabel(word);
  }
  Application().ProcessMessages();
  // False once the user has closed or hidden the dialog while messages were pumped.
  return dialog_->Result() != kSpellClose && dialog_->Visible();
}

int TSpellDlg::Ask(TCheckedText& text, const std::string& word, const std::vector<std::string>& suggestions,
                   std::string& edit) {
  TAbsSpellDialog& d = *dialog_;
  Screen().SetCursor(crDefault);
  // The buffer's Control, when set, is the checked control, and its page is brought forward before
  // the question.
  auto* control = static_cast<TControl*>(const_cast<void*>(text.Words().Control));
  if (control != nullptr) ShowControlPage(control);
  d.Dictionary = checker_.Dictionary();
  if (!d.Visible()) PlaceDialog();
  if (AutoShift) {
    // Only control texts have a word point; a checked string leaves the dialog where it is.
    if (auto* controlText = dynamic_cast<TControlText*>(&text)) MoveAwayFrom(controlText->Buffer().GetWordPoint().Y);
  }
  d.SetCaptionLabel(kNotFoundLabel);
  d.SetWordLabel(word);
  d.SetReplacement(word);
  d.ClearSuggestions();
  if (AutoSuggest) d.ShowSuggestions(suggestions);
  d.SetResult(kSpellNone);
  d.FocusReplacement();
  asked_ = word;
  while (d.Result() == kSpellNone && d.Visible()) Application().HandleMessage();
  asked_.clear();
  const int result = d.Visible() ? d.Result() : kSpellClose;
  edit = d.GetReplacement();
  // After Replace or Change All the edit box is emptied; after Add it gets the focus again.
  if (result == kSpellReplace || result == kSpellChangeAll) d.SetReplacement("");
  if (result == kSpellAdd) d.FocusReplacement();
  // The hourglass comes back for the checking that follows the answer.
  Screen().SetCursor(crHourGlass);
  return result;
}

void TSpellDlg::Close() {
  EnableOtherWindows();
  if (dialog_->Visible()) dialog_->Hide();
  // Cleared so the dialog makes no lookups between runs.
  dialog_->Dictionary = nullptr;
}

}  // namespace spell
