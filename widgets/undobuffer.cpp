// Undo buffer: record layout, merging, making room and the undo/redo stack walk.
#include "widgets/undobuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "widgets/paralist.h"

namespace widgets {

// ---- TUndoNode ---------------------------------------------------------------

uint16_t TUndoNode::Get16(size_t at) const {
  // Record fields sit at any byte offset, so they are copied with memcpy rather than read through
  // a cast pointer; values keep the host's byte order.
  uint16_t v;
  std::memcpy(&v, block_ + at, 2);
  return v;
}
void TUndoNode::Put16(size_t at, uint16_t v) { std::memcpy(block_ + at, &v, 2); }
uint32_t TUndoNode::Get32(size_t at) const {
  uint32_t v;
  std::memcpy(&v, block_ + at, 4);
  return v;
}
void TUndoNode::Put32(size_t at, uint32_t v) { std::memcpy(block_ + at, &v, 4); }

TParaNode* TUndoNode::Node(size_t at) const {
  TParaNode* node;
  // A node record's text is the pointer's own bytes, written by AddNodeRecord with length sizeof
  // node, so the pointer starts where the text starts, kHeader bytes into the record.
  std::memcpy(&node, block_ + at + kHeader, sizeof node);
  return node;
}

void TUndoNode::SetNode(size_t at, TParaNode* node) {
  std::memcpy(block_ + at + kHeader, &node, sizeof node);
}

void TUndoNode::Write(size_t at, uint16_t prevSize, TUndoKind kind, bool modified,
                      uint8_t group, int32_t para, int32_t pos, const char* text,
                      uint16_t length) {
  Put16(at, prevSize);
  // The kind takes the low seven bits and the modified flag the top bit, as Kind and Modified read
  // them back.
  block_[at + 2] = uint8_t(kind | (modified ? 0x80 : 0));
  block_[at + 3] = group;
  // Negative paragraph and position numbers are kept as their 32-bit patterns; Para and Pos cast
  // them back.
  Put32(at + 4, uint32_t(para));
  Put32(at + 8, uint32_t(pos));
  Put16(at + 12, length);
  if (length != 0) std::memcpy(block_ + at + kHeader, text, length);
}

// ---- TUndoBuffer -------------------------------------------------------------

TUndoBuffer::TUndoBuffer(TParaList* owner, size_t size) : owner_(owner) {
  // size_ and free_ are 16-bit, so the block is at most 65535 bytes.
  size = std::min<size_t>(size, 0xFFFF);
  while (size > 16) {
    // The nothrow new yields null instead of throwing; each failure halves the request (65535,
    // 32767, 16383 and so on) until it is 16 or less.
    block_.reset(new (std::nothrow) uint8_t[size]);
    if (block_) break;
    size /= 2;
  }
  // With no block size_ is 0, so every Add call returns false at its first test.
  if (!block_) size = 0;
  size_ = uint16_t(size);
  free_ = size_;
  // node_ reads through the block's raw pointer, so it is set only once block_ holds its final
  // allocation.
  node_ = TUndoNode(block_.get());
}

TUndoBuffer::~TUndoBuffer() { DropAll(); }

bool TUndoBuffer::BeginGroup() {
  // Only the outermost call opens a group and takes a new number; for example, the outer call
  // returns false and an inner one true, so EndGroup(true) keeps the group open and
  // EndGroup(false) closes it.
  bool previous = grouping_;
  if (!grouping_) {
    grouping_ = true;
    NextGroup();
  }
  return previous;
}

// Group numbers repeat after 256 groups; the number never equals that of the record
// below, so that adjacent groups always differ.
void TUndoBuffer::NextGroup() {
  ++group_;
  // group_ is 8-bit and wraps from 255 to 0; for example, with the top record in group 5 and
  // group_ at 4, the increment gives 5, equal to the top, so it becomes 6.
  if (undoCount_ != 0 && node_.Group(current_) == group_) ++group_;
}

void TUndoBuffer::EndGroup(bool previous) {
  grouping_ = previous;
  // A group dropped for lack of room stays unrecorded until the outermost group ends; then
  // recording resumes.
  if (!grouping_) suspended_ = false;
}

bool TUndoBuffer::AddRecord(TUndoKind kind, bool modified, int32_t para, int32_t pos,
                            std::string_view text) {
  if (size_ == 0 || suspended_) return false;
  // Only records outside a group merge, so a group's records are never joined to another group's.
  if (!grouping_ && TryMerge(kind, para, pos, text)) return true;
  if (!grouping_) NextGroup();
  return Write(kind, modified, para, pos, text.data(), text.size());
}

bool TUndoBuffer::AddNodeRecord(TUndoKind kind, bool modified, int32_t para, int32_t pos,
                                TParaNode* node) {
  if (size_ == 0 || suspended_) return false;
  if (!grouping_) NextGroup();
  char bytes[sizeof node];
  // The pointer's bytes become the record's text, so node records share the layout of text
  // records; they are never merged.
  std::memcpy(bytes, &node, sizeof node);
  return Write(kind, modified, para, pos, bytes, sizeof bytes);
}

bool TUndoBuffer::AddReplaceRecord(bool modified, int32_t para, int32_t pos,
                                   std::string_view newText, std::string_view oldText) {
  if (size_ == 0 || suspended_) return false;
  if (!grouping_ && TryMergeReplace(para, pos, newText, oldText)) return true;
  if (!grouping_) NextGroup();
  std::string text;
  text.reserve(newText.size() + oldText.size() + 2);
  // For example, new "ab" and old "xyz" give "ab\0xyz\0", length 7, a 23-byte record;
  // TryMergeReplace and Read split it at the first zero byte.
  text.append(newText).append(1, '\0').append(oldText).append(1, '\0');
  return Write(ukReplace, modified, para, pos, text.data(), text.size());
}

// Writes a new top record. A record whose size does not fit the 16-bit fields is too
// large for any block and is treated as such.
bool TUndoBuffer::Write(TUndoKind kind, bool modified, int32_t para, int32_t pos,
                        const char* text, size_t length) {
  // The new record goes at End(), over the undone records, so those are dropped first and the
  // nodes they own are freed.
  ClearRedo();
  size_t bytes = length + TUndoNode::kOverhead;
  if (!MakeRoom(bytes)) return false;
  size_t at = End();
  // Read after MakeRoom, which may move the top record down or empty the stack; the first record
  // gets 0.
  uint16_t prevSize = undoCount_ ? uint16_t(node_.Size(current_)) : 0;
  node_.Write(at, prevSize, kind, modified, group_, para, pos, text, uint16_t(length));
  current_ = at;
  ++undoCount_;
  free_ = uint16_t(free_ - bytes);
  return true;
}

bool TUndoBuffer::TryMerge(TUndoKind kind, int32_t para, int32_t pos, std::string_view text) {
  if (undoCount_ == 0 || (kind != ukInsert && kind != ukDelete)) return false;
  if (node_.Kind(current_) != kind || node_.Para(current_) != para) return false;
  int64_t topPos = node_.Pos(current_);
  int64_t topLength = node_.Length(current_);
  int64_t n = int64_t(text.size());
  // An insert extends the top when it starts just after the top's text; a forward delete extends
  // it when it starts at the same position, since later characters slide into that place.
  bool append = kind == ukInsert ? topPos + topLength == pos : topPos == pos;
  // A delete whose text ends where the top starts goes in front; for example, a top at 10 with 3
  // characters and a deletion of 1 at 9 gives 9 + 1 = 10, so the top becomes position 9 with 4
  // characters.
  bool prepend = kind == ukDelete && !append && topPos == int64_t(pos) + n;
  if (!append && !prepend) return false;
  if (topLength + n + int64_t(TUndoNode::kOverhead) > 0xFFFF) return false;

  // Growing the top uses the bytes just above it, where the undone records lie.
  ClearRedo();
  if (free_ < n) {
    // Making room may drop the top record's own group; with the stack empty there is nothing to
    // merge into, and the caller writes a new record.
    if (!MakeRoom(size_t(n)) || undoCount_ == 0) return false;
  }
  // Taken after MakeRoom, which moves the remaining records to the block's start.
  char* at = node_.Text(current_);
  if (prepend) {
    std::memmove(at + n, at, size_t(topLength));
    std::memcpy(at, text.data(), size_t(n));
    node_.SetPos(current_, pos);
  } else {
    std::memcpy(at + topLength, text.data(), size_t(n));
  }
  node_.SetLength(current_, uint16_t(topLength + n));
  free_ = uint16_t(free_ - n);
  return true;
}

bool TUndoBuffer::TryMergeReplace(int32_t para, int32_t pos, std::string_view newText,
                                  std::string_view oldText) {
  if (undoCount_ == 0 || node_.Kind(current_) != ukReplace || node_.Para(current_) != para)
    return false;
  const char* at = node_.Text(current_);
  size_t topLength = node_.Length(current_);
  // The top's new text ends at its first zero byte.
  size_t topNew = std::strlen(at);
  // Merges when this replacement starts where the top's new text ends, as when typing over text.
  if (int64_t(node_.Pos(current_)) + int64_t(topNew) != pos) return false;
  size_t added = newText.size() + oldText.size();
  if (topLength + added + TUndoNode::kOverhead > 0xFFFF) return false;

  ClearRedo();
  if (free_ < added) {
    if (!MakeRoom(added) || undoCount_ == 0) return false;
  }
  std::string merged(node_.Text(current_), topNew);
  merged.append(newText).append(1, '\0');
  // topLength - topNew - 2 is the old text's length without its two zero bytes.
  merged.append(node_.Text(current_) + topNew + 1, topLength - topNew - 2);
  merged.append(oldText).append(1, '\0');
  // For example, top "a\0x\0" with new "b" and old "y" becomes "ab\0xy\0", 2 bytes longer; it is
  // built apart first because the old text moves.
  std::memcpy(node_.Text(current_), merged.data(), merged.size());
  node_.SetLength(current_, uint16_t(merged.size()));
  free_ = uint16_t(free_ - added);
  return true;
}

// Frees space for `bytes` more bytes by dropping the oldest whole groups.
bool TUndoBuffer::MakeRoom(size_t bytes) {
  if (suspended_) return false;
  if (bytes > size_) {
    // A group that cannot be kept whole is kept not at all.
    DropAll();
    // Inside a group the rest of the group is suspended, so no part of it is kept.
    suspended_ = grouping_;
    return false;
  }
  if (free_ >= bytes) return true;

  // Frees at least a sixteenth of the block; for example, with size_ 4096, free_ 10 and bytes 40
  // the target is 256, and groups are dropped until free space reaches 256.
  size_t target = std::max<size_t>(size_ / 16, bytes);
  size_t at = 0, freed = 0;
  uint16_t dropped = 0;
  while (free_ + freed < target && dropped < undoCount_) {
    uint8_t group = node_.Group(at);
    // Takes every consecutive record of the bottom group, so groups go whole.
    while (dropped < undoCount_ && node_.Group(at) == group) {
      freed += node_.Size(at);
      at += node_.Size(at);
      ++dropped;
    }
  }
  if (dropped == undoCount_) {
    DropAll();
    suspended_ = grouping_;
    // Outside a group the emptied block now holds bytes, since bytes <= size_; inside a group its
    // earlier records are gone, so this record is refused too.
    return !grouping_;
  }
  for (size_t r = 0; r < at; r += node_.Size(r)) FreeOwnedNode(r, true);
  // The remaining records move to the block's start; freed equals at, so current_ moves down by
  // the same amount.
  std::memmove(block_.get(), block_.get() + at, End() - at);
  node_.SetPrevSize(0, 0);
  undoCount_ = uint16_t(undoCount_ - dropped);
  redoCount_ = 0;
  free_ = uint16_t(free_ + freed);
  current_ -= freed;
  return true;
}

void TUndoBuffer::FreeOwnedNode(size_t at, bool undoable) {
  TUndoKind kind = node_.Kind(at);
  // An undoable paragraph-delete record holds the deleted node; a redoable insert record holds the
  // node its undo took out.
  bool owns = undoable ? kind == ukParaDelete
                       : (kind == ukParaInsertBefore || kind == ukParaAddAfter);
  if (owns) delete node_.Node(at);
}

void TUndoBuffer::ClearRedo() {
  // Redo records lie back to back from End(), each one found from the size of the one before.
  size_t at = End();
  for (uint16_t i = 0; i < redoCount_; ++i) {
    FreeOwnedNode(at, false);
    at += node_.Size(at);
  }
  redoCount_ = 0;
}

void TUndoBuffer::DropAll() {
  // ClearRedo walks from End(), which depends on free_, so it must run before free_ is reset.
  ClearRedo();
  for (size_t at = 0; at < End(); at += node_.Size(at)) FreeOwnedNode(at, true);
  undoCount_ = 0;
  free_ = size_;
}

void TUndoBuffer::Clear() { DropAll(); }

void TUndoBuffer::Read(size_t at, TUndoRecord& record) const {
  // A copy, because Read is const and Text is not.
  TUndoNode node = node_;
  record.kind = node.Kind(at);
  record.group = node.Group(at);
  record.modified = node.Modified(at);
  record.para = node.Para(at);
  record.pos = node.Pos(at);
  record.offset = uint16_t(at);
  record.node = nullptr;
  record.text.clear();
  record.oldText.clear();
  const char* text = node.Text(at);
  size_t length = node.Length(at);
  switch (record.kind) {
    case ukParaInsertBefore:
    case ukParaAddAfter:
    case ukParaDelete:
      record.node = node.Node(at);
      break;
    case ukReplace: {
      size_t newLength = std::strlen(text);
      record.text.assign(text, newLength);
      // The old text follows the first zero byte; its length leaves out both zero bytes.
      record.oldText.assign(text + newLength + 1, length - newLength - 2);
      break;
    }
    default:
      record.text.assign(text, length);
  }
}

bool TUndoBuffer::PopUndo(TUndoRecord& record) {
  if (undoCount_ == 0) return false;
  // The record stays where it is; raising free_ puts End() at it, which makes it the first redo
  // record.
  Read(current_, record);
  size_t bytes = node_.Size(current_);
  uint16_t back = node_.PrevSize(current_);
  --undoCount_;
  ++redoCount_;
  free_ = uint16_t(free_ + bytes);
  // The back link steps to the record below; with the stack empty current_ is left as it is, since
  // it is only read while undoCount_ is positive.
  if (undoCount_ != 0) current_ -= back;
  return true;
}

bool TUndoBuffer::PopRedo(TUndoRecord& record, bool modified) {
  if (redoCount_ == 0) return false;
  size_t at = End();
  // The record takes the caller's modified state before it is read and pushed back.
  node_.SetModified(at, modified);
  Read(at, record);
  --redoCount_;
  ++undoCount_;
  free_ = uint16_t(free_ - node_.Size(at));
  current_ = at;
  return true;
}

void TUndoBuffer::SetRecordNode(uint16_t offset, TParaNode* node) {
  node_.SetNode(offset, node);
}

int TUndoBuffer::NextUndoGroup() const { return undoCount_ ? node_.Group(current_) : -1; }

int TUndoBuffer::NextRedoGroup() const { return redoCount_ ? node_.Group(End()) : -1; }

void TUndoBuffer::MarkAllModified() {
  size_t at = 0;
  // Walks every undo and redo record from the block's start by their sizes.
  for (uint16_t i = 0; i < undoCount_ + redoCount_; ++i) {
    node_.SetModified(at, true);
    at += node_.Size(at);
  }
}

}  // namespace widgets
