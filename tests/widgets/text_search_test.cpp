// The editor's search pattern: letter case (1252 rules), whole words, the first and the
// last match inside a range, and patterns a skip table cannot hold.
#include <gtest/gtest.h>

#include "widgets/text_search.h"

namespace widgets {
namespace {

constexpr std::string_view kDelims = " ,.-";

TEST(SearchPattern, CaseWordsAndRanges) {
  const std::string text = "Salt, salted SALT and \xC9t\xE9 \xE9T\xC9";
  size_t at = 0;
  TSearchPattern plain("salt", false, false, kDelims);
  ASSERT_TRUE(plain.Find(text, 0, text.size(), false, at));
  EXPECT_EQ(at, 0u);
  ASSERT_TRUE(plain.Find(text, 1, text.size(), false, at));
  EXPECT_EQ(at, 6u);
  ASSERT_TRUE(plain.Find(text, 0, text.size(), true, at));
  EXPECT_EQ(at, 13u);  // the last one
  EXPECT_FALSE(plain.Find(text, 14, text.size(), false, at));
  EXPECT_FALSE(plain.Find(text, 0, 3, false, at));  // a match must lie wholly inside
  TSearchPattern cased("salt", true, false, kDelims);
  ASSERT_TRUE(cased.Find(text, 0, text.size(), false, at));
  EXPECT_EQ(at, 6u);
  TSearchPattern word("salt", false, true, kDelims);
  ASSERT_TRUE(word.Find(text, 1, text.size(), false, at));
  EXPECT_EQ(at, 13u);  // "salted" is no whole word
  TSearchPattern accented("\xE9t\xE9", false, false, kDelims);  // upper case of 1252 letters
  ASSERT_TRUE(accented.Find(text, 0, text.size(), true, at));
  EXPECT_EQ(at, 26u);
  EXPECT_TRUE(accented.Equals("\xC9T\xC9"));
  EXPECT_FALSE(cased.Equals("SALT"));
}

TEST(SearchPattern, EmptyAndOverlongPatternsFindNothing) {
  size_t at = 0;
  EXPECT_FALSE(TSearchPattern("", false, false, kDelims).Valid());
  TSearchPattern longOne(std::string(256, 'a'), false, false, kDelims);
  EXPECT_FALSE(longOne.Valid());
  EXPECT_FALSE(longOne.Find(std::string(300, 'a'), 0, 300, false, at));
  EXPECT_TRUE(TSearchPattern(std::string(255, 'a'), true, false, kDelims).Find(std::string(300, 'a'), 0, 300, false, at));
}

}  // namespace
}  // namespace widgets
