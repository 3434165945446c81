// The owning singly linked list under the dictionary files and suggestion lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spell/linkedlist.h"

namespace {

using spell::TLinkedList;
using spell::TLinkedListNode;

int g_freed = 0;

struct Item : TLinkedListNode {
  explicit Item(char c) : name(c) {}
  ~Item() override { ++g_freed; }
  char name;
};

std::string Names(const TLinkedList& list) {
  std::string s;
  for (auto* n = list.First(); n; n = n->Next) s += static_cast<Item*>(n)->name;
  const auto* tail = static_cast<Item*>(list.Tail);
  return s + "|" + (tail ? std::string(1, tail->name) : "-") + std::to_string(list.Count);
}

TEST(LinkedList, KeepsHeadTailAndCountThroughEveryOperation) {
  g_freed = 0;
  {
    TLinkedList list;
    auto* a = new Item('a');
    auto* b = new Item('b');
    auto* c = new Item('c');
    list.Append(b);
    list.Prepend(a);
    list.Append(c);
    list.Append(nullptr);
    EXPECT_EQ(Names(list), "abc|c3");
    auto* d = new Item('d');
    list.InsertBefore(c, d);
    EXPECT_EQ(Names(list), "abdc|c4");
    auto* e = new Item('e');
    list.InsertBefore(nullptr, e);  // no anchor: to the front
    EXPECT_EQ(Names(list), "eabdc|c5");
    list.Remove(c);  // the tail: the new tail is its predecessor
    EXPECT_EQ(Names(list), "eabd|d4");
    list.Remove(c);  // no longer in the list: nothing changes
    EXPECT_EQ(Names(list), "eabd|d4");
    EXPECT_EQ(g_freed, 0);
    delete c;
    list.Delete(e);
    EXPECT_EQ(Names(list), "abd|d3");
    EXPECT_EQ(g_freed, 2);
    list.Clear();
    EXPECT_EQ(Names(list), "|-0");
    EXPECT_EQ(g_freed, 5);
    list.Append(new Item('x'));
  }
  EXPECT_EQ(g_freed, 6);  // the list frees what it still holds
}

}  // namespace
