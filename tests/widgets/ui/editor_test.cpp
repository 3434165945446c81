// The editor control on a shown form: typing, Enter, Backspace and Delete at paragraph
// ends, selection by keys and mouse, undo and redo, the clipboard, markers, word wrap,
// loading with limits and long paragraphs, the shared text of two editors, scrolling
// of a large text, errors and the painting of rows, selection and marker glyphs.
#include <gtest/gtest.h>

#include <algorithm>

#include "controls/ovc_exceptions.h"
#include "editor_fixture.h"
#include "platform/ui/messaging.h"
#include "platform/ui/stdctrls.h"
#include "widgets/ui/fixed_font.h"

namespace widgets::test {
namespace {

using namespace platform;
using namespace platform::testing;

std::string Text(TOvcEditor* e) { return e->GetText(); }

std::pair<int32_t, int32_t> Caret(TOvcEditor* e) {
  int32_t line, col;
  e->GetCaret(line, col);
  return {line, col};
}

TEST(Editor, DefaultsAndFixedFont) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  EXPECT_EQ(e->ParaCount(), 1);
  EXPECT_EQ(e->LeftMargin(), 15);
  EXPECT_EQ(e->RightMargin(), 5);
  EXPECT_EQ(e->MaxParagraphLength(), 32767);
  EXPECT_EQ(e->TabSize(), 8);
  EXPECT_EQ(e->WrapColumn(), 80);
  EXPECT_EQ(e->WordDelimiters.size(), 35u);  // the characters listed for it
  EXPECT_EQ(e->UndoBufferSize(), 8192u);
  EXPECT_TRUE(e->InsertMode());
  // The fixed font takes only fixed faces; a Windows name maps to its twin.
  EXPECT_TRUE(IsFixedFont(e->FixedFont().Name())) << e->FixedFont().Name();
  EXPECT_TRUE(IsFixedFont("Courier New"));
  EXPECT_FALSE(IsFixedFont("Liberation Sans"));
  const int width = e->CharWidth();
  e->FixedFont().SetName("Liberation Sans");
  EXPECT_EQ(e->FixedFont().Name(), DefaultFixedFace());
  e->FixedFont().SetSize(14);
  EXPECT_GT(e->CharWidth(), width);  // measured again
  TFont proportional;
  proportional.Name = "Liberation Serif";
  EXPECT_THROW(e->FixedFont().Assign(proportional), controls::EInvalidFixedFont);
  TOvcFixedFont other;
  other.SetSize(20);
  TOvcFixedFont target;
  target.Assign(other);
  EXPECT_EQ(target.Size(), 20);
}

TEST(Editor, TypingEnterBackspaceAndDelete) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  int changes = 0;
  e->OnChange = [&](TObject*) { ++changes; };
  TypeText("Hello world");
  PressKey(VK_RETURN);
  TypeText("second");
  EXPECT_EQ(Text(e), "Hello world\r\nsecond");
  EXPECT_EQ(Caret(e), std::make_pair(2, 7));
  EXPECT_GE(changes, 12);
  PressKey(VK_HOME);
  PressKey(VK_BACK);  // joins with the paragraph before
  EXPECT_EQ(Text(e), "Hello worldsecond");
  EXPECT_EQ(Caret(e), std::make_pair(1, 12));
  PressKey(VK_HOME, ssCtrl);
  PressKey(VK_BACK);  // at line 1 column 1: nothing
  EXPECT_EQ(Text(e), "Hello worldsecond");
  e->SetText("end");  // loaded text is followed by an empty paragraph
  PressKey(VK_END);
  PressKey(VK_DELETE);  // joins it
  EXPECT_EQ(Text(e), "end");
  // Overwrite mode: characters replace, Enter inserts nothing and moves on.
  e->SetText("abc\r\ndef");
  PressKey(VK_INSERT);
  EXPECT_FALSE(e->InsertMode());
  TypeText("XY");
  EXPECT_EQ(Text(e), "XYc\r\ndef\r\n");
  PressKey(VK_RETURN);
  EXPECT_EQ(Text(e), "XYc\r\ndef\r\n");
  EXPECT_EQ(Caret(e), std::make_pair(2, 1));
  PressKey(VK_INSERT);
  // Read-only, Enter changes nothing and moves on to the next paragraph.
  e->SetReadOnly(true);
  const int before = changes;
  PressKey(VK_RETURN);
  EXPECT_EQ(Caret(e), std::make_pair(3, 1));
  EXPECT_EQ(Text(e), "XYc\r\ndef\r\n");
  EXPECT_EQ(changes, before);
  e->SetReadOnly(false);
  // Delete word, delete to line end and the whole line.
  e->SetText("one two three\r\nfour");
  PressKey(VK_RIGHT, ssCtrl);
  e->DoCommand(controls::ccDelWord, 0);
  EXPECT_EQ(Text(e), "one three\r\nfour\r\n");
  e->DoCommand(controls::ccDelEol, 0);
  EXPECT_EQ(Text(e), "one \r\nfour\r\n");
  e->DoCommand(controls::ccDelLine, 0);
  EXPECT_EQ(Text(e), "four\r\n");
}

TEST(Editor, UndoAndRedoByGroups) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  EXPECT_FALSE(e->CanUndo());
  TypeText("abc");
  PressKey(VK_RETURN);
  TypeText("de");
  EXPECT_TRUE(e->CanUndo());
  EXPECT_TRUE(e->Modified());
  PressKey('Z', ssCtrl);
  PressKey('Z', ssCtrl);
  PressKey('Z', ssCtrl);
  EXPECT_EQ(Text(e), "");
  EXPECT_TRUE(e->CanRedo());
  PressKey('Z', ssCtrl | ssShift);
  EXPECT_EQ(Text(e), "abc");
  const int beeps = BeepCount();
  e->Undo();
  e->Undo();  // nothing left: a beep
  EXPECT_EQ(BeepCount(), beeps + 1);
  e->SetReadOnly(true);
  EXPECT_FALSE(e->CanRedo());
  e->SetReadOnly(false);
  // A small buffer keeps only the last changes.
  e->SetUndoBufferSize(64);
  EXPECT_FALSE(e->CanUndo());
  e->SetText("");
  for (int i = 0; i < 6; ++i) {
    TypeText("word");
    PressKey(VK_RETURN);
  }
  int undone = 0;
  while (e->CanUndo() && undone < 50) {
    e->Undo();
    ++undone;
  }
  EXPECT_GT(undone, 0);
  EXPECT_LT(undone, 12);
  EXPECT_NE(Text(e), "");
}

TEST(Editor, SelectionByKeysAndMouse) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  e->SetText("alpha beta gamma\r\nsecond line");
  PressKey(VK_RIGHT, ssCtrl | ssShift);
  EXPECT_EQ(e->SelectedText(), "alpha ");
  PressKey(VK_DOWN, ssShift);
  EXPECT_EQ(e->SelectedText(), "alpha beta gamma\r\nsecond");
  int32_t l1, c1, l2, c2;
  ASSERT_TRUE(e->GetSelection(l1, c1, l2, c2));
  EXPECT_EQ(l1 * 1000 + c1, 1001);
  EXPECT_EQ(l2 * 1000 + c2, 2007);
  PressKey(VK_LEFT);
  EXPECT_FALSE(e->HasSelection());
  // Mouse: press at column 7 of line 1 and drag to column 11.
  const int cw = e->CharWidth(), lh = e->LineHeight(), m = e->LeftMargin();
  MouseDown(e, m + 6 * cw + 1, lh / 2);
  MouseMove(e, m + 10 * cw + 1, lh / 2);
  MouseUp(e, m + 10 * cw + 1, lh / 2);
  EXPECT_EQ(e->SelectedText(), "beta");
  // A double click takes the word and the blank after it; in the margin a press takes a line.
  DoubleClick(e, m + 13 * cw, lh / 2);
  EXPECT_EQ(e->SelectedText(), "gamma");
  DoubleClick(e, m + 8 * cw, lh / 2);
  EXPECT_EQ(e->SelectedText(), "beta ");
  Click(e, 2, lh + lh / 2);
  EXPECT_EQ(e->SelectedText(), "second line\r\n");
  MouseDown(e, 2, lh / 2);
  MouseUp(e, 2, lh / 2);
  EXPECT_EQ(e->SelectedText(), "alpha beta gamma\r\n");
  // SetSelection clamps into the text.
  e->SetSelection(2, 8, 9, 99, true);
  EXPECT_EQ(e->SelectedText(), "line\r\n");
  e->ReplaceSelection("LINE");
  EXPECT_EQ(Text(e), "alpha beta gamma\r\nsecond LINE");
  PressKey('Z', ssCtrl);  // one group: the deletion and the insertion
  EXPECT_EQ(Text(e), "alpha beta gamma\r\nsecond line\r\n");
}

TEST(Editor, ClipboardCopyCutPasteAndLongPastes) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  e->SetText("first\r\nsecond");
  PressKey(VK_DOWN, ssShift);
  PressKey('C', ssCtrl);
  EXPECT_EQ(GetClipboardText(), "first\r\n");
  PressKey('X', ssCtrl);
  EXPECT_EQ(Text(e), "second\r\n");
  PressKey(VK_END);
  PressKey('V', ssCtrl);
  EXPECT_EQ(Text(e), "secondfirst\r\n\r\n");
  // More than 61440 characters go in by chunks and no line break is split.
  std::string big = NumberedLines(9000);
  ASSERT_GT(big.size(), 61440u * 1);
  SetClipboardText(big);
  e->SetText("");
  e->PasteFromClipboard();
  EXPECT_EQ(e->ParaCount(), 9001);
  EXPECT_EQ(e->GetPara(9000), "line 9000");
  for (int n : {1, 6000, 6500, 8999})
    EXPECT_EQ(e->GetPara(n), "line " + std::to_string(n)) << n;
  // Read-only editors copy but change nothing.
  e->SetReadOnly(true);
  e->SetSelection(1, 1, 1, 5, true);
  PressKey('X', ssCtrl);
  EXPECT_EQ(e->GetPara(1), "line 1");
  TypeText("zz");
  EXPECT_EQ(e->GetPara(1), "line 1");
}

TEST(Editor, MarkersComeFromTheDigitKeysAndAreDrawn) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  e->SetText("one\r\ntwo\r\nthree");
  PressKey(VK_DOWN);
  PressKey(VK_RIGHT);
  PressKey('3', ssCtrl | ssShift);  // set marker 3 at line 2, column 2
  EXPECT_EQ(e->Marker(3).para, 2);
  EXPECT_EQ(e->Marker(3).pos, 2);
  PressKey(VK_HOME, ssCtrl);
  PressKey('3', ssCtrl);
  EXPECT_EQ(Caret(e), std::make_pair(2, 2));
  EXPECT_THROW(e->SetMarkerAt(1, 9, 1), controls::EInvalidLineOrCol);
  e->SetMarkerAt(1, 3, 4);
  // The glyphs of markers 1 and 3 are copied into the margin of their lines.
  auto calls = f.PaintCalls();
  std::vector<std::string> blits;
  for (const auto& c : calls)
    if (c.rfind("BitBlt", 0) == 0) blits.push_back(c);
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_NE(blits[0].find(" from 9,0"), std::string::npos) << blits[0];  // marker 1's glyph
  // Text before the marker moves it.
  e->SetCaret(2, 1);
  TypeText("xx");
  EXPECT_EQ(e->Marker(3).pos, 4);
  // A glyph wider than the margin is not drawn.
  e->SetLeftMargin(4);
  calls = f.PaintCalls();
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("BitBlt", 0) == 0; }));
}

TEST(Editor, WordWrapOnAndOffAndWrapToWindow) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  e->SetText("the quick brown fox jumps over the lazy dog");
  e->SetWrapColumn(10);
  e->SetWordWrap(true);
  EXPECT_EQ(e->ParaCount(), 2);
  EXPECT_GT(e->LineCount(), 4);
  EXPECT_EQ(e->LineText(1), "the quick ");
  PressKey(VK_END);
  EXPECT_EQ(Caret(e), std::make_pair(1, 11));  // at the end of the wrapped line
  PressKey(VK_RIGHT);
  EXPECT_EQ(Caret(e), std::make_pair(2, 2));
  e->SetWordWrap(false);
  EXPECT_EQ(e->LineCount(), 2);
  // Wrapping to the window follows its width.
  e->SetWordWrap(true);
  e->SetWrapToWindow(true);
  const int32_t cols = e->VisibleColumns();
  EXPECT_EQ(e->Paragraphs().WrapColumn(), cols - 2);
  e->SetBounds(5, 5, 200, 300);
  ProcessPending();
  EXPECT_LT(e->VisibleColumns(), cols);
  EXPECT_EQ(e->Paragraphs().WrapColumn(), e->VisibleColumns() - 2);
}

TEST(Editor, LoadingSplitsLongParagraphsAndStopsAtLimits) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  e->SetMaxParagraphLength(20);
  e->SetText("aaaa bbbb cccc dddd eeee ffff\r\nshort   \r\n");
  EXPECT_EQ(e->GetPara(1), "aaaa bbbb cccc dddd");  // cut at the last blank
  EXPECT_EQ(e->GetPara(2), " eeee ffff");
  EXPECT_EQ(e->GetPara(3), "short");                // trailing blanks trimmed
  EXPECT_EQ(e->GetPara(4), "");
  e->SetText(std::string(45, 'x'));
  EXPECT_EQ(e->GetPara(1), std::string(20, 'x'));  // no blank: at the limit
  EXPECT_EQ(e->GetPara(3), std::string(5, 'x'));
  EXPECT_THROW(e->GetPara(9), controls::EInvalidLineOrPara);
  // Typing past the limit goes to the error dispatch.
  std::vector<uint16_t> errors;
  e->OnError = [&](TObject*, uint16_t& code) { errors.push_back(code); };
  e->SetCaret(1, 21);
  TypeText("y");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], 268);
  e->OnError = nullptr;
  try {
    e->DoCommand(ccChar, 'y');
    FAIL() << "no exception";
  } catch (const controls::EEditorError& err) {
    EXPECT_EQ(err.ErrorCode, 268);
    EXPECT_STREQ(err.what(), "Current operation will exceed the maximum paragraph size");
  }
  e->SetMaxParagraphs(3);
  e->OnError = [&](TObject*, uint16_t& code) { errors.push_back(code); };
  e->SetText("1\r\n2\r\n3\r\n4\r\n5");
  EXPECT_EQ(errors.back(), 265);
  EXPECT_LE(e->ParaCount(), 4);
}

TEST(Editor, SecondEditorOnTheSameTextFollowsChanges) {
  EditorForm f;
  TOvcEditor* a = f.editor;
  auto* b = new TOvcEditor(&f.form);
  b->SetParent(&f.form);
  b->SetBounds(5, 320, 200, 100);
  a->SetText("first line\r\nsecond line");
  b->AttachTo(a);
  EXPECT_EQ(b->ParaCount(), 3);
  b->SetCaret(2, 8);  // before "line"
  a->SetCaret(2, 1);
  a->SetFocus();
  TypeText("my ");
  EXPECT_EQ(b->GetPara(2), "my second line");
  EXPECT_EQ(Caret(b), std::make_pair(2, 11));  // moved with the text
  a->SetCaret(1, 1);
  PressKey(VK_RETURN);
  EXPECT_EQ(Caret(b), std::make_pair(3, 11));
  EXPECT_EQ(Caret(a), std::make_pair(2, 1));
  delete b;  // leaves the ring; the text stays with the first
  TypeText("z");
  EXPECT_EQ(a->GetPara(2), "zfirst line");
}

TEST(Editor, SearchAndReplace) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  e->SetText("Salt and pepper.\r\nsalt, SALT and salted butter\r\nno match here");
  // Not found: -1 in the old form, and the selection is left alone.
  e->SetSelection(1, 1, 1, 5, true);
  EXPECT_EQ(e->Search("cumin", std::nullopt, 0).Kind, TSearchResult::srNotFound);
  EXPECT_EQ(e->SelectedText(), "Salt");
  // From the caret, without case: the next "salt" is on line 2.
  auto r = e->Search("salt", std::nullopt, 0);
  EXPECT_EQ(r.Kind, TSearchResult::srFound);
  EXPECT_EQ(Caret(e), std::make_pair(2, 5));
  r = e->Search("SALT", std::nullopt, soMatchCase);
  EXPECT_EQ(Caret(e), std::make_pair(2, 11));
  // Whole words skip "salted"; whole text starts at the top; backwards goes up.
  e->SetCaret(2, 12);
  r = e->Search("salt", std::nullopt, soWholeWord);
  EXPECT_EQ(r.Kind, TSearchResult::srNotFound);
  r = e->Search("salt", std::nullopt, soGlobal);
  EXPECT_EQ(Caret(e), std::make_pair(1, 5));
  e->SetCaret(3, 1);
  r = e->Search("and", std::nullopt, soBackward);
  EXPECT_EQ(Caret(e), std::make_pair(2, 15));
  EXPECT_EQ(e->SelectedText(), "and");
  // A replace without a replacement does nothing.
  EXPECT_EQ(e->Search("and", std::nullopt, soReplace).Replacements, 0);
  // Replace the selected match, then the next one is selected.
  r = e->Search("and", "&", soReplace | soGlobal);
  EXPECT_EQ(r.Replacements, 1);
  EXPECT_EQ(e->GetPara(2), "salt, SALT & salted butter");
  // Replace all "a" with "aa" ends, each replacement counted once.
  r = e->Search("a", "aa", soReplaceAll | soGlobal);
  EXPECT_EQ(r.Kind, TSearchResult::srReplaced);
  EXPECT_EQ(r.Replacements, 6);
  EXPECT_EQ(e->GetPara(3), "no maatch here");
  // Selected text only.
  e->SetSelection(3, 1, 3, 9, true);
  r = e->Search("aa", "A", soReplaceAll | soSelText | soMatchCase);
  EXPECT_EQ(r.Replacements, 1);
  EXPECT_EQ(e->GetPara(3), "no mAtch here");
  EXPECT_EQ(e->SelectedText(), "no mAtc");
  // A failing replacement reports its code instead of a count.
  e->SetMaxParagraphLength(30);
  e->OnError = [](TObject*, uint16_t&) {};
  r = e->Search("here", std::string(40, 'h'), soReplaceAll | soGlobal);
  EXPECT_EQ(r.Kind, TSearchResult::srFailed);
  EXPECT_EQ(r.ErrorCode, 268);
}

TEST(Editor, TabsAndSmartTabs) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  // Without WantTab the Tab key belongs to the form: it moves the focus on, types nothing.
  auto* next = new TEdit(&f.form);
  next->SetParent(&f.form);
  next->SetBounds(5, 5, 50, 20);
  e->SetText("ab");
  PressKey(VK_TAB);
  EXPECT_TRUE(next->Focused());
  EXPECT_EQ(e->GetPara(1), "ab");
  e->SetFocus();
  e->WantTab = true;
  e->SetText("ab");
  PressKey(VK_END);
  PressKey(VK_TAB);
  EXPECT_EQ(e->GetPara(1), "ab\t");
  EXPECT_EQ(Caret(e), std::make_pair(1, 9));
  e->TabMode = 1;
  e->SetText("abc");
  PressKey(VK_END);
  PressKey(VK_TAB);
  EXPECT_EQ(e->GetPara(1), "abc     ");
  e->TabMode = 2;
  e->SetText("name      amount\r\nx");
  e->SetCaret(2, 2);
  PressKey(VK_TAB);
  EXPECT_EQ(e->GetPara(2), "x         ");  // lined up under "amount"
  EXPECT_EQ(Caret(e), std::make_pair(2, 11));
  e->AutoIndent = true;
  e->TabMode = 1;
  e->SetText("    indented");
  PressKey(VK_END);
  PressKey(VK_RETURN);
  EXPECT_EQ(e->GetPara(2), "    ");
  EXPECT_EQ(Caret(e), std::make_pair(2, 5));
}

TEST(Editor, OverAMegabyteOfTextTypingScrollingAndPainting) {
  std::string why;
  const std::string text = MegabyteOfText(why);
  if (text.empty()) GTEST_SKIP() << why;
  EditorForm f(500, 300);
  TOvcEditor* e = f.editor;
  e->SetText(text);
  const int32_t lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
  EXPECT_EQ(e->ParaCount(), lines + 1);
  EXPECT_FALSE(e->Modified());
  // Paging down moves the view and the caret by a page less one line.
  const int32_t page = e->VisibleRows() - 1;
  PressKey(VK_NEXT);
  PressKey(VK_NEXT);
  EXPECT_EQ(e->TopLine(), 1 + 2 * page);
  EXPECT_EQ(Caret(e).first, 1 + 2 * page);
  // To the end and typing there; scroll bar positions follow the top line.
  PressKey(VK_END, ssCtrl);
  EXPECT_EQ(Caret(e).first, lines + 1);
  EXPECT_EQ(e->TopLine(), lines + 1 - (e->VisibleRows() - 1));
  TypeText("end");
  EXPECT_EQ(e->GetPara(lines + 1), "end");
  EXPECT_TRUE(e->Modified());
  EXPECT_EQ(GetScrollPos(e->Handle(), SB_VERT), e->TopLine());
  EXPECT_TRUE(IsScrollBarShown(e->Handle(), SB_VERT));
  EXPECT_TRUE(IsScrollBarShown(e->Handle(), SB_HORZ));
  ScrollBarAction(e, SB_VERT, SB_THUMBTRACK, 1);
  EXPECT_EQ(e->TopLine(), 1);
  ScrollBarAction(e, SB_VERT, SB_LINEDOWN);
  EXPECT_EQ(e->TopLine(), 2);
  // Painting draws the visible rows only, each from the left column, in the fixed font.
  auto calls = f.PaintCalls();
  std::vector<std::string> rows;
  for (const auto& c : calls)
    if (c.rfind("TextRect", 0) == 0) rows.push_back(c);
  ASSERT_GE(rows.size(), static_cast<size_t>(e->VisibleRows()));
  EXPECT_LE(rows.size(), static_cast<size_t>(e->VisibleRows() + 1));
  const std::string second = e->LineText(2).substr(0, 20);
  EXPECT_NE(rows[0].find("\"" + second), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find(e->FixedFont().Name()), std::string::npos);
  // Search through the whole megabyte, then undo the replacements in one group.
  auto r = e->Search("BUTTER", "OIL", soReplaceAll | soGlobal | soMatchCase);
  EXPECT_GT(r.Replacements, 10);
  EXPECT_NE(e->GetText(), text + "end");
  e->Undo();
  EXPECT_EQ(e->GetText(), text + "end");
  CaptureToPng(e, "editor_megabyte");
}

TEST(Editor, MoreThan32767LinesScrollOverTheWholeRange) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  e->SetText(NumberedLines(70000));
  const int32_t maxTop = e->LineCount() - (e->VisibleRows() - 1);
  int min = 0, max = 0;
  GetScrollRange(e->Handle(), SB_VERT, min, max);
  EXPECT_LE(max, 32767);
  EXPECT_GT(max, 16000);
  ScrollBarAction(e, SB_VERT, SB_THUMBTRACK, max);
  EXPECT_EQ(e->TopLine(), maxTop);
  ScrollBarAction(e, SB_VERT, SB_THUMBTRACK, max / 2);
  EXPECT_NEAR(e->TopLine(), maxTop / 2, 8);
  EXPECT_EQ(e->LineText(e->TopLine()), "line " + std::to_string(e->TopLine()));
}

TEST(Editor, TypingRepaintsTheChangedLineOnly) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  e->SetText(NumberedLines(40));
  e->SetCaret(3, 1);
  ProcessPending();
  ASSERT_TRUE(GetUpdateRect(e->Handle()).IsEmpty());
  TypeText("x");
  const int lh = e->LineHeight();
  EXPECT_EQ(GetUpdateRect(e->Handle()), (TRect{0, 2 * lh, e->ClientWidth(), 3 * lh}));
  ProcessPending();
  PressKey(VK_RETURN);  // a new paragraph: from that line down
  const TRect r = GetUpdateRect(e->Handle());
  EXPECT_EQ(r.Top, 2 * lh);
  EXPECT_GE(r.Bottom, e->VisibleRows() * lh);
}

TEST(Editor, SelectionPaintsInTheHighlightColoursOnlyWithTheFocus) {
  EditorForm f;
  TOvcEditor* e = f.editor;
  e->SetText("abcdef");
  e->SetSelection(1, 2, 1, 4, true);
  auto calls = f.PaintCalls();
  auto selected = [&] {
    return std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
      return c.rfind("TextRect", 0) == 0 && c.find("\"bc\"") != std::string::npos && c.find("#FFFFFF") != std::string::npos;
    });
  };
  EXPECT_EQ(selected(), 1);
  auto* other = new TOvcEditor(&f.form);
  other->SetParent(&f.form);
  other->SetFocus();
  ProcessPending();
  calls = f.PaintCalls();
  EXPECT_EQ(selected(), 0);  // hidden without the focus
  e->SetHideSelection(false);
  calls = f.PaintCalls();
  EXPECT_EQ(selected(), 1);
}

}  // namespace
}  // namespace widgets::test
