// Suggestion quality on a real misspelling list: the share of cases whose correction
// comes first and within the first five, held from falling below the measured figures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "platform/base/codepage.h"
#include "spell/dictionary.h"
#include "tests/spell/spell_test_support.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define SPELL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPELL_SANITIZED 1
#endif
#endif

// Figures measured with VELLDICT.DCT built from wamerican 2020.12.07 and codespell 2.2.2.
#ifdef SPELL_SANITIZED
constexpr size_t kSampleStep = 10;  // sanitizer builds score every tenth case
constexpr double kMinFirstShare = 0.600;
constexpr double kMinTopFiveShare = 0.751;
#else
constexpr size_t kSampleStep = 1;
constexpr double kMinFirstShare = 0.607;
constexpr double kMinTopFiveShare = 0.759;
#endif

TEST(SuggestionQuality, CodespellMisspellings) {
  const std::string dictionary = spell_test::BuiltDictionary();
  ASSERT_FALSE(dictionary.empty()) << "VELLDICT.DCT was not built (package wamerican missing?)";
  const std::string list = spell_test::CodespellDictionary();
  ASSERT_FALSE(list.empty()) << "codespell's dictionary.txt not found (package codespell missing?)";

  spell::TDictionary dict;
  dict.OpenDictionaryFile(dictionary);
  auto accepts = [&](const std::string& w) { return dict.IsWord(platform::Cp1252ToCp437(w)); };
  const auto all = spell_test::ReadCodespellList(list);
  const auto cases = spell_test::EveryNth(spell_test::UsableCases(all, accepts), kSampleStep);
  ASSERT_GT(cases.size(), 1000u);

  const auto started = std::chrono::steady_clock::now();
  const spell_test::Quality q = spell_test::ScoreSuggestions(cases, [&](const std::string& w) {
    return dict.Suggest(platform::Cp1252ToCp437(w), 5);
  });
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("codespell cases: %zu of %zu (every %zu-th usable one)\n", q.cases, all.size(), kSampleStep);
  std::printf("correction first: %.2f%%   within the first five: %.2f%%   (%.2f ms a word)\n",
              100 * q.FirstShare(), 100 * q.TopFiveShare(), 1000 * seconds / double(q.cases));
  EXPECT_GE(q.FirstShare(), kMinFirstShare);
  EXPECT_GE(q.TopFiveShare(), kMinTopFiveShare);
}

}  // namespace
