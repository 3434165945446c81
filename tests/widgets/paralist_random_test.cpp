// Randomized differential test: the paragraph list against a vector-of-strings model,
// with every kind of change, tabs, and word wrap switched on and off; then undo of
// everything and redo of everything, group by group, each giving back a state the
// text had. A small undo buffer drops old groups (and the paragraphs they hold) all
// the time; under ASan a node freed twice or never fails the run.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "widgets/paralist.h"

using namespace widgets;

namespace {

using TModel = std::vector<std::string>;

// Each Step makes the same random change in `list` and in `model`, so the two can be compared
// afterwards. The model starts with one empty paragraph because a new list holds one. Paragraph
// numbers and positions are 1-based, as in the list's calls.
struct TRandomRun {
  std::mt19937 rng;
  TModel model{""};
  TParaList list;

  // The second argument turns word wrap on, and the third sets the undo buffer size that
  // RunAndReplay later undoes and redoes through.
  TRandomRun(unsigned seed, size_t undoSize) : rng(seed), list(nullptr, true, undoSize) {}

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  std::string Word(int maxLength) {
    // Weighting 'a' and adding blanks, a hyphen and a tab gives the wrapping code break points.
    // `sizeof kChars - 2` leaves out the terminating NUL: 12 bytes give indices 0 to 10.
    static const char kChars[] = "aaabcde  -\t";
    // The length can be 0, so empty texts also reach InsertText, ReplaceText and InsertBlock.
    std::string s(size_t(Pick(0, maxLength)), ' ');
    for (char& c : s) c = kChars[Pick(0, int(sizeof kChars) - 2)];
    return s;
  }

  int32_t Para() { return Pick(1, int(model.size())); }
  // Positions can lie up to three past the end: a paragraph of length 2 gives 1 to 5, so inserts
  // that need padding are exercised.
  int32_t Pos(int32_t para) { return Pick(1, int(model[para - 1].size()) + 3); }

  // Model of an insert at a position that may lie beyond the end.
  static void Insert(std::string& s, int32_t pos, const std::string& text) {
    if (text.empty()) return;
    // Positions past the end are padded with blanks: "ab" at pos 6 becomes "ab   " before the text
    // goes in, giving "ab   X".
    if (pos > int32_t(s.size()) + 1) s.resize(size_t(pos - 1), ' ');
    s.insert(size_t(pos - 1), text);
  }

  void Split(int32_t p, int32_t q, bool trim, int32_t indent, int tab) {
    std::string& s = model[p - 1];
    // A split past the end is clamped to the end, with no padding. At position 1 only an empty
    // paragraph is put before `p`, and trimming and indentation do not apply.
    q = std::min<int32_t>(q, int32_t(s.size()) + 1);
    if (q == 1) {
      model.insert(model.begin() + (p - 1), "");
      return;
    }
    std::string tail = s.substr(size_t(q - 1));
    s.resize(size_t(q - 1));
    if (trim)
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    // With tab 4 and indent 6 this is one tab and two blanks. With tab 0 it is blanks only.
    std::string indentation = tab ? std::string(size_t(indent / tab), '\t') +
                                        std::string(size_t(indent % tab), ' ')
                                  : std::string(size_t(indent), ' ');
    model.insert(model.begin() + p, indentation + tail);
  }

  void Step() {
    // Ops 6 and 9 act only under their conditions; otherwise the step changes nothing, and the
    // unchanged model is still pushed as a state.
    int op = Pick(0, 11);
    int32_t p = Para();
    std::string& s = model[p - 1];
    if (op <= 2) {  // typing and inserting
      int32_t q = Pos(p);
      std::string text = Word(op == 0 ? 1 : 12);
      ASSERT_EQ(list.InsertText(p, q, text), 0);
      if (!text.empty()) Insert(s, q, text);
    } else if (op == 3) {  // delete
      // `n` may run past the end; std::string::erase clamps it. A delete at end+1 leaves the model
      // unchanged, so no join with the next paragraph is expected.
      int32_t q = Pick(1, int(s.size()) + 1), n = Pick(1, 6);
      ASSERT_EQ(list.DeleteText(p, q, n), 0);
      if (q <= int32_t(s.size())) s.erase(size_t(q - 1), size_t(n));
    } else if (op == 4) {  // overwrite
      int32_t q = Pick(1, int(s.size()) + 1), n = Pick(1, 3);
      std::string text = Word(4);
      ASSERT_EQ(list.ReplaceText(p, q, n, text), 0);
      // An overwrite starting past the end behaves as an insert with padding.
      if (q <= int32_t(s.size()))
        s.replace(size_t(q - 1), size_t(n), text);
      else
        Insert(s, q, text);
    } else if (op == 5) {
      int32_t q = Pos(p), indent = Pick(0, 1) ? Pick(0, 10) : 0;
      bool trim = Pick(0, 1);
      int tab = Pick(0, 1) ? list.TabSize() : 0;
      ASSERT_EQ(list.SplitPara(p, q, trim, indent, uint8_t(tab)), 0);
      Split(p, q, trim, indent, tab);
    } else if (op == 6 && p < int32_t(model.size())) {  // join
      // Three times in four the join point lies at or up to two past the end; otherwise it is 1.
      // The model appends the next paragraph at max(q, end+1): a join at 1 of a non-empty
      // paragraph still appends at its end, and an empty paragraph joined at 1 simply disappears.
      int32_t q = Pick(0, 3) ? int32_t(s.size()) + 1 + Pick(0, 2) : 1;
      ASSERT_EQ(list.JoinParas(p, q), 0);
      if (q <= 1 && s.empty()) {
        model.erase(model.begin() + (p - 1));
      } else {
        Insert(s, std::max<int32_t>(q, int32_t(s.size()) + 1), model[p]);
        model.erase(model.begin() + p);
      }
    } else if (op == 7) {  // region delete
      // `p2` is at most three paragraphs on and never past the last one. A `whole` delete runs
      // from the start of `p` to the start of `p2`, removing the paragraphs in between entirely.
      int32_t p2 = Pick(p, std::min<int>(int(model.size()), p + 3));
      bool whole = Pick(0, 3) == 0 && p2 > p;
      int32_t q1 = whole ? 1 : Pick(1, int(s.size()) + 1);
      int32_t q2 = whole ? 1 : Pick(p2 == p ? q1 : 1, int(model[p2 - 1].size()) + 1);
      ASSERT_EQ(list.DeleteRegion(p, q1, p2, q2), 0);
      if (whole) {
        model.erase(model.begin() + (p - 1), model.begin() + (p2 - 1));
      } else if (p2 == p) {
        s.erase(size_t(q1 - 1), size_t(q2 - q1));
      } else {
        // Across paragraphs, the head of `p` before q1 is kept and the tail of `p2` from q2 is
        // joined to it.
        std::string joined = s.substr(0, size_t(q1 - 1)) + model[p2 - 1].substr(size_t(q2 - 1));
        model[p - 1] = joined;
        model.erase(model.begin() + p, model.begin() + p2);
      }
    } else if (op == 8) {  // block insert
      std::string block;
      // Zero to three lines are built, each ending in CRLF or LF, followed by a last piece that
      // may be empty. `para` and `pos` are copies because InsertBlock writes its end position into
      // them.
      for (int i = Pick(0, 3); i > 0; --i) block += Word(8) + (Pick(0, 1) ? "\r\n" : "\n");
      block += Word(6);
      int32_t q = Pos(p), para = p, pos = q;
      ASSERT_EQ(list.InsertBlock(para, pos, block), 0);
      ApplyBlock(p, q, block);
    } else if (op == 9 && model.size() > 1) {
      // The guard keeps at least one paragraph, as the list itself always has.
      ASSERT_EQ(list.DeletePara(p), 0);
      model.erase(model.begin() + (p - 1));
    } else if (op == 10) {
      std::string text = Word(10);
      ASSERT_EQ(list.InsertPara(p, text), 0);
      model.insert(model.begin() + (p - 1), text);
    } else if (op == 11) {  // display settings
      // These settings change only line breaking, so the model stays the same, but Compare then
      // checks the recomputed line starts.
      int which = Pick(0, 2);
      if (which == 0) list.SetWordWrap(!list.WordWrap());
      if (which == 1) list.SetWrapColumn(Pick(1, 30));
      if (which == 2) list.SetTabSize(uint8_t(Pick(1, 8)));
    }
  }

  // Each LF-terminated piece, with trailing CR/LF removed, is inserted at q, then the paragraph is
  // split after it and work continues at position 1 of the new paragraph. A non-empty full line
  // arriving at position 1 instead becomes its own paragraph before `p`. Inserting "x" at q=5 into
  // "ab" gives "ab  x" and moves q to 6.
  void ApplyBlock(int32_t p, int32_t q, std::string block) {
    while (!block.empty()) {
      size_t cut = block.find('\n');
      bool lineBreak = cut != std::string::npos;
      std::string piece = block.substr(0, lineBreak ? cut : block.size());
      block.erase(0, lineBreak ? cut + 1 : block.size());
      while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n')) piece.pop_back();
      if (lineBreak && q == 1 && !piece.empty()) {
        model.insert(model.begin() + (p - 1), piece);
        ++p;
        continue;
      }
      std::string& s = model[p - 1];
      Insert(s, q, piece);
      q = std::max<int32_t>(q, 1) + int32_t(piece.size());
      if (!lineBreak) continue;
      Split(p, q, false, 0, 0);
      ++p;
      q = 1;
    }
  }

  // Line starts of a paragraph wrapped from scratch.
  std::vector<int32_t> WrappedStarts(const std::string& s) {
    // Offsets are 0-based; the first line always starts at 0.
    std::vector<int32_t> starts{0};
    int32_t column = list.WordWrap() ? list.WrapColumn() : 0;
    // Wrap off, column 0 or 32767 all mean one line per paragraph, as the list's wrap rules state.
    if (column == 0 || column == 32767) return starts;
    // NextLineStart returns a negative value when no further line starts.
    for (int32_t at = 0; (at = NextLineStart(s, at, column, list.TabSize())) >= 0;)
      starts.push_back(at);
    return starts;
  }

  bool TextIs(const TModel& expected) {
    if (list.ParaCount() != int32_t(expected.size())) return false;
    for (int32_t p = 1; p <= list.ParaCount(); ++p)
      if (list.GetPara(p)->View() != expected[p - 1]) return false;
    return true;
  }

  // Undoes (or redoes) group by group. Each step must give a state of `states` no newer
  // (no older) than the one before; returns the index of the state reached.
  size_t Replay(const std::vector<TModel>& states, size_t at, bool undo) {
    int32_t para, pos;
    // Both return false when nothing is left; the caret in para/pos is not checked here.
    while (undo ? list.Undo(para, pos) : list.Redo(para, pos)) {
      size_t found = at;
      // Steps that changed no text leave equal neighbouring states, so the search accepts the
      // nearest matching one. After a mismatch it returns at once, so the later replay is not
      // compared against a wrong index.
      if (undo) {
        while (found > 0 && !TextIs(states[found])) --found;
      } else {
        while (found + 1 < states.size() && !TextIs(states[found])) ++found;
      }
      EXPECT_TRUE(TextIs(states[found])) << (undo ? "undo" : "redo") << " from state " << at;
      if (!TextIs(states[found])) return found;
      at = found;
    }
    return at;
  }

  void Compare(const TModel& expected, const char* when) {
    ASSERT_EQ(list.ParaCount(), int32_t(expected.size())) << when;
    // Each paragraph adds its length plus 2 for a line break, and the last has none: "ab","c"
    // gives 4+3-2 = 5.
    int64_t size = -2;
    int32_t lines = 0;
    for (int32_t p = 1; p <= list.ParaCount(); ++p) {
      TParaNode* node = list.GetPara(p);
      ASSERT_EQ(node->View(), expected[p - 1]) << when << ", paragraph " << p;
      std::vector<int32_t> starts = WrappedStarts(expected[p - 1]);
      ASSERT_EQ(node->LineCount(), int32_t(starts.size())) << when << ", paragraph " << p;
      for (int32_t k = 1; k <= node->LineCount(); ++k)
        ASSERT_EQ(node->LineStart(k), starts[size_t(k - 1)])
            << when << ", paragraph " << p << ", line " << k;
      size += int64_t(expected[p - 1].size()) + 2;
      lines += node->LineCount();
    }
    ASSERT_EQ(list.TextSize(), size) << when;
    ASSERT_EQ(list.LineCount(), lines) << when;
    // A few display lines read back through the line lookup.
    for (int i = 0; i < 3; ++i) {
      // The text always has at least one display line. The line's start must map back to the same
      // line, and its text must be a slice of the model at that position.
      int32_t line = Pick(1, lines), para, pos;
      list.PosOfLine(line, para, pos);
      ASSERT_EQ(list.LineOfPos(para, pos), line) << when;
      std::string_view text = list.GetLine(line);
      ASSERT_EQ(text, std::string_view(expected[para - 1]).substr(size_t(pos - 1), text.size()))
          << when;
    }
  }
};

class ParaListRandom : public ::testing::TestWithParam<unsigned> {};

// Runs `steps` random changes after a starting text, comparing after each; then undoes
// everything (back to the starting text when `keepsAll`) and redoes everything.
void RunAndReplay(TRandomRun& run, int steps, bool keepsAll) {
  // The wrap column is set before the starting text, so every later check runs with wrapping on at
  // 4 to 20 columns.
  run.list.SetWrapColumn(run.Pick(4, 20));
  for (int i = 0; i < 12; ++i) run.Step();  // a starting text
  // Clearing here makes the starting text the oldest state undo can reach, `states.front()`.
  run.list.UndoBuffer().Clear();
  std::vector<TModel> states{run.model};
  for (int step = 0; step < steps; ++step) {
    run.Step();
    // An ASSERT inside Step only returns from Step, so the run is stopped here.
    if (::testing::Test::HasFatalFailure()) return;
    run.Compare(run.model, "after a change");
    if (::testing::Test::HasFatalFailure()) return;
    states.push_back(run.model);
  }
  // Starting from the newest state, `reached` is how far undo got. When the buffer drops groups it
  // stops short of the start.
  size_t reached = run.Replay(states, states.size() - 1, true);
  run.Compare(keepsAll ? states.front() : states[reached], "after undoing everything");
  if (::testing::Test::HasFatalFailure()) return;
  run.Replay(states, reached, false);
  run.Compare(states.back(), "after redoing everything");
}

TEST_P(ParaListRandom, AgreesWithModelAndUndoesEverything) {
  // The test expects a buffer of 0xFFFF to keep every group of 300 steps, so undo must reach the
  // starting text.
  TRandomRun run(GetParam(), 0xFFFF);
  RunAndReplay(run, 300, true);
}

TEST_P(ParaListRandom, SmallUndoBufferDropsWholeGroups) {
  // Buffer sizes range from 200 to 999 with the seed. Adding 1000 to the seed keeps these runs
  // from repeating the texts of the other test.
  TRandomRun run(GetParam() + 1000, 200 + GetParam() * 37 % 800);
  RunAndReplay(run, 200, false);
}

// Range excludes its end, so seeds 1 to 60 are used.
INSTANTIATE_TEST_SUITE_P(Seeds, ParaListRandom, ::testing::Range(1u, 61u));

}  // namespace
