#include "widgets/paralist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/busycursor.h"

using namespace widgets;

namespace {

std::vector<std::string> Paragraphs(TParaList& list) {
  std::vector<std::string> out;
  for (int32_t p = 1; p <= list.ParaCount(); ++p) out.emplace_back(list.GetPara(p)->View());
  return out;
}

std::vector<std::string> Lines(TParaList& list) {
  std::vector<std::string> out;
  for (int32_t l = 1; l <= list.LineCount(); ++l) out.emplace_back(list.GetLine(l));
  return out;
}

// A list holding `text` as one paragraph, with an empty undo history.
std::unique_ptr<TParaList> ListOf(const std::string& text, int32_t wrap, uint8_t tab = 8) {
  auto list = std::make_unique<TParaList>(nullptr, wrap > 0, 8192);
  if (wrap > 0) list->SetWrapColumn(wrap);
  list->SetTabSize(tab);
  list->InsertText(1, 1, text);
  list->UndoBuffer().Clear();
  return list;
}

}  // namespace

TEST(ParaList, WrapRules) {
  const struct {
    const char* text;
    int32_t wrap;
    uint8_t tab;
    std::vector<std::string> lines;
  } cases[] = {
      // A word longer than the column breaks hard at the column.
      {"abcdefghijkl", 5, 8, {"abcde", "fghij", "kl"}},
      // A blank at the limit breaks there; blanks at a break start no line.
      {"abcde   fgh", 5, 8, {"abcde   ", "fgh"}},
      {"ab cd efgh", 6, 8, {"ab cd ", "efgh"}},
      // The hyphen stays at the end of its line.
      {"salt-and-pepper", 7, 8, {"salt-", "and-", "pepper"}},
      {"well-done steak", 10, 8, {"well-done ", "steak"}},
      // Fits exactly: one line.
      {"abcde", 5, 8, {"abcde"}},
      // Tabs count to the next multiple of the tab size.
      {"\tab cd", 6, 4, {"\tab ", "cd"}},
      {"a\tb\tc", 5, 4, {"a\tb\t", "c"}},
      // Trailing blanks beyond the column leave an empty last line.
      {"abcd    ", 4, 8, {"abcd    ", ""}},
      // Word wrap off: a paragraph is one line.
      {"abc def ghi jkl", 0, 8, {"abc def ghi jkl"}},
  };
  for (const auto& c : cases) {
    auto list = ListOf(c.text, c.wrap, c.tab);
    EXPECT_EQ(Lines(*list), c.lines) << '"' << c.text << "\" at " << c.wrap;
  }
  // Wrap column 32767 means no wrapping, like word wrap off.
  auto list = ListOf(std::string(100, 'x') + " y", 10);
  EXPECT_EQ(list->LineCount(), 11);
  list->SetWrapColumn(32767);
  EXPECT_EQ(list->LineCount(), 1);
}

TEST(ParaList, SizesAndEmptyText) {
  TParaList list(nullptr, false, 8192);
  EXPECT_EQ(list.ParaCount(), 1);
  EXPECT_EQ(list.LineCount(), 1);
  EXPECT_EQ(list.TextSize(), 0);
  EXPECT_EQ(list.ParaLength(1), 0);
  int32_t para = 1, pos = 1;
  ASSERT_EQ(list.InsertBlock(para, pos, "ab\r\nc"), 0);
  EXPECT_EQ(Paragraphs(list), (std::vector<std::string>{"ab", "c"}));
  EXPECT_EQ(list.TextSize(), 5);
  EXPECT_EQ(para, 2);
  EXPECT_EQ(pos, 2);
  // A node's buffer: text + 1 in steps of 8 when made, of 16 when it grows; none when
  // made empty. Blanks and tabs before a position, and trailing ones trimmed.
  EXPECT_EQ(TParaNode("", 0, 0, 8).Capacity(), 0);
  TParaNode node("ab \t ", 5, 0, 8);
  EXPECT_EQ(node.Capacity(), 8);
  EXPECT_EQ(node.BlanksBefore(6), 3);
  EXPECT_EQ(node.BlanksBefore(3), 0);
  EXPECT_EQ(node.TrimTrailing(0, 8), 3);
  EXPECT_EQ(node.View(), "ab");
  int32_t first, last;
  ASSERT_EQ(node.InsertText(3, "0123456789", 0, 8, first, last), 0);
  EXPECT_EQ(node.Capacity(), 16);
}

TEST(ParaList, LimitCodes) {
  const struct {
    const char* what;
    int32_t maxParas, maxText, maxPara;
    std::vector<std::string> start;  // initial paragraphs
    int op;                          // 0 insert "xyz" in 1, 1 insert paragraph, 2 join 1+2
    uint16_t code;
  } cases[] = {
      {"text size reached", kMaxInt32, 5, 32767, {"abc"}, 0, kEditorTextTooLarge},
      {"paragraph length reached", kMaxInt32, kMaxInt32, 4, {"abc"}, 0,
       kEditorParagraphTooLong},
      {"room left", kMaxInt32, 6, 6, {"abc"}, 0, 0},
      {"too many paragraphs", 2, kMaxInt32, 32767, {"a", "b"}, 1, kEditorTooManyParagraphs},
      {"one more allowed with the last paragraph empty", 2, kMaxInt32, 32767, {"a", ""}, 1,
       0},
      {"join too long, not paragraph too long", kMaxInt32, kMaxInt32, 4, {"abc", "de"}, 2,
       kEditorJoinTooLong},
      {"join within limits", kMaxInt32, kMaxInt32, 5, {"abc", "de"}, 2, 0},
  };
  for (const auto& c : cases) {
    TParaList list(nullptr, false, 8192);
    int32_t para = 1, pos = 1;
    std::string block;
    for (size_t i = 0; i < c.start.size(); ++i) block += (i ? "\n" : "") + c.start[i];
    list.InsertBlock(para, pos, block);
    list.SetMaxParagraphs(c.maxParas);
    list.SetMaxTextSize(c.maxText);
    list.SetMaxParaLength(c.maxPara);
    auto before = Paragraphs(list);
    uint16_t code = 0;
    if (c.op == 0) code = list.InsertText(1, 4, "xyz");
    if (c.op == 1) code = list.InsertPara(1, "new");
    if (c.op == 2) code = list.JoinParas(1, 4);
    EXPECT_EQ(code, c.code) << c.what;
    if (code != 0) {
      EXPECT_EQ(Paragraphs(list), before) << c.what;
    }
  }
  // Counts against the 32-bit maximum are computed without overflow.
  TParaList list(nullptr, false, 8192);
  list.InsertText(1, 1, "abc");
  EXPECT_EQ(list.CheckLimits(1, 0, kMaxInt32), kEditorTextTooLarge);
  EXPECT_EQ(list.CheckLimits(0, kMaxInt32 - 1, 0), 0);
  EXPECT_EQ(list.CheckLimits(0, kMaxInt32, 0), kEditorTooManyParagraphs);
  list.InsertPara(2, "");  // the last paragraph empty: the maximum stays the maximum
  EXPECT_EQ(list.CheckLimits(0, kMaxInt32 - 2, 0), 0);
  EXPECT_EQ(list.CheckLimits(0, kMaxInt32 - 1, 0), kEditorTooManyParagraphs);
  // A position far beyond the end is refused before any padding is made.
  EXPECT_EQ(list.InsertText(1, kMaxInt32, "x"), kEditorTextTooLarge);
  EXPECT_EQ(list.ParaLength(1), 3);
}

TEST(ParaList, OutOfMemoryIsAnEditorError) {
  const EEditorOutOfMemory error;
  const controls::EEditorError& editorError = error;
  EXPECT_EQ(editorError.Message(), "insufficient memory for requested operation");
  EXPECT_EQ(editorError.ErrorCode, kEditorOutOfMemory);
}

TEST(ParaList, BlockInsertChecksEveryParagraphItMakes) {
  const struct {
    const char* what;
    const char* start;  // one paragraph
    int32_t pos;
    std::string block;
    int32_t maxPara, maxText;
    uint16_t code;
    std::vector<std::string> result;  // when it succeeds
  } cases[] = {
      {"a middle line too long", "abcdef", 4, "x\n" + std::string(9, 'm') + "\ny", 8,
       kMaxInt32, kEditorParagraphTooLong, {}},
      {"first line with the text before it", "abcdef", 4, "123456\ny", 8, kMaxInt32,
       kEditorParagraphTooLong, {}},
      {"last line with the text after it", "abcdef", 4, "x\n123456", 8, kMaxInt32,
       kEditorParagraphTooLong, {}},
      {"padding up to the position counts", "ab", 6, "xyz\n", 7, kMaxInt32,
       kEditorParagraphTooLong, {}},
      {"fits once the tail is split off", "abcdef", 4, "12345\n", 8, kMaxInt32, 0,
       {"abc12345", "def"}},
      {"text size counts each line break as 2", "ab", 3, "\r\nc", 32767, 5, 0, {"ab", "c"}},
      {"text size one over", "ab", 3, "\r\ncd", 32767, 5, kEditorTextTooLarge, {}},
  };
  for (const auto& c : cases) {
    auto list = ListOf(c.start, 0);
    list->SetMaxParaLength(c.maxPara);
    list->SetMaxTextSize(c.maxText);
    int32_t para = 1, pos = c.pos;
    EXPECT_EQ(list->InsertBlock(para, pos, c.block), c.code) << c.what;
    if (c.code == 0) {
      EXPECT_EQ(Paragraphs(*list), c.result) << c.what;
    } else {
      // Refused as a whole: nothing changed, nothing to undo.
      EXPECT_EQ(Paragraphs(*list), (std::vector<std::string>{c.start})) << c.what;
      EXPECT_FALSE(list->UndoBuffer().UndoPossible()) << c.what;
    }
  }
}

TEST(ParaList, ChangesAtTheTextSizeLimit) {
  // A region delete ends in a join that moves text already counted: at the limit it
  // still joins, and undo and redo give back both states exactly.
  TParaList list(nullptr, false, 8192);
  int32_t para = 1, pos = 1;
  list.InsertBlock(para, pos, "ab\ncdefgh");
  list.UndoBuffer().Clear();
  list.SetMaxTextSize(int32_t(list.TextSize()));
  ASSERT_EQ(list.DeleteRegion(1, 2, 2, 2), 0);
  EXPECT_EQ(Paragraphs(list), (std::vector<std::string>{"adefgh"}));
  EXPECT_EQ(list.TextSize(), 6);
  ASSERT_TRUE(list.Undo(para, pos));
  EXPECT_EQ(Paragraphs(list), (std::vector<std::string>{"ab", "cdefgh"}));
  ASSERT_TRUE(list.Redo(para, pos));
  EXPECT_EQ(Paragraphs(list), (std::vector<std::string>{"adefgh"}));
  // Undo restores an earlier text even when the limits were lowered since.
  list.DeleteText(1, 1, 6);
  list.SetMaxTextSize(0);
  ASSERT_TRUE(list.Undo(para, pos));
  EXPECT_EQ(Paragraphs(list), (std::vector<std::string>{"adefgh"}));
  EXPECT_EQ(list.TextSize(), 6);
}

namespace {

struct TFakeView : TParaListView {
  int32_t para = 0, pos = 0;
  int rewraps = 0;
  void AdjustPositions(const std::function<void(int32_t&, int32_t&)>& move) override {
    move(para, pos);
  }
  void TextRewrapped() override { ++rewraps; }
};

}  // namespace

TEST(ParaList, ViewsFollowChangesAndRewraps) {
  TFakeView owner, other;
  TParaList list(&owner, false, 8192);
  list.AddView(&other);
  EXPECT_EQ(list.Owner(), &owner);
  list.InsertText(1, 1, "abcdef");
  owner.para = other.para = 1;
  owner.pos = 5;
  other.pos = 2;
  list.InsertText(1, 3, "XY");  // before the owner's caret, after the other's
  EXPECT_EQ(owner.pos, 7);
  EXPECT_EQ(other.pos, 2);
  list.SplitPara(1, 5, false, 0, 0);
  EXPECT_EQ(owner.para, 2);
  EXPECT_EQ(owner.pos, 3);
  EXPECT_EQ(other.para, 1);
  list.SetWordWrap(true);
  EXPECT_EQ(owner.rewraps, 1);
  EXPECT_EQ(other.rewraps, 1);
  list.RemoveView(&other);
  list.SetWrapColumn(3);
  EXPECT_EQ(owner.rewraps, 2);
  EXPECT_EQ(other.rewraps, 1);
}

TEST(ParaList, LargeTextsRewrapUnderTheWaitCursor) {
  std::vector<bool> calls;
  TBusyCursorHandler previous = SetBusyCursorHandler([&](bool busy) { calls.push_back(busy); });
  auto list = ListOf(std::string(10000, 'x'), 20);
  list->SetWrapColumn(30);  // a text size of 10000 is wrapped without it
  EXPECT_TRUE(calls.empty());
  list->InsertText(1, 1, "y");
  list->SetWrapColumn(40);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  {
    TBusyCursor outer;  // nested scopes show the cursor once
    list->SetTabSize(4);
  }
  EXPECT_EQ(calls, (std::vector<bool>{true, false, true, false}));
  SetBusyCursorHandler(previous);
}

TEST(ParaList, PaddingBeyondTheEndIsUndoneWithTheInsert) {
  auto list = ListOf("ab", 0);
  ASSERT_EQ(list->InsertText(1, 6, "X"), 0);
  EXPECT_EQ(list->GetPara(1)->View(), "ab   X");
  EXPECT_EQ(list->TextSize(), 6);
  int32_t para, pos;
  ASSERT_TRUE(list->Undo(para, pos));
  EXPECT_EQ(list->GetPara(1)->View(), "ab");
  EXPECT_EQ(list->TextSize(), 2);
}

TEST(ParaList, MarkersFollowTheText) {
  TParaList list(nullptr, false, 8192);
  int32_t para = 1, pos = 1;
  list.InsertBlock(para, pos, "one\ntwo two\nthree");
  list.SetMarker(0, 2, 5);  // before the second "two"
  list.SetMarker(1, 2, 2);  // inside the span deleted below
  list.SetMarker(2, 3, 3);  // in the paragraph deleted below
  list.SetMarker(3, 1, 3);
  list.InsertText(2, 1, ">>");
  EXPECT_EQ(list.GetMarker(0).pos, 7);
  list.DeleteText(2, 3, 3);  // the first "two" of ">>two two"
  EXPECT_EQ(list.GetMarker(0).para, 2);
  EXPECT_EQ(list.GetMarker(0).pos, 4);
  EXPECT_EQ(list.GetMarker(1).para, 0);
  EXPECT_EQ(list.GetMarker(1).pos, 0);
  list.DeletePara(3);
  EXPECT_EQ(list.GetMarker(2).para, 0);
  list.SplitPara(1, 2, false, 0, 0);  // "o" | "ne": the marker at 3 moves along
  EXPECT_EQ(list.GetMarker(3).para, 2);
  EXPECT_EQ(list.GetMarker(3).pos, 2);
  EXPECT_EQ(list.GetMarker(0).para, 3);
  list.JoinParas(1, 2);
  EXPECT_EQ(list.GetMarker(3).para, 1);
  EXPECT_EQ(list.GetMarker(3).pos, 3);
  EXPECT_EQ(list.GetMarker(0).para, 2);
  // By line and column, with tabs expanded.
  list.InsertPara(1, "\tx");
  list.SetMarkerByLine(4, 1, 9);
  EXPECT_EQ(list.GetMarker(4).para, 1);
  EXPECT_EQ(list.GetMarker(4).pos, 2);
}

TEST(ParaList, SplitWithTrimAndIndentUndoesAsOneGroup) {
  auto list = ListOf("stir well   then serve", 0, 4);
  ASSERT_EQ(list->SplitPara(1, 13, true, 6, 4), 0);
  EXPECT_EQ(Paragraphs(*list), (std::vector<std::string>{"stir well", "\t  then serve"}));
  EXPECT_EQ(list->TextSize(), 9 + 2 + 13);
  int32_t para, pos;
  ASSERT_TRUE(list->Undo(para, pos));
  EXPECT_EQ(Paragraphs(*list), (std::vector<std::string>{"stir well   then serve"}));
  EXPECT_EQ(para, 1);
  EXPECT_EQ(pos, 13);
  ASSERT_TRUE(list->Redo(para, pos));
  EXPECT_EQ(Paragraphs(*list), (std::vector<std::string>{"stir well", "\t  then serve"}));
  EXPECT_EQ(para, 2);
  EXPECT_EQ(pos, 4);
  // Without a tab size the indentation is blanks only.
  ASSERT_EQ(list->SplitPara(2, 4, false, 3, 0), 0);
  EXPECT_EQ(Paragraphs(*list),
            (std::vector<std::string>{"stir well", "\t  ", "   then serve"}));
}

TEST(ParaList, LineLookupAcrossParagraphs) {
  TParaList list(nullptr, true, 8192);
  list.SetWrapColumn(4);
  int32_t para = 1, pos = 1;
  list.InsertBlock(para, pos, "aaaa bbbb\ncc\ndddd eeee ffff");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"aaaa ", "bbbb", "cc", "dddd ", "eeee ",
                                                    "ffff"}));
  EXPECT_EQ(list.LineOfPos(3, 10), 5);
  list.PosOfLine(6, para, pos);
  EXPECT_EQ(para, 3);
  EXPECT_EQ(pos, 11);
  list.PosOfLine(2, para, pos);  // backwards from the cache
  EXPECT_EQ(para, 1);
  EXPECT_EQ(pos, 6);
  // Changed display lines: within one line, then a change of the line count.
  list.InsertText(2, 3, "c");
  EXPECT_EQ(list.FirstChangedLine(), 3);
  EXPECT_EQ(list.LastChangedLine(), 3);
  list.InsertText(2, 4, " cc");
  EXPECT_EQ(list.FirstChangedLine(), 3);
  EXPECT_EQ(list.LastChangedLine(), kMaxInt32);
  EXPECT_EQ(list.GetLine(4), "cc");
  list.SetWordWrap(false);
  EXPECT_EQ(list.LineCount(), 3);
  EXPECT_EQ(list.GetLine(3), "dddd eeee ffff");
}
