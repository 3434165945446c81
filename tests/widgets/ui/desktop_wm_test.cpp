// The editor, the notebook and the calendar's wheel under a window manager (test
// widgets_ui_wm), driven the way a person drives them: keys, mouse and wheel through the
// X server (xdotool), the clipboard shared with other programs (xclip). Offscreen, where
// no X server types, the tests skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/ui/controller.h"
#include "platform/base/codepage.h"
#include "platform/testing/ui_testing.h"
#include "platform/testing/x11_input.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"
#include "tests/platform/ui/probe_process.h"
#include "tests/platform/ui/xdotool_input.h"
#include "widgets/es_dates.h"
#include "widgets/ui/editor.h"
#include "widgets/ui/es_calendar.h"
#include "widgets/ui/notebook.h"

namespace widgets {
namespace {

using namespace platform;
using namespace platform::testing;

std::string ClipboardOfOthers() { return RunTool({"xclip", "-selection", "clipboard", "-o"}); }

// Another program holding `utf8` on the clipboard until the object ends.
class OtherProgramsClipboard {
 public:
  explicit OtherProgramsClipboard(const std::string& utf8) {
    char name[] = "/tmp/wmclipXXXXXX";
    close(mkstemp(name));
    file_ = name;
    std::ofstream(file_, std::ios::binary) << utf8;
    owner_ = std::make_unique<platform::test::Probe>(OnPath("xclip"),
                                                     std::vector<std::string>{"-quiet", "-selection", "clipboard", "-i", file_});
    RunLoopUntil([] { return !QGuiApplication::clipboard()->ownsClipboard() && !QGuiApplication::clipboard()->text().isEmpty(); },
                 kProgramMs);
  }
  ~OtherProgramsClipboard() {
    owner_.reset();
    std::remove(file_.c_str());
  }

 private:
  std::string file_;
  std::unique_ptr<platform::test::Probe> owner_;
};

// A shown, active form on the desktop with a controller; tests add their controls.
class DesktopWm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PlatformName() != "xcb") GTEST_SKIP() << "needs X11 and a window manager (test widgets_ui_wm)";
    if (OnPath("xdotool").empty() || OnPath("xclip").empty()) GTEST_SKIP() << "xdotool and xclip (scripts/packages/app.list)";
    form.SetBounds(60, 60, 560, 400);
    form.SetCaption("Controls on the desktop");
    new controls::TOvcController(&form);
  }
  void ShowAndFocus(TWinControl* control) {
    form.Show();
    RunLoopUntil([&] { return QApplication::activeWindow() == form.Widget(); });
    if (QApplication::activeWindow() != form.Widget())
      RunTool({"xdotool", "windowactivate", "--sync", std::to_string(form.Widget()->winId())});
    ASSERT_TRUE(RunLoopUntil([&] { return QApplication::activeWindow() == form.Widget(); }, kX11EventsMs)) << "the form never became active";
    ASSERT_TRUE(WaitForPlacement(form.Widget())) << "the window manager never placed the form";
    control->SetFocus();
    ASSERT_TRUE(RunLoopUntil([&] { return control->Focused(); })) << "the control never got the focus";
  }
  TForm form{nullptr};
};

class EditorWm : public DesktopWm {
 protected:
  void SetUp() override {
    DesktopWm::SetUp();
    if (IsSkipped()) return;
    editor = new TOvcEditor(&form);
    editor->SetParent(&form);
    editor->SetBounds(10, 10, 520, 300);
    after = new TEdit(&form);
    after->SetParent(&form);
    after->SetBounds(10, 320, 200, 24);
    ShowAndFocus(editor);
  }
  std::pair<int32_t, int32_t> Caret() {
    int32_t line, col;
    editor->GetCaret(line, col);
    return {line, col};
  }
  // Client point of (line, column) while the view is not scrolled.
  QPoint At(int line, int col) {
    return QPoint(editor->LeftMargin() + (col - 1) * editor->CharWidth() + 1,
                  (line - 1) * editor->LineHeight() + editor->LineHeight() / 2);
  }
  TOvcEditor* editor = nullptr;
  TEdit* after = nullptr;
};

// What the keyboard typed below, in 1252.
const std::string kCreme = "Cr\xE8" "me br\xFB" "l\xE9" "e \x80" "5";

TEST_F(EditorWm, TypingWithTheKeyboardUndoRedoAndMarkers) {
  Type("Cr\u00e8me br\u00fbl\u00e9e \u20ac5");
  Keys({"Return"});
  Type("second line");
  EXPECT_EQ(editor->GetText(), kCreme + "\r\nsecond line");
  // Undo takes the typing back a group at a time; redo brings it again.
  Keys({"ctrl+z"});
  EXPECT_EQ(editor->GetText(), kCreme + "\r\n");
  Keys({"ctrl+z"});
  EXPECT_EQ(editor->GetText(), kCreme);
  Keys({"ctrl+shift+z", "ctrl+shift+z"});
  EXPECT_EQ(editor->GetText(), kCreme + "\r\nsecond line");
  // A marker set with Ctrl+Shift+digit, reached again with Ctrl+digit.
  Keys({"Home", "ctrl+Right"});
  EXPECT_EQ(Caret(), std::make_pair(2, 8));
  Keys({"ctrl+shift+3", "ctrl+Home"});
  EXPECT_EQ(Caret(), std::make_pair(1, 1));
  Keys({"ctrl+3"});
  EXPECT_EQ(Caret(), std::make_pair(2, 8));
  // Ctrl+Enter makes a new paragraph; Insert switches to overwriting.
  Keys({"ctrl+Return"});
  EXPECT_EQ(editor->GetText(), kCreme + "\r\nsecond\r\nline");  // the blank before is trimmed
  Keys({"Insert"});
  Type("LI");
  EXPECT_EQ(editor->GetText(), kCreme + "\r\nsecond\r\nLIne");
  Keys({"Insert"});
  // Tab moves on to the next control; an editor that wants Tab types it, Ctrl+Tab too.
  Keys({"Tab"});
  EXPECT_TRUE(after->Focused());
  EXPECT_EQ(editor->GetText(), kCreme + "\r\nsecond\r\nLIne");
  editor->WantTab = true;
  editor->SetFocus();
  Keys({"Tab", "ctrl+Tab"});
  EXPECT_EQ(editor->GetText(), kCreme + "\r\nsecond\r\nLI\t\tne");
}

TEST_F(EditorWm, ClipboardWithOtherPrograms) {
  {
    // Another program's text: its own line breaks, 1252 letters, and a letter 1252 lacks.
    OtherProgramsClipboard clip("first \u00c9t\u00e9\nsecond\r\n\u0101 end");
    Keys({"ctrl+v"});
    EXPECT_EQ(editor->GetText(), "first \xC9t\xE9\r\nsecond\r\n? end");
    Keys({"ctrl+z"});
    EXPECT_EQ(editor->GetText(), "");
    Keys({"shift+Insert"});
    EXPECT_EQ(editor->GetText(), "first \xC9t\xE9\r\nsecond\r\n? end");
  }
  // Copy and cut reach other programs as their text, the line break between paragraphs
  // kept.
  Keys({"ctrl+Home", "ctrl+shift+Right", "shift+Down", "ctrl+c"});
  EXPECT_EQ(ClipboardOfOthers(), "first \xC3\x89t\xC3\xA9\r\nsecond");
  Keys({"ctrl+End", "shift+Home", "ctrl+Insert"});
  EXPECT_EQ(ClipboardOfOthers(), "? end");
  Keys({"ctrl+Home", "shift+End", "shift+Delete"});
  EXPECT_EQ(ClipboardOfOthers(), "first \xC3\x89t\xC3\xA9");
  EXPECT_EQ(editor->GetText(), "\r\nsecond\r\n? end");
  Keys({"ctrl+x"});  // nothing selected: nothing cut
  EXPECT_EQ(ClipboardOfOthers(), "first \xC3\x89t\xC3\xA9");

  // A text too large for one transfer between programs comes whole, each line kept.
  std::string big, expected;
  int lines = 0;
  for (; big.size() < 300000; ++lines) {
    big += "line " + std::to_string(lines) + " caf\u00e9\n";
    expected += "line " + std::to_string(lines) + " caf\xE9\r\n";
  }
  editor->SetText("");
  OtherProgramsClipboard clip(big);
  Keys({"ctrl+v"});
  EXPECT_EQ(editor->ParaCount(), lines + 1);
  EXPECT_TRUE(editor->GetText() == expected) << editor->GetText().size() << " characters, not " << expected.size();
}

TEST_F(EditorWm, MouseClicksShiftClicksAndDoubleClicks) {
  editor->SetText("alpha beta gamma\r\nsecond line here\r\nthird");
  std::pair<int32_t, int32_t> status;
  editor->OnShowStatus = [&](TObject*, int32_t line, int32_t col) { status = {line, col}; };
  ProcessPending();
  QPoint p = At(2, 8);
  ClickAt(editor, p.x(), p.y());
  EXPECT_EQ(Caret(), std::make_pair(2, 8));
  EXPECT_EQ(status, std::make_pair(2, 8));  // the caret's place, told once the click is done
  p = At(3, 3);
  ClickAt(editor, p.x(), p.y(), 1, "shift");
  int32_t l1, c1, l2, c2;
  ASSERT_TRUE(editor->GetSelection(l1, c1, l2, c2));
  EXPECT_EQ(std::vector<int32_t>({l1, c1, l2, c2}), std::vector<int32_t>({2, 8, 3, 3}));
  // A double click takes the word and the blank after it.
  p = At(1, 8);
  ClickAt(editor, p.x(), p.y(), 2);
  ASSERT_TRUE(editor->GetSelection(l1, c1, l2, c2));
  EXPECT_EQ(std::vector<int32_t>({l1, c1, l2, c2}), std::vector<int32_t>({1, 7, 1, 12}));
  // In the left margin a click takes the whole line.
  ClickAt(editor, 3, At(2, 1).y());
  ASSERT_TRUE(editor->GetSelection(l1, c1, l2, c2));
  EXPECT_EQ(std::vector<int32_t>({l1, c1, l2, c2}), std::vector<int32_t>({2, 1, 3, 1}));
}

// Every letter and sign of the code page beyond ASCII arrives as typed, one after the
// other, though the keyboard's map holds none of them when the test starts.
TEST_F(DesktopWm, EveryLetterOfTheCodePageArrivesTyped) {
  auto* field = new TEdit(&form);
  field->SetParent(&form);
  field->SetBounds(10, 10, 520, 24);
  ShowAndFocus(field);
  std::string typed;
  for (int c = 0x80; c <= 0xFF; ++c) {
    const char32_t u = Cp1252ToUnicode(static_cast<unsigned char>(c));
    if (u > 0xA0 && u != 0xAD) typed += static_cast<char>(c);  // no blanks, no control characters
  }
  Type(Cp1252ToUtf8(typed));
  EXPECT_EQ(field->Text(), typed);
}

// The wheel reaches a label-carrying control with its distance and the pointer; the
// control's label follows it when it moves.
TEST_F(DesktopWm, WheelTurnsAndTheAttachedLabelFollowsTheControl) {
  auto* calendar = new TEsCalendar(&form);
  calendar->SetParent(&form);
  calendar->SetBounds(40, 60, 230, 170);
  calendar->SetDate(EncodeDateParts(2026, 12, 14));  // a day every month has
  calendar->EsLabelInfo().SetOffsetX(4);
  calendar->EsLabelInfo().SetVisible(true);
  std::vector<int> turns;
  TPoint where{};
  calendar->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint at) {
    turns.push_back(delta);
    where = at;
  };
  // As in the meal planner: the calendar is no tab stop and the focus is elsewhere.
  calendar->TabStop = false;
  auto* memo = new TEdit(&form);
  memo->SetParent(&form);
  memo->SetBounds(300, 60, 150, 24);
  ShowAndFocus(memo);
  ASSERT_NE(calendar->Label(), nullptr);
  EXPECT_EQ(calendar->Label()->Left(), 44);
  EXPECT_EQ(calendar->Label()->Top() + calendar->Label()->Height(), 60);
  calendar->SetBounds(100, 120, 230, 170);
  ProcessPending();
  EXPECT_EQ(calendar->Label()->Left(), 104);
  EXPECT_EQ(calendar->Label()->Top() + calendar->Label()->Height(), 120);
  const QPoint screen = ScreenPointOf(calendar, 50, 60);
  RunTool({"xdotool", "mousemove", "--sync", std::to_string(screen.x()), std::to_string(screen.y())});
  const TDateTime shown = calendar->Date();
  RunTool({"xdotool", "click", "5"});  // a notch towards the person: a month on
  EXPECT_EQ(turns, std::vector<int>({-120}));
  EXPECT_GT(calendar->Date(), shown + 27);
  RunTool({"xdotool", "click", "4"});
  EXPECT_EQ(turns, std::vector<int>({-120, 120}));
  EXPECT_EQ(calendar->Date(), shown);
  EXPECT_TRUE(memo->Focused());
  EXPECT_EQ(std::make_pair(where.X, where.Y), std::make_pair(screen.x(), screen.y()));
}

// Dragging below the window scrolls and extends the selection until the button is let
// go; typing into wrapped text breaks it at the words.
TEST_F(EditorWm, DraggingPastTheWindowScrollsAndWrappingFollowsTyping) {
  std::string rows;
  for (int i = 1; i <= 200; ++i) rows += "row " + std::to_string(i) + "\r\n";
  editor->SetText(rows);
  int32_t toldTop = 0;
  editor->OnTopLineChanged = [&](TObject*, int32_t line) { toldTop = line; };
  ProcessPending();
  const QPoint start = ScreenPointOf(editor, At(2, 3).x(), At(2, 3).y());
  const QPoint below = ScreenPointOf(editor, At(2, 3).x(), editor->Height() + 30);
  RunTool({"xdotool", "mousemove", "--sync", std::to_string(start.x()), std::to_string(start.y()), "mousedown", "1"});
  RunTool({"xdotool", "mousemove", "--sync", std::to_string(below.x()), std::to_string(below.y())});
  // Held below the window, the pointer scrolls the text a line at a time.
  EXPECT_TRUE(RunLoopUntil([&] { return editor->TopLine() > 1; }, kX11EventsMs)) << "the text did not scroll";
  RunTool({"xdotool", "mouseup", "1"});
  int32_t l1, c1, l2, c2;
  ASSERT_TRUE(editor->GetSelection(l1, c1, l2, c2));
  EXPECT_EQ(std::make_pair(l1, c1), std::make_pair(2, 3));
  EXPECT_GT(editor->TopLine(), 1);
  EXPECT_GE(l2, editor->TopLine() + editor->VisibleRows() - 1);
  const int32_t top = editor->TopLine();
  EXPECT_EQ(toldTop, top);
  RunLoopFor(300);  // let go: the scrolling stops
  EXPECT_EQ(editor->TopLine(), top);

  editor->SetText("");
  editor->SetWordWrap(true);
  editor->SetWrapColumn(20);
  Type("the quick brown fox jumps over the lazy dog");
  EXPECT_EQ(editor->LineCount(), 3);
  EXPECT_EQ(editor->LineText(2), "jumps over the lazy ");
  EXPECT_EQ(editor->ParaCount(), 1);
  Keys({"ctrl+z"});  // the typing was one change
  EXPECT_EQ(editor->GetText(), "");
}

class NotebookWm : public DesktopWm {
 protected:
  void SetUp() override {
    DesktopWm::SetUp();
    if (IsSkipped()) return;
    nb = new TOvcNotebook(&form);
    nb->SetParent(&form);
    nb->SetBounds(10, 10, 500, 300);
    nb->Pages().Assign({"&Recipe", "&Notes", "S&hopping", "&Plan"});
    field = new TEdit(&form);
    field->SetParent(nb->Page(1));
    field->SetBounds(10, 10, 200, 24);
    nb->Page(3)->SetPageEnabled(false);
    ShowAndFocus(nb);
  }
  TOvcNotebook* nb = nullptr;
  TEdit* field = nullptr;
};

TEST_F(NotebookWm, ArrowsHomeEndAcceleratorsAndClicks) {
  EXPECT_EQ(nb->PageIndex(), 0);
  Keys({"Right"});
  EXPECT_EQ(nb->PageIndex(), 1);
  Keys({"End"});  // the last selectable page: the disabled one is passed over
  EXPECT_EQ(nb->PageIndex(), 2);
  Keys({"Right"});  // wraps round
  EXPECT_EQ(nb->PageIndex(), 0);
  Keys({"Left"});
  EXPECT_EQ(nb->PageIndex(), 2);
  Keys({"Home"});
  EXPECT_EQ(nb->PageIndex(), 0);
  // The caption's accelerator selects the page and moves the focus into it.
  Keys({"alt+n"});
  EXPECT_EQ(nb->PageIndex(), 1);
  EXPECT_TRUE(field->Focused());
  Keys({"alt+h"});
  EXPECT_EQ(nb->PageIndex(), 2);
  Keys({"alt+p"});  // a disabled page's accelerator does nothing
  EXPECT_EQ(nb->PageIndex(), 2);
  // The pointer over a tab is reported; a click on a tab selects its page.
  std::vector<int> over, clicked;
  nb->OnMouseOverTab = [&](TObject*, int i) { over.push_back(i); };
  nb->OnTabClick = [&](TObject*, int i) { clicked.push_back(i); };
  const TRect r = nb->Page(1)->TabRect();
  ClickAt(nb, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_EQ(nb->PageIndex(), 1);
  EXPECT_EQ(over, std::vector<int>({1}));
  EXPECT_EQ(clicked, std::vector<int>({1}));
}

}  // namespace
}  // namespace widgets
