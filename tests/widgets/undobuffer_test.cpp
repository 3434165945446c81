#include "widgets/undobuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/paralist.h"

using namespace widgets;

namespace {

struct TAdd {
  TUndoKind kind;
  int32_t para, pos;
  const char* text;
  const char* oldText = "";  // replace records only
};

void Add(TUndoBuffer& undo, const TAdd& a) {
  if (a.kind == ukReplace)
    undo.AddReplaceRecord(false, a.para, a.pos, a.text, a.oldText);
  else
    undo.AddRecord(a.kind, false, a.para, a.pos, a.text);
}

std::string Text(TParaList& list) {
  std::string out;
  for (int32_t p = 1; p <= list.ParaCount(); ++p)
    out += (p > 1 ? "|" : "") + std::string(list.GetPara(p)->View());
  return out;
}

}  // namespace

TEST(UndoBuffer, RecordMerging) {
  const struct {
    const char* what;
    std::vector<TAdd> adds;
    uint16_t records;
    int32_t topPos;
    const char* topText;
    const char* topOld;
  } cases[] = {
      {"typing a word", {{ukInsert, 1, 1, "w"}, {ukInsert, 1, 2, "o"}, {ukInsert, 1, 3, "rd"}},
       1, 1, "word", ""},
      {"backspacing over it",
       {{ukDelete, 1, 4, "d"}, {ukDelete, 1, 3, "r"}, {ukDelete, 1, 2, "o"}, {ukDelete, 1, 1, "w"}},
       1, 1, "word", ""},
      {"forward deletes", {{ukDelete, 3, 5, "a"}, {ukDelete, 3, 5, "b"}}, 1, 5, "ab", ""},
      {"insert elsewhere", {{ukInsert, 1, 1, "a"}, {ukInsert, 1, 5, "b"}}, 2, 5, "b", ""},
      {"other paragraph", {{ukInsert, 1, 1, "a"}, {ukInsert, 2, 2, "b"}}, 2, 2, "b", ""},
      {"other kind", {{ukInsert, 1, 1, "a"}, {ukDelete, 1, 2, "b"}}, 2, 2, "b", ""},
      {"overwrite typing",
       {{ukReplace, 1, 3, "x", "a"}, {ukReplace, 1, 4, "y", "b"}, {ukReplace, 1, 5, "z", "c"}},
       1, 3, "xyz", "abc"},
      {"overwrite not adjacent", {{ukReplace, 1, 3, "x", "a"}, {ukReplace, 1, 9, "y", "b"}}, 2,
       9, "y", "b"},
      {"carets never merge", {{ukCaret, 1, 1, ""}, {ukCaret, 1, 1, ""}}, 2, 1, "", ""},
  };
  for (const auto& c : cases) {
    TUndoBuffer undo(nullptr, 1024);
    for (const TAdd& a : c.adds) Add(undo, a);
    EXPECT_EQ(undo.UndoCount(), c.records) << c.what;
    TUndoRecord top;
    ASSERT_TRUE(undo.PopUndo(top)) << c.what;
    EXPECT_EQ(top.pos, c.topPos) << c.what;
    EXPECT_EQ(top.text, c.topText) << c.what;
    EXPECT_EQ(top.oldText, c.topOld) << c.what;
  }
  // Inside a group nothing merges, and the group is undone as a whole.
  TUndoBuffer undo(nullptr, 1024);
  bool previous = undo.BeginGroup();
  undo.AddRecord(ukInsert, false, 1, 1, "a");
  undo.AddRecord(ukInsert, false, 1, 2, "b");
  undo.EndGroup(previous);
  EXPECT_EQ(undo.UndoCount(), 2);
  int group = undo.NextUndoGroup();
  TUndoRecord r;
  undo.PopUndo(r);
  EXPECT_EQ(undo.NextUndoGroup(), group);
  undo.PopUndo(r);
  EXPECT_EQ(undo.NextUndoGroup(), -1);
  EXPECT_EQ(undo.NextRedoGroup(), group);
}

TEST(UndoBuffer, RecordLayoutAndSpace) {
  TUndoBuffer undo(nullptr, 256);
  EXPECT_EQ(undo.Size(), 256);
  undo.AddRecord(ukInsert, true, 7, 9, "abc");
  undo.AddReplaceRecord(false, 7, 20, "xy", "z");
  EXPECT_EQ(undo.Free(), 256 - (3 + 16) - (2 + 1 + 18));
  TUndoRecord r;
  undo.PopUndo(r);
  EXPECT_EQ(r.kind, ukReplace);
  EXPECT_EQ(r.offset, 3 + 16);
  undo.PopUndo(r);
  EXPECT_EQ(r.kind, ukInsert);
  EXPECT_TRUE(r.modified);
  EXPECT_EQ(r.para, 7);
  EXPECT_EQ(r.pos, 9);
  EXPECT_EQ(undo.Free(), 256);
  EXPECT_EQ(undo.RedoCount(), 2);
  // Redo takes records back in forward order; a new record ends redo.
  undo.PopRedo(r, false);
  EXPECT_FALSE(r.modified);
  EXPECT_EQ(r.text, "abc");
  undo.AddRecord(ukDelete, false, 1, 1, "q");
  EXPECT_FALSE(undo.RedoPossible());
  EXPECT_EQ(undo.UndoCount(), 2);
}

TEST(UndoBuffer, FullBufferDropsOldestGroups) {
  TUndoBuffer undo(nullptr, 256);
  for (int i = 0; i < 40; ++i) undo.AddRecord(ukInsert, false, i + 1, 1, "0123456789");
  // Each record takes 26 bytes: at most 9 fit, and dropping frees at least 16 bytes.
  EXPECT_LE(undo.UndoCount(), 9);
  EXPECT_GE(undo.UndoCount(), 8);
  TUndoRecord r;
  undo.PopUndo(r);
  EXPECT_EQ(r.para, 40);  // the newest is kept
  while (undo.PopUndo(r)) {
  }
  EXPECT_GT(r.para, 30);
}

TEST(UndoBuffer, RecordLargerThanBufferClearsIt) {
  TUndoBuffer undo(nullptr, 64);
  undo.AddRecord(ukInsert, false, 1, 1, "a");
  std::string big(60, 'x');
  EXPECT_FALSE(undo.AddRecord(ukInsert, false, 2, 1, big));
  EXPECT_FALSE(undo.UndoPossible());
  // Inside a group, the rest of the group is not recorded either.
  bool previous = undo.BeginGroup();
  undo.AddRecord(ukInsert, false, 1, 1, "a");
  EXPECT_FALSE(undo.AddRecord(ukInsert, false, 2, 1, big));
  EXPECT_TRUE(undo.Suspended());
  EXPECT_FALSE(undo.AddRecord(ukInsert, false, 3, 1, "b"));
  undo.EndGroup(previous);
  EXPECT_FALSE(undo.UndoPossible());
  EXPECT_TRUE(undo.AddRecord(ukInsert, false, 3, 1, "b"));
}

TEST(UndoBuffer, LengthsBeyondSixteenBitsAreRefused) {
  TUndoBuffer undo(nullptr, 0xFFFF);
  EXPECT_EQ(undo.Size(), 0xFFFF);
  // 65530 + 16 does not fit the 16-bit size fields: refused, nothing half written.
  std::string huge(65530, 'h');
  undo.AddRecord(ukInsert, false, 1, 1, "a");
  EXPECT_FALSE(undo.AddRecord(ukInsert, false, 2, 1, huge));
  EXPECT_FALSE(undo.UndoPossible());
  EXPECT_EQ(undo.Free(), 0xFFFF);
  // A merge that would overflow the top record's length starts a new record.
  std::string large(40000, 'l');
  ASSERT_TRUE(undo.AddRecord(ukInsert, false, 1, 1, large));
  ASSERT_TRUE(undo.AddRecord(ukInsert, false, 1, 40001, std::string(30000, 'm')));
  EXPECT_EQ(undo.UndoCount(), 1);  // the first was dropped to make room
  TUndoRecord r;
  undo.PopUndo(r);
  EXPECT_EQ(r.text.size(), 30000u);
  EXPECT_EQ(r.pos, 40001);
}

TEST(UndoBuffer, GroupNumbersWrapAndStayDistinct) {
  TUndoBuffer undo(nullptr, 0xFFFF);
  for (int i = 0; i < 600; ++i) {
    bool previous = undo.BeginGroup();
    undo.AddRecord(ukCaret, false, i, 1, "");
    undo.AddRecord(ukCaret, false, i, 2, "");
    undo.EndGroup(previous);
  }
  TUndoRecord r;
  int groups = 0;
  while (undo.UndoPossible()) {
    int group = undo.NextUndoGroup();
    int records = 0;
    while (undo.NextUndoGroup() == group) {
      undo.PopUndo(r);
      ++records;
    }
    EXPECT_EQ(records, 2);
    ++groups;
  }
  EXPECT_EQ(groups, 600);
}

TEST(UndoBuffer, AllocationFallsBackToNothing) {
  TUndoBuffer none(nullptr, 16);
  EXPECT_EQ(none.Size(), 0);
  EXPECT_FALSE(none.AddRecord(ukInsert, false, 1, 1, "a"));
  // Changes are still made, only not undoable; deleted paragraphs are not leaked.
  TParaList list(nullptr, false, 0);
  list.InsertPara(2, "gone");
  list.DeletePara(2);
  EXPECT_EQ(list.ParaCount(), 1);
  int32_t para, pos;
  EXPECT_FALSE(list.Undo(para, pos));
}

TEST(UndoBuffer, TypingMergesAndMarkAllModified) {
  TParaList list(nullptr, false, 8192);
  for (char c : std::string("pinch")) list.InsertText(1, list.ParaLength(1) + 1, std::string(1, c));
  EXPECT_EQ(list.UndoBuffer().UndoCount(), 1);
  for (int i = 0; i < 3; ++i) list.DeleteText(1, list.ParaLength(1), 1);  // backspace
  EXPECT_EQ(list.UndoBuffer().UndoCount(), 2);
  int32_t para, pos;
  list.SetModified(false);
  list.UndoBuffer().MarkAllModified();  // the text was saved
  ASSERT_TRUE(list.Undo(para, pos));
  EXPECT_EQ(Text(list), "pinch");
  EXPECT_EQ(pos, 3);  // the first deleted character
  EXPECT_TRUE(list.Modified());
  ASSERT_TRUE(list.Undo(para, pos));
  EXPECT_EQ(Text(list), "");
  // Without the mark, undoing back to the start gives the original state again.
  ASSERT_TRUE(list.Redo(para, pos));
  EXPECT_EQ(Text(list), "pinch");
  EXPECT_EQ(pos, 6);
}

// Paragraph nodes out of the text belong to exactly one record; under ASan a double
// free or a leak fails these.
TEST(UndoBuffer, ParagraphOwnershipFollowsTheRecords) {
  for (int ending = 0; ending < 4; ++ending) {
    TParaList list(nullptr, false, 8192);
    list.InsertPara(1, "first");
    list.InsertPara(2, "second");
    list.DeletePara(1);
    int32_t para, pos;
    ASSERT_TRUE(list.Undo(para, pos));  // "first" back in the text
    ASSERT_TRUE(list.Undo(para, pos));  // "second" out again, held by a redo record
    EXPECT_EQ(Text(list), "first|");
    if (ending == 0) list.InsertText(1, 1, "x");  // a new change drops the redo record
    if (ending == 1) {
      ASSERT_TRUE(list.Redo(para, pos));
      ASSERT_TRUE(list.Redo(para, pos));
      EXPECT_EQ(Text(list), "second|");
    }
    if (ending == 2) list.UndoBuffer().Clear();
    // ending 3: the list is destroyed with its redo records
  }
  // Dropping the oldest records frees the paragraphs they hold.
  TParaList small(nullptr, false, 200);
  for (int i = 0; i < 50; ++i) {
    small.InsertPara(1, "para " + std::to_string(i));
    small.DeletePara(1);
  }
  EXPECT_LT(small.UndoBuffer().UndoCount(), 50);
}

TEST(UndoBuffer, NewGroupDiffersFromTheOneBelowAfterWrapping) {
  // 256 groups bring the number back to where it started; with 255 of them undone the
  // next group would get the number of the one below it and undo would merge the two.
  for (bool opened : {false, true}) {
    TUndoBuffer undo(nullptr, 0xFFFF);
    for (int i = 0; i < 256; ++i) undo.AddRecord(ukCaret, false, i + 1, 1, "");
    TUndoRecord r;
    for (int i = 0; i < 255; ++i) undo.PopUndo(r);
    bool previous = opened && undo.BeginGroup();
    undo.AddRecord(ukInsert, false, 1, 1, "new");
    if (opened) undo.EndGroup(previous);
    const int top = undo.NextUndoGroup();
    undo.PopUndo(r);
    EXPECT_NE(undo.NextUndoGroup(), top) << (opened ? "group" : "single record");
  }
}
