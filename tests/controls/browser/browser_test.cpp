// The record browser over real cookbooks: rows, header, highlight, keys, both scroll bars,
// letter jumps through the owner's key events, repaints limited to what changed, errors of
// the handlers on the error display, and a cookbook of 100,000 recipes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "browser_fixture.h"
#include "platform/base/dialogs.h"
#include "platform/ui/bitmap.h"
#include "platform/testing/ui_testing.h"
#include "platform/testing/x11_input.h"
#include "platform/ui/messaging.h"

namespace storage::test {
namespace {

using namespace platform;
using platform::testing::PressKey;
using platform::testing::ProcessPending;
using platform::testing::ScrollBarAction;
using platform::testing::TypeText;

// The first 35 characters of a key 1 are the padded recipe name.
std::string NameOf(const std::string& key) { return key.substr(0, 35); }
// The recipe name a key 1 of the fixture's books starts with.
std::string SpreadNameOfKey(const std::string& key) { return key.substr(0, key.find_last_not_of(' ', 34) + 1); }
// A y coordinate in the middle of row 1's band, for reading pixels from a painted picture.
int RowBand1Middle(const TFvcBrowser& b) { return b.RowBand(1).Top + b.RowBand(1).Height() / 2; }

// All tests in this suite share one 60-recipe cookbook built once. Each test gets a fresh form, so
// it starts with the highlight on row 1, the first recipe on top and zero counters.
class SmallBookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { book = new ScratchCookbook(60, SpreadName); }
  static void TearDownTestSuite() {
    delete book;
    book = nullptr;
  }
  void SetUp() override { view = std::make_unique<BrowserForm>(*book); }
  void TearDown() override { view.reset(); }

  const std::vector<std::string>& Keys() const { return book->SortedKeys(); }
  int Rows() const { return view->browser->VisibleRows(); }
  static ScratchCookbook* book;
  std::unique_ptr<BrowserForm> view;
};
ScratchCookbook* SmallBookTest::book = nullptr;

// A browser with no browse list attached still answers. It reports reference 0 and key number
// 65535, and GetCurrentRec returns 5 with same cleared.
TEST(Browser, WithoutAListItReportsNothing) {
  TForm form(nullptr);
  auto* b = new TFvcBrowser(&form);
  b->SetParent(&form);
  EXPECT_EQ(b->CurrentRef(), 0);
  EXPECT_EQ(b->KeyNr(), 65535);
  bool same = true;
  EXPECT_EQ(b->GetCurrentRec(same), 5);
  EXPECT_FALSE(same);
}

TEST_F(SmallBookTest, ShowsHeaderRowsInKeyOrderAndTheHighlight) {
  TFvcBrowser* b = view->browser;
  ASSERT_GT(Rows(), 5);
  // One pitch is taken by the header. Example: a 240 pixel client with a 16 pixel pitch holds (240
  // - 16) / 16 = 14 rows.
  EXPECT_EQ(Rows(), (b->ClientHeight() - b->RowPitch()) / b->RowPitch());
  for (int n = 1; n <= Rows(); ++n) EXPECT_EQ(view->RowText(n).substr(0, 35), NameOf(Keys()[n - 1]).substr(0, 35)) << n;
  TRecordingCanvas canvas;
  b->PaintTo(canvas, GetClientRect(b->Handle()));
  auto texts = canvas.CallsStartingWith("TextRect");
  // Each visible row and the header produce exactly one TextRect; texts[0] is the header and
  // texts[1] is row 1.
  ASSERT_EQ(texts.size(), static_cast<size_t>(Rows() + 1));
  EXPECT_NE(texts[0].find("\"Recipe "), std::string::npos);
  EXPECT_NE(texts[0].find("brush=#C0C0C0"), std::string::npos);  // header band in button face
  EXPECT_NE(texts[1].find("brush=#000080"), std::string::npos);  // the current row
  EXPECT_NE(texts[1].find("/#FFFFFF"), std::string::npos);       // highlight text
  EXPECT_NE(texts[2].find("brush=#FFFFFF"), std::string::npos);
  bool same = false;
  EXPECT_EQ(b->GetCurrentRec(same), 0);
  EXPECT_TRUE(same);
  EXPECT_GT(b->CurrentRef(), 0);
  EXPECT_EQ(b->KeyNr(), 1);
}

TEST(Browser, FirstUserInitRunsOnceWhenAListIsAttached) {
  ScratchCookbook book(3, SpreadName);
  TForm form(nullptr);
  auto* b = new TFvcBrowser(&form);
  b->SetParent(&form);
  int inits = 0;
  b->OnFirstUserInit = [&](TObject*) { ++inits; };
  std::vector<uint8_t> buffer(kPackedRecipeSize);
  b->AttachBrowseList(TBrowseList::Init(b, book.FileBlock(), 1, 50, 1, "", "", buffer.data(),
                                        static_cast<uint32_t>(buffer.size()), true));
  // Attaching the list runs OnFirstUserInit once. A later header change and page refresh do not
  // run it again.
  EXPECT_EQ(inits, 1);
  b->SetHeader("Name");
  b->RefreshPage();
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(b->BrowseList()->LastUsedRow(), 3);
}

TEST(Browser, AnEmptyCookbookShowsAnEmptyPageAndKeysDoNothing) {
  ScratchCookbook book(0, SpreadName);
  BrowserForm view(book);
  TFvcBrowser* b = view.browser;
  // Each key, letter jump, refresh ("+"), thumb drag and click below must leave an empty cookbook
  // on an empty page, with the highlight on row 1 and the scroll position at 0.
  for (int vk : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR}) PressKey(vk);
  PressKey(VK_END, ssCtrl);
  PressKey(VK_HOME, ssCtrl);
  TypeText("m+");
  ScrollBarAction(b, SB_VERT, SB_THUMBTRACK, 40);
  platform::testing::Click(b, 20, b->RowBand(3).Top + 2);
  ProcessPending();
  EXPECT_EQ(b->BrowseList()->LastUsedRow(), 0);
  EXPECT_EQ(b->CurRow(), 1);
  EXPECT_EQ(b->CurrentRef(), 0);
  EXPECT_EQ(GetScrollPos(b->Handle(), SB_VERT), 0);
  bool same = true;
  EXPECT_NE(b->GetCurrentRec(same), 0);
  EXPECT_FALSE(same);
  TRecordingCanvas canvas;
  b->PaintTo(canvas, GetClientRect(b->Handle()));
  EXPECT_EQ(canvas.CallsStartingWith("TextRect").size(), static_cast<size_t>(b->VisibleRows() + 1));  // header, blank rows
  // Blank rows are still drawn, but none of them in the highlight colour.
  for (const std::string& call : canvas.CallsStartingWith("TextRect")) EXPECT_EQ(call.find("#000080"), std::string::npos);
}

TEST_F(SmallBookTest, ArrowsPagesAndEndsMoveThroughTheCookbook) {
  const int rows = Rows();
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);
  EXPECT_EQ(view->browser->CurRow(), 3);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys()[2]));
  for (int i = 3; i < rows; ++i) PressKey(VK_DOWN);
  EXPECT_EQ(view->browser->CurRow(), rows);
  // At the last visible row a Down scrolls the page by one, so the highlight stays on that row and
  // row 1 now shows Keys()[1].
  PressKey(VK_DOWN);  // scrolls one row
  EXPECT_EQ(view->browser->CurRow(), rows);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys()[static_cast<size_t>(rows)]));
  EXPECT_EQ(view->RowText(1).substr(0, 35), NameOf(Keys()[1]));
  PressKey(VK_NEXT);
  // Page Down moves the window by a full page: the top goes from Keys()[1] to Keys()[rows + 1].
  EXPECT_EQ(view->RowText(1).substr(0, 35), NameOf(Keys()[static_cast<size_t>(rows + 1)]));
  PressKey(VK_PRIOR);
  EXPECT_EQ(view->RowText(1).substr(0, 35), NameOf(Keys()[1]));
  PressKey(VK_UP);
  EXPECT_EQ(view->browser->CurRow(), rows - 1);
  PressKey(VK_END, ssCtrl);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys().back()));
  EXPECT_EQ(view->browser->CurRow(), rows);
  PressKey(VK_DOWN);  // nothing follows
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys().back()));
  PressKey(VK_HOME, ssCtrl);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys().front()));
  EXPECT_EQ(view->browser->CurRow(), 1);
  PressKey(VK_UP);  // nothing before
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys().front()));
  // Only a lower bound is checked. It counts the successful moves, while the stopped moves at
  // either end may leave the counter alone.
  EXPECT_GE(view->rowChanges, rows + 4);
}

// The wheel moves the page three rows a notch; the highlight keeps its recipe while it is
// on the page and otherwise takes the row at the edge; the ends of the range stop it.
TEST_F(SmallBookTest, TheWheelMovesThePageUnderTheHighlight) {
  TFvcBrowser* b = view->browser;
  const int rows = Rows();
  ASSERT_GE(rows, 5);
  auto top = [&] { return view->RowText(1).substr(0, 35); };
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);  // row 4
  const int changes = view->rowChanges;
  // One notch (-120) moves the page three rows down. The recipe at row 4 (Keys()[3]) is still on
  // the page, now on row 1, so no row change is reported.
  platform::testing::TurnWheel(b, -120);
  EXPECT_EQ(top(), NameOf(Keys()[3]));
  EXPECT_EQ(b->CurRow(), 1);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys()[3]));  // the same recipe, now on top
  EXPECT_EQ(view->rowChanges, changes);
  platform::testing::TurnWheel(b, -60);  // half a notch waits for its other half
  EXPECT_EQ(top(), NameOf(Keys()[3]));
  platform::testing::TurnWheel(b, -60);
  // The two halves make one notch, so the top goes from Keys()[3] to Keys()[6]. Keys()[3] has left
  // the page, so the highlight moves to the top row.
  EXPECT_EQ(top(), NameOf(Keys()[6]));
  EXPECT_EQ(b->CurRow(), 1);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys()[6]));  // scrolled off: the highlight followed
  EXPECT_GT(view->rowChanges, changes);
  EXPECT_GT(GetScrollPos(b->Handle(), SB_VERT), 0);
  platform::testing::TurnWheel(b, 120);
  EXPECT_EQ(top(), NameOf(Keys()[3]));
  // Scrolling back up puts Keys()[3] on top, and the highlighted Keys()[6] is three rows lower, on
  // row 4.
  EXPECT_EQ(b->CurRow(), 4);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys()[6]));
  // 2400 is 20 notches, or 60 rows, more than the cookbook holds, so the page stops at the first
  // recipe.
  platform::testing::TurnWheel(b, 2400);  // past the first recipe
  EXPECT_EQ(top(), NameOf(Keys().front()));
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys()[6]));
  platform::testing::TurnWheel(b, -120 * 100);  // past the last
  EXPECT_EQ(view->RowText(rows).substr(0, 35), NameOf(Keys().back()));
  // At the end the highlight sits on row 1 of the last page, which is Keys()[size - rows].
  // Example: 60 recipes and 14 rows give Keys()[46].
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys()[static_cast<size_t>(Keys().size()) - static_cast<size_t>(rows)]));
  PressKey(VK_DOWN);  // keys go on from where the wheel left the highlight
  EXPECT_EQ(b->CurRow(), 2);
}

TEST_F(SmallBookTest, HorizontalKeysAndScrollBar) {
  TFvcBrowser* b = view->browser;
  ASSERT_GT(b->HorizOfsMax(), 0);
  PressKey(VK_END);
  EXPECT_EQ(b->HorizOfs(), b->HorizOfsMax());
  EXPECT_EQ(GetScrollPos(b->Handle(), SB_HORZ), b->HorizOfsMax());
  PressKey(VK_HOME);
  EXPECT_EQ(b->HorizOfs(), 0);
  PressKey(VK_RIGHT);
  int step = b->HorizOfs();
  EXPECT_GT(step, 0);
  PressKey(VK_RIGHT, ssCtrl);
  // Ctrl+Right adds ten steps to the one already taken, capped at the maximum offset.
  EXPECT_EQ(b->HorizOfs(), std::min(11 * step, b->HorizOfsMax()));
  PressKey(VK_LEFT, ssCtrl);
  PressKey(VK_LEFT);
  PressKey(VK_LEFT);  // stays at 0
  EXPECT_EQ(b->HorizOfs(), 0);
  ScrollBarAction(b, SB_HORZ, SB_LINEDOWN);
  EXPECT_EQ(b->HorizOfs(), step);
  ScrollBarAction(b, SB_HORZ, SB_BOTTOM);
  EXPECT_EQ(b->HorizOfs(), b->HorizOfsMax());
  ScrollBarAction(b, SB_HORZ, SB_THUMBTRACK, 40);
  EXPECT_EQ(b->HorizOfs(), 40);
  TRecordingCanvas canvas;
  b->PaintTo(canvas, GetClientRect(b->Handle()));
  // Row 1's text is drawn at x = -38 after a 40 pixel shift, which puts its unshifted left edge at
  // 2.
  EXPECT_NE(canvas.CallsStartingWith("TextRect")[1].find(" -38,"), std::string::npos);  // shifted left
}

TEST_F(SmallBookTest, VerticalScrollBarAndThumb) {
  TFvcBrowser* b = view->browser;
  HWND wnd = b->Handle();
  int min = -1, max = -1;
  ASSERT_TRUE(GetScrollRange(wnd, SB_VERT, min, max));
  // The range and the position are checked only against the values the scroll bar reports for this
  // 60-recipe cookbook.
  EXPECT_EQ(max, 63);
  EXPECT_TRUE(IsScrollBarShown(wnd, SB_VERT));
  EXPECT_TRUE(IsScrollBarShown(wnd, SB_HORZ));
  ScrollBarAction(b, SB_VERT, SB_LINEDOWN);
  EXPECT_EQ(b->CurRow(), 2);
  ScrollBarAction(b, SB_VERT, SB_BOTTOM);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys().back()));
  EXPECT_EQ(GetScrollPos(wnd, SB_VERT), 63);
  ScrollBarAction(b, SB_VERT, SB_TOP);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys().front()));
  EXPECT_EQ(GetScrollPos(wnd, SB_VERT), 0);
  ScrollBarAction(b, SB_VERT, SB_PAGEDOWN);
  EXPECT_EQ(view->RowText(1).substr(0, 35), NameOf(Keys()[static_cast<size_t>(Rows())]));
  ScrollBarAction(b, SB_VERT, SB_THUMBTRACK, 63);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys().back()));
  ScrollBarAction(b, SB_VERT, SB_THUMBTRACK, 0);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys().front()));
  // A thumb dropped midway is only checked to land near the middle of the range, within 26 to 38.
  ScrollBarAction(b, SB_VERT, SB_THUMBTRACK, 32);
  int pos = GetScrollPos(wnd, SB_VERT);
  EXPECT_GE(pos, 26);
  EXPECT_LE(pos, 38);
}

TEST_F(SmallBookTest, LetterJumpsGoThroughTheOwnersKeyEvents) {
  TFvcBrowser* b = view->browser;
  std::vector<char> seen;
  b->OnKeyPress = [&](TObject*, char& key) {
    seen.push_back(key);
    // Setting the key to 0 in the owner's handler stops the browser from jumping on it.
    if (key == 'q') key = 0;  // the owner takes it
  };
  TypeText("m");
  EXPECT_EQ(view->CurrentKey()[0], 'M');
  std::string firstM = view->CurrentKey();
  PressKey(VK_HOME, ssCtrl);
  TypeText("M");
  // Jumps ignore case: "M" after going home finds the same first M recipe as "m".
  EXPECT_EQ(view->CurrentKey(), firstM);
  TypeText("q");
  EXPECT_EQ(view->CurrentKey(), firstM);  // consumed before the control saw it
  view->form.KeyPreview = true;
  view->form.OnKeyPress = [](TObject*, char& key) {
    if (key == 'z') key = 0;
  };
  // With KeyPreview the form's handler clears 'z' first, so neither the browser's handler nor the
  // jump sees it. That is why 'z' is missing from seen.
  TypeText("z");
  EXPECT_EQ(view->CurrentKey(), firstM);
  TypeText("b");
  EXPECT_EQ(view->CurrentKey()[0], 'B');
  EXPECT_EQ(seen, (std::vector<char>{'m', 'M', 'q', 'b'}));
  // The first key not below "M" is the first M recipe.
  auto it = std::lower_bound(Keys().begin(), Keys().end(), std::string("M"));
  EXPECT_EQ(firstM, NameOf(*it));
}

TEST_F(SmallBookTest, RepaintsOnlyWhatChanged) {
  RecordedBrowser* b = view->browser;
  const int rows = Rows();
  PressKey(VK_DOWN);  // the highlight moves: two rows
  ProcessPending();
  // A one-row move repaints only the row losing the highlight and the row gaining it.
  EXPECT_EQ(b->PaintedRows(), (std::vector<int>{1, 2}));
  for (int i = 2; i < rows; ++i) PressKey(VK_DOWN);
  ProcessPending();
  b->paints.clear();
  PressKey(VK_DOWN);  // the page scrolls: the new last row and the one that lost the highlight
  ProcessPending();
  EXPECT_EQ(b->PaintedRows(), (std::vector<int>{rows - 1, rows}));
  for (const PaintRecord& p : b->paints) {
    // Every recorded paint of the scroll lies at or below row rows - 1, and none of them contains
    // the header text.
    EXPECT_GE(p.rect.Top, b->RowBand(rows - 1).Top);
    EXPECT_EQ(p.calls.end(), std::find_if(p.calls.begin(), p.calls.end(), [](const std::string& c) {
                return c.find("\"Recipe ") != std::string::npos;
              }));  // the header is not drawn again
  }
  b->paints.clear();
  PressKey(VK_NEXT);  // a new page: every row
  ProcessPending();
  std::vector<int> all;
  for (int n = 1; n <= rows; ++n) all.push_back(n);
  EXPECT_EQ(b->PaintedRows(), all);

  PressKey(VK_HOME, ssCtrl);
  ProcessPending();
  b->paints.clear();
  // The failed step still happens before the page is rebuilt on the next move.
  PressKey(VK_UP);  // nothing before the first record: nothing to paint
  ProcessPending();
  EXPECT_TRUE(b->paints.empty());
  // That step failed, so the next one rebuilds the page first and paints it whole.
  for (int i = 1; i < rows; ++i) PressKey(VK_DOWN);
  ProcessPending();
  b->paints.clear();
  PressKey(VK_DOWN);
  ProcessPending();
  // After the failed step, the scroll that would normally repaint two rows repaints all of them.
  // The page still ends one record further down, with Keys()[1] on top.
  EXPECT_EQ(b->PaintedRows(), all);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys()[static_cast<size_t>(rows)]));
  EXPECT_EQ(view->RowText(1).substr(0, 35), NameOf(Keys()[1]));
}

TEST_F(SmallBookTest, HandlerErrorsReachTheErrorDisplayAndTheLoopGoesOn) {
  ScriptedDialogs script;
  // The messages are expected in this order: the Z rows come first, then the B rows.
  script.ExpectMessage("Class 3 error.  Isam Error 0", DialogResult::OK);
  script.ExpectMessage("the builder broke", DialogResult::OK);
  TFvcBrowser* b = view->browser;
  auto build = b->OnBuildRow;
  b->OnBuildRow = [&](TObject* s, RowRec& row) -> int32_t {
    // Z rows return 3, which the browser shows as a class 3 engine error. B rows throw, and the
    // exception's text is shown.
    if (row.Key[0] == 'Z') return 3;
    if (row.Key[0] == 'B') throw std::runtime_error("the builder broke");
    return build(s, row);
  };
  // Z names sort last, so the last page holds only late letters and the builder never throws
  // during this jump.
  TypeText("z");  // the last page: no B row on it
  ProcessPending();
  TypeText("b");
  ProcessPending();
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(script.Failures().empty());
  b->OnBuildRow = build;
  // The original builder is back, and the browser still moves and fills its page after both
  // failures.
  PressKey(VK_HOME, ssCtrl);  // the control still works
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys().front()));
  EXPECT_EQ(view->RowText(1).substr(0, 35), NameOf(Keys().front()));
}

// An engine failure with an OS failure under it shows the system's cause after the
// engine's number: here a row whose record could not be read, the file held by another.
TEST_F(SmallBookTest, EngineErrorsSayTheSystemsCause) {
  ScriptedDialogs script;
  script.ExpectMessage("Class 4 error.  Isam Error 10140\r"
                       "The process cannot access the file because it is being used by another process.",
                       DialogResult::OK);
  TFvcBrowser* b = view->browser;
  auto build = b->OnBuildRow;
  b->OnBuildRow = [&](TObject* s, RowRec& row) -> int32_t {
    if (row.Key[0] != 'Z') return build(s, row);
    // The engine status is set as if a read had failed with an OS error under it. The returned
    // class 4 becomes the "Class 4" of the message.
    IsamStatus.Ok = 0;
    IsamStatus.Error = 10140;
    IsamStatus.OsError = 32;
    return 4;
  };
  TypeText("z");
  ProcessPending();
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(script.Failures().empty());
  b->OnBuildRow = build;
  // The engine status is global, and the shared cookbook keeps running under later tests, so it is
  // reset here.
  IsamClearStatus();
}

TEST_F(SmallBookTest, WithoutOnBuildRowEveryRowSaysSo) {
  view->browser->OnBuildRow = nullptr;
  view->browser->RefreshPage();
  // With no builder, each row carries the same fixed text instead of a record.
  for (int n = 1; n <= Rows(); ++n) EXPECT_EQ(view->RowText(n), "You do not have an OnBuildRow event defined");
}

TEST_F(SmallBookTest, FilterWithoutHandlerReportsProgressAndClosesTheScan) {
  std::vector<std::string> calls;
  TFvcBrowser* b = view->browser;
  // A scan reports -1 when it starts, 0 for each record it visits and 1 when it closes.
  b->OnShowFilterWorking = [&](TObject*, int32_t state, bool rejected) {
    calls.push_back(std::to_string(state) + (rejected ? "r" : ""));
    if (state != 1) {  // not ready while a scan is open
      bool same = true;
      // While the scan is open, GetCurrentRec returns 5, and changes to the key number or start
      // key have no effect. This is why KeyNr stays 1 and the first recipe stays on top.
      EXPECT_EQ(b->GetCurrentRec(same), 5);
      b->SetKeyNr(2);
      b->SetStartKey("M");
    }
  };
  b->SetFilterEnabled(true);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "-1");
  EXPECT_EQ(calls.back(), "1");
  for (size_t i = 1; i + 1 < calls.size(); ++i) EXPECT_EQ(calls[i], "0");
  EXPECT_EQ(view->RowText(1).substr(0, 35), NameOf(Keys().front()));
  EXPECT_EQ(b->KeyNr(), 1);
  EXPECT_TRUE(b->Ready());
}

TEST_F(SmallBookTest, FailingFilterHandlersEndTheScanAndTheControlGoesOn) {
  TFvcBrowser* b = view->browser;
  std::vector<int32_t> states;
  bool breakProgress = true;
  b->OnShowFilterWorking = [&](TObject*, int32_t state, bool) {
    states.push_back(state);
    // The throw happens at the very first report, before any record is visited.
    if (breakProgress && state == -1) throw std::runtime_error("the progress display broke");
  };
  try {
    b->SetFilterEnabled(true);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the progress display broke");
  }
  // The exception still left the scan closed: state 1 followed -1 with no 0 in between, and the
  // browser is ready again.
  EXPECT_EQ(states, (std::vector<int32_t>{-1, 1}));
  EXPECT_TRUE(b->Ready());
  breakProgress = false;
  // A filter that returns 3 is reported like a builder error, as a class 3 engine error.
  b->OnPerformFilter = [](TObject*, RowRec&, bool&) -> int32_t { return 3; };
  {
    ScriptedDialogs script;
    script.ExpectMessage("Class 3 error.  Isam Error 0", DialogResult::OK);
    PressKey(VK_HOME, ssCtrl);
    EXPECT_EQ(script.Pending(), 0u);
  }
  EXPECT_TRUE(b->Ready());
  b->OnPerformFilter = nullptr;
  PressKey(VK_HOME, ssCtrl);
  EXPECT_EQ(view->RowText(1).substr(0, 35), NameOf(Keys().front()));
  PressKey(VK_NEXT);
  EXPECT_EQ(view->RowText(1).substr(0, 35), NameOf(Keys()[static_cast<size_t>(Rows())]));
}

TEST_F(SmallBookTest, FilterShowsOnlyAcceptedRows) {
  TFvcBrowser* b = view->browser;
  int rejected = 0;
  b->OnShowFilterWorking = [&](TObject*, int32_t, bool r) { rejected += r ? 1 : 0; };
  b->OnPerformFilter = [](TObject*, RowRec& row, bool& useIt) -> int32_t {
    // Key 1 holds the category at offset 36, the same layout as the row text.
    useIt = row.Key.substr(36, 5) == "Cat 0";
    return 0;
  };
  b->SetFilterEnabled(true);
  PressKey(VK_HOME, ssCtrl);
  int shown = b->BrowseList()->LastUsedRow();
  // Recipe i has category "Cat <i mod 7>", so i = 0, 7, ..., 56 accept: 9 recipes, fewer than a
  // page.
  EXPECT_EQ(shown, 9);  // 60 recipes, every seventh in "Cat 0"
  for (int n = 1; n <= shown; ++n) EXPECT_EQ(view->RowText(n).substr(36, 5), "Cat 0") << n;
  EXPECT_GT(rejected, 0);
  b->SetFilterEnabled(false);
  // Turning the filter off fills a whole page again.
  EXPECT_EQ(b->BrowseList()->LastUsedRow(), Rows());
}

TEST_F(SmallBookTest, OtherKeysAndStartKeys) {
  TFvcBrowser* b = view->browser;
  b->SetKeyNr(2);
  EXPECT_EQ(b->KeyNr(), 2);
  PressKey(VK_HOME, ssCtrl);
  // Key 2 starts with the category, so the first row is in "Cat 0".
  EXPECT_EQ(b->BrowseList()->Row(1).Key.substr(0, 5), "Cat 0");
  b->SetKeyNr(1);
  b->SetStartKey("M");
  EXPECT_EQ(view->CurrentKey()[0], 'M');
  PressKey(VK_HOME, ssCtrl);
  // After the start key is set to M, Ctrl+Home stops at the first M recipe instead of the first
  // recipe.
  EXPECT_EQ(view->CurrentKey()[0], 'M');  // the range starts at M now
  PressKey(VK_END, ssCtrl);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys().back()));
  PressKey(VK_UP);
  int row = b->CurRow();
  // "+" refreshes the page and keeps the current record on the same row; after End then Up that is
  // the second-to-last key.
  TypeText("+");  // refresh: the same record on the same row
  EXPECT_EQ(b->CurRow(), row);
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys()[Keys().size() - 2]));
}

TEST_F(SmallBookTest, ClickMakesARowCurrent) {
  TFvcBrowser* b = view->browser;
  TRect band = b->RowBand(4);
  platform::testing::Click(b, 20, band.Top + 2);
  EXPECT_EQ(b->CurRow(), 4);
  // Clicking a row inside the page counts as exactly one row change.
  EXPECT_EQ(view->rowChanges, 1);
  PressKey(VK_NEXT);  // pages from the clicked row
  EXPECT_EQ(b->CurRow(), 4);
  // Page Down keeps the highlighted row number. Row 4 of the next page holds Keys()[Rows() + 3].
  EXPECT_EQ(view->CurrentKey(), NameOf(Keys()[static_cast<size_t>(Rows() + 3)]));
}

TEST_F(SmallBookTest, CurrentRecordIsTheHighlightedOne) {
  TFvcBrowser* b = view->browser;
  platform::testing::Click(b, 20, b->RowBand(4).Top + 2);
  PressKey(VK_DOWN);
  ASSERT_EQ(b->CurRow(), 5);
  int builds = 0;
  auto build = b->OnBuildRow;
  b->OnBuildRow = [&](TObject* sender, RowRec& row) {
    ++builds;
    return build(sender, row);
  };
  bool same = false;
  ASSERT_EQ(b->GetCurrentRec(same), 0);
  EXPECT_TRUE(same);
  // GetCurrentRec reads only the current record, which builds one row. It also fills buffer, which
  // is unpacked below.
  EXPECT_EQ(builds, 1);  // only the copy of the current row; the page stays as it is
  TRecipeRec recipe;
  ASSERT_TRUE(UnpackRecipeRecord(view->buffer.data(), b->BrowseList()->BytesRead(), recipe));
  // SpreadNameOfKey removes the key's space padding, leaving the bare stored name.
  EXPECT_EQ(std::string(recipe.RecipeName.data(), recipe.RecipeName.size()), SpreadNameOfKey(Keys()[4]));
  EXPECT_EQ(b->CurRow(), 5);
  EXPECT_EQ(b->BrowseList()->Row(5).Key, Keys()[4]);
}

TEST_F(SmallBookTest, FooterSeparatorAndResizingChangeTheRowsThatFit) {
  TFvcBrowser* b = view->browser;
  const int rows = Rows();
  for (int i = 1; i < rows; ++i) PressKey(VK_DOWN);
  const std::string current = view->CurrentKey();
  b->SetFooter("60 recipes");
  // The footer takes one row off the page, and the browse list's page shrinks with it. The
  // highlighted recipe stays, now on the new last row.
  EXPECT_EQ(Rows(), rows - 1);
  EXPECT_EQ(b->BrowseList()->PageLength(), rows - 1);
  EXPECT_EQ(view->CurrentKey(), current);  // still on the page, now on its last row
  EXPECT_EQ(b->CurRow(), rows - 1);
  TRecordingCanvas canvas;
  b->PaintTo(canvas, GetClientRect(b->Handle()));
  auto texts = canvas.CallsStartingWith("TextRect");
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("\"60 recipes\""), std::string::npos);

  b->SetHeight(b->Height() - 3 * b->RowPitch());
  ProcessPending();
  // Removing three pitches of height drops three more rows, to rows - 4. Adding six back gives
  // rows + 2, filled with the next records.
  EXPECT_EQ(Rows(), rows - 4);
  EXPECT_EQ(view->CurrentKey(), current);
  b->SetHeight(b->Height() + 6 * b->RowPitch());
  ProcessPending();
  EXPECT_EQ(Rows(), rows + 2);
  EXPECT_EQ(b->BrowseList()->LastUsedRow(), rows + 2);  // filled from the records that follow
  EXPECT_EQ(view->CurrentKey(), current);

  const int pitch = b->RowPitch();
  b->SetUseSeparator(false);
  // Without the separator each row is one pixel shorter.
  EXPECT_EQ(b->RowPitch(), pitch - 1);
  EXPECT_EQ(view->CurrentKey(), current);
}

// Names that start with the letters of the jump set beyond A..Z.
std::string AccentedName(int i) {
  // The names cover first bytes outside A..Z, a digit, and plain A, Z and B names, so both jumping
  // and non-jumping keys can be told apart.
  static const char* const kNames[] = {"Apple pie", "\xC4pfel", "\xD6lkuchen", "\xDC" "ber", "\xDF" "e Wecken",
                                       "7-layer dip", "Zwieback", "Beet salad"};
  return kNames[i % 8];
}

TEST(BrowserJumps, UmlautsSharpSAndDigitsJumpButOtherCharactersDoNot) {
  ScratchCookbook book(8, AccentedName);
  BrowserForm view(book);
  struct Case {
    const char* typed;
    char first;  // first character of the current key afterwards
  } cases[] = {{"\xE4", '\xC4'}, {"\xF6", '\xD6'}, {"\xFC", '\xDC'}, {"\xDF", '\xDF'}, {"7", '7'},
               {"z", 'Z'}, {"#", 'Z'}, {"-", 'Z'}, {"b", 'B'}};
  for (const Case& c : cases) {
    TypeText(c.typed);
    EXPECT_EQ(view.CurrentKey()[0], c.first) << static_cast<int>(static_cast<unsigned char>(c.typed[0]));
  }
}

TEST_F(SmallBookTest, ColourChangesRepaintAndAnyButtonTakesTheFocus) {
  RecordedBrowser* b = view->browser;
  b->SetHighlightColor(clRed);
  ProcessPending();
  bool redRow = false;
  for (const PaintRecord& p : b->paints) {
    for (const std::string& call : p.calls) redRow = redRow || call.find("brush=#FF0000") != std::string::npos;
  }
  EXPECT_TRUE(redRow);
  b->paints.clear();
  // Setting the colour it already has causes no repaint.
  b->SetHighlightColor(clRed);  // no change, no repaint
  ProcessPending();
  EXPECT_TRUE(b->paints.empty());

  auto* other = new TFvcBrowser(&view->form);
  other->SetParent(&view->form);
  other->SetBounds(0, 0, 10, 10);
  other->SetFocus();
  ASSERT_FALSE(b->Focused());
  // A right click gives the browser focus but does not move the highlight.
  platform::testing::Click(b, 20, b->RowBand(3).Top + 2, TMouseButton::mbRight);
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(b->CurRow(), 1);  // only the left button picks a row
}

// ------------------------------------------------------------ 100,000 recipes

class BigBookTest : public ::testing::Test {
 protected:
  // The 100,000-recipe book is built once for the suite. The time its store takes is kept for the
  // report in the test.
  static void SetUpTestSuite() {
    auto start = std::chrono::steady_clock::now();
    book = new ScratchCookbook(100000, SpreadName);
    buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  static void TearDownTestSuite() {
    delete book;
    book = nullptr;
  }
  static ScratchCookbook* book;
  static double buildSeconds;
};
ScratchCookbook* BigBookTest::book = nullptr;
double BigBookTest::buildSeconds = 0;

TEST_F(BigBookTest, BrowsesAndCapturesAHundredThousandRecipes) {
  std::printf("100,000 recipes stored in %.1f s\n", buildSeconds);
  BrowserForm view(*book, 420, 330);
  const auto& keys = book->SortedKeys();
  EXPECT_EQ(view.RowText(1).substr(0, 35), NameOf(keys.front()));
  PressKey(VK_END, ssCtrl);
  EXPECT_EQ(view.CurrentKey(), NameOf(keys.back()));
  // Thumb position 32 lies near the middle of the range. The current key's rank in the sorted
  // keys, as a share of all keys, must fall between 0.4 and 0.6.
  ScrollBarAction(view.browser, SB_VERT, SB_THUMBTRACK, 32);
  auto at = std::lower_bound(keys.begin(), keys.end(), view.browser->BrowseList()->Row(view.browser->CurRow()).Key);
  double share = static_cast<double>(at - keys.begin()) / static_cast<double>(keys.size());
  EXPECT_GT(share, 0.4);
  EXPECT_LT(share, 0.6);
  TypeText("k");
  EXPECT_EQ(view.CurrentKey()[0], 'K');
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);
  std::string png = platform::testing::CaptureToPng(&view.form, "browser_100000");
  ASSERT_FALSE(png.empty());
  // The highlighted row shows its text in the highlight colours: the band is mostly navy.
  TRect client = GetClientRect(view.browser->Handle());
  TBitmap picture(client.Width(), client.Height());
  view.browser->PaintTo(picture.Canvas(), client);
  TRect band = view.browser->RowBand(view.browser->CurRow());
  int navy = 0, all = 0;
  // Pixels are sampled along the middle line of the current row's band, from x = 2 to 249. More
  // than half must be the highlight colour.
  for (int x = 2; x < 250; ++x, ++all) {
    if (picture.Pixel(x, band.Top + band.Height() / 2) == ColorToRGB(clHighlight)) ++navy;
  }
  EXPECT_GT(navy, all / 2);
  // Row 1 must be in the window colour, which holds only while the highlight is on another row, as
  // after the two Down presses.
  EXPECT_EQ(picture.Pixel(2, RowBand1Middle(*view.browser)), ColorToRGB(clWindow));
}

TEST(Xvfb, BrowserOfAHundredThousandRecipesOnScreen) {
  // The test needs a real X display, so on any other platform it is skipped.
  if (platform::testing::PlatformName() != "xcb")
    GTEST_SKIP() << "runs under xvfb-run with QT_QPA_PLATFORM=xcb (test controls_browser_xvfb)";
  ScratchCookbook book(100000, SpreadName);
  BrowserForm view(book, 420, 330);
  // Typed keys go to the active window, so the test waits until the form is active.
  ASSERT_TRUE(platform::testing::WaitForActivation(view.form.Widget()));  // the keys go to the active window
  TypeText("s");
  PressKey(VK_DOWN);
  // Real X input arrives through the event loop, so the loop runs until the S jump has landed
  // instead of checking at once.
  EXPECT_TRUE(platform::testing::RunLoopUntil([&] { return view.CurrentKey()[0] == 'S'; }));
  std::string path = platform::testing::ScreenshotToPng(&view.form, "browser_100000_xvfb");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(view.CurrentKey()[0], 'S');
}

}  // namespace
}  // namespace storage::test
