// Suggestions: phonetic codes, similarity, ranking, split pairs, letter case, prefixes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "spell/dictionary.h"
#include "spell/suggest.h"
#include "tests/spell/spell_test_support.h"

namespace {

using spell::PhoneticCode;
using spell::Similarity;
using Words = std::vector<std::string>;

TEST(PhoneticCode, Table) {
  struct Case { std::string word; bool pad; std::string code; };
  const std::vector<Case> cases = {
      {"a", true, "A000"},
      {"a", false, "A"},
      {"", true, "0000"},
      {"robert", true, "R163"},
      {"Rupert", true, "R163"},
      {"ashcraft", true, "A261"},  // H counts as 2 and merges with S
      {"pfister", true, "P123"},   // the second code is never compared with the first letter
      {"cat", true, "C300"},
      {"caaaate", false, "C3"},
      {"tymczak", true, "T520"},  // vowels vanish before equal codes merge
      {"caf\x82", true, "C100"},            // code page 437 é is a vowel
      {"jalape\xA4o", true, "J415"},        // ñ sounds like N
      {"gar\x87on", true, "G625"},          // ç sounds like C
      {"x'y", false, std::string("X\0", 2)},  // a character outside the alphabet codes as byte 0
  };
  for (const Case& c : cases) EXPECT_EQ(PhoneticCode(c.word, c.pad), c.code) << c.word;
}

TEST(Similarity, GestaltScores) {
  // Figures of the Ratcliff/Obershelp match: 100 * 2 * matched / (length a + length b).
  struct Case { const char* a; const char* b; int score; };
  const std::vector<Case> cases = {
      {"abc", "abc", 100}, {"", "abc", 0},  {"abc", "xyz", 0},
      {"pennsylvania", "pencilvaneya", 66}, {"recieve", "receive", 85}, {"abcd", "bcda", 75},
      {"teh", "the", 66},  {"cokie", "cookie", 90}, {"definately", "definitely", 90},
  };
  for (const Case& c : cases) EXPECT_EQ(Similarity(c.a, c.b), c.score) << c.a << " / " << c.b;
}

TEST(SuggestList, RanksByScoreKeepingArrivalOrderAndLimit) {
  spell::TSuggestList list(3);
  list.AddScored("cookie", "cook");     // 80
  list.AddScored("cookie", "cooker");   // 83
  list.AddScored("cookie", "cookies");  // 92
  list.AddScored("cookie", "rookie");   // 83, after the equal one; "cook" drops out
  list.AddScored("cookie", "zzz");      // 0, the list is full
  EXPECT_EQ(list.Words(), (Words{"cookies", "cooker", "rookie"}));
  EXPECT_EQ(list.Count, 3);
}

class SuggestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = dir_.Path("VELLDICT.DCT");
    spell_test::WriteDictionary(path, {"apple", "pie", "pies", "cat", "cate", "cart", "kat", "caaaate", "coat",
                                       "cot", "cut", "jalapeño", "café", "cook", "cooked", "cookie", "cookies",
                                       "cooking", "cool", "bat", "tab"});
    dict_.OpenDictionaryFile(path);
  }
  Words Suggest(const std::string& oem, int max = 10) { return dict_.Suggest(oem, max); }
  spell_test::ScratchFolder dir_;
  spell::TDictionary dict_;
};

TEST_F(SuggestTest, SplitPairsComeFirst) {
  const Words got = Suggest("applepie");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], "apple pie");
  // Pairs that already fill the list leave out the dictionary search.
  EXPECT_EQ(Suggest("applepies", 1), (Words{"apple pies"}));
  EXPECT_EQ(Suggest("catcat", 1), (Words{"cat cat"}));
}

TEST_F(SuggestTest, OnlySameFirstLetterAndLengthWindow) {
  const Words got = Suggest("cta");
  for (const std::string& w : got) {
    EXPECT_EQ(w[0], 'c') << w;
    EXPECT_LE(w.size(), 5u) << w;
  }
  EXPECT_NE(std::find(got.begin(), got.end(), "cat"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "cate"), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), "kat"), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), "caaaate"), got.end());  // 4 longer
}

TEST_F(SuggestTest, EqualScoresKeepTreeOrder) {
  // "cat", "cot" and "cut" score 66 against "cit", "cate" and "coat" 57.
  EXPECT_EQ(Suggest("cit", 5), (Words{"cat", "cot", "cut", "cate", "coat"}));
  const Words got = Suggest("cit");
  const auto cot = std::find(got.begin(), got.end(), "cot");
  const auto cut = std::find(got.begin(), got.end(), "cut");
  ASSERT_NE(cot, got.end());
  ASSERT_NE(cut, got.end());
  EXPECT_LT(cot, cut);
}

TEST_F(SuggestTest, AccentedWordsAreSuggestedInTheWindowsCodePage) {
  EXPECT_EQ(Suggest("jalapeno", 1), (Words{"jalape\xF1o"}));
  EXPECT_EQ(Suggest("JALAPENO", 1), (Words{"JALAPE\xD1O"}));  // ñ raised to Ñ
  EXPECT_EQ(Suggest("Jalapeno", 1), (Words{"Jalape\xF1o"}));
  EXPECT_EQ(Suggest("caffe", 1), (Words{"caf\xE9"}));
}

TEST_F(SuggestTest, LetterCaseFollowsTheGivenWord) {
  EXPECT_EQ(Suggest("COOKIS", 2), (Words{"COOKIES", "COOKIE"}));
  EXPECT_EQ(Suggest("Cookis", 2), (Words{"Cookies", "Cookie"}));
  EXPECT_EQ(Suggest("cookis", 2), (Words{"cookies", "cookie"}));
}

TEST_F(SuggestTest, UserWordsThatSoundAlikeAreSuggested) {
  dict_.AddWord("cotta");
  const Words got = Suggest("cota");
  EXPECT_NE(std::find(got.begin(), got.end(), "cotta"), got.end());
}

TEST_F(SuggestTest, WordsWithPrefix) {
  EXPECT_EQ(dict_.WordsWithPrefix("cook", 10), (Words{"cooked", "cookie", "cookies", "cooking"}));
  EXPECT_EQ(dict_.WordsWithPrefix("Cook", 2), (Words{"Cooked", "Cookie"}));
  EXPECT_EQ(dict_.WordsWithPrefix("COO", 3), (Words{"COOK", "COOKED", "COOKIE"}));
  EXPECT_EQ(dict_.WordsWithPrefix("caf", 5), (Words{"caf\xE9"}));
  EXPECT_TRUE(dict_.WordsWithPrefix("cookz", 5).empty());
  EXPECT_TRUE(dict_.WordsWithPrefix("cookies", 5).empty());
  EXPECT_TRUE(dict_.WordsWithPrefix("coo", 0).empty());
}

TEST(Suggest, NothingWithoutRoomOrDictionary) {
  spell::TDictionary dict;
  EXPECT_TRUE(dict.Suggest("cokie", 5).empty());
  EXPECT_TRUE(dict.WordsWithPrefix("coo", 5).empty());
  dict.AddWord("cookie");
  EXPECT_EQ(dict.Suggest("cokie", 5), (Words{"cookie"}));  // user words alone
  EXPECT_TRUE(dict.Suggest("cokie", 0).empty());
}

}  // namespace
