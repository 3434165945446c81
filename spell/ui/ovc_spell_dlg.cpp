/*
 * Extends the edit-and-memo checking of TSpellDlg to the multi-line editor and the data-entry
 * fields. TOvcEditorBuffer gives the check loop one paragraph at a time and loads the next
 * paragraph whenever the current one yields no word. TOvcFieldBuffer holds a field's whole text.
 * Both convert between code page 1252 in the control and 437 in the buffer, and both put the
 * modified flag back after each replacement. SpellCheck picks the buffer by control type, runs
 * CheckBufferText and restores the selection or caret whether the check returns or throws;
 * CheckAllFields runs those checks between one BeginCheck and EndCheck.
 */
#include "spell/ui/ovc_spell_dlg.h"

#include <algorithm>

#include "controls/ui/entry_field.h"
#include "platform/base/codepage.h"
#include "platform/ui/stdctrls.h"
#include "spell/messages.h"
#include "widgets/ui/editor.h"
#include "widgets/ui/notebook.h"

namespace spell {

using namespace platform;

namespace {

// Caps the walk up the parent chain in BringControlToFront at this many steps.
constexpr int kMaxParentSteps = 999;

// A replacement by the checker is no change of the user's.
template <class Work>
void KeepingModified(TControlBuffer& buffer, Work work) {
  // The flag is read before `work` and written back after it; if `work` throws, the flag stays as
  // the control set it.
  const bool modified = buffer.GetModified();
  work();
  buffer.SetModified(modified);
}

}  // namespace

// ------------------------------------------------------------ TOvcEditorBuffer

TOvcEditorBuffer::TOvcEditorBuffer(widgets::TOvcCustomEditor* editor) : TControlBuffer(editor) { Initialize(); }

widgets::TOvcCustomEditor* TOvcEditorBuffer::Editor() const {
  return static_cast<widgets::TOvcCustomEditor*>(Owner());
}

// One paragraph's room: the longest paragraph's length plus one, so any paragraph LoadText loads
// fits.
int32_t TOvcEditorBuffer::GetTextSize() { return Editor()->MaxParagraphLength() + 1; }

void TOvcEditorBuffer::LoadText() {
  const int32_t count = Editor()->ParaCount();
  // A Paragraph outside 1..ParaCount, such as 1 in an editor with no paragraphs, loads an empty
  // text instead of asking the editor; otherwise the paragraph is converted from 1252 to 437
  // before the base class scans it.
  text_ = Paragraph >= 1 && Paragraph <= count ? Cp1252ToCp437(Editor()->GetPara(Paragraph)) : std::string();
  TPCharBuffer::LoadText();
}

std::string TOvcEditorBuffer::GetNextWord() {
  for (;;) {
    std::string word = TPCharBuffer::GetNextWord();
    // Stops with a word once one is found, when the scan is aborted, or after the last paragraph,
    // where the empty word ends the check. With three paragraphs and the second empty, running out
    // of the first loads the second, finds nothing there, and loads the third.
    if (!word.empty() || Aborted || Paragraph >= Editor()->ParaCount()) return word;
    ++Paragraph;
    // The buffer is reset before the new paragraph is loaded, so the scan starts over on that
    // paragraph's text.
    Reset();
    LoadText();
  }
}

void TOvcEditorBuffer::SelectWord() {
  int32_t line1, col1, line2, col2;
  // WordStart and WordEnd are offsets within the paragraph, and the editor's selection works in
  // lines and columns, so each offset is converted first.
  Editor()->ParaToLine(Paragraph, WordStart, line1, col1);
  Editor()->ParaToLine(Paragraph, WordEnd, line2, col2);
  Editor()->SetSelection(line1, col1, line2, col2, true);  // the caret shows the word
}

void TOvcEditorBuffer::ReplaceWord(std::string_view NewWord) {
  SelectWord();
  // Position shifts by the change in length, so the scan goes on after the new word: a 5-letter
  // word replaced by a 7-letter one moves it 2 forward.
  Position -= WordEnd - WordStart;
  Position += static_cast<int32_t>(NewWord.size());
  KeepingModified(*this, [&] { Editor()->ReplaceSelection(Cp437ToCp1252(NewWord)); });
  // Reloads the paragraph so the buffer holds the text the editor now has.
  LoadText();
}

bool TOvcEditorBuffer::GetModified() { return Editor()->Modified(); }
void TOvcEditorBuffer::SetModified(bool modified) { Editor()->SetModified(modified); }

TPoint TOvcEditorBuffer::GetWordPoint() {
  int32_t line, col;
  Editor()->ParaToLine(Paragraph, WordStart, line, col);
  const int row = std::max(0, line - Editor()->TopLine());
  return Editor()->ClientToScreen(TPoint{0, row * Editor()->LineHeight()});
}

// ------------------------------------------------------------- TOvcFieldBuffer

TOvcFieldBuffer::TOvcFieldBuffer(controls::TOvcBaseEntryField* field) : TControlBuffer(field) { Initialize(); }

controls::TOvcBaseEntryField* TOvcFieldBuffer::Field() const {
  return static_cast<controls::TOvcBaseEntryField*>(Owner());
}

// Fixed, since LoadText keeps at most kMaxFieldText characters.
int32_t TOvcFieldBuffer::GetTextSize() { return static_cast<int32_t>(kMaxFieldText) + 1; }

void TOvcFieldBuffer::LoadText() {
  // The text is cut to kMaxFieldText characters before conversion, so a longer text is checked
  // only in its first 255.
  text_ = Cp1252ToCp437(Field()->Text().substr(0, kMaxFieldText));
  TPCharBuffer::LoadText();
}

// WordStart and WordEnd count from 1 and the field's selection from 0, so both are lowered by one.
void TOvcFieldBuffer::SelectWord() { Field()->SetSelection(WordStart - 1, WordEnd - 1); }

void TOvcFieldBuffer::ReplaceWord(std::string_view NewWord) {
  // Builds the new text on a copy: the word's span is erased at its 0-based start and the new word
  // inserted there. For "a teh b", WordStart 3 and WordEnd 6 give at 2 and a span of 3.
  std::string text = text_;
  const size_t at = static_cast<size_t>(WordStart) - 1;
  text.erase(at, static_cast<size_t>(WordEnd - WordStart));
  text.insert(at, NewWord);
  // The field would cut the end off a text longer than it holds: it keeps its text, and
  // the scan goes on after the word.
  if (text.size() > Field()->MaxLength()) {
    ShowSpellMessage("\"" + Cp437ToCp1252(NewWord) + "\" would make the text longer than the " +
                         std::to_string(Field()->MaxLength()) + " characters the field holds; the field keeps its text.",
                     MessageKind::Warning);
    return;
  }
  // The whole field text is replaced, so Position is set from WordStart plus the new word's length
  // instead of being shifted.
  Position = WordStart + static_cast<int32_t>(NewWord.size());
  KeepingModified(*this, [&] { Field()->SetText(Cp437ToCp1252(text)); });
  LoadText();
}

bool TOvcFieldBuffer::GetModified() { return Field()->Modified(); }
void TOvcFieldBuffer::SetModified(bool modified) { Field()->SetModified(modified); }
// The field's top-left corner stands for the word, so MoveAwayFrom moves the dialog away from the
// field as a whole.
TPoint TOvcFieldBuffer::GetWordPoint() { return Field()->ClientToScreen(TPoint{0, 0}); }

// ---------------------------------------------------------------- TOvcSpellDlg

bool TOvcSpellDlg::IsCheckable(const TControl* control) {
  // CheckAllFields uses this to pick the children it checks.
  return TCEBuffer::IsEditControl(control) || dynamic_cast<const widgets::TOvcCustomEditor*>(control) != nullptr ||
         dynamic_cast<const controls::TOvcBaseEntryField*>(control) != nullptr;
}

void TOvcSpellDlg::BringControlToFront(TControl* control) {
  int steps = 0;
  // Walks up from the parent until a form is reached or kMaxParentSteps parents were seen. It
  // activates each tab sheet that has a page control, and each notebook page whose parent is a
  // notebook.
  for (TWinControl* p = control->Parent(); p != nullptr && steps < kMaxParentSteps; p = p->Parent(), ++steps) {
    if (dynamic_cast<TForm*>(p) != nullptr) break;
    if (auto* sheet = dynamic_cast<TTabSheet*>(p); sheet != nullptr && sheet->PageControl() != nullptr)
      sheet->PageControl()->SetActivePage(sheet);
    if (auto* page = dynamic_cast<widgets::TOvcNotebookPage*>(p)) {
      // A notebook page is made active by name, its Caption.
      if (auto* notebook = dynamic_cast<widgets::TOvcNotebook*>(page->Parent()))
        notebook->SetActivePageName(page->Caption());
    }
  }
}

int TOvcSpellDlg::SpellCheck(TControl* control) {
  if (auto* editor = dynamic_cast<widgets::TOvcCustomEditor*>(control)) {
    // Selection and caret are saved before the check moves them through SelectWord, and `restore`
    // puts them back.
    int32_t line1 = 0, col1 = 0, line2 = 0, col2 = 0, caretLine = 0, caretCol = 0;
    const bool selected = editor->GetSelection(line1, col1, line2, col2);
    editor->GetCaret(caretLine, caretCol);
    auto restore = [&] {
      // The last argument is true when the caret sat at the selection's end. With no selection the
      // caret line is clamped to the current LineCount, which replacements during the check can
      // change.
      if (selected) editor->SetSelection(line1, col1, line2, col2, caretLine == line2 && caretCol == col2);
      else editor->SetCaret(std::min(caretLine, editor->LineCount()), caretCol);
    };
    TControlText text(std::make_unique<TOvcEditorBuffer>(editor));
    int result = kCheckNoChange;
    // `restore` runs whether the check returns or throws; an exception then goes on to the caller.
    try {
      result = CheckBufferText(text);
    } catch (...) {
      restore();
      throw;
    }
    restore();
    return result;
  }
  if (auto* field = dynamic_cast<controls::TOvcBaseEntryField*>(control)) {
    // Saved as start and length and given back as a start/end pair.
    const int start = field->SelStart();
    const int length = field->SelLength();
    TControlText text(std::make_unique<TOvcFieldBuffer>(field));
    int result = kCheckNoChange;
    try {
      result = CheckBufferText(text);
    } catch (...) {
      field->SetSelection(start, start + length);
      throw;
    }
    field->SetSelection(start, start + length);
    // Makes the field repaint after its selection is set back.
    field->Invalidate();
    return result;
  }
  // Any other control takes the edit/memo path, which reports an unknown control for types it does
  // not handle.
  return CheckControl(control);
}

int TOvcSpellDlg::CheckAllFields(TWinControl* parent, bool showMessage) {
  // When BeginCheck fails, nothing is checked and no closing message shows.
  if (!BeginCheck()) return kCheckNoChange;
  int combined = kCheckNoChange;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    if (!IsCheckable(child)) continue;
    if (auto* editor = dynamic_cast<widgets::TOvcCustomEditor*>(child)) {
      // Empty controls are skipped: the editor by its TextSize, the others by their Text.
      if (editor->TextSize() == 0) continue;
    } else if (child->Text().empty()) {
      continue;
    }
    const int result = SpellCheck(child);
    // Closed stops the loop at once. Otherwise `combined` becomes Replaced once any control
    // reports a replacement and stays so: NoChange, Replaced, NoChange gives Replaced.
    if (result == kCheckClosed) {
      combined = kCheckClosed;
      break;
    }
    if (result == kCheckReplaced) combined = kCheckReplaced;
  }
  // Runs on both the closed and the completed path, before the closing message.
  EndCheck();
  if (showMessage) TSpellChecker::ClosingMessage(combined);
  return combined;
}

void TOvcSpellDlg::WordCount(TControl* control, int32_t& words, int32_t& unique) {
  // Counts are zeroed first, and each buffer lives only for this count.
  words = unique = 0;
  if (auto* editor = dynamic_cast<widgets::TOvcCustomEditor*>(control)) {
    TOvcEditorBuffer buffer(editor);
    CountBuffer(buffer, words, unique);
  } else if (auto* field = dynamic_cast<controls::TOvcBaseEntryField*>(control)) {
    TOvcFieldBuffer buffer(field);
    CountBuffer(buffer, words, unique);
  } else {
    // Edits and memos are counted by the base class, which leaves other controls at 0 and 0.
    TSpellDlg::CountWords(control, words, unique);
  }
}

}  // namespace spell
