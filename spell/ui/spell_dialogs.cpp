/*
 * Implements the dialogs' edit box and list box and the three spelling dialog forms.
 * TAbsSpellDialog binds named layout events to lambdas in its constructor; each derived
 * constructor then loads its layout through Build and looks up its own labels. Every answer button
 * only stores a result code, which the code showing the dialog polls. Suggestions come from
 * Dictionary, in full when Suggest is pressed and by prefix while the user types. TWPSpellDlg
 * takes its captions from a table row chosen by the label language, and TW96SpellDlg switches
 * between two fixed captions.
 */
#include "spell/ui/spell_dialogs.h"

#include <algorithm>

#include "platform/base/codepage.h"
#include "spell/oemtext.h"

namespace spell {

using namespace platform;

namespace {

// Caption rows, one per label language (English only).
struct TWPCaptions {
  const char* form;
  const char* found;
  const char* notFound;
  const char* replaceWith;
  const char* suggestions;
  const char* replace;
  const char* add;
  const char* skipOnce;
  const char* skipAlways;
  const char* suggest;
  const char* close;
};
// The table has one row, so WPRow gives row 0 for every language.
constexpr TWPCaptions kWPCaptions[] = {
    {"Spell Checker", "Found", "Not Found", "Replace &With", "Sugg&estions", "&Replace", "&Add", "Skip &Once",
     "Skip &Always", "&Suggest", "Close"},
};
// The form caption unless a derived SetLanguageLabels sets its own.
constexpr const char* kBaseCaption = "Spell Checker";
// The text TSpellDlg passes for a found word; TW96SpellDlg compares against it to choose its
// caption.
constexpr const char* kFoundLabel = "Word found:";
constexpr const char* kW96Found = "Word Found:";
constexpr const char* kW96InQuestion = "&Word in Question:";

// Alt with these letters moves the focus in the program's dialog.
constexpr std::uint16_t kKeySuggestions = 'E';
constexpr std::uint16_t kKeyReplaceWith = 'W';

const TWPCaptions& WPRow(int language) {
  // A negative language gives row 0 and one too large gives the last row: language 3 with one row
  // gives row 0.
  const int last = static_cast<int>(std::size(kWPCaptions)) - 1;
  return kWPCaptions[std::clamp(language, 0, last)];
}

}  // namespace

// ------------------------------------------------------------------ TEnterEdit

bool TEnterEdit::DoKeyDown(std::uint16_t& key, TShiftState shift) {
  // For each key below 256, records whether it went down with none of Shift, Ctrl or Alt held;
  // ReleasedPlain reads this on key-up.
  if (key < plainPresses_.size()) plainPresses_[key] = (shift & kShiftKeys) == 0;
  // The base edit sees the key first; only keys it leaves reach the Ctrl+Up/Down case change.
  if (TEdit::DoKeyDown(key, shift)) return true;
  if ((shift & ssCtrl) == 0 || (key != VK_UP && key != VK_DOWN)) return false;
  std::string text = Text();
  if (key == VK_UP) {
    text = platform::AnsiUpperCase(text);
  } else {
    text = platform::AnsiLowerCase(text);
    // Lower-cases everything, then capitalizes the first character: "hELLO" becomes "Hello".
    if (!text.empty()) text[0] = static_cast<char>(platform::AnsiUpper(static_cast<unsigned char>(text[0])));
  }
  SetText(text);
  // A key of 0 tells the caller the key was used.
  key = 0;
  return true;
}

bool TEnterEdit::ReleasedPlain(std::uint16_t key, TShiftState shift) {
  // Keys beyond the bitset never count as plain.
  if (key >= plainPresses_.size()) return false;
  // Plain only if it went down plain and no shift key is held now; the flag is cleared either way,
  // so each press is reported at most once.
  const bool plain = plainPresses_[key] && (shift & kShiftKeys) == 0;
  plainPresses_[key] = false;
  return plain;
}

// ----------------------------------------------------------------- TNewListBox

void TNewListBox::Click() {
  TListBox::Click();
  // OnChange runs only when the selected index differs from the last one seen, so clicking the
  // same item twice runs it once.
  if (ItemIndex() == lastIndex_) return;
  lastIndex_ = ItemIndex();
  if (OnChange) OnChange(this);
}

bool TNewListBox::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  // OnChange is looked up by name in the event table; every other property goes to TListBox.
  if (name == "OnChange") OnChange = events.Get<TNotifyEvent>(LayoutIdent(v));
  else return TListBox::SetLayoutProperty(name, v, events);
  return true;
}

void RegisterSpellDialogClasses() {
  // A function-local static runs the registration once, the first time any dialog is built.
  static const bool registered = [] {
    RegisterComponentClass("TEnterEdit", [](TComponent* owner) { return new TEnterEdit(owner); });
    RegisterComponentClass("TNewListBox", [](TComponent* owner) { return new TNewListBox(owner); });
    return true;
  }();
  (void)registered;
}

// ------------------------------------------------------------- TAbsSpellDialog

TAbsSpellDialog::TAbsSpellDialog(TComponent* owner) : TForm(owner) {
  // Registration has to come before the derived constructor's Build, whose layout creates
  // TEnterEdit and TNewListBox.
  RegisterSpellDialogClasses();
  // answer(r) makes a handler that only stores r; the dialog stays open and the waiting code reads
  // Result.
  auto answer = [this](int result) { return [this, result](TObject*) { result_ = result; }; };
  Events().Add<TNotifyEvent>("btnReplaceClick", answer(kSpellReplace));
  Events().Add<TNotifyEvent>("btnAddClick", answer(kSpellAdd));
  Events().Add<TNotifyEvent>("btnSkipOnceClick", answer(kSpellSkipOnce));
  Events().Add<TNotifyEvent>("btnSkipAlwaysClick", answer(kSpellSkipAlways));
  Events().Add<TNotifyEvent>("btnChangeAllClick", answer(kSpellChangeAll));
  Events().Add<TNotifyEvent>("btnCloseClick", answer(kSpellClose));
  Events().Add<TNotifyEvent>("btnSuggestClick", [this](TObject*) { FillSuggestions(); });
  Events().Add<TNotifyEvent>("lstSuggestionsChange", [this](TObject*) { SuggestionChosen(); });
  // A double click copies the item into the edit box and then answers Replace.
  Events().Add<TNotifyEvent>("lstSuggestionsDblClick", [this](TObject*) {
    SuggestionChosen();
    result_ = kSpellReplace;
  });
  Events().Add<TNotifyEvent>("AccentClick", [this](TObject* s) { AccentClick(s); });
  Events().Add<TKeyEvent>("edtReplaceKeyUp",
                          [this](TObject*, std::uint16_t& key, TShiftState shift) { QuickSuggest(key, shift); });
  Events().Add<TNotifyEvent>("edtReplaceExit", [this](TObject*) {
    // Leaving the edit box for a bitmap button skips the lookup and its caption and focus update.
    if (EditLeftTowardsButton()) return;
    TypedWordChecked(LookUp(GetReplacement()));
  });
}

void TAbsSpellDialog::Build(const std::string& layout) {
  LoadLayout(layout);
  // Find for the controls every layout has; TryFind for the two that may be absent, which then
  // stay null.
  edtReplace = Find<TEnterEdit>("edtReplace");
  lstSuggestions = Find<TNewListBox>("lstSuggestions");
  btnReplace = Find<TBitBtn>("btnReplace");
  btnAdd = Find<TBitBtn>("btnAdd");
  btnSkipOnce = Find<TBitBtn>("btnSkipOnce");
  btnSkipAlways = Find<TBitBtn>("btnSkipAlways");
  btnClose = Find<TBitBtn>("btnClose");
  btnSuggest = Find<TBitBtn>("btnSuggest");
  pnlAccents = Find<TPanel>("pnlAccents");
  lblSuggestions = TryFind<TLabel>("lblSuggestions");
  btnChangeAll = TryFind<TBitBtn>("btnChangeAll");
}

void TAbsSpellDialog::SetLabelLanguage(int language) {
  labelLanguage_ = language;
  SetLanguageLabels();
}

void TAbsSpellDialog::SetLanguageLabels() { SetCaption(kBaseCaption); }

void TAbsSpellDialog::SetReplacement(const std::string& text) { edtReplace->SetText(text); }

std::string TAbsSpellDialog::GetReplacement() const { return edtReplace->Text(); }

void TAbsSpellDialog::FocusReplacement() {
  if (Visible() && edtReplace->CanFocus()) edtReplace->SetFocus();
}

void TAbsSpellDialog::DisableSkipButtons() {
  btnSkipOnce->SetEnabled(false);
  btnSkipAlways->SetEnabled(false);
}

bool TAbsSpellDialog::AccentsShown() const { return pnlAccents->Visible(); }

void TAbsSpellDialog::ShowAccents(bool show) {
  // Nothing changes when the panel is already in the wanted state, so the shift is never applied
  // twice.
  if (show == AccentsShown()) return;
  // The suggestions label and list move down by the panel's height when it appears and back up
  // when it goes, and the list loses or regains that height so its bottom stays put. With a
  // 30-high panel, a list at top 100 and height 120 becomes top 130 and height 90.
  const int shift = show ? pnlAccents->Height() : -pnlAccents->Height();
  pnlAccents->SetVisible(show);
  if (lblSuggestions != nullptr) lblSuggestions->SetTop(lblSuggestions->Top() + shift);
  lstSuggestions->SetBounds(lstSuggestions->Left(), lstSuggestions->Top() + shift, lstSuggestions->Width(),
                            lstSuggestions->Height() - shift);
}

void TAbsSpellDialog::ClearSuggestions() {
  lstSuggestions->Items().Clear();
  // After any refill the last index is forgotten, so the next click on any item counts as a
  // change.
  lstSuggestions->ResetLastIndex();
}

void TAbsSpellDialog::ShowSuggestions(const std::vector<std::string>& words) {
  lstSuggestions->Items().Assign(words);
  lstSuggestions->ResetLastIndex();
  // An empty list leaves the edit box as it is.
  if (!words.empty()) SetReplacement(words.front());
}

std::vector<std::string> TAbsSpellDialog::SuggestionList() const {
  std::vector<std::string> words;
  TStringList& items = lstSuggestions->Items();
  for (int i = 0; i < items.Count(); ++i) words.push_back(items[i]);
  return words;
}

void TAbsSpellDialog::FillSuggestions() {
  // The old cursor is saved and restored at the end; ProcessMessages lets the hourglass appear
  // before the dictionary works.
  const int cursor = Screen().Cursor();
  Screen().SetCursor(crHourGlass);
  Application().ProcessMessages();
  std::vector<std::string> words;
  // With no Dictionary the list is cleared and left empty.
  if (Dictionary != nullptr) words = Dictionary->Suggest(platform::Cp1252ToCp437(GetReplacement()), Suggestions);
  ClearSuggestions();
  ShowSuggestions(words);
  if (btnReplace->CanFocus()) btnReplace->SetFocus();
  Screen().SetCursor(cursor);
}

void TAbsSpellDialog::QuickSuggest(std::uint16_t key, TShiftState shift) {
  // Only plainly typed keys start the prefix search, so Alt+letter shortcuts and the Ctrl case
  // changes do not.
  if (!edtReplace->ReleasedPlain(key, shift)) return;
  // Deleting counts too, so that emptying the box empties the list.
  const bool deleting = key == VK_BACK || key == VK_DELETE;
  // Other keys, such as arrows, leave the list as it is.
  if (!deleting && !IsWordChar(static_cast<unsigned char>(key))) return;
  const std::string typed = GetReplacement();
  if (typed.empty() || Dictionary == nullptr) {
    ClearSuggestions();
    return;
  }
  // Replaced by the dictionary's words that start with the typed text, with Suggestions passed as
  // the count.
  lstSuggestions->Items().Assign(Dictionary->WordsWithPrefix(typed, Suggestions));
  lstSuggestions->ResetLastIndex();
}

void TAbsSpellDialog::SuggestionChosen() {
  const int i = lstSuggestions->ItemIndex();
  // An index out of range, such as -1 when nothing is selected, leaves the edit box alone.
  if (i >= 0 && i < lstSuggestions->Items().Count()) SetReplacement(lstSuggestions->Items()[i]);
}

void TAbsSpellDialog::AccentClick(TObject* sender) {
  auto* button = dynamic_cast<TControl*>(sender);
  if (button == nullptr || button->Caption().empty()) return;
  // The button's caption replaces the edit box's selection, or goes in at the caret when nothing
  // is selected.
  edtReplace->SetSelText(button->Caption());
}

void TAbsSpellDialog::RemoveGlyphs() {
  for (int i = 0; i < ComponentCount(); ++i) {
    // Covers every component the form owns, not only the common buttons.
    if (auto* button = dynamic_cast<TBitBtn*>(Components(i))) button->ClearGlyph();
  }
}

bool TAbsSpellDialog::EditLeftTowardsButton() const {
  return dynamic_cast<TBitBtn*>(Screen().ActiveControl()) != nullptr;
}

bool TAbsSpellDialog::LookUp(const std::string& word) const {
  // An empty word, or no open dictionary, counts as not found.
  return Dictionary != nullptr && !word.empty() && Dictionary->IsWord(platform::Cp1252ToCp437(word));
}

// ----------------------------------------------------------------- TWPSpellDlg

TWPSpellDlg::TWPSpellDlg(TComponent* owner) : TAbsSpellDialog(owner) {
  // A single click also copies the item, not only the change event bound by the base class.
  Events().Add<TNotifyEvent>("lstSuggestionsClick", [this](TObject*) {
    const int i = lstSuggestions->ItemIndex();
    if (i >= 0 && i < lstSuggestions->Items().Count()) SetReplacement(lstSuggestions->Items()[i]);
  });
  Events().Add<TKeyEvent>("FormKeyDown", [this](TObject*, std::uint16_t& key, TShiftState shift) {
    // Alt+E and Alt+W move the focus to the list and the edit box; the key is zeroed only when the
    // focus moved.
    if ((shift & ssAlt) == 0) return;
    if (key == kKeySuggestions && lstSuggestions->CanFocus()) {
      lstSuggestions->SetFocus();
      key = 0;
    } else if (key == kKeyReplaceWith && edtReplace->CanFocus()) {
      edtReplace->SetFocus();
      key = 0;
    }
  });
  // The events are added before Build, because the layout binds its handlers from the event table
  // as it loads.
  Build("WPSPELLDLG");
  lblCaption = Find<TLabel>("lblCaption");
  lblWord = Find<TLabel>("lblWord");
  lblFound = Find<TLabel>("lblFound");
  lblReplace = Find<TLabel>("lblReplace");
  // Language 0 runs SetLanguageLabels now that the labels have been found.
  SetLabelLanguage(0);
}

void TWPSpellDlg::SetCaptionLabel(const std::string& text) { lblCaption->SetCaption(text); }

void TWPSpellDlg::SetWordLabel(const std::string& word) { lblWord->SetCaption(word); }

void TWPSpellDlg::SetLanguageLabels() {
  const TWPCaptions& row = WPRow(LabelLanguage());
  SetCaption(row.form);
  lblFound->SetCaption(row.found);
  lblReplace->SetCaption(row.replaceWith);
  lblSuggestions->SetCaption(row.suggestions);
  btnReplace->SetCaption(row.replace);
  btnAdd->SetCaption(row.add);
  btnSkipOnce->SetCaption(row.skipOnce);
  btnSkipAlways->SetCaption(row.skipAlways);
  btnSuggest->SetCaption(row.suggest);
  btnClose->SetCaption(row.close);
}

void TWPSpellDlg::TypedWordChecked(bool found) {
  const TWPCaptions& row = WPRow(LabelLanguage());
  // Shows the typed word with its found or not-found caption, then focuses Replace for a found
  // word and Suggest for an unknown one.
  lblWord->SetCaption(GetReplacement());
  lblFound->SetCaption(found ? row.found : row.notFound);
  TBitBtn* next = found ? btnReplace : btnSuggest;
  if (next->CanFocus()) next->SetFocus();
}

// ----------------------------------------------------------------- TMSSpellDlg

TMSSpellDlg::TMSSpellDlg(TComponent* owner) : TAbsSpellDialog(owner) {
  Build("MSSPELLDLG");
  lblCaption = Find<TLabel>("lblCaption");
  edtWord = Find<TEdit>("edtWord");
}

void TMSSpellDlg::SetCaptionLabel(const std::string& text) { lblCaption->SetCaption(text); }

void TMSSpellDlg::SetWordLabel(const std::string& word) { edtWord->SetText(word); }

// ---------------------------------------------------------------- TW96SpellDlg

TW96SpellDlg::TW96SpellDlg(TComponent* owner) : TAbsSpellDialog(owner) {
  Build("W96SPELLDLG");
  pnlTitle = Find<TPanel>("pnlTitle");
  lblCaption = Find<TLabel>("lblCaption");
}

// The label keeps its accelerator while it asks about a word.
void TW96SpellDlg::SetCaptionLabel(const std::string& text) {
  // Any text other than the found label, such as "Not found:", gets the question caption.
  lblCaption->SetCaption(text == kFoundLabel ? kW96Found : kW96InQuestion);
}

void TW96SpellDlg::TypedWordChecked(bool found) {
  lblCaption->SetCaption(found ? kW96Found : kW96InQuestion);
  // Focus goes to Replace whether the word was found or not.
  if (btnReplace->CanFocus()) btnReplace->SetFocus();
}

}  // namespace spell
