// The dictionary builder, and the dictionary it built from the real word lists.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "spell/dctfile.h"
#include "spell/dictionary.h"
#include "tests/spell/spell_test_support.h"
#include "tools/dictbuild/dctwriter.h"

namespace {

using dictbuild::WordVerdict;

// JudgeWord lowers kept words and converts them from UTF-8 to code page 437, so "Émile" becomes
// byte 0x82 followed by "mile". Only "a" and "I" survive as single letters, and a hyphenated word
// gets the same verdict as one with a character outside the code page.
TEST(DictBuild, JudgesWordListLines) {
  struct Case { std::string line; WordVerdict verdict; std::string word; };
  const std::vector<Case> cases = {
      {"Cook", WordVerdict::kKeep, "cook"},
      {"cook's\r", WordVerdict::kPossessive, ""},
      {"a", WordVerdict::kKeep, "a"},
      {"I", WordVerdict::kKeep, "i"},
      {"b", WordVerdict::kSingleLetter, ""},
      {"NASA", WordVerdict::kAcronym, ""},
      {"o'clock", WordVerdict::kKeep, "o'clock"},
      {"Émile", WordVerdict::kKeep, "\x82mile"},
      {"jalapeño", WordVerdict::kKeep, "jalape\xA4o"},
      {"Ångström", WordVerdict::kKeep, "\x86ngstr\x94m"},
      {"œuvre", WordVerdict::kNotInCodePage, ""},
      {"half-baked", WordVerdict::kNotInCodePage, ""},
      {std::string(50, 'q'), WordVerdict::kTooLong, ""},
      {"# comment", WordVerdict::kEmpty, ""},
      {"  ", WordVerdict::kEmpty, ""},
  };
  for (const Case& c : cases) {
    std::string word;
    EXPECT_EQ(dictbuild::JudgeWord(c.line, word), c.verdict) << c.line;
    // Only kept words are compared; what JudgeWord leaves in word for the other verdicts is not
    // checked.
    if (c.verdict == WordVerdict::kKeep) {
      EXPECT_EQ(word, c.word) << c.line;
    }
  }
}

TEST(DictBuild, IdenticalSiblingListsAreShared) {
  // b, c, r share the list "a", which shares "t", which shares "s".
  EXPECT_EQ(dictbuild::BuildNodeTable({"bats", "cats", "rats", "cats"}).size(), 6u);
  // An empty word list is an error, not an empty table.
  EXPECT_THROW(dictbuild::BuildNodeTable({}), std::runtime_error);
}

// The source lists, judged as the build judged them.
std::vector<std::string> SourceWords() {
  std::vector<std::string> words;
  // ReadWordList appends, so the cooking list follows the main one in a single vector.
  dictbuild::ReadWordList(BRIMVALE_WORD_LIST, words);
  dictbuild::ReadWordList(std::string(BRIMVALE_SOURCE_DIR) + "/resources/words/cooking.txt", words);
  return words;
}

TEST(BuiltDictionary, AcceptsEverySourceWordAndNoProperPrefix) {
  const std::string path = spell_test::BuiltDictionary();
  // An empty path means the build made no dictionary; the test then fails instead of passing with
  // nothing checked.
  ASSERT_FALSE(path.empty()) << "VELLDICT.DCT was not built (package wamerican missing?)";
  const std::vector<std::string> words = SourceWords();
  ASSERT_GT(words.size(), 50000u);
  const std::set<std::string> known(words.begin(), words.end());
  spell::TDCTFile file(path);
  size_t prefixes = 0;
  for (const std::string& w : words) {
    ASSERT_TRUE(file.Contains(w)) << w;
    for (size_t n = 1; n < w.size(); ++n) {
      const std::string p = w.substr(0, n);
      if (known.count(p)) continue;
      ++prefixes;
      ASSERT_FALSE(file.Contains(p)) << p;
    }
  }
  // This shows that the prefix check ran on many strings and was not skipped for want of prefixes.
  EXPECT_GT(prefixes, 100000u);
}

TEST(BuiltDictionary, KnowsCookingWordsAndPossessivesButNoAcronyms) {
  const std::string path = spell_test::BuiltDictionary();
  ASSERT_FALSE(path.empty()) << "VELLDICT.DCT was not built (package wamerican missing?)";
  spell::TDictionary dict;
  dict.OpenDictionaryFile(path);
  // The test words are written in code page 1252 and converted to 437 before the look-up, the form
  // that JudgeWord gives.
  auto isWord = [&](const std::string& ansi) { return dict.IsWord(platform::Cp1252ToCp437(ansi)); };
  for (const char* w : {"saute", "saut\xE9", "jalape\xF1o", "jalapeno", "cr\xE8me", "fra\xEE" "che", "marinara",
                        "teriyaki", "quinoa", "chipotle", "Quinoa's", "cook's", "Paris", "a", "I", "recipe"})
    EXPECT_TRUE(isWord(w)) << w;
  // "cooks'" shows that an apostrophe after the s is not accepted, and "b" and "NASA" show that
  // single letters and acronyms were kept out of the build.
  for (const char* w : {"NASA", "recipie", "b", "cooks'", "teh"}) EXPECT_FALSE(isWord(w)) << w;
}

}  // namespace
