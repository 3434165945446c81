// Pastes into limited memos and edits, shared by the offscreen test (clipboard filled in the
// test) and the Xvfb test (clipboard owned by another program): a form with the controls,
// the cases, and the check of one paste made with the mouse and Ctrl+V.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/forms.h"

namespace platform::test {

struct PasteCase {
  std::string name;
  std::string control;  // "Directions" or "Notes" (memos), "Title" (an edit: one line)
  std::string before;   // 1252, CR LF between lines
  int selStart = 0;
  int selLength = 0;
  std::string pasted;   // UTF-8, as the clipboard holds it
};

// Test output names the case only.
inline void PrintTo(const PasteCase& c, std::ostream* out) { *out << c.name; }

// A form with the memos Directions (MaxLength 8159) and Notes (1023) and the edit Title (30).
std::unique_ptr<TForm> MakeLimitForm();

std::vector<PasteCase> PasteCases();

// Puts the case's text in its control, clicks it, selects, presses Ctrl+V (the clipboard
// already holds `c.pasted`) and checks text, caret, beep and change reports.
void ExpectPasteKeepsAndFits(TForm& form, const PasteCase& c);

}  // namespace platform::test
