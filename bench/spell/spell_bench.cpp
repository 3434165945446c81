// spell_bench [cases]: the spelling engine against hunspell (en_US), both in-process.
//
// Equal work:
//  - hunspell is called through its library in this process (Hunspell_spell and
//    Hunspell_suggest), not as a program behind a pipe; it is a benchmark peer only.
//  - The words looked up are ones neither dictionary was built from: every word of the
//    shared recipe files (runs of ASCII letters, in order, repeats kept, as a checker
//    meets them in text) and every misspelling and correction of codespell's list. Each
//    side gets them already in its own encoding (CP437 for ours, UTF-8 for hunspell), so
//    only the look-ups are timed; the figure is the median of five passes.
//  - Suggestions: an evenly spread sample of codespell's misspellings (default 1000),
//    with no cap on either side (ours is asked for as many as its list holds, 255;
//    hunspell gives all it finds), scored as the quality test scores them.
#include <hunspell/hunspell.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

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

// The median time of `passes` runs of `run`.
template <typename Run>
double MedianSeconds(Run run) {
  std::vector<double> times;
  for (int i = 0; i < kPasses; ++i) {
    const auto started = Clock::now();
    run();
    times.push_back(Seconds(started));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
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

}  // namespace

int main(int argc, char** argv) {
  try {
    const size_t sample = argc > 1 ? std::stoul(argv[1]) : 1000;
    const std::string dictionary = spell_test::BuiltDictionary();
    const std::string codespell = spell_test::CodespellDictionary();
    if (dictionary.empty() || codespell.empty() || !std::filesystem::exists(kHunspellDic)) {
      std::fprintf(stderr,
                   "spell_bench: VELLDICT.DCT, codespell's dictionary.txt or hunspell's en_US is missing\n");
      return 1;
    }
    spell::TDictionary dict;
    dict.OpenDictionaryFile(dictionary);
    Hunspell peer;
    auto accepts = [&](const std::string& w) { return dict.IsWord(platform::Cp1252ToCp437(w)); };

    // The same words for both, each in its own encoding (UTF-8 text, ASCII for the most part).
    std::vector<std::string> lookups = RecipeWords(BRIMVALE_SHARED_DATA "/recipes");
    const size_t fromRecipes = lookups.size();
    const auto all = spell_test::ReadCodespellList(codespell);
    for (const auto& c : all) {
      lookups.push_back(c.wrong);
      for (const std::string& right : c.corrections)
        if (right.find(' ') == std::string::npos) lookups.push_back(right);
    }
    // Words code page 437 cannot hold (a few of codespell's) are left out on both sides.
    std::vector<std::string> ourWords, kept;
    for (const std::string& w : lookups) {
      std::string oem;
      if (!platform::Utf8ToCp437(w, oem)) continue;
      ourWords.push_back(oem);
      kept.push_back(w);
    }
    lookups.swap(kept);

    size_t ourAccepted = 0, peerAccepted = 0;
    const double ourLookup = MedianSeconds([&] {
      ourAccepted = 0;
      for (const std::string& w : ourWords) ourAccepted += dict.IsWord(w);
    });
    const double peerLookup = MedianSeconds([&] {
      peerAccepted = 0;
      for (const std::string& w : lookups) peerAccepted += peer.Spell(w);
    });

    const auto usable = spell_test::UsableCases(all, accepts);
    const auto cases = spell_test::EveryNth(usable, std::max<size_t>(1, usable.size() / sample));
    size_t ourListed = 0, peerListed = 0;
    auto started = Clock::now();
    const auto ourQuality = spell_test::ScoreSuggestions(cases, [&](const std::string& w) {
      auto list = dict.Suggest(platform::Cp1252ToCp437(w), kUncapped);
      ourListed += list.size();
      return list;
    });
    const double ourSuggest = Seconds(started);
    started = Clock::now();
    const auto peerQuality = spell_test::ScoreSuggestions(cases, [&](const std::string& w) {
      auto list = peer.Suggest(w);
      peerListed += list.size();
      return list;
    });
    const double peerSuggest = Seconds(started);

    const double n = static_cast<double>(lookups.size()), m = static_cast<double>(cases.size());
    std::printf("spelling: %zu look-ups (%zu recipe-file words, %zu from codespell's list), "
                "%zu suggestion cases (of %zu usable codespell misspellings)\n\n",
                lookups.size(), fromRecipes, lookups.size() - fromRecipes, cases.size(), usable.size());
    Row("", "Brimvale", "hunspell", "ratio");
    Row("look-ups per second", Fixed(n / ourLookup, "%.0f"), Fixed(n / peerLookup, "%.0f"),
        Fixed(peerLookup / ourLookup, "%.2fx"));
    Row("words accepted", std::to_string(ourAccepted), std::to_string(peerAccepted), "");
    Row("suggestions, ms a word", Fixed(1000 * ourSuggest / m, "%.3f"), Fixed(1000 * peerSuggest / m, "%.3f"),
        Fixed(peerSuggest / ourSuggest, "%.2fx"));
    Row("suggestions listed, a word", Fixed(double(ourListed) / m, "%.1f"), Fixed(double(peerListed) / m, "%.1f"),
        "");
    Row("correction first", Fixed(100 * ourQuality.FirstShare(), "%.1f%%"),
        Fixed(100 * peerQuality.FirstShare(), "%.1f%%"), "");
    Row("correction within the first five", Fixed(100 * ourQuality.TopFiveShare(), "%.1f%%"),
        Fixed(100 * peerQuality.TopFiveShare(), "%.1f%%"), "");
    std::printf("(ratio: hunspell's time over ours; above 1 means we are faster)\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "spell_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
