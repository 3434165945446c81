// Undo buffer of the multi-line editor's paragraph list.
//
// Every change to the text is kept as a record in one fixed block of at most 65535
// bytes, used as a stack. Records lie back to back from the block's start; a record
// with n bytes of text occupies n + 16 bytes:
//
//   offset  width  field
//    0      16     size of the previous record (its n + 16), 0 for the first record
//    2       8     kind (low 7 bits); top bit: the text's modified state before the change
//    3       8     group number
//    4      32     paragraph number
//    8      32     position in the paragraph
//   12      16     text length n
//   14       n     text (a replace record holds new text, 0, old text, 0)
//
// Records below the top can be undone; undone records stay above the top and can be
// redone until a new record is written. One user action is one group; undo and redo
// handle a whole group. Outside a group, typing and deleting merge into the top record.
// When the block is full the oldest groups are dropped, about a sixteenth at a time.
//
// Paragraph nodes out of the text belong to the record that refers to them: a
// paragraph-deleted record owns its node while it can be undone, a paragraph-inserted
// record while it can be redone. Dropping a record frees what it owns, exactly once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace widgets {

class TParaList;
class TParaNode;

enum TUndoKind : uint8_t {
  ukCaret = 0,             // caret position inside a compound change
  ukInsert = 1,            // characters inserted
  ukParaInsertBefore = 2,  // paragraph inserted before the given one (node reference)
  ukParaAddAfter = 3,      // paragraph added after the given one (node reference)
  ukDelete = 4,            // characters deleted
  ukParaDelete = 5,        // paragraph deleted (node reference)
  ukReplace = 6,           // characters replaced (new text and old text)
};

// A record as read back from the block.
struct TUndoRecord {
  TUndoKind kind = ukCaret;
  uint8_t group = 0;
  bool modified = false;
  int32_t para = 0;
  int32_t pos = 0;
  std::string text;             // inserted/deleted characters; new text of a replace
  std::string oldText;          // old text of a replace
  TParaNode* node = nullptr;    // kinds 2, 3 and 5
  uint16_t offset = 0;          // where the record lies in the block
};

// Reads and writes the fields of one record in the block.
class TUndoNode {
 public:
  explicit TUndoNode(uint8_t* block) : block_(block) {}
  static constexpr size_t kHeader = 14;
  static constexpr size_t kOverhead = 16;

  uint16_t PrevSize(size_t at) const { return Get16(at); }
  void SetPrevSize(size_t at, uint16_t v) { Put16(at, v); }
  TUndoKind Kind(size_t at) const { return TUndoKind(block_[at + 2] & 0x7F); }
  bool Modified(size_t at) const { return (block_[at + 2] & 0x80) != 0; }
  void SetModified(size_t at, bool m) {
    block_[at + 2] = uint8_t((block_[at + 2] & 0x7F) | (m ? 0x80 : 0));
  }
  uint8_t Group(size_t at) const { return block_[at + 3]; }
  int32_t Para(size_t at) const { return int32_t(Get32(at + 4)); }
  int32_t Pos(size_t at) const { return int32_t(Get32(at + 8)); }
  void SetPos(size_t at, int32_t v) { Put32(at + 8, uint32_t(v)); }
  uint16_t Length(size_t at) const { return Get16(at + 12); }
  void SetLength(size_t at, uint16_t v) { Put16(at + 12, v); }
  char* Text(size_t at) { return reinterpret_cast<char*>(block_ + at + kHeader); }
  size_t Size(size_t at) const { return Length(at) + kOverhead; }
  TParaNode* Node(size_t at) const;
  void SetNode(size_t at, TParaNode* node);
  void Write(size_t at, uint16_t prevSize, TUndoKind kind, bool modified, uint8_t group,
             int32_t para, int32_t pos, const char* text, uint16_t length);

 private:
  uint16_t Get16(size_t at) const;
  void Put16(size_t at, uint16_t v);
  uint32_t Get32(size_t at) const;
  void Put32(size_t at, uint32_t v);
  uint8_t* block_;
};

class TUndoBuffer {
 public:
  // `size` is cut to 65535; when the block cannot be had it is halved, and below 17
  // bytes the buffer keeps nothing.
  TUndoBuffer(TParaList* owner, size_t size);
  virtual ~TUndoBuffer();
  TUndoBuffer(const TUndoBuffer&) = delete;
  TUndoBuffer& operator=(const TUndoBuffer&) = delete;

  // Opens a group when none is open; returns the previous grouping state.
  bool BeginGroup();
  void EndGroup(bool previous);

  // Each returns whether the record was kept (written or merged).
  bool AddRecord(TUndoKind kind, bool modified, int32_t para, int32_t pos,
                 std::string_view text);
  bool AddNodeRecord(TUndoKind kind, bool modified, int32_t para, int32_t pos,
                     TParaNode* node);
  bool AddReplaceRecord(bool modified, int32_t para, int32_t pos, std::string_view newText,
                        std::string_view oldText);

  bool PopUndo(TUndoRecord& record);
  bool PopRedo(TUndoRecord& record, bool modified);
  // Stores the node a replayed record took out of the text (undo of kinds 2 and 3,
  // redo of kind 5); the record owns it from then on.
  void SetRecordNode(uint16_t offset, TParaNode* node);

  // Group of the next record to undo or redo, or -1 when there is none.
  int NextUndoGroup() const;
  int NextRedoGroup() const;

  void MarkAllModified();
  void Clear();
  bool UndoPossible() const { return undoCount_ != 0; }
  bool RedoPossible() const { return redoCount_ != 0; }

  TParaList* Owner() const { return owner_; }
  uint16_t Size() const { return size_; }
  uint16_t Free() const { return free_; }
  uint16_t UndoCount() const { return undoCount_; }
  uint16_t RedoCount() const { return redoCount_; }
  uint8_t GroupNumber() const { return group_; }
  bool Grouping() const { return grouping_; }
  bool Suspended() const { return suspended_; }

 private:
  bool Write(TUndoKind kind, bool modified, int32_t para, int32_t pos, const char* text,
             size_t length);
  bool TryMerge(TUndoKind kind, int32_t para, int32_t pos, std::string_view text);
  bool TryMergeReplace(int32_t para, int32_t pos, std::string_view newText,
                       std::string_view oldText);
  void NextGroup();
  bool MakeRoom(size_t bytes);
  void DropAll();
  void ClearRedo();
  void FreeOwnedNode(size_t at, bool undoable);
  size_t End() const { return size_t(size_) - free_; }
  void Read(size_t at, TUndoRecord& record) const;

  TParaList* owner_;
  std::unique_ptr<uint8_t[]> block_;
  uint16_t size_ = 0;
  uint16_t free_ = 0;
  size_t current_ = 0;  // offset of the top record while undoCount_ > 0
  uint16_t undoCount_ = 0;
  uint16_t redoCount_ = 0;
  uint8_t group_ = 0;
  bool grouping_ = false;
  bool suspended_ = false;
  TUndoNode node_{nullptr};
};

}  // namespace widgets
