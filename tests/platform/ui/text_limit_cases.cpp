// Pastes into limited memos and edits (text_limit_cases.h).
#include "tests/platform/ui/text_limit_cases.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/codepage.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/messaging.h"
#include "platform/ui/stdctrls.h"

namespace platform::test {

namespace {

using namespace platform::testing;

constexpr int kDirectionsLimit = 8159;
constexpr int kNotesLimit = 1023;
constexpr int kTitleLimit = 30;

// Recipe steps of at least `bytes` UTF-8 bytes, lines ended by `lineEnd`.
std::string Steps(size_t bytes, const std::string& lineEnd) {
  std::string out;
  for (int n = 1; out.size() < bytes; ++n) out += "Step " + std::to_string(n) + ": fold in the cr\xC3\xA8me gently." + lineEnd;
  return out;
}

std::string Repeated(char c, size_t n) { return std::string(n, c); }

struct PasteResult {
  std::string text;
  int inserted;  // characters that went in
  bool cut;      // some of the pasted text was left out
};

// The text after the paste as the control keeps it: what was before and after the
// selection, and between them the start of the pasted text that fits (a line break takes
// CR LF; a cut never leaves half of one).
PasteResult Expected(const PasteCase& c, int limit, bool memo) {
  // A memo keeps each line break as CR LF and each tab; an edit holds one line, a blank
  // for each break and each tab. A Ctrl-Z is a blank in both.
  std::string incoming = Utf8ToCp1252(c.pasted);
  std::string lineBreaksAsKept;
  for (size_t i = 0; i < incoming.size(); ++i) {
    if (incoming[i] == '\r' && i + 1 < incoming.size() && incoming[i + 1] == '\n') continue;
    const bool lineBreak = incoming[i] == '\n' || incoming[i] == '\r';
    if ((incoming[i] == '\t' && !memo) || incoming[i] == '\x1A') {
      lineBreaksAsKept += ' ';
      continue;
    }
    lineBreaksAsKept += !lineBreak ? std::string(1, incoming[i]) : memo ? std::string("\r\n") : std::string(" ");
  }
  incoming = lineBreaksAsKept;
  const int room = limit - static_cast<int>(c.before.size()) + c.selLength;
  std::string fits = incoming.substr(0, static_cast<size_t>(std::max(0, room)));
  if (!fits.empty() && fits.back() == '\r') fits.pop_back();
  return {c.before.substr(0, static_cast<size_t>(c.selStart)) + fits +
              c.before.substr(static_cast<size_t>(c.selStart + c.selLength)),
          static_cast<int>(fits.size()), fits.size() < incoming.size()};
}

}  // namespace

std::unique_ptr<TForm> MakeLimitForm() {
  auto form = std::make_unique<TForm>(nullptr);
  form->LoadLayoutText(
      "object F: TF\n  ClientWidth = 420\n  ClientHeight = 330\n"
      "  object Directions: TMemo\n    Left = 8\n    Top = 8\n    Width = 400\n    Height = 150\n"
      "    MaxLength = " + std::to_string(kDirectionsLimit) + "\n    ScrollBars = ssVertical\n  end\n"
      "  object Notes: TMemo\n    Left = 8\n    Top = 166\n    Width = 400\n    Height = 120\n"
      "    MaxLength = " + std::to_string(kNotesLimit) + "\n    ScrollBars = ssVertical\n  end\n"
      "  object Title: TEdit\n    Left = 8\n    Top = 296\n    Width = 400\n"
      "    MaxLength = " + std::to_string(kTitleLimit) + "\n  end\nend\n");
  return form;
}

std::vector<PasteCase> PasteCases() {
  const std::string held = "Preheat the oven.\r\nMix the flour and the sugar.";
  const std::string noteText = Repeated('n', 1000);
  return {
      {"SixtyNineKBIntoEmptyDirections", "Directions", "", 0, 0, Steps(69 * 1024, "\n")},
      {"SeventyKBIntoEmptyNotes", "Notes", "", 0, 0, Steps(70 * 1024, "\n")},
      {"NineThousandIntoHeldDirections", "Directions", held, 9, 0, Steps(9000, "\r\n")},
      {"OverASelectionTheSelectionIsRoom", "Notes", noteText, 400, 30, Repeated('s', 100)},
      {"IntoAFullMemoNothing", "Notes", Repeated('f', kNotesLimit), 500, 0, "more"},
      {"TheCutNeverSplitsCrLf", "Notes", Repeated('c', kNotesLimit - 3), kNotesLimit - 3, 0, "ab\r\ncd"},
      {"AllFitsNoBeep", "Notes", "Serve hot.", 6, 0, "very\nhot and "},
      {"EditKeepsItsTextAndTakesWhatFits", "Title", "Apple pie", 6, 0, Repeated('x', 100)},
      {"EditOverASelection", "Title", "Apple pie", 0, 5, "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e with figs and honey"},
      {"EditTakesLinesAsOne", "Title", "Apple pie", 6, 0, "with\r\ncream\nand\rfigs "},
      {"EditTakesTabsAsBlanks", "Title", "Apple pie", 6, 0, "with\tcream\t\tfigs"},
      {"MemoKeepsTabs", "Notes", "Serve hot.", 6, 0, "very\thot\r\nand "},
      {"MemoTakesCtrlZAsBlank", "Notes", "Serve hot.", 6, 0, "very\x1A\r\nhot "},
      {"EditTakesCtrlZAsBlank", "Title", "Apple pie", 6, 0, "with\x1A" "cream "},
      {"EditCountsABreakAtTheLimitAsOne", "Title", "Apple pie", 6, 0, Repeated('x', 19) + "\r\nyz"},
  };
}

void ExpectPasteKeepsAndFits(TForm& form, const PasteCase& c) {
  auto* memo = form.TryFind<TMemo>(c.control);
  auto* edit = form.TryFind<TEdit>(c.control);
  ASSERT_TRUE(memo != nullptr || edit != nullptr) << c.control;
  TWinControl* control = memo != nullptr ? static_cast<TWinControl*>(memo) : edit;
  const int limit = memo != nullptr ? memo->MaxLength() : edit->MaxLength();
  control->SetCaption(c.before);
  Click(control);
  if (memo != nullptr) memo->SetSelection(c.selStart, c.selLength);
  else edit->SetSelection(c.selStart, c.selLength);
  int changes = 0;
  auto counted = [&](TObject*) { ++changes; };
  if (memo != nullptr) memo->OnChange = counted;
  else edit->OnChange = counted;
  const int beeps = BeepCount();

  PressKey('V', ssCtrl);
  ProcessPending();

  const PasteResult expected = Expected(c, limit, memo != nullptr);
  const std::string text = control->Text();
  EXPECT_EQ(text.size(), expected.text.size());
  EXPECT_TRUE(text == expected.text) << "the text differs from the " << expected.text.size() << " characters expected";
  EXPECT_LE(static_cast<int>(text.size()), limit);
  // Everything before the caret is untouched and the caret ends after what went in.
  EXPECT_EQ(text.substr(0, static_cast<size_t>(c.selStart)), c.before.substr(0, static_cast<size_t>(c.selStart)));
  EXPECT_EQ(memo != nullptr ? memo->SelStart() : edit->SelStart(), c.selStart + expected.inserted);
  EXPECT_EQ(BeepCount(), beeps + (expected.cut ? 1 : 0));
  EXPECT_EQ(changes, expected.text == c.before ? 0 : 1);
}

}  // namespace platform::test
