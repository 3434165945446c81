// The text file viewer on a shown form: opening and closing files, failures, tabs, the
// caret and selection by keys and mouse, copying and its limit, bookmarks, scrolling
// without a caret, the scroll bar of a very long file, the status event, and a
// megabyte of real text painted and paged.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "controls/ovc_exceptions.h"
#include "controls/ui/controller.h"
#include "editor_fixture.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/recording_canvas.h"
#include "widgets/ui/viewer.h"

namespace widgets::test {
namespace {

using namespace platform;
using namespace platform::testing;

// Fixture that shows a 520 by 360 form holding a controller and a focused 500 by 330 viewer. It
// records the last status event and deletes every temporary file it wrote when the test ends.
class ViewerTest : public ::testing::Test {
 protected:
  // ProcessPending runs last so that showing the form and setting focus are handled before any
  // test sends keys or mouse input.
  ViewerTest() {
    form.SetBounds(0, 0, 520, 360);
    // The form is passed as the owner and no pointer is kept. The controller only has to exist on
    // the form.
    new controls::TOvcController(&form);
    viewer = new TOvcTextFileViewer(&form);
    viewer->SetParent(&form);
    viewer->SetBounds(5, 5, 500, 330);
    // Status arrives as (line, column). The starting value {-1, -1} means that no event has come
    // yet.
    viewer->OnShowStatus = [this](TObject*, int32_t line, int32_t col) { status = {line, col}; };
    form.Show();
    viewer->SetFocus();
    ProcessPending();
  }
  ~ViewerTest() override {
    // Removes every file that Write made, whether or not it was opened.
    for (const auto& p : files) std::remove(p.c_str());
  }
  // mkstemp fills in the XXXXXX of the buffer with a unique name, so the buffer must be writable.
  // The file is then written again in binary mode so that "\r\n" stays two bytes and FileSize
  // matches the content length.
  std::string Write(const std::string& content) {
    char name[] = "/tmp/viewerXXXXXX";
    int fd = mkstemp(name);
    close(fd);
    std::ofstream(name, std::ios::binary) << content;
    files.push_back(name);
    return name;
  }
  // The name is set before opening because a closed viewer only stores the name. SetIsOpen(true)
  // is what reads the file.
  void Open(const std::string& content) {
    viewer->SetFileName(Write(content));
    viewer->SetIsOpen(true);
  }
  TForm form{nullptr};
  TOvcTextFileViewer* viewer;
  std::pair<int32_t, int32_t> status{-1, -1};
  std::vector<std::string> files;
};

// The defaults come from the fixture: width 500 from the bounds, a caret, and tab size 8.
// "one\r\ntwo\r\n" is 10 bytes and shows three lines, the third being the empty line after the
// last line end.
TEST_F(ViewerTest, OpensClosesAndReopensByName) {
  EXPECT_EQ(viewer->Width(), 500);
  EXPECT_TRUE(viewer->ShowCaret());
  EXPECT_EQ(viewer->TabSize(), 8);
  Open("");
  EXPECT_TRUE(viewer->IsOpen());
  EXPECT_EQ(viewer->LineCount(), 1);  // an empty file shows one empty line
  viewer->SetFileName(Write("one\r\ntwo\r\n"));  // an open viewer reopens
  EXPECT_TRUE(viewer->IsOpen());
  EXPECT_EQ(viewer->LineCount(), 3);
  EXPECT_EQ(viewer->FileSize(), 10);
  viewer->SetIsOpen(false);
  EXPECT_EQ(viewer->LineCount(), 0);
  viewer->SetFileName("/tmp/no/such/results.txt");  // a closed viewer only keeps the name
  EXPECT_FALSE(viewer->IsOpen());
  // Opening a missing path must throw. FAIL marks the test failed if it returns normally.
  try {
    viewer->SetIsOpen(true);
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    // Code 3 is the same code the line reader gives for a missing file.
    EXPECT_EQ(e.ErrorCode, 3u);
    EXPECT_STREQ(e.what(), "I/O error 3");
  }
  // After the failure the viewer stays closed and empty; it does not keep showing the earlier
  // file.
  EXPECT_FALSE(viewer->IsOpen());
  EXPECT_EQ(viewer->LineCount(), 0);
}

// In "abc\tdef" with tab size 8 the tab at offset 3 reaches column 8, so "def" fills columns 8 to
// 10. Columns 3 to 7 all map back to offset 3.
TEST_F(ViewerTest, TabsExpandAndPositionsAreDisplayColumns) {
  Open("abc\tdef\r\n");
  std::string_view line = viewer->Line(0);
  EXPECT_EQ(viewer->ColumnOf(line, 4), 8);  // the character after the tab is at column 8
  EXPECT_EQ(viewer->OffsetOf(line, 5), 3);  // a column inside the tab is the tab
  PressKey(VK_END);
  // End puts the caret after "def": 8 + 3 = 11.
  EXPECT_EQ(viewer->Caret().Col, 11);
  PressKey(VK_LEFT);
  PressKey(VK_LEFT);
  PressKey(VK_LEFT);
  PressKey(VK_LEFT);  // over the tab in one step
  EXPECT_EQ(viewer->Caret().Col, 3);
  // Shift+End from column 3 selects from the tab to the end of the line. The selected text keeps
  // the raw tab, not the blanks it is drawn as.
  PressKey(VK_END, ssShift);
  EXPECT_EQ(viewer->SelectedText(), "\tdef");
  // Each recorded TextRect call holds its string in quotes, so finding "\"abc\"" shows the
  // unselected part was drawn as a run of its own.
  TRecordingCanvas rec;
  viewer->PaintTo(rec, viewer->ClientRect());
  bool expanded = false;
  for (const auto& c : rec.CallsStartingWith("TextRect"))
    expanded = expanded || c.find("\"abc\"") != std::string::npos;
  EXPECT_TRUE(expanded);  // the unselected part, then the selected "     def" blanks
}

// Ctrl+Right moves from (0,0) to the next word at column 6. The status event comes through the
// message queue, so ProcessPending must run before the check.
TEST_F(ViewerTest, CaretSelectionCopyAndStatus) {
  Open("first line here\r\nsecond line\r\nthird\r\n");
  PressKey(VK_RIGHT, ssCtrl);
  ProcessPending();
  EXPECT_EQ(status, std::make_pair(0, 6));  // after the command, through the queue
  // Shift+Down moves from (0,6) to (1,6). The selection includes the line end between the two
  // lines.
  PressKey(VK_DOWN, ssShift);
  EXPECT_EQ(viewer->SelectedText(), "line here\r\nsecond");
  PressKey('C', ssCtrl);
  EXPECT_EQ(GetClipboardText(), "line here\r\nsecond");
  // Mouse: a press places the caret, Shift extends, the margin takes a whole line.
  const TFont& f = viewer->FixedFont().Font();
  (void)f;
  // A 1×1 bitmap set to the viewer's fixed font gives the character width and line height that
  // turn text positions into pixel coordinates.
  TBitmap m(1, 1);
  m.Canvas().Font = viewer->FixedFont().Font();
  const int cw = m.Canvas().GetTextMetrics().tmAveCharWidth;
  const int lh = m.Canvas().GetTextMetrics().tmHeight;
  Click(viewer, 13 + 2 * cw, lh * 2 + 2);
  EXPECT_EQ(viewer->Caret(), (TViewerPos{2, 2}));
  MouseDown(viewer, 2, lh + 2);
  MouseUp(viewer, 2, lh + 2);
  EXPECT_EQ(viewer->SelectedText(), "second line\r\n");
  int doubles = 0;
  viewer->OnDblClick = [&](TObject*) { ++doubles; };
  // A double-click at column 8 of row 0 lands inside "line". It selects the word with its trailing
  // blank and fires OnDblClick exactly once.
  DoubleClick(viewer, 13 + 8 * cw, lh / 2);
  EXPECT_EQ(viewer->SelectedText(), "line ");
  EXPECT_EQ(viewer->CaretLineText(), "first line here");
  EXPECT_EQ(doubles, 1);
}

// 1000 lines of 70 letters plus CRLF are 72,000 bytes, which is over 65,520, so copying everything
// throws. 900 lines are 900 × 72 = 64,800 bytes, which is under the limit.
TEST_F(ViewerTest, CopyingMoreThan65520BytesIsRefused) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += std::string(70, 'a' + i % 26) + "\r\n";
  Open(text);
  PressKey(VK_END, ssCtrl | ssShift);
  EXPECT_THROW(viewer->CopyToClipboard(), controls::ERegionTooLarge);
  // The range from (0,0) to (900,0) covers exactly 900 whole lines with their line ends.
  viewer->SetSelection(TViewerPos{0, 0}, TViewerPos{900, 0});
  viewer->CopyToClipboard();  // 900 * 72 bytes fit
  EXPECT_EQ(GetClipboardText().size(), 900u * 72);
}

// Ctrl+Shift+4 stores the caret in bookmark 4 and Ctrl+4 jumps back to it. A bookmark that was
// never set reports line -1.
TEST_F(ViewerTest, BookmarksAndScrollingWithoutACaret) {
  Open(NumberedLines(200));
  PressKey(VK_NEXT);
  PressKey(VK_DOWN);
  const TViewerPos marked = viewer->Caret();
  PressKey('4', ssCtrl | ssShift);
  EXPECT_EQ(viewer->Bookmark(4), marked);
  PressKey(VK_HOME, ssCtrl);
  EXPECT_EQ(viewer->Caret(), (TViewerPos{0, 0}));
  PressKey('4', ssCtrl);
  EXPECT_EQ(viewer->Caret(), marked);
  EXPECT_EQ(viewer->Bookmark(7).Line, -1);
  // Without a caret the same keys scroll.
  std::vector<int32_t> tops;
  viewer->OnTopLineChanged = [&](TObject*, int32_t top) { tops.push_back(top); };
  // With the caret hidden, the same keys move the top line and leave the caret where it is. Every
  // new top line is recorded through OnTopLineChanged.
  viewer->SetShowCaret(false);
  viewer->SetTopLine(0);
  PressKey(VK_DOWN);
  EXPECT_EQ(viewer->TopLine(), 1);
  PressKey(VK_NEXT);
  // Page Down scrolls by one full window of VisibleRows lines.
  EXPECT_EQ(viewer->TopLine(), 1 + viewer->VisibleRows());
  PressKey(VK_END, ssCtrl);
  // Ctrl+End stops when the last page fills the window, so the top line becomes LineCount -
  // VisibleRows and not the last line.
  EXPECT_EQ(viewer->TopLine(), viewer->LineCount() - viewer->VisibleRows());
  EXPECT_EQ(tops.back(), viewer->TopLine());
  EXPECT_EQ(viewer->Caret(), marked);  // the caret stayed
}

// 100,000 numbered lines plus the empty one after the last line end make 100,001 lines. The scroll
// range is maxTop divided by VertDivisor so that it stays within 16384 steps. For example, with 20
// visible rows maxTop = 99,981, the divisor is 99,981 / 16384 + 1 = 7, and the range max is
// 14,283.
TEST_F(ViewerTest, AHundredThousandLinesScrollOverTheirWholeLength) {
  Open(NumberedLines(100000));
  EXPECT_EQ(viewer->LineCount(), 100001);
  const int32_t maxTop = viewer->LineCount() - viewer->VisibleRows();
  EXPECT_EQ(viewer->VertDivisor(), maxTop / 16384 + 1);
  int min = 0, max = 0;
  GetScrollRange(viewer->Handle(), SB_VERT, min, max);
  EXPECT_EQ(max, maxTop / viewer->VertDivisor());
  // Dragging the thumb to the end of the bar must reach maxTop exactly, even when max × divisor
  // would fall short of it.
  ScrollBarAction(viewer, SB_VERT, SB_THUMBTRACK, max);
  EXPECT_EQ(viewer->TopLine(), maxTop);
  // The top line index maxTop shows "line maxTop+1", so the numbered lines count from 1.
  EXPECT_EQ(viewer->Line(viewer->TopLine()), "line " + std::to_string(maxTop + 1));
  ScrollBarAction(viewer, SB_VERT, SB_THUMBTRACK, max / 2);
  // A thumb at the middle lands within one divisor of the middle line, because each scroll step
  // covers VertDivisor lines.
  EXPECT_NEAR(viewer->TopLine(), maxTop / 2, viewer->VertDivisor());
  // Going the other way, the bar position is the top line divided by the divisor.
  EXPECT_EQ(GetScrollPos(viewer->Handle(), SB_VERT), viewer->TopLine() / viewer->VertDivisor());
}

// MegabyteOfText returns an empty string and fills in why when no text is available. The test is
// then skipped.
TEST_F(ViewerTest, AMegabyteOfRealTextIsPagedAndPainted) {
  std::string why;
  const std::string text = MegabyteOfText(why);
  if (text.empty()) GTEST_SKIP() << why;
  Open(text);
  // The count is the number of '\n' plus one, for the empty or unterminated line after the last
  // line end.
  const int32_t lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
  EXPECT_EQ(viewer->LineCount(), lines + 1);
  for (int i = 0; i < 10; ++i) PressKey(VK_NEXT);
  EXPECT_EQ(viewer->Caret().Line, 10 * (viewer->VisibleRows() - 1));
  TRecordingCanvas rec;
  viewer->PaintTo(rec, viewer->ClientRect());
  // The first 30 characters of the top line must begin some painted TextRect string. This shows
  // that painting follows the paged position.
  const std::string first(viewer->Line(viewer->TopLine()).substr(0, 30));
  bool found = false;
  for (const auto& c : rec.CallsStartingWith("TextRect")) found = found || c.find("\"" + first) != std::string::npos;
  EXPECT_TRUE(found) << first;
  // The capture must produce a non-empty PNG of the viewer.
  EXPECT_FALSE(CaptureToPng(viewer, "viewer_megabyte").empty());
}

}  // namespace
}  // namespace widgets::test
