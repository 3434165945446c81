/*
 * Keeps Head, Tail and Count in step through each insertion and removal. Predecessor scans the
 * list from the head, so InsertBefore, Remove and Delete each cost one pass over the list; only
 * Delete and Clear free a node.
 */
#include "spell/linkedlist.h"

namespace spell {

void TLinkedList::Append(TLinkedListNode* node) {
  if (!node) return;
  // Clearing Next stops a node that came from another list from dragging its old successors along.
  node->Next = nullptr;
  if (Tail) Tail->Next = node;
  else Head = node;
  Tail = node;
  ++Count;
}

void TLinkedList::Prepend(TLinkedListNode* node) {
  if (!node) return;
  node->Next = Head;
  Head = node;
  if (!Tail) Tail = node;
  ++Count;
}

TLinkedListNode* TLinkedList::Predecessor(TLinkedListNode* node, bool& found) const {
  TLinkedListNode* prev = nullptr;
  for (TLinkedListNode* p = Head; p; prev = p, p = p->Next) {
    if (p == node) {
      found = true;
      return prev;
    }
  }
  found = false;
  return nullptr;
}

void TLinkedList::InsertBefore(TLinkedListNode* existing, TLinkedListNode* node) {
  if (!node) return;
  bool found = false;
  TLinkedListNode* prev = existing ? Predecessor(existing, found) : nullptr;
  if (!found || !prev) {
    Prepend(node);
    return;
  }
  node->Next = existing;
  prev->Next = node;
  ++Count;
}

bool TLinkedList::Unlink(TLinkedListNode* node) {
  if (!node) return false;
  bool found = false;
  TLinkedListNode* prev = Predecessor(node, found);
  if (!found) return false;
  if (prev) prev->Next = node->Next;
  else Head = node->Next;
  // Taking out the last node moves Tail back to its predecessor, or to null when the list becomes
  // empty.
  if (Tail == node) Tail = prev;
  node->Next = nullptr;
  --Count;
  return true;
}

void TLinkedList::Remove(TLinkedListNode* node) { Unlink(node); }

void TLinkedList::Delete(TLinkedListNode* node) {
  if (Unlink(node)) delete node;
}

void TLinkedList::Clear() {
  while (Head) {
    TLinkedListNode* node = Head;
    Head = node->Next;
    delete node;
  }
  Tail = nullptr;
  Count = 0;
}

}  // namespace spell
