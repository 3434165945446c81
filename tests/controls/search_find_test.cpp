// The search list's look-up over a sorted list: first match, case rules, empty lists.
#include <gtest/gtest.h>

#include "controls/search_find.h"

namespace controls {
namespace {

TEST(SearchFind, FirstItemStartingWithTheText) {
  const std::vector<std::string> items = {"Apple", "apricot", "Apricot", "Banana", "Bean", "Cherry"};
  struct Case {
    const char* text;
    bool caseSensitive;
    int found;
  } cases[] = {
      {"a", false, 0},  {"AP", false, 0},  {"apr", false, 1}, {"Apr", true, 2}, {"apr", true, 1},
      {"b", false, 3},  {"bea", false, 4}, {"c", false, 5},   {"cherry", true, -1}, {"d", false, -1},
      {"", false, 0},   {"Applesauce", false, -1}, {"0", false, -1},
  };
  // Each case expects the index of the earliest matching item, or -1. For example, "apr" without
  // case stops at "apricot" (index 1), while "Apr" with case skips it and lands on "Apricot" (2).
  // The empty text matches index 0 of any non-empty list.
  for (const Case& c : cases) EXPECT_EQ(FindFirstStartingWith(items, c.text, c.caseSensitive), c.found) << c.text;
}

TEST(SearchFind, EmptyListIsNotFound) {
  // With no items even the empty text gives -1, so 0 is never returned for an empty list.
  EXPECT_EQ(FindFirstStartingWith({}, "a", false), -1);
  EXPECT_EQ(FindFirstStartingWith({}, "", true), -1);
}

TEST(SearchFind, EveryPrefixOfALongListFindsItsFirstItem) {
  std::vector<std::string> items;
  // Twenty-six capitals, each paired with 'a', 'f', 'k', 'p', 'u' and 'z', give 156 items in
  // ascending byte order.
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'a'; b <= 'z'; b += 5) items.push_back(std::string{a, b, 'x'});
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string two = items[i].substr(0, 2);
    const int first = FindFirstStartingWith(items, two, true);
    ASSERT_GE(first, 0);
    EXPECT_EQ(items[static_cast<size_t>(first)].substr(0, 2), two);
    // The item before the result must not share the prefix, which proves the search returns the
    // first match and not just any match.
    EXPECT_TRUE(first == 0 || items[static_cast<size_t>(first) - 1].substr(0, 2) != two);
  }
}

}  // namespace
}  // namespace controls
