/*
 * Adapts an edit or memo control to the spell buffer. The control's text is converted from 1252 to
 * code page 437 when loaded, and selection, replacement and the modified flag go to whichever of
 * the two control kinds it is. WordStart is a 1-based offset and WordEnd lies one past the word.
 * Each completed or rolled-back replacement reloads the text, so the buffer matches the control
 * again.
 */
#include "spell/ui/control_buffer.h"

#include <algorithm>

#include "platform/base/codepage.h"
#include "platform/ui/stdctrls.h"
#include "spell/messages.h"

namespace spell {

using namespace platform;

namespace {

TEdit* AsEdit(TControl* c) { return dynamic_cast<TEdit*>(c); }
TMemo* AsMemo(TControl* c) { return dynamic_cast<TMemo*>(c); }

int LengthLimit(TControl* c) {
  if (TEdit* e = AsEdit(c)) return e->MaxLength();
  if (TMemo* m = AsMemo(c)) return m->MaxLength();
  return 0;
}

}  // namespace

TCEBuffer::TCEBuffer(TWinControl* control) : TControlBuffer(control) {
  if (!IsEditControl(control)) throw std::logic_error("TCEBuffer needs an edit or memo control");
  Initialize();
}

bool TCEBuffer::IsEditControl(const TControl* control) {
  return dynamic_cast<const TEdit*>(control) != nullptr || dynamic_cast<const TMemo*>(control) != nullptr;
}

std::string TCEBuffer::ControlText() const { return Owner()->Text(); }

int32_t TCEBuffer::GetTextSize() { return static_cast<int32_t>(ControlText().size()) + 1; }

void TCEBuffer::LoadText() {
  text_ = Cp1252ToCp437(ControlText());
  TPCharBuffer::LoadText();
}

void TCEBuffer::SelectWord() {
  // WordStart is 1-based while selection offsets start at 0.
  const int start = WordStart - 1;
  const int length = WordEnd - WordStart;
  if (TEdit* e = AsEdit(Owner())) e->SetSelection(start, length);
  else if (TMemo* m = AsMemo(Owner())) m->SetSelection(start, length);
}

void TCEBuffer::ReplaceWord(std::string_view NewWord) {
  SelectWord();
  const std::string before = ControlText();
  const std::string shown = Cp437ToCp1252(NewWord);
  std::string wanted = before;
  // The expected text is built before the insertion so that a cut-short result can be detected by
  // comparing afterwards.
  wanted.replace(static_cast<size_t>(WordStart) - 1, static_cast<size_t>(WordEnd - WordStart), shown);
  if (TEdit* e = AsEdit(Owner())) e->SetSelText(shown);
  else if (TMemo* m = AsMemo(Owner())) m->SetSelText(shown);
  if (ControlText() != wanted) {
    // The control's length limit cut the new word short: the text goes back as it was
    // and the scan goes on after the word.
    const bool modified = GetModified();
    Owner()->SetText(before);
    SetModified(modified);
    LoadText();
    ShowSpellMessage("\"" + shown + "\" would make the text longer than the " + std::to_string(LengthLimit(Owner())) +
                         " characters the field holds; the field keeps its text.",
                     MessageKind::Warning);
    return;
  }
  // Position moves by the change in length: replacing a 4-character word with a 6-character one
  // adds 2.
  Position += static_cast<int32_t>(NewWord.size()) - (WordEnd - WordStart);
  LoadText();
}

bool TCEBuffer::GetModified() {
  if (TEdit* e = AsEdit(Owner())) return e->Modified();
  if (TMemo* m = AsMemo(Owner())) return m->Modified();
  return false;
}

void TCEBuffer::SetModified(bool modified) {
  if (TEdit* e = AsEdit(Owner())) e->SetModified(modified);
  else if (TMemo* m = AsMemo(Owner())) m->SetModified(modified);
}

// The left end of the word's line: the line's top, counting the line breaks before the word.
TPoint TCEBuffer::GetWordPoint() {
  // Only the text before the word is scanned: a word after two line breaks lands two line heights
  // down.
  const std::string_view text(Buffer.data(), static_cast<size_t>(std::max(0, WordStart - 1)));
  const int line = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  // The font height may be negative, so its absolute value is used; the height is never below 1.
  const int lineHeight = std::max(1, std::abs(Owner()->Font().Height()) + 3);
  return Owner()->ClientToScreen(TPoint{0, line * lineHeight});
}

}  // namespace spell
