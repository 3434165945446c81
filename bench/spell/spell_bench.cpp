// spell_bench [cases]: the spelling engine against hunspell -d en_US on the same words.
// Look-ups: every word of the general word list plus the misspellings; suggestions: an
// evenly spread sample of codespell's misspellings (default 1000), scored as the quality
// test scores them. hunspell runs as a pipe; its start-up time is measured apart and
// taken off.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "spell/dictionary.h"
#include "tests/spell/spell_test_support.h"
#include "tools/dictbuild/dctwriter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs hunspell over the words (one a line, in ispell pipe mode); returns the wall time.
double RunHunspell(const spell_test::ScratchFolder& scratch, const std::vector<std::string>& words, const char* mode,
                   std::string& output) {
  const std::string in = scratch.Path("in.txt"), out = scratch.Path("out.txt");
  {
    std::ofstream f(in);
    for (const std::string& w : words) f << (mode[1] == 'a' ? "^" : "") << w << '\n';
  }
  const std::string command =
      std::string("hunspell -d en_US -i utf-8 ") + mode + " < '" + in + "' > '" + out + "' 2>/dev/null";
  const auto started = Clock::now();
  const int rc = std::system(command.c_str());
  const double seconds = Seconds(started);
  if (rc != 0) throw std::runtime_error("hunspell failed (packages hunspell, hunspell-en-us)");
  std::ifstream f(out);
  std::stringstream text;
  text << f.rdbuf();
  output = text.str();
  return seconds;
}

// Suggestions per input word from "-a" output: "& word n offset: a, b", "# word offset"
// (none) or "*", "+", "-" (accepted), one blank line after each input line.
std::vector<std::vector<std::string>> ParsePipeOutput(const std::string& output) {
  std::vector<std::vector<std::string>> result;
  std::istringstream in(output);
  std::string line;
  std::getline(in, line);  // banner
  std::vector<std::string> current;
  bool seen = false;
  while (std::getline(in, line)) {
    if (line.empty()) {
      if (seen) result.push_back(current);
      current.clear();
      seen = false;
      continue;
    }
    seen = true;
    if (line[0] != '&') continue;
    const auto colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string rest = line.substr(colon + 2);
    size_t start = 0;
    while (start < rest.size()) {
      size_t comma = rest.find(", ", start);
      if (comma == std::string::npos) comma = rest.size();
      current.push_back(rest.substr(start, comma - start));
      start = comma + 2;
    }
  }
  return result;
}

void Row(const char* what, const std::string& ours, const std::string& peer, const std::string& ratio) {
  std::printf("%-34s %14s %14s %10s\n", what, ours.c_str(), peer.c_str(), ratio.c_str());
}

std::string Fixed(double v, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const size_t sample = argc > 1 ? std::stoul(argv[1]) : 1000;
    const std::string dictionary = spell_test::BuiltDictionary();
    const std::string codespell = spell_test::CodespellDictionary();
    if (dictionary.empty() || codespell.empty()) {
      std::fprintf(stderr, "spell_bench: VELLDICT.DCT or codespell's dictionary.txt is missing\n");
      return 1;
    }
    spell::TDictionary dict;
    dict.OpenDictionaryFile(dictionary);
    auto accepts = [&](const std::string& w) { return dict.IsWord(platform::Cp1252ToCp437(w)); };

    // The same words for both: the general list as it stands (UTF-8, ASCII for the most part).
    std::vector<std::string> lookups;
    {
      std::ifstream list(BRIMVALE_WORD_LIST);
      for (std::string line; std::getline(list, line);)
        if (!line.empty()) lookups.push_back(line);
    }
    const auto all = spell_test::ReadCodespellList(codespell);
    const auto usable = spell_test::UsableCases(all, accepts);
    const auto cases = spell_test::EveryNth(usable, std::max<size_t>(1, usable.size() / sample));
    for (const auto& c : all) lookups.push_back(c.wrong);

    // Ours.
    auto started = Clock::now();
    size_t accepted = 0;
    for (const std::string& w : lookups) {
      std::string oem;
      if (platform::Utf8ToCp437(w, oem) && dict.IsWord(oem)) ++accepted;
    }
    const double ourLookup = Seconds(started);
    started = Clock::now();
    const auto ourQuality = spell_test::ScoreSuggestions(
        cases, [&](const std::string& w) { return dict.Suggest(platform::Cp1252ToCp437(w), 5); });
    const double ourSuggest = Seconds(started);

    // hunspell: start-up alone, look-ups ("-l" lists the words it rejects), suggestions.
    spell_test::ScratchFolder scratch;
    std::string output;
    const double startup = RunHunspell(scratch, {}, "-l", output);
    const double peerLookup = RunHunspell(scratch, lookups, "-l", output) - startup;
    size_t rejected = 0;
    for (char c : output) rejected += c == '\n';
    std::vector<std::string> wrongs;
    for (const auto& c : cases) wrongs.push_back(c.wrong);
    const double peerSuggest = RunHunspell(scratch, wrongs, "-a", output) - startup;
    const auto lists = ParsePipeOutput(output);
    if (lists.size() != cases.size()) throw std::runtime_error("hunspell output does not match its input");
    std::map<std::string, std::vector<std::string>> byWord;
    for (size_t i = 0; i < cases.size(); ++i) byWord[cases[i].wrong] = lists[i];
    const auto peerQuality =
        spell_test::ScoreSuggestions(cases, [&](const std::string& w) { return byWord[w]; });

    const double n = static_cast<double>(lookups.size()), m = static_cast<double>(cases.size());
    std::printf("spelling: %zu look-ups, %zu suggestion cases (of %zu usable codespell misspellings)\n",
                lookups.size(), cases.size(), usable.size());
    std::printf("hunspell start-up %.0f ms, taken off its times\n\n", 1000 * startup);
    Row("", "Brimvale", "hunspell", "ratio");
    Row("look-ups per second", Fixed(n / ourLookup, "%.0f"), Fixed(n / peerLookup, "%.0f"),
        Fixed(peerLookup / ourLookup, "%.2fx"));
    Row("words accepted", std::to_string(accepted), std::to_string(lookups.size() - rejected), "");
    Row("suggestions, ms a word", Fixed(1000 * ourSuggest / m, "%.3f"), Fixed(1000 * peerSuggest / m, "%.3f"),
        Fixed(peerSuggest / ourSuggest, "%.2fx"));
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
