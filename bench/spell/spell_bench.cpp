// spell_bench [cases]: the spelling engine against hunspell (en_US), both in-process.
//
// Equal work:
//  - hunspell is called through its library in this process (Hunspell_spell and
//    Hunspell_suggest), not as a program behind a pipe; it is a benchmark peer only.
//  - The words looked up are ones neither dictionary was built from: every word of the
//    shared recipe files (runs of ASCII letters, in order, repeats kept, as a checker
//    meets them in text) and every misspelling and correction of codespell's list. Each
//    side gets them already in its own encoding (CP437 for ours, UTF-8 for hunspell), so
//    only the look-ups are timed; the figure is the median of five passes, the two sides
//    taking turns pass by pass so both see the same load.
//  - Suggestions: the quality cases are chosen with both dictionaries: codespell
//    misspellings that both reject, each keeping only the corrections both accept, so
//    neither side is scored on a word its dictionary lacks. An evenly spread sample of
//    them (default 1000) is asked of both, word by word in turns, with no cap on either
//    side (ours is asked for as many as its list holds, 255; hunspell gives all it finds),
//    and scored as the quality test scores them.
//
// The two word lists differ, so the sides may judge a word differently; what must hold is
// that each side answers every pass alike and that both looked up the same words. The run
// prints how many words the two judge alike and exits with status 1 when a check fails.
#include <hunspell/hunspell.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "spell/dictionary.h"
#include "tests/spell/spell_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPasses = 5;
constexpr int kUncapped = 255;  // the most our suggestion list can hold
constexpr const char* kHunspellAff = "/usr/share/hunspell/en_US.aff";
constexpr const char* kHunspellDic = "/usr/share/hunspell/en_US.dic";

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The words of every file under the shared recipe folder: runs of ASCII letters.
std::vector<std::string> RecipeWords(const std::string& folder) {
  std::vector<std::string> words;
  if (!std::filesystem::is_directory(folder)) return words;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string word;
    for (char c : text.str() + ' ') {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        word += c;
      } else if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    }
  }
  return words;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Pair {
  double ours = 0, peer = 0;
};

// The median time of each side over `kPasses` turns, ours first in each turn; `afterTurn`
// (not timed) follows each turn.
Pair MedianInTurns(const std::function<void()>& ours, const std::function<void()>& peer,
                   const std::function<void()>& afterTurn) {
  std::vector<double> ourTimes, peerTimes;
  for (int i = 0; i < kPasses; ++i) {
    auto started = Clock::now();
    ours();
    ourTimes.push_back(Seconds(started));
    started = Clock::now();
    peer();
    peerTimes.push_back(Seconds(started));
    afterTurn();
  }
  return {Median(ourTimes), Median(peerTimes)};
}

void Row(const char* what, const std::string& ours, const std::string& peer, const std::string& ratio) {
  std::printf("%-34s %14s %14s %10s\n", what, ours.c_str(), peer.c_str(), ratio.c_str());
}

std::string Fixed(double v, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

class Hunspell {
 public:
  Hunspell() : handle_(Hunspell_create(kHunspellAff, kHunspellDic)) {}
  ~Hunspell() { Hunspell_destroy(handle_); }
  bool Spell(const std::string& word) { return Hunspell_spell(handle_, word.c_str()) != 0; }
  std::vector<std::string> Suggest(const std::string& word) {
    char** list = nullptr;
    const int n = Hunspell_suggest(handle_, &list, word.c_str());
    std::vector<std::string> out(list, list + std::max(n, 0));
    Hunspell_free_list(handle_, &list, n);
    return out;
  }

 private:
  Hunhandle* handle_;
};

using Accepts = std::function<bool(const std::string&)>;

// The cases both checkers can be scored on: the misspelling rejected by both, keeping only
// the corrections both accept (a case left with none is dropped).
std::vector<spell_test::MisspellingCase> CasesBothKnow(const std::vector<spell_test::MisspellingCase>& all,
                                                       const Accepts& ours, const Accepts& peer) {
  const Accepts both = [&](const std::string& w) { return ours(w) && peer(w); };
  std::vector<spell_test::MisspellingCase> cases;
  for (const auto& c : spell_test::UsableCases(all, both)) {
    if (ours(c.wrong) || peer(c.wrong)) continue;
    spell_test::MisspellingCase kept{c.wrong, {}};
    for (const std::string& right : c.corrections)
      if (!spell_test::UsableCases({{c.wrong, {right}}}, both).empty()) kept.corrections.push_back(right);
    cases.push_back(std::move(kept));
  }
  return cases;
}

// Fails the run with `message` unless `ok`.
bool failed = false;
void Check(bool ok, const char* message) {
  if (ok) return;
  std::fprintf(stderr, "spell_bench: MISMATCH: %s\n", message);
  failed = true;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const size_t sample = argc > 1 ? std::stoul(argv[1]) : 1000;
    const std::string dictionary = spell_test::BuiltDictionary();
    const std::string codespell = spell_test::CodespellDictionary();
    if (dictionary.empty() || codespell.empty() || !std::filesystem::exists(kHunspellDic)) {
      std::fprintf(stderr, "spell_bench: VELLDICT.DCT, codespell's dictionary.txt or hunspell's en_US is missing\n");
      return 1;
    }
    spell::TDictionary dict;
    dict.OpenDictionaryFile(dictionary);
    Hunspell peer;
    auto ourForm = [](const std::string& utf8) {
      std::string oem;
      return platform::Utf8ToCp437(utf8, oem) ? oem : std::string();
    };
    const Accepts ourAccepts = [&](const std::string& w) {
      const std::string oem = ourForm(w);
      return !oem.empty() && dict.IsWord(oem);
    };
    const Accepts peerAccepts = [&](const std::string& w) { return peer.Spell(w); };

    // The same words for both, each in its own encoding (UTF-8 text, ASCII for the most part).
    std::vector<std::string> lookups = RecipeWords(BRIMVALE_SHARED_DATA "/recipes");
    const size_t fromRecipes = lookups.size();
    if (fromRecipes == 0)
      std::fprintf(stderr, "spell_bench: no recipe files under %s; codespell's words only\n",
                   BRIMVALE_SHARED_DATA "/recipes");
    const auto all = spell_test::ReadCodespellList(codespell);
    for (const auto& c : all) {
      lookups.push_back(c.wrong);
      for (const std::string& right : c.corrections)
        if (right.find(' ') == std::string::npos) lookups.push_back(right);
    }
    // Words code page 437 cannot hold (a few of codespell's) are left out on both sides.
    std::vector<std::string> ourWords, kept;
    for (const std::string& w : lookups) {
      const std::string oem = ourForm(w);
      if (oem.empty()) continue;
      ourWords.push_back(oem);
      kept.push_back(w);
    }
    lookups.swap(kept);
    Check(ourWords.size() == lookups.size(), "the two sides were given different word lists");

    // Each pass records every answer; every pass must answer as the first did.
    std::vector<bool> ourAnswers, peerAnswers, firstOurs, firstPeer;
    bool oursSteady = true, peerSteady = true;
    const Pair lookup = MedianInTurns(
        [&] {
          ourAnswers.assign(ourWords.size(), false);
          for (size_t i = 0; i < ourWords.size(); ++i) ourAnswers[i] = dict.IsWord(ourWords[i]);
        },
        [&] {
          peerAnswers.assign(lookups.size(), false);
          for (size_t i = 0; i < lookups.size(); ++i) peerAnswers[i] = peer.Spell(lookups[i]);
        },
        [&] {
          if (firstOurs.empty()) {
            firstOurs = ourAnswers;
            firstPeer = peerAnswers;
          }
          oursSteady = oursSteady && ourAnswers == firstOurs;
          peerSteady = peerSteady && peerAnswers == firstPeer;
        });
    Check(oursSteady, "our look-ups answered differently from one pass to the next");
    Check(peerSteady, "hunspell's look-ups answered differently from one pass to the next");
    const auto count = [](const std::vector<bool>& v) { return size_t(std::count(v.begin(), v.end(), true)); };
    size_t alike = 0;
    for (size_t i = 0; i < lookups.size(); ++i) alike += ourAnswers[i] == peerAnswers[i];

    const auto usable = CasesBothKnow(all, ourAccepts, peerAccepts);
    Check(!usable.empty(), "no misspelling that both dictionaries can be scored on");
    const auto cases = spell_test::EveryNth(usable, std::max<size_t>(1, usable.size() / sample));
    // Suggestions word by word in turns; each side's lists kept for scoring afterwards.
    std::vector<std::vector<std::string>> ourLists, peerLists;
    double ourSuggest = 0, peerSuggest = 0;
    size_t ourListed = 0, peerListed = 0;
    for (const auto& c : cases) {
      const std::string oem = ourForm(c.wrong);
      auto started = Clock::now();
      std::vector<std::string> list = dict.Suggest(oem, kUncapped);
      ourSuggest += Seconds(started);
      for (std::string& w : list) w = platform::Cp437ToUtf8(w);
      ourListed += list.size();
      ourLists.push_back(std::move(list));
      started = Clock::now();
      peerLists.push_back(peer.Suggest(c.wrong));
      peerSuggest += Seconds(started);
      peerListed += peerLists.back().size();
    }
    size_t next = 0;
    const auto ourQuality = spell_test::ScoreSuggestions(cases, [&](const std::string&) { return ourLists[next++]; });
    next = 0;
    const auto peerQuality = spell_test::ScoreSuggestions(cases, [&](const std::string&) { return peerLists[next++]; });

    const double n = static_cast<double>(lookups.size()), m = static_cast<double>(cases.size());
    std::printf(
        "spelling: %zu look-ups (%zu recipe-file words, %zu from codespell's list), "
        "%zu suggestion cases (of %zu codespell misspellings both dictionaries can be scored on)\n\n",
        lookups.size(), fromRecipes, lookups.size() - fromRecipes, cases.size(), usable.size());
    Row("", "Brimvale", "hunspell", "ratio");
    Row("look-ups per second", Fixed(n / lookup.ours, "%.0f"), Fixed(n / lookup.peer, "%.0f"),
        Fixed(lookup.peer / lookup.ours, "%.2fx"));
    Row("words accepted", std::to_string(count(ourAnswers)), std::to_string(count(peerAnswers)), "");
    Row("words judged alike", Fixed(100 * double(alike) / n, "%.1f%%"), "", "");
    Row("suggestions, ms a word", Fixed(1000 * ourSuggest / m, "%.3f"), Fixed(1000 * peerSuggest / m, "%.3f"),
        Fixed(peerSuggest / ourSuggest, "%.2fx"));
    Row("suggestions listed, a word", Fixed(double(ourListed) / m, "%.1f"), Fixed(double(peerListed) / m, "%.1f"), "");
    Row("correction first", Fixed(100 * ourQuality.FirstShare(), "%.1f%%"),
        Fixed(100 * peerQuality.FirstShare(), "%.1f%%"), "");
    Row("correction within the first five", Fixed(100 * ourQuality.TopFiveShare(), "%.1f%%"),
        Fixed(100 * peerQuality.TopFiveShare(), "%.1f%%"), "");
    std::printf("(ratio: hunspell's time over ours; above 1 means we are faster)\n");
    if (failed) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "spell_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
