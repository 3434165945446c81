// The word scanner over a string buffer.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/dialogs.h"
#include "spell/buffer.h"

namespace {

using spell::TPCharBuffer;
using Words = std::vector<std::string>;

// Stops at the first empty word, which marks both the end of the text and an aborted scan.
Words Scan(TPCharBuffer& buffer) {
  Words words;
  for (std::string w = buffer.GetNextWord(); !w.empty(); w = buffer.GetNextWord()) words.push_back(w);
  return words;
}

// SupportHTML is set before the first GetNextWord call, so tag skipping applies to the whole scan.
Words Scan(const std::string& text, bool html) {
  TPCharBuffer buffer(text);
  buffer.SupportHTML = html;
  return Scan(buffer);
}

// These cases pin down the scanner's rules. Apostrophes stay part of a word. Hyphens and 0xA6
// split words, while 0x82 and 0x8A count as letters and digits are word characters. With HTML on,
// text inside <...> is skipped and an unclosed tag swallows the rest. An embedded NUL ends the
// text.
TEST(WordScanner, SplitsTextIntoWords) {
  struct Case { std::string text; bool html; Words words; };
  const std::vector<Case> cases = {
      {"", false, {}},
      {" \r\n,.;", false, {}},
      {"Hello, world!", false, {"Hello", "world"}},
      {"don't  'tis cooks'", false, {"don't", "'tis", "cooks'"}},
      {"stir-fry 350F 2x", false, {"stir", "fry", "350F", "2x"}},
      {"caf\x82 cr\x8Ame", false, {"caf\x82", "cr\x8Ame"}},  // code page 437 letters
      {"a\xA6z", false, {"a", "z"}},                           // 0xA6 separates
      {"<b>bold</b> text", true, {"bold", "text"}},
      {"<b>bold</b> text", false, {"b", "bold", "b", "text"}},
      {"x <a href='y'>link", true, {"x", "link"}},
      {"before <unclosed tag", true, {"before"}},
      {"3 < 4 and 5 > 2", false, {"3", "4", "and", "5", "2"}},
      {std::string("one\0two", 7), false, {"one"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.text, c.html), c.words) << c.text;
}

// Positions count from 1, and WordEnd is one past the last character: "add" is 1..4. TextLength is
// one more than the 13 characters.
TEST(WordScanner, PositionsAndNumbers) {
  const std::string text = "add 250 grams";
  TPCharBuffer buffer(text);
  EXPECT_EQ(buffer.TextLength, 14);
  EXPECT_EQ(buffer.GetNextWord(), "add");
  EXPECT_EQ(buffer.WordStart, 1);
  EXPECT_EQ(buffer.WordEnd, 4);
  EXPECT_FALSE(buffer.IsNumber);
  EXPECT_EQ(buffer.GetNextWord(), "250");
  EXPECT_TRUE(buffer.IsNumber);
  EXPECT_EQ(buffer.WordStart, 5);
  EXPECT_EQ(buffer.GetNextWord(), "grams");
  EXPECT_EQ(buffer.WordEnd, 14);
  EXPECT_EQ(buffer.GetNextWord(), "");
  // Back into the middle of the last word, then to its start.
  buffer.Position = 12;
  buffer.MoveToWordStart();
  EXPECT_EQ(buffer.Position, 9);
  EXPECT_EQ(buffer.GetNextWord(), "grams");
}

// A 49-character word is still accepted and a 50-character one is invalid. The scan stops before
// returning it, sets Aborted and passes the whole word to OnAbort.
TEST(WordScanner, AnInvalidWordEndsTheScan) {
  const std::string text = "ok " + std::string(49, 'x') + " " + std::string(50, 'y') + " fine end";
  TPCharBuffer buffer(text);
  std::vector<std::string> told;
  buffer.OnAbort = [&](const std::string& message) { told.push_back(message); };
  EXPECT_EQ(Scan(buffer), (Words{"ok", std::string(49, 'x')}));
  EXPECT_TRUE(buffer.Aborted);
  EXPECT_EQ(buffer.GetNextWord(), "");  // and stays ended
  EXPECT_EQ(told, (Words{"Aborting spell check (Invalid word): \r" + std::string(50, 'y')}));
  // A new scan from the start goes as far again.
  buffer.Reset();
  buffer.LoadText();
  EXPECT_FALSE(buffer.Aborted);
  EXPECT_EQ(Scan(buffer).size(), 2u);
  EXPECT_EQ(told.size(), 2u);

  // Without a handler the message is a message box, a pasted run cut short in it.
  const std::string pasted = "a " + std::string(300, 'z') + " b";
  // With no OnAbort set, the message goes to a message box, with the word cut to 60 characters
  // plus "...".
  platform::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Aborting spell check (Invalid word): \r" + std::string(60, 'z') + "...",
                        platform::DialogResult::OK);
  TPCharBuffer plain(pasted);
  EXPECT_EQ(Scan(plain), (Words{"a"}));
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

// The buffer reads its text again on every load, so it takes no temporary text that
// would be gone by then.
static_assert(std::is_constructible_v<TPCharBuffer, const std::string&>);
static_assert(!std::is_constructible_v<TPCharBuffer, std::string&&>);
static_assert(!std::is_constructible_v<TPCharBuffer, const char*>);

// 10000 copies of "pepper " plus "last" make 70004 characters, and every word is returned, the
// last included.
TEST(WordScanner, TextLongerThanTheDefaultBufferIsScannedWhole) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "pepper ";
  text += "last";
  TPCharBuffer buffer(text);
  const Words words = Scan(buffer);
  ASSERT_EQ(words.size(), 10001u);
  EXPECT_EQ(words.back(), "last");
}

// The count includes the number "2", giving 7. Salt, salt and SALT count as one distinct word,
// giving 5.
TEST(WordScanner, CountsWordsAndDistinctWords) {
  const std::string text = "Salt salt SALT, pepper and 2 eggs";
  TPCharBuffer buffer(text);
  int32_t words = -1, unique = -1;
  buffer.CountWords(words, unique);
  EXPECT_EQ(words, 7);
  EXPECT_EQ(unique, 5);
  int calls = 0;
  // Returning false on the third progress call stops the count, and both totals are left at 0.
  buffer.OnCountProgress = [&](int32_t, int32_t) { return ++calls < 3; };
  buffer.CountWords(words, unique);
  EXPECT_EQ(words, 0);
  EXPECT_EQ(unique, 0);
  EXPECT_EQ(calls, 3);

  const std::string empty;
  // Empty text with no progress handler still yields zero for both counts.
  TPCharBuffer none(empty);
  none.OnCountProgress = nullptr;
  none.CountWords(words, unique);
  EXPECT_EQ(words, 0);
  EXPECT_EQ(unique, 0);
}

}  // namespace
