// Paragraph storage of the multi-line editor.
//
// The text is a doubly linked chain of paragraphs (no line break inside one). With
// word wrap on, each paragraph also keeps the offsets at which its display lines begin:
// a line breaks after a hyphen or at a blank or tab before the wrap column, else hard
// at the column, and blanks at a break start no line. Paragraphs and display lines
// are numbered from 1; positions inside a paragraph are 1-based (length + 1 is its
// end). The list enforces the text limits, keeps ten markers in place as text moves,
// records every change in its undo buffer and replays it for undo and redo.
//
// Text size counts every character plus 2 for each line break between paragraphs.
// Wrapping a text of more than 10000 characters again runs under the wait cursor
// (widgets/busycursor.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/ovc_exceptions.h"
#include "widgets/undobuffer.h"

namespace widgets {

// Result codes of the changing operations (0 is success).
enum : uint16_t {
  kEditorOutOfMemory = 263,
  kEditorRegionTooLarge = 264,
  kEditorTooManyParagraphs = 265,
  kEditorJoinTooLong = 266,
  kEditorTextTooLarge = 267,
  kEditorParagraphTooLong = 268,
};

inline constexpr int32_t kMaxInt32 = 2147483647;
// Paragraph lengths and line offsets are 16-bit; a buffer holds the text and a zero.
inline constexpr int32_t kMaxParaLengthLimit = 65519;

// The editor error raised when a paragraph cannot be made (code 263).
class EEditorOutOfMemory : public controls::EEditorError {
 public:
  EEditorOutOfMemory();
};

class TParaNode {
 public:
  // Copies the text and wraps it at `wrapColumn` (0: one line). Raises
  // EEditorOutOfMemory when memory cannot be had.
  TParaNode(const char* text, size_t length, int32_t wrapColumn, uint8_t tabSize);
  virtual ~TParaNode();
  TParaNode(const TParaNode&) = delete;
  TParaNode& operator=(const TParaNode&) = delete;

  uint16_t Capacity() const { return capacity_; }
  int32_t LineCount() const { return lineCount_; }
  uint16_t LineCapacity() const { return lineCapacity_; }
  uint16_t LineStart(int32_t line) const { return lineStarts_[line - 1]; }
  const char* Text() const { return text_ ? text_ : ""; }
  uint16_t Length() const { return length_; }
  std::string_view View() const { return {Text(), length_}; }
  TParaNode* Next() const { return next_; }
  TParaNode* Prev() const { return prev_; }

  // Line k's text; an empty text for k outside 1..LineCount().
  std::string_view LineText(int32_t line) const;
  // The line holding a 1-based position and the position within that line.
  void LineOfPos(int32_t pos, int32_t& line, int32_t& posInLine) const;

  // Each changes the text and re-wraps from the line before the change; they report
  // the first and last changed line of the paragraph. 263 when memory runs out.
  uint16_t InsertText(int32_t pos, std::string_view text, int32_t wrapColumn,
                      uint8_t tabSize, int32_t& first, int32_t& last);
  void DeleteText(int32_t pos, int32_t count, int32_t wrapColumn, uint8_t tabSize,
                  int32_t& first, int32_t& last);
  uint16_t ReplaceText(int32_t pos, int32_t count, std::string_view text,
                       int32_t wrapColumn, uint8_t tabSize, int32_t& first, int32_t& last);
  // Blanks and tabs directly before a position.
  int32_t BlanksBefore(int32_t pos) const;
  // Removes trailing blanks and tabs; returns how many.
  int32_t TrimTrailing(int32_t wrapColumn, uint8_t tabSize);
  // Wraps the whole paragraph again.
  void Rewrap(int32_t wrapColumn, uint8_t tabSize);

 private:
  friend class TParaList;
  uint16_t Splice(int32_t offset, int32_t removed, std::string_view text,
                  int32_t wrapColumn, uint8_t tabSize, int32_t& first, int32_t& last);
  void RewrapAfterEdit(int32_t offset, int32_t removed, int32_t inserted,
                       int32_t wrapColumn, uint8_t tabSize, int32_t& first, int32_t& last);
  void SetLineStarts(const std::vector<uint16_t>& starts);

  uint16_t capacity_ = 0;
  int32_t lineCount_ = 1;
  uint16_t* lineStarts_ = nullptr;
  uint16_t lineCapacity_ = 0;
  TParaNode* next_ = nullptr;
  TParaNode* prev_ = nullptr;
  char* text_ = nullptr;
  uint16_t length_ = 0;
};

// Next line start after the line beginning at `start`, or -1 when the rest fits.
int32_t NextLineStart(std::string_view text, int32_t start, int32_t wrapColumn,
                      uint8_t tabSize);

// A window that shows a paragraph list and keeps positions in it.
class TParaListView {
 public:
  virtual ~TParaListView() = default;
  // Moves each (paragraph, position) pair the view keeps (caret, selection) as the
  // list's markers move.
  virtual void AdjustPositions(const std::function<void(int32_t&, int32_t&)>& move) = 0;
  // The list was wrapped again: the view recomputes its display.
  virtual void TextRewrapped() = 0;
};

struct TMarker {
  int32_t para = 0;
  int32_t pos = 0;
};

class TParaList {
 public:
  TParaList(TParaListView* owner, bool wordWrap, size_t undoBufferSize);
  virtual ~TParaList();
  TParaList(const TParaList&) = delete;
  TParaList& operator=(const TParaList&) = delete;

  // Views of the ring; the first is the owner.
  void AddView(TParaListView* view);
  void RemoveView(TParaListView* view);
  TParaListView* Owner() const { return views_.empty() ? nullptr : views_.front(); }
  const std::vector<TParaListView*>& Views() const { return views_; }

  TParaNode* GetPara(int32_t n);
  int32_t ParaLength(int32_t n);
  int32_t ParaCount() const { return paraCount_; }
  int32_t LineCount() const { return lineCount_; }
  int64_t TextSize() const { return textSize_; }

  // Display line `line` (a paragraph when word wrap is off); empty outside the text.
  std::string_view GetLine(int32_t line);
  int32_t LineOfPos(int32_t para, int32_t pos);
  void PosOfLine(int32_t line, int32_t& para, int32_t& pos);
  // 1-based display column of a position in a text, and the position of a column.
  int32_t ColumnOfPos(std::string_view text, int32_t pos) const;
  int32_t PosOfColumn(std::string_view text, int32_t column) const;

  uint16_t CheckLimits(int32_t para, int32_t parasToAdd, int64_t charsToAdd);

  uint16_t InsertText(int32_t para, int32_t pos, std::string_view text);
  uint16_t DeleteText(int32_t para, int32_t pos, int32_t count);
  uint16_t ReplaceText(int32_t para, int32_t pos, int32_t count, std::string_view text);
  // Enter at (para, pos): the new paragraph starts with `indent` columns of indentation,
  // made of tabs of `indentTabSize` columns and blanks, or of blanks only when it is 0.
  uint16_t SplitPara(int32_t para, int32_t pos, bool trim, int32_t indent,
                     uint8_t indentTabSize);
  uint16_t JoinParas(int32_t para, int32_t pos);
  uint16_t InsertPara(int32_t para, std::string_view text);
  uint16_t DeletePara(int32_t para);
  uint16_t DeleteRegion(int32_t para1, int32_t pos1, int32_t para2, int32_t pos2);
  uint16_t InsertBlock(int32_t& para, int32_t& pos, std::string_view block);

  void SetWrapColumn(int32_t column);
  void SetWordWrap(bool on);
  void SetTabSize(uint8_t size);
  int32_t WrapColumn() const { return wrapColumn_; }
  bool WordWrap() const { return wordWrap_; }
  uint8_t TabSize() const { return tabSize_; }

  void SetMaxParagraphs(int32_t n) { maxParagraphs_ = n < 1 ? 1 : n; }
  void SetMaxTextSize(int32_t n) { maxTextSize_ = n < 0 ? 0 : n; }
  void SetMaxParaLength(int32_t n);
  int32_t MaxParagraphs() const { return maxParagraphs_; }
  int32_t MaxTextSize() const { return maxTextSize_; }
  int32_t MaxParaLength() const { return maxParaLength_; }

  void SetMarker(int index, int32_t para, int32_t pos);
  void SetMarkerByLine(int index, int32_t line, int32_t column);
  TMarker GetMarker(int index) const;

  // Undo or redo one group; the caret position of the last record replayed comes back.
  bool Undo(int32_t& para, int32_t& pos);
  bool Redo(int32_t& para, int32_t& pos);

  bool Modified() const { return modified_; }
  void SetModified(bool m) { modified_ = m; }
  TUndoBuffer& UndoBuffer() { return *undo_; }
  // A new, empty undo buffer of `size` bytes (the old records are dropped).
  void SetUndoBufferSize(size_t size);
  int32_t FirstChangedLine() const { return firstChanged_; }
  int32_t LastChangedLine() const { return lastChanged_; }

 private:
  using TMove = std::function<void(int32_t&, int32_t&)>;

  int32_t EffectiveWrap() const;
  TParaNode* FindPara(int32_t n);
  int32_t FirstLineOf(int32_t n);
  void ResetCache();
  void Move(const TMove& move);
  void BeginChange();
  void NoteLines(int32_t para, int32_t first, int32_t last, bool countChanged);
  bool Record(TUndoKind kind, int32_t para, int32_t pos, std::string_view text);
  bool RecordNode(TUndoKind kind, int32_t para, int32_t pos, TParaNode* node);

  uint16_t DoInsert(int32_t para, int32_t pos, std::string_view text, int32_t* endPos,
                    bool checked = false);
  void DoDelete(int32_t para, int32_t pos, int32_t count);
  uint16_t DoReplace(int32_t para, int32_t pos, int32_t count, std::string_view text);
  TParaNode* NewNode(std::string_view text);
  void LinkBefore(TParaNode* node, int32_t para);
  TParaNode* Unlink(int32_t para);
  void DeleteParaRecorded(int32_t para);
  uint16_t InsertParaRecorded(int32_t para, std::string_view text, TUndoKind kind);
  uint16_t JoinAt(int32_t para, int32_t pos);
  uint16_t CheckBlock(int32_t para, int32_t pos, std::string_view block, int32_t breaks);
  void RewrapAll();

  std::vector<TParaListView*> views_;
  TParaNode* first_ = nullptr;
  TParaNode* last_ = nullptr;
  TParaNode* cacheNode_ = nullptr;
  int32_t cachePara_ = 0;
  int32_t cacheLine_ = 0;
  int32_t paraCount_ = 0;
  int64_t textSize_ = 0;
  int32_t lineCount_ = 0;
  int32_t maxParagraphs_ = kMaxInt32;
  int32_t maxTextSize_ = kMaxInt32;
  int32_t maxParaLength_ = 32767;
  bool wordWrap_;
  int32_t wrapColumn_ = 80;
  uint8_t tabSize_ = 8;
  bool modified_ = false;
  bool adjustMarkers_ = true;
  TMarker markers_[10];
  std::unique_ptr<TUndoBuffer> undo_;
  bool replaying_ = false;
  int32_t firstChanged_ = 0;
  int32_t lastChanged_ = 0;
};

}  // namespace widgets
