// Singly linked list of owned nodes, the container of the dictionary files and of
// ranked suggestions.
#pragma once

#include <cstdint>

namespace spell {

class TLinkedListNode {
 public:
  TLinkedListNode() = default;
  TLinkedListNode(const TLinkedListNode&) = delete;
  TLinkedListNode& operator=(const TLinkedListNode&) = delete;
  virtual ~TLinkedListNode() = default;

  TLinkedListNode* Next = nullptr;
};

// Owns its nodes: Delete and Clear free them, Remove only unlinks.
class TLinkedList {
 public:
  TLinkedList() = default;
  TLinkedList(const TLinkedList&) = delete;
  TLinkedList& operator=(const TLinkedList&) = delete;
  ~TLinkedList() { Clear(); }

  void Append(TLinkedListNode* node);
  void Prepend(TLinkedListNode* node);
  // Puts `node` before `existing`; an absent or head `existing` makes it a prepend.
  void InsertBefore(TLinkedListNode* existing, TLinkedListNode* node);
  void Remove(TLinkedListNode* node);
  void Delete(TLinkedListNode* node);
  void Clear();
  TLinkedListNode* First() const { return Head; }

  TLinkedListNode* Head = nullptr;
  TLinkedListNode* Tail = nullptr;
  int32_t Count = 0;

 private:
  // The node before `node`, or null when `node` is the head or not in the list.
  // `found` tells whether `node` is in the list at all.
  TLinkedListNode* Predecessor(TLinkedListNode* node, bool& found) const;
  // Takes `node` out of the list; false when it is not in it.
  bool Unlink(TLinkedListNode* node);
};

}  // namespace spell
