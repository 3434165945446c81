// Paragraph nodes (text, wrapping) and the paragraph list (limits, markers, changes,
// undo and redo).
#include "widgets/paralist.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "controls/component_strings.h"
#include "widgets/busycursor.h"

namespace widgets {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Display width after `c` when the text before it is `width` columns wide: a tab goes
// on to the next multiple of the tab size (a size of 0 counts as 1).
int32_t WidthAfter(char c, int32_t width, uint8_t tabSize) {
  const int32_t tab = tabSize ? tabSize : 1;
  // Width 5 with size 4 gives (5 / 4 + 1) * 4 = 8; width 8 gives 12, so a tab at a stop still
  // moves a whole tab.
  return c == '\t' ? (width / tab + 1) * tab : width + 1;
}

// 11 with step 8 gives 16; the result is cut to 16 bits, so callers keep n below 65536.
uint16_t RoundUp(size_t n, size_t step) { return uint16_t((n + step - 1) / step * step); }

// Takes the next piece of a block, up to a line feed; carriage returns and line feeds
// at its end are dropped. `lineBreak` tells whether a line feed ended it.
std::string_view TakeBlockPiece(std::string_view& block, bool& lineBreak) {
  size_t cut = block.find('\n');
  // Without a line feed the whole rest is the piece and the block is left empty.
  lineBreak = cut != std::string_view::npos;
  std::string_view piece = block.substr(0, cut);
  block.remove_prefix(lineBreak ? cut + 1 : block.size());
  while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n')) piece.remove_suffix(1);
  return piece;
}

// "insufficient memory for requested operation"
constexpr uint16_t SCOutOfMemory = 34197;

// Texts larger than this show the wait cursor while they are wrapped again.
constexpr int64_t kBusyRewrapSize = 10000;

}  // namespace

EEditorOutOfMemory::EEditorOutOfMemory()
    : controls::EEditorError(controls::GetComponentString(SCOutOfMemory), kEditorOutOfMemory,
                             0) {}

// ---- wrapping ----------------------------------------------------------------

int32_t NextLineStart(std::string_view text, int32_t start, int32_t wrapColumn,
                      uint8_t tabSize) {
  // Gives the offset where the line after the one starting at `start` begins, or -1 when the rest
  // fits.
  const int32_t length = int32_t(text.size());
  // Characters from `start` whose display width first reaches the wrap column.
  int32_t width = 0, count = -1;
  // For wrap column 10 and "hello world foo" from 0, the width reaches 10 at index 9, so count is
  // 10 and the limit is index 10.
  for (int32_t i = start; i < length; ++i) {
    width = WidthAfter(text[i], width, tabSize);
    if (width >= wrapColumn) {
      count = i - start + 1;
      break;
    }
  }
  // -1 also when exactly `count` characters remain, since nothing would be left for another line.
  if (count < 0 || length - start <= count) return -1;

  const int32_t limit = start + count;  // the character just past the limit
  int32_t brk = -1;
  // The scan starts at the limit itself, so a blank just past a full line breaks there. In the
  // example, index 5 is the first blank found; the blanks after it are skipped, so the next line
  // starts at 6 ("world foo") and the blank stays at the end of the first line.
  for (int32_t i = limit; i >= start; --i) {
    if (IsBlank(text[i]) && i > start) {
      brk = i;
      break;
    }
    if (text[i] == '-' && i < limit) {  // the hyphen stays at the end of its line
      brk = i + 1;
      break;
    }
  }
  // With no blank or hyphen the word is cut at the limit.
  if (brk < 0) brk = limit;
  while (brk < length && IsBlank(text[brk])) ++brk;
  return brk;
}

// ---- TParaNode ---------------------------------------------------------------

TParaNode::TParaNode(const char* text, size_t length, int32_t wrapColumn, uint8_t tabSize) {
  // Text beyond kMaxParaLengthLimit is dropped.
  length = std::min<size_t>(length, kMaxParaLengthLimit);
  if (length > 0) {
    // Room for the terminating zero, rounded to 8: 11 characters get 16 bytes. Empty text keeps no
    // buffer.
    capacity_ = RoundUp(length + 1, 8);
    text_ = new (std::nothrow) char[capacity_];
    if (!text_) throw EEditorOutOfMemory();
    std::memcpy(text_, text, length);
    text_[length] = 0;
    length_ = uint16_t(length);
  }
  size_t entries = 1;
  if (wrapColumn > 0) {
    size_t perLine = length / size_t(wrapColumn);
    // Sized for the expected lines plus a fifth, rounded up to 8 and at least 8: 1000 characters
    // at column 60 give 16 + 3, rounded to 24.
    entries = std::max<size_t>((perLine + perLine / 5 + 7) / 8 * 8, 8);
  }
  lineCapacity_ = uint16_t(std::min<size_t>(entries, 0xFFF8));
  lineStarts_ = new (std::nothrow) uint16_t[lineCapacity_];
  // The constructor throws here, so the destructor will not run; the text buffer is freed by hand.
  if (!lineStarts_) {
    delete[] text_;
    throw EEditorOutOfMemory();
  }
  Rewrap(wrapColumn, tabSize);
}

TParaNode::~TParaNode() {
  delete[] text_;
  delete[] lineStarts_;
}

std::string_view TParaNode::LineText(int32_t line) const {
  // Lines are 1-based; each runs to the next start or to the end of the text.
  if (line < 1 || line > lineCount_) return {};
  uint16_t start = lineStarts_[line - 1];
  uint16_t end = line < lineCount_ ? lineStarts_[line] : length_;
  return {Text() + start, size_t(end - start)};
}

void TParaNode::LineOfPos(int32_t pos, int32_t& line, int32_t& posInLine) const {
  int32_t offset = std::max(pos, 1) - 1;
  line = int32_t(std::upper_bound(lineStarts_, lineStarts_ + lineCount_, offset) - lineStarts_);
  line = std::max(line, 1);
  posInLine = pos - lineStarts_[line - 1];
}

uint16_t TParaNode::InsertText(int32_t pos, std::string_view text, int32_t wrapColumn,
                               uint8_t tabSize, int32_t& first, int32_t& last) {
  return Splice(pos - 1, 0, text, wrapColumn, tabSize, first, last);
}

void TParaNode::DeleteText(int32_t pos, int32_t count, int32_t wrapColumn, uint8_t tabSize,
                           int32_t& first, int32_t& last) {
  Splice(pos - 1, count, {}, wrapColumn, tabSize, first, last);
}

uint16_t TParaNode::ReplaceText(int32_t pos, int32_t count, std::string_view text,
                                int32_t wrapColumn, uint8_t tabSize, int32_t& first,
                                int32_t& last) {
  return Splice(pos - 1, count, text, wrapColumn, tabSize, first, last);
}

int32_t TParaNode::BlanksBefore(int32_t pos) const {
  // Counts blanks directly before `pos`, never looking past the text end: in "ab  c", pos 5 gives
  // 2.
  int32_t i = std::min<int32_t>(pos - 1, length_);
  int32_t n = 0;
  while (i - n > 0 && IsBlank(text_[i - n - 1])) ++n;
  return n;
}

int32_t TParaNode::TrimTrailing(int32_t wrapColumn, uint8_t tabSize) {
  // Position length + 1 is the end, so this counts the trailing blanks.
  int32_t n = BlanksBefore(length_ + 1);
  if (n > 0) {
    int32_t first, last;
    DeleteText(length_ - n + 1, n, wrapColumn, tabSize, first, last);
  }
  return n;
}

void TParaNode::Rewrap(int32_t wrapColumn, uint8_t tabSize) {
  std::vector<uint16_t> starts{0};
  if (wrapColumn > 0) {
    // Each line start feeds the next search until NextLineStart gives -1; wrap 0 leaves the single
    // start 0.
    for (int32_t at = 0; (at = NextLineStart(View(), at, wrapColumn, tabSize)) >= 0;)
      starts.push_back(uint16_t(at));
  }
  SetLineStarts(starts);
}

void TParaNode::SetLineStarts(const std::vector<uint16_t>& starts) {
  // The array only grows, in steps of 8 with at least 8 entries; this allocation is not the
  // nothrow form, so a failure throws std::bad_alloc.
  if (starts.size() > lineCapacity_) {
    uint16_t capacity = RoundUp(std::max<size_t>(starts.size(), 8), 8);
    uint16_t* grown = new uint16_t[capacity];
    // The old array is freed only after the new one is obtained.
    delete[] lineStarts_;
    lineStarts_ = grown;
    lineCapacity_ = capacity;
  }
  std::copy(starts.begin(), starts.end(), lineStarts_);
  lineCount_ = int32_t(starts.size());
}

// Replaces `removed` characters at a 0-based offset by `text`.
uint16_t TParaNode::Splice(int32_t offset, int32_t removed, std::string_view text,
                           int32_t wrapColumn, uint8_t tabSize, int32_t& first,
                           int32_t& last) {
  const int32_t inserted = int32_t(text.size());
  const int32_t newLength = length_ - removed + inserted;
  // Checked before anything changes, so a refused edit leaves the node as it was.
  if (newLength > kMaxParaLengthLimit) return kEditorOutOfMemory;
  // Grows in steps of 16 once the text and its zero no longer fit; an empty result needs no
  // buffer.
  if (newLength + 1 > capacity_ && newLength > 0) {
    uint16_t capacity = RoundUp(size_t(newLength) + 1, 16);
    char* grown = new (std::nothrow) char[capacity];
    if (!grown) return kEditorOutOfMemory;
    // Only the old text is copied; the shift below then works within the new buffer.
    if (length_) std::memcpy(grown, text_, length_);
    delete[] text_;
    text_ = grown;
    capacity_ = capacity;
  }
  // text_ is still null only when the paragraph has had no text and stays empty.
  if (text_) {
    // memmove because source and destination overlap: the tail after the removed characters moves
    // to its new place before the new text is copied in. Callers keep offset + removed within the
    // text.
    std::memmove(text_ + offset + inserted, text_ + offset + removed,
                 size_t(length_ - offset - removed));
    if (inserted) std::memcpy(text_ + offset, text.data(), size_t(inserted));
    text_[newLength] = 0;
  }
  length_ = uint16_t(newLength);
  RewrapAfterEdit(offset, removed, inserted, wrapColumn, tabSize, first, last);
  return 0;
}

// Wraps again from the line before the edit. Where a new line start matches an old
// one beyond the edit, the text from there on is unchanged, so are its line starts.
void TParaNode::RewrapAfterEdit(int32_t offset, int32_t removed, int32_t inserted,
                                int32_t wrapColumn, uint8_t tabSize, int32_t& first,
                                int32_t& last) {
  if (wrapColumn <= 0) {
    SetLineStarts({0});
    first = last = 1;
    return;
  }
  const uint16_t* old = lineStarts_;
  const uint16_t* oldEnd = lineStarts_ + lineCount_;
  // The 0-based index of the old line holding the edit offset.
  int32_t edited = int32_t(std::upper_bound(old, oldEnd, offset) - old) - 1;
  // One line earlier, because a shorter edited line can let its first word move up to the line
  // before.
  int32_t from = std::max(edited - 1, 0);
  const int32_t delta = inserted - removed;

  std::vector<uint16_t> starts(old, old + from + 1);
  int32_t matched = -1;
  for (int32_t at = old[from]; (at = NextLineStart(View(), at, wrapColumn, tabSize)) >= 0;) {
    starts.push_back(uint16_t(at));
    // oldAt maps a new start back to the old text.
    int32_t oldAt = at - delta;
    // Only starts past the edited span in both texts can be compared with old ones.
    if (at >= offset + inserted && oldAt >= offset + removed) {
      const uint16_t* it = std::lower_bound(old + from + 1, oldEnd, oldAt);
      if (it != oldEnd && *it == oldAt) {
        matched = int32_t(starts.size());  // this line and the rest are unchanged
        // The remaining old starts are shifted by the length change. Example: starts {0, 10, 20,
        // 30} and 2 characters inserted at offset 12: from 0 the new starts are 10 and 22; 22 maps
        // to old 20, which exists, so matched is 3 and 32 follows.
        for (++it; it != oldEnd; ++it) starts.push_back(uint16_t(*it + delta));
        break;
      }
    }
  }
  // firstDiff counts the leading line starts that are the same in old and new.
  int32_t firstDiff = 0;
  while (firstDiff < int32_t(starts.size()) && firstDiff < lineCount_ &&
         starts[firstDiff] == old[firstDiff])
    ++firstDiff;
  int32_t editLine = int32_t(std::upper_bound(starts.begin(), starts.end(), offset) -
                             starts.begin());
  // The first changed line is the earlier of the edited line and the first line whose start moved;
  // 2 in the example.
  first = std::max(std::min(editLine, firstDiff + 1), 1);
  // With a match, lines from the matched one on hold unchanged text, so the range ends before it
  // (2 in the example, at least `first`); without one it runs to the last line.
  last = matched > 0 ? std::max(matched - 1, first) : int32_t(starts.size());
  // Done last because SetLineStarts can free the array `old` points into.
  SetLineStarts(starts);
}

// ---- TParaList: lookup ---------------------------------------------------------

TParaList::TParaList(TParaListView* owner, bool wordWrap, size_t undoBufferSize)
    : wordWrap_(wordWrap) {
  if (owner) views_.push_back(owner);
  undo_ = std::make_unique<TUndoBuffer>(this, undoBufferSize);
  // The text always holds at least one paragraph, here an empty one.
  first_ = last_ = new TParaNode("", 0, EffectiveWrap(), tabSize_);
  paraCount_ = 1;
  lineCount_ = 1;
  textSize_ = 0;
  ResetCache();
}

TParaList::~TParaList() {
  undo_.reset();  // frees the paragraphs its records own
  for (TParaNode* node = first_; node;) {
    TParaNode* next = node->next_;
    delete node;
    node = next;
  }
}

void TParaList::AddView(TParaListView* view) {
  if (view && std::find(views_.begin(), views_.end(), view) == views_.end())
    views_.push_back(view);
}

void TParaList::RemoveView(TParaListView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

int32_t TParaList::EffectiveWrap() const {
  // A column of 0 or 32767, or word wrap off, means no wrapping.
  return wordWrap_ && wrapColumn_ != 0 && wrapColumn_ != 32767 ? wrapColumn_ : 0;
}

void TParaList::ResetCache() {
  // The cache is a node with its paragraph number and first display line; it goes back to
  // paragraph 1 whenever links change.
  cacheNode_ = first_;
  cachePara_ = 1;
  cacheLine_ = 1;
}

// Walks from whichever of the first node, the cache or the last node is nearest, and leaves the
// cache on the result; FirstLineOf, GetLine and LineOfPos read cacheLine_ right after.
TParaNode* TParaList::FindPara(int32_t n) {
  if (n < 1 || n > paraCount_) return nullptr;
  if (n == cachePara_) return cacheNode_;
  TParaNode* node;
  int32_t para, line;
  // With 100 paragraphs and the cache at 50, looking up 60: the start is 59 away and the cache 10,
  // less than the end's 40, so the walk starts at the cache.
  if (n == 1 || (n - 1 <= std::abs(n - cachePara_) && n - 1 <= paraCount_ - n)) {
    node = first_, para = 1, line = 1;
  } else if (std::abs(n - cachePara_) < paraCount_ - n) {
    node = cacheNode_, para = cachePara_, line = cacheLine_;
  } else {
    // The last paragraph's first line is the total line count less its own lines, plus 1.
    node = last_, para = paraCount_, line = lineCount_ - last_->lineCount_ + 1;
  }
  for (; para < n; ++para) {
    line += node->lineCount_;
    node = node->next_;
  }
  // Walking back subtracts the lines of the paragraph stepped onto.
  for (; para > n; --para) {
    node = node->prev_;
    line -= node->lineCount_;
  }
  cacheNode_ = node;
  cachePara_ = n;
  cacheLine_ = line;
  return node;
}

int32_t TParaList::FirstLineOf(int32_t n) { return FindPara(n) ? cacheLine_ : 0; }

int32_t TParaList::ParaLength(int32_t n) {
  TParaNode* node = FindPara(n);
  return node ? node->length_ : 0;
}

TParaNode* TParaList::GetPara(int32_t n) { return FindPara(n); }

std::string_view TParaList::GetLine(int32_t line) {
  int32_t para, pos;
  PosOfLine(line, para, pos);
  TParaNode* node = FindPara(para);
  if (!node) return {};
  // PosOfLine has left the cache on that paragraph, so this gives the line within it.
  return node->LineText(line - cacheLine_ + 1);
}

int32_t TParaList::LineOfPos(int32_t para, int32_t pos) {
  TParaNode* node = FindPara(para);
  if (!node) return 0;
  int32_t line, posInLine;
  node->LineOfPos(pos, line, posInLine);
  return cacheLine_ + line - 1;
}

// The paragraph holding display line `line` and the position its line starts at.
void TParaList::PosOfLine(int32_t line, int32_t& para, int32_t& pos) {
  para = pos = 0;
  if (line < 1 || line > lineCount_) return;
  // Without wrapping each paragraph is one line, so line n is paragraph n.
  if (!wordWrap_ || EffectiveWrap() == 0) {
    para = line;
    pos = 1;
    FindPara(para);
    return;
  }
  // Walk from whichever of first, cache and last is nearest in lines.
  TParaNode* node = cacheNode_;
  int32_t n = cachePara_, first = cacheLine_;
  int32_t lastFirst = lineCount_ - last_->lineCount_ + 1;
  // Of first, cache and last, the one whose first line is nearest `line` is chosen.
  if (line - 1 < std::abs(line - cacheLine_)) node = first_, n = 1, first = 1;
  if (std::abs(line - lastFirst) < std::abs(line - first))
    node = last_, n = paraCount_, first = lastFirst;
  while (line < first) {
    node = node->prev_;
    --n;
    first -= node->lineCount_;
  }
  while (line >= first + node->lineCount_) {
    first += node->lineCount_;
    node = node->next_;
    ++n;
  }
  cacheNode_ = node;
  cachePara_ = n;
  cacheLine_ = first;
  para = n;
  // Line starts are 0-based offsets; the result is 1-based.
  pos = node->lineStarts_[line - first] + 1;
}

int32_t TParaList::ColumnOfPos(std::string_view text, int32_t pos) const {
  int32_t width = 0;
  // Positions past the text add one column each. With tab size 4 and "a\tb", pos 3 gives column 5
  // and pos 6 gives 6 + 2 = 8.
  int32_t inText = std::min<int32_t>(std::max(pos, 1) - 1, int32_t(text.size()));
  for (int32_t i = 0; i < inText; ++i) width = WidthAfter(text[i], width, tabSize_);
  return width + 1 + std::max<int32_t>(pos - 1 - inText, 0);
}

int32_t TParaList::PosOfColumn(std::string_view text, int32_t column) const {
  int32_t width = 0;
  for (int32_t i = 0; i < int32_t(text.size()); ++i) {
    int32_t next = WidthAfter(text[i], width, tabSize_);
    // Gives the character whose span covers `column`, so a column inside a tab gives the tab: for
    // "\tb" with size 4, columns 1 to 4 give 1 and column 5 gives 2.
    if (column < next + 1) return i + 1;
    width = next;
  }
  // Columns beyond the text width give positions past its end.
  return int32_t(text.size()) + 1 + std::max(column - (width + 1), 0);
}

// ---- limits ------------------------------------------------------------------------

uint16_t TParaList::CheckLimits(int32_t para, int32_t parasToAdd, int64_t charsToAdd) {
  // The paragraph count is checked when paragraphs are added or `para` lies beyond the maximum.
  if (parasToAdd > 0 || para > maxParagraphs_) {
    int64_t allowed = maxParagraphs_;
    // An empty last paragraph lets the count go one over the maximum, unless the maximum is
    // kMaxInt32.
    if (para <= maxParagraphs_ && last_->length_ == 0 && maxParagraphs_ != kMaxInt32)
      allowed = int64_t(maxParagraphs_) + 1;
    if (allowed < int64_t(paraCount_) + parasToAdd) return kEditorTooManyParagraphs;
  }
  if (textSize_ + charsToAdd > maxTextSize_) return kEditorTextTooLarge;
  // A paragraph's own length is checked only when no paragraphs are added; block inserts check
  // their lengths in CheckBlock.
  if (para > 0 && parasToAdd == 0) {
    TParaNode* node = FindPara(para);
    if (node && int64_t(node->length_) + charsToAdd > maxParaLength_)
      return kEditorParagraphTooLong;
  }
  // 0 when every limit holds; otherwise the code of the first one broken.
  return 0;
}

void TParaList::SetMaxParaLength(int32_t n) {
  maxParaLength_ = std::clamp(n, int32_t(0), kMaxParaLengthLimit);
}

// ---- change bookkeeping -----------------------------------------------------------

void TParaList::Move(const TMove& move) {
  // Compound edits turn adjustMarkers_ off for their steps and apply one Move for the whole at the
  // end.
  if (!adjustMarkers_) return;
  for (TMarker& m : markers_)
    if (m.para != 0) move(m.para, m.pos);
  for (TParaListView* view : views_) view->AdjustPositions(move);
}

void TParaList::BeginChange() {
  // An empty range that NoteLines widens.
  firstChanged_ = kMaxInt32;
  lastChanged_ = 0;
}

void TParaList::NoteLines(int32_t para, int32_t first, int32_t last, bool countChanged) {
  // The paragraph's lines become display lines; a change in line count shifts every later line, so
  // the range then runs to the end.
  int32_t base = FirstLineOf(para) - 1;
  firstChanged_ = std::min(firstChanged_, base + first);
  lastChanged_ = countChanged ? kMaxInt32 : std::max(lastChanged_, base + last);
}

bool TParaList::Record(TUndoKind kind, int32_t para, int32_t pos, std::string_view text) {
  // Nothing is recorded during undo or redo; the flag passed is the modified state before the
  // change, so undo can bring it back.
  return !replaying_ && undo_->AddRecord(kind, modified_, para, pos, text);
}

bool TParaList::RecordNode(TUndoKind kind, int32_t para, int32_t pos, TParaNode* node) {
  return !replaying_ && undo_->AddNodeRecord(kind, modified_, para, pos, node);
}

// ---- primitive changes --------------------------------------------------------------

// Inserts at (para, pos); a position beyond the end pads with blanks first, and the
// padding is part of what is recorded. `endPos` receives the position after the text.
// The limits are checked unless the caller did (`checked`) or a replay restores an
// earlier state of the text.
uint16_t TParaList::DoInsert(int32_t para, int32_t pos, std::string_view text,
                             int32_t* endPos, bool checked) {
  TParaNode* node = FindPara(para);
  pos = std::max(pos, 1);
  if (endPos) *endPos = pos;
  // A missing paragraph or empty text changes nothing; endPos then stays at `pos`.
  if (!node || text.empty()) return 0;
  // Example: length 3 and pos 7 give 3 blanks, inserted with the text at 4, and endPos is 4 + 3 +
  // the text length.
  const int64_t padding = std::max<int64_t>(int64_t(pos) - 1 - node->length_, 0);
  if (!checked && !replaying_)
    if (uint16_t code = CheckLimits(para, 0, padding + int64_t(text.size()))) return code;
  std::string padded(size_t(padding), ' ');
  padded.append(text);
  if (padding > 0) pos = node->length_ + 1;
  if (endPos) *endPos = pos + int32_t(padded.size());
  int32_t oldLines = node->lineCount_, first, last;
  // A node failure leaves counts, records and markers untouched.
  if (uint16_t code = node->InsertText(pos, padded, EffectiveWrap(), tabSize_, first, last))
    return code;
  // Recorded only after success and with the padding, so undo removes the blanks too.
  Record(ukInsert, para, pos, padded);
  modified_ = true;
  textSize_ += int64_t(padded.size());
  lineCount_ += node->lineCount_ - oldLines;
  NoteLines(para, first, last, node->lineCount_ != oldLines);
  const int32_t n = int32_t(padded.size());
  Move([para, pos, n](int32_t& p, int32_t& q) {
    if (p == para && q >= pos) q += n;
  });
  return 0;
}

void TParaList::DoDelete(int32_t para, int32_t pos, int32_t count) {
  TParaNode* node = FindPara(para);
  // Out-of-range positions and non-positive counts do nothing.
  if (!node || pos < 1 || pos > node->length_ || count <= 0) return;
  count = std::min(count, node->length_ - pos + 1);
  // Recorded before the delete because the view points into the node's text.
  Record(ukDelete, para, pos, std::string_view(node->text_ + pos - 1, size_t(count)));
  int32_t oldLines = node->lineCount_, first, last;
  node->DeleteText(pos, count, EffectiveWrap(), tabSize_, first, last);
  modified_ = true;
  textSize_ -= count;
  lineCount_ += node->lineCount_ - oldLines;
  NoteLines(para, first, last, node->lineCount_ != oldLines);
  Move([para, pos, count](int32_t& p, int32_t& q) {
    // Markers inside the deleted span are cleared and those after it move left; a marker at `pos`
    // stays.
    if (p != para || q <= pos) return;
    if (q < pos + count)
      p = q = 0;
    else
      q -= count;
  });
}

uint16_t TParaList::DoReplace(int32_t para, int32_t pos, int32_t count, std::string_view text) {
  TParaNode* node = FindPara(para);
  if (!node) return 0;
  // A position past the end, or nothing to replace, becomes an insert, padding included.
  if (pos > node->length_ || count <= 0) return DoInsert(para, pos, text, nullptr);
  pos = std::max(pos, 1);
  count = std::min(count, node->length_ - pos + 1);
  const int32_t growth = int32_t(text.size()) - count;
  if (growth > 0 && !replaying_)
    if (uint16_t code = CheckLimits(para, 0, growth)) return code;
  // Copied before the node's text changes.
  std::string old(node->text_ + pos - 1, size_t(count));
  int32_t oldLines = node->lineCount_, first, last;
  if (uint16_t code =
          node->ReplaceText(pos, count, text, EffectiveWrap(), tabSize_, first, last))
    return code;
  if (!replaying_) undo_->AddReplaceRecord(modified_, para, pos, text, old);
  modified_ = true;
  textSize_ += growth;
  lineCount_ += node->lineCount_ - oldLines;
  NoteLines(para, first, last, node->lineCount_ != oldLines);
  const int32_t end = pos + count;
  Move([para, end, growth](int32_t& p, int32_t& q) {
    // Markers inside the replaced span stay; those from its end on move by the growth.
    if (p == para && q >= end) q += growth;
  });
  return 0;
}

TParaNode* TParaList::NewNode(std::string_view text) {
  // An allocation failure gives nullptr instead of an exception.
  try {
    return new TParaNode(text.data(), text.size(), EffectiveWrap(), tabSize_);
  } catch (const EEditorOutOfMemory&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Links a node in before paragraph `para` (count + 1: at the end).
void TParaList::LinkBefore(TParaNode* node, int32_t para) {
  // Rewrapped for the current settings, which may differ from those the node was wrapped under
  // while an undo record held it.
  node->Rewrap(EffectiveWrap(), tabSize_);
  TParaNode* next = FindPara(para);
  TParaNode* prev = next ? next->prev_ : last_;
  node->prev_ = prev;
  node->next_ = next;
  (prev ? prev->next_ : first_) = node;
  (next ? next->prev_ : last_) = node;
  ++paraCount_;
  // Each paragraph counts two characters more for its line break.
  textSize_ += int64_t(node->length_) + 2;
  lineCount_ += node->lineCount_;
  // Paragraph numbers from `para` on have shifted, so the cache is reset.
  ResetCache();
  NoteLines(para, 1, 1, true);
  Move([para](int32_t& p, int32_t&) {
    if (p >= para) ++p;
  });
}

TParaNode* TParaList::Unlink(int32_t para) {
  TParaNode* node = FindPara(para);
  // The last remaining paragraph is never unlinked.
  if (!node || paraCount_ == 1) return nullptr;
  // Noted before unlinking, while `para` still numbers this node.
  NoteLines(para, 1, 1, true);
  (node->prev_ ? node->prev_->next_ : first_) = node->next_;
  (node->next_ ? node->next_->prev_ : last_) = node->prev_;
  node->prev_ = node->next_ = nullptr;
  --paraCount_;
  textSize_ -= int64_t(node->length_) + 2;
  lineCount_ -= node->lineCount_;
  ResetCache();
  // Markers in the removed paragraph are cleared and later ones move up one; the returned node
  // belongs to the caller.
  Move([para](int32_t& p, int32_t& q) {
    if (p == para)
      p = q = 0;
    else if (p > para)
      --p;
  });
  return node;
}

// Takes a paragraph out of the text; its record owns it, or it is freed at once when
// no record could be kept.
void TParaList::DeleteParaRecorded(int32_t para) {
  TParaNode* node = Unlink(para);
  if (!node) return;
  if (!RecordNode(ukParaDelete, para, 1, node)) delete node;
  modified_ = true;
}

uint16_t TParaList::InsertParaRecorded(int32_t para, std::string_view text, TUndoKind kind) {
  TParaNode* node = NewNode(text);
  if (!node) return kEditorOutOfMemory;
  // The record keeps `para` for both kinds; undo unlinks para + 1 for ukParaAddAfter.
  LinkBefore(node, kind == ukParaAddAfter ? para + 1 : para);
  RecordNode(kind, para, 1, node);
  modified_ = true;
  return 0;
}

// ---- public changes -------------------------------------------------------------------

uint16_t TParaList::InsertText(int32_t para, int32_t pos, std::string_view text) {
  BeginChange();
  return DoInsert(para, pos, text, nullptr);
}

uint16_t TParaList::DeleteText(int32_t para, int32_t pos, int32_t count) {
  BeginChange();
  DoDelete(para, pos, count);
  return 0;
}

uint16_t TParaList::ReplaceText(int32_t para, int32_t pos, int32_t count,
                                std::string_view text) {
  BeginChange();
  return DoReplace(para, pos, count, text);
}

uint16_t TParaList::InsertPara(int32_t para, std::string_view text) {
  BeginChange();
  // para = count + 1 appends; other numbers out of range do nothing and return 0.
  if (para < 1 || para > paraCount_ + 1) return 0;
  if (int64_t(text.size()) > maxParaLength_) return kEditorParagraphTooLong;
  // The 2 counts the new line break.
  if (uint16_t code = CheckLimits(para, 1, int64_t(text.size()) + 2)) return code;
  return InsertParaRecorded(para, text, ukParaInsertBefore);
}

uint16_t TParaList::DeletePara(int32_t para) {
  BeginChange();
  if (!FindPara(para)) return 0;
  if (paraCount_ == 1)
    DoDelete(1, 1, first_->length_);  // the text always keeps one paragraph
  else
    DeleteParaRecorded(para);
  return 0;
}

uint16_t TParaList::SplitPara(int32_t para, int32_t pos, bool trim, int32_t indent,
                              uint8_t indentTabSize) {
  BeginChange();
  TParaNode* node = FindPara(para);
  if (!node) return 0;
  // One undo group for the whole split; BeginGroup's result goes back to EndGroup on every path.
  bool previous = undo_->BeginGroup();
  uint16_t code = 0;
  pos = std::clamp<int32_t>(pos, 1, node->length_ + 1);
  // Splitting at the start just inserts an empty paragraph before this one.
  if (pos == 1) {
    code = InsertParaRecorded(para, {}, ukParaInsertBefore);
    undo_->EndGroup(previous);
    return code;
  }
  // Caret records keep the positions that undo and redo return to.
  Record(ukCaret, para, pos, {});
  bool adjust = adjustMarkers_;
  // Per-step marker moves are held back; one Move below maps old positions to their place in the
  // split text.
  adjustMarkers_ = false;
  std::string tail(node->text_ + pos - 1, size_t(node->length_ - pos + 1));
  // The tail is added as the next paragraph before it is cut from this one.
  code = InsertParaRecorded(para, tail, ukParaAddAfter);
  std::string indentation;
  if (code == 0) {
    DoDelete(para, pos, int32_t(tail.size()));
    if (trim) {
      // Blanks left directly before the split point are removed too.
      int32_t blanks = node->BlanksBefore(pos);
      DoDelete(para, pos - blanks, blanks);
    }
    if (indent > 0) {
      // Tabs first, then blanks: indent 10 with tab size 4 gives two tabs and two blanks.
      if (indentTabSize > 0)
        indentation = std::string(size_t(indent / indentTabSize), '\t') +
                      std::string(size_t(indent % indentTabSize), ' ');
      else
        indentation.assign(size_t(indent), ' ');
      // A refused indentation is dropped; the split still stands.
      if (DoInsert(para + 1, 1, indentation, nullptr) != 0) indentation.clear();
    }
    Record(ukCaret, para + 1, int32_t(indentation.size()) + 1, {});
  }
  adjustMarkers_ = adjust;
  if (code == 0) {
    const int32_t shift = int32_t(indentation.size());
    // Markers at or after the split go into the new paragraph, offset by the indentation: a split
    // at 5 and a marker at 8, with two indentation characters, give position 6.
    Move([para, pos, shift](int32_t& p, int32_t& q) {
      if (p == para && q >= pos) {
        p = para + 1;
        q = q - pos + 1 + shift;
      } else if (p > para) {
        ++p;
      }
    });
  }
  undo_->EndGroup(previous);
  return code;
}

uint16_t TParaList::JoinParas(int32_t para, int32_t pos) {
  BeginChange();
  TParaNode* node = FindPara(para);
  if (!node || para >= paraCount_) return 0;
  // An empty paragraph joined at 1 is deleted and cannot break a limit, so it needs no check.
  if (pos > 1 || node->length_ > 0) {
    // Joining never cuts into the paragraph: the next one goes at its end or beyond.
    pos = std::max<int32_t>(pos, node->length_ + 1);
    // Blanks up to `pos` plus the next paragraph's text.
    int64_t added = int64_t(pos) - 1 - node->length_ + node->next_->length_;
    // Any broken limit is reported as a join that is too long.
    if (CheckLimits(para, 0, added) != 0) return kEditorJoinTooLong;
  }
  bool previous = undo_->BeginGroup();
  uint16_t code = JoinAt(para, pos);
  undo_->EndGroup(previous);
  return code;
}

// Joins paragraph `para` with the next one at `pos` (at or beyond its end); an empty
// paragraph joined at 1 is deleted instead. The caller has checked the limits.
uint16_t TParaList::JoinAt(int32_t para, int32_t pos) {
  TParaNode* node = FindPara(para);
  if (pos <= 1 && node->length_ == 0) {
    DeleteParaRecorded(para);
    return 0;
  }
  pos = std::max<int32_t>(pos, node->length_ + 1);
  bool adjust = adjustMarkers_;
  adjustMarkers_ = false;
  // Copied, since the next paragraph is deleted after its text goes in.
  std::string text(node->next_->View());
  uint16_t code = DoInsert(para, pos, text, nullptr, true);
  if (code == 0) {
    DeleteParaRecorded(para + 1);
    Record(ukCaret, para, pos, {});
  }
  adjustMarkers_ = adjust;
  if (code == 0)
    Move([para, pos](int32_t& p, int32_t& q) {
      if (p == para + 1) {
        p = para;
        q += pos - 1;
      } else if (p > para + 1) {
        --p;
      }
    });
  return code;
}

uint16_t TParaList::DeleteRegion(int32_t para1, int32_t pos1, int32_t para2, int32_t pos2) {
  BeginChange();
  // The endpoints are put in text order first.
  if (para2 < para1 || (para1 == para2 && pos2 < pos1)) {
    std::swap(para1, para2);
    std::swap(pos1, pos2);
  }
  TParaNode* node1 = FindPara(para1);
  TParaNode* node2 = FindPara(para2);
  if (!node1 || !node2) return 0;
  pos1 = std::max(pos1, 1);
  pos2 = std::max(pos2, 1);
  if (para1 == para2) {
    DoDelete(para1, pos1, pos2 - pos1);
    return 0;
  }
  // kept1 is the text before pos1 and kept2 the text from pos2 on; joined, they form one
  // paragraph.
  const int32_t kept1 = std::min<int32_t>(pos1 - 1, node1->length_);
  const int32_t kept2 = node2->length_ - std::min<int32_t>(pos2 - 1, node2->length_);
  // Both positions at 1 delete whole paragraphs and join nothing.
  if (!(pos1 == 1 && pos2 == 1) && kept1 + kept2 > maxParaLength_) return kEditorJoinTooLong;

  bool previous = undo_->BeginGroup();
  if (pos1 == 1 && pos2 == 1) {
    // Each deletion moves the next paragraph up to para1, so para1 through para2 - 1 go and para2
    // ends up at para1.
    for (int32_t n = para1; n < para2; ++n) DeleteParaRecorded(para1);
  } else {
    // The tail of para1 and the head of para2 go while para2 still has its number; after the
    // middle deletions it is para1 + 1.
    DoDelete(para1, pos1, node1->length_ - pos1 + 1);
    DoDelete(para2, 1, pos2 - 1);
    for (int32_t n = para1 + 1; n < para2; ++n) DeleteParaRecorded(para1 + 1);
    // The join moves text that is in the text already: only the paragraph length,
    // checked above, can stand in its way.
    JoinAt(para1, node1->length_ + 1);
  }
  undo_->EndGroup(previous);
  return 0;
}

uint16_t TParaList::InsertBlock(int32_t& para, int32_t& pos, std::string_view block) {
  BeginChange();
  if (!FindPara(para)) return 0;
  int32_t breaks = int32_t(std::count(block.begin(), block.end(), '\n'));
  // Without line breaks the block is a plain insert and `pos` moves past it.
  if (breaks == 0) {
    int32_t end = pos;
    uint16_t code = DoInsert(para, pos, block, &end);
    if (code == 0) pos = end;
    return code;
  }
  // Checked once for the whole block: the first piece goes into the paragraph before
  // its tail is split off, so on its own it could seem too long.
  if (uint16_t code = CheckBlock(para, pos, block, breaks)) return code;
  bool previous = undo_->BeginGroup();
  // The range reported changed starts one line above the paragraph's first line.
  int32_t firstLine = std::max(LineOfPos(para, 1) - 1, 1);
  uint16_t code = 0;
  while (!block.empty() && code == 0) {
    bool lineBreak;
    std::string_view piece = TakeBlockPiece(block, lineBreak);
    // A whole line at the start of a paragraph becomes its own paragraph before it, leaving that
    // paragraph's text untouched.
    if (lineBreak && pos == 1 && !piece.empty()) {
      code = InsertParaRecorded(para, piece, ukParaInsertBefore);
      ++para;
      continue;
    }
    int32_t end = pos;
    code = DoInsert(para, pos, piece, &end, true);
    if (code == 0 && lineBreak) {
      // A line break splits after the piece; the next piece goes at the start of the new
      // paragraph.
      code = SplitPara(para, end, false, 0, 0);
      ++para;
      end = 1;
    }
    pos = end;
  }
  undo_->EndGroup(previous);
  // The whole range from firstLine to the end is reported, replacing what the steps noted; `para`
  // and `pos` end just after the block.
  firstChanged_ = firstLine;
  lastChanged_ = kMaxInt32;
  return code;
}

// The limits a block with line breaks would reach at (para, pos), checked before any
// of it goes in: the paragraphs it adds, the characters and line breaks it adds, and
// the length of every paragraph it makes (the first holds the text before the
// position, the last the text after it).
uint16_t TParaList::CheckBlock(int32_t para, int32_t pos, std::string_view block,
                               int32_t breaks) {
  const int64_t length = FindPara(para)->length_;
  // Positions beyond the end count their padding in `before`.
  const int64_t before = std::max<int64_t>(pos, 1) - 1;  // padding included
  int64_t added = 2 * int64_t(breaks), longest = 0;
  // Runs once more than there are breaks: a block ending in a line feed gives a last empty piece.
  for (bool first = true, lineBreak = true; lineBreak; first = false) {
    std::string_view piece = TakeBlockPiece(block, lineBreak);
    int64_t paraLength = int64_t(piece.size());
    if (first) {
      // Blanks pad up to the position only when text goes in there.
      int64_t head = piece.empty() ? std::min(before, length) : before;
      // Only padding past the end of the paragraph adds characters.
      added += head - std::min(before, length);
      paraLength += head;
    }
    // The last piece is followed by the text after the position. Example: length 10, pos 4 and
    // block "ab\ncd": the first paragraph is 3 + 2 = 5, the last 2 + 7 = 9, and 2 + 2 + 2 = 6
    // characters are added.
    if (!lineBreak) paraLength += std::max<int64_t>(length - before, 0);
    added += int64_t(piece.size());
    longest = std::max(longest, paraLength);
  }
  if (uint16_t code = CheckLimits(para, breaks, added)) return code;
  return longest > maxParaLength_ ? kEditorParagraphTooLong : 0;
}

// ---- wrap settings --------------------------------------------------------------------

void TParaList::RewrapAll() {
  std::optional<TBusyCursor> busy;
  // The wait cursor shows only for texts over kBusyRewrapSize and goes when `busy` leaves scope.
  if (textSize_ > kBusyRewrapSize) busy.emplace();
  lineCount_ = 0;
  for (TParaNode* node = first_; node; node = node->next_) {
    node->Rewrap(EffectiveWrap(), tabSize_);
    lineCount_ += node->lineCount_;
  }
  // Line numbers may all have moved, so the cache is reset and every line is reported changed.
  ResetCache();
  firstChanged_ = 1;
  lastChanged_ = kMaxInt32;
  for (TParaListView* view : views_) view->TextRewrapped();
}

void TParaList::SetWrapColumn(int32_t column) {
  // Negative columns become 0; rewrapping is needed only with word wrap on, since otherwise the
  // effective wrap stays 0.
  column = std::max(column, int32_t(0));
  if (column == wrapColumn_) return;
  wrapColumn_ = column;
  if (wordWrap_) RewrapAll();
}

void TParaList::SetWordWrap(bool on) {
  if (on == wordWrap_) return;
  wordWrap_ = on;
  RewrapAll();
}

void TParaList::SetTabSize(uint8_t size) {
  size = std::max<uint8_t>(size, 1);
  if (size == tabSize_) return;
  tabSize_ = size;
  RewrapAll();
}

void TParaList::SetUndoBufferSize(size_t size) {
  // A new buffer drops all undo and redo history.
  undo_ = std::make_unique<TUndoBuffer>(this, size);
}

// ---- markers ------------------------------------------------------------------------

void TParaList::SetMarker(int index, int32_t para, int32_t pos) {
  // Ten markers, 0 to 9; other indexes are ignored.
  if (index < 0 || index > 9) return;
  markers_[index] = {para, pos};
}

void TParaList::SetMarkerByLine(int index, int32_t line, int32_t column) {
  int32_t para, start;
  PosOfLine(line, para, start);
  if (para == 0) return;
  // The column becomes a position in the line, and start - 1 plus that makes it a paragraph
  // position.
  SetMarker(index, para, start - 1 + PosOfColumn(GetLine(line), column));
}

TMarker TParaList::GetMarker(int index) const {
  return index < 0 || index > 9 ? TMarker{} : markers_[index];
}

// ---- undo and redo --------------------------------------------------------------------

bool TParaList::Undo(int32_t& para, int32_t& pos) {
  if (!undo_->UndoPossible()) return false;
  BeginChange();
  // replaying_ stops new records and skips limit checks while records are played back.
  replaying_ = true;
  const int group = undo_->NextUndoGroup();
  TUndoRecord r;
  // Records of the newest group come back newest first, each undone by its opposite.
  while (undo_->NextUndoGroup() == group) {
    undo_->PopUndo(r);
    switch (r.kind) {
      case ukCaret:
        break;
      case ukInsert:
        DoDelete(r.para, r.pos, int32_t(r.text.size()));
        break;
      case ukParaInsertBefore:
        // The unlinked node goes back into its record so that redo can link it again.
        undo_->SetRecordNode(r.offset, Unlink(r.para));
        break;
      case ukParaAddAfter:
        undo_->SetRecordNode(r.offset, Unlink(r.para + 1));
        break;
      case ukDelete:
        DoInsert(r.para, r.pos, r.text, nullptr);
        break;
      case ukParaDelete:
        if (r.node) LinkBefore(r.node, r.para);
        break;
      case ukReplace:
        DoReplace(r.para, r.pos, int32_t(r.text.size()), r.oldText);
        break;
    }
    // The caret ends at the oldest record of the group.
    para = r.para;
    pos = r.pos;
    // The modified flag returns to its state before that change.
    modified_ = r.modified;
  }
  replaying_ = false;
  return true;
}

bool TParaList::Redo(int32_t& para, int32_t& pos) {
  if (!undo_->RedoPossible()) return false;
  BeginChange();
  replaying_ = true;
  const int group = undo_->NextRedoGroup();
  TUndoRecord r;
  while (undo_->NextRedoGroup() == group) {
    undo_->PopRedo(r, modified_);
    para = r.para;
    pos = r.pos;
    switch (r.kind) {
      case ukCaret:
        break;
      case ukInsert:
        // The caret ends after the inserted text.
        DoInsert(r.para, r.pos, r.text, &pos);
        break;
      case ukParaInsertBefore:
        if (r.node) LinkBefore(r.node, r.para);
        para = r.para + 1, pos = 1;
        break;
      case ukParaAddAfter:
        if (r.node) LinkBefore(r.node, r.para + 1);
        para = r.para + 1, pos = 1;
        break;
      case ukDelete:
        DoDelete(r.para, r.pos, int32_t(r.text.size()));
        break;
      case ukParaDelete:
        undo_->SetRecordNode(r.offset, Unlink(r.para));
        break;
      case ukReplace:
        DoReplace(r.para, r.pos, int32_t(r.oldText.size()), r.text);
        break;
    }
    modified_ = true;
  }
  replaying_ = false;
  return true;
}

}  // namespace widgets
