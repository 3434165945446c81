/*
 * Backs the spelling tests with a scratch folder made by mkdtemp and removed with its object, raw
 * file reads and writes, and dictionary files built either from words through the dictionary
 * builder or from a raw node image. It also finds the built dictionary and the codespell
 * misspelling list. The misspelling helpers form a chain: ReadCodespellList parses the list,
 * UsableCases keeps the cases a checker can judge, EveryNth thins them, and ScoreSuggestions
 * counts where a correction lands among the suggestions.
 */
#include "tests/spell/spell_test_support.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "spell/oemtext.h"
#include "tools/dictbuild/dctwriter.h"

namespace spell_test {

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "spelltest.XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so the string must be writable; a failure throws so that
  // no test runs without its folder.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // Owner rights are added back first so that a folder left unwritable can still be emptied; the
  // error_code overloads keep the destructor from throwing, and any failure is ignored.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream is checked after the write, so a file that could not be opened or written throws.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteDictionary(const std::string& path, const std::vector<std::string>& words) {
  std::vector<std::string> kept;
  std::string word;
  for (const std::string& w : words)
    if (dictbuild::JudgeWord(w, word) == dictbuild::WordVerdict::kKeep) kept.push_back(word);
  // BuildNodeTable throws std::runtime_error on an empty list, so a call whose words are all
  // dropped throws too.
  dictbuild::WriteDctFile(path, dictbuild::BuildNodeTable(kept));
}

void WriteNodes(const std::string& path, const std::vector<uint32_t>& nodes) {
  WriteFile(path, dictbuild::DctImage(nodes));
}

std::string BuiltDictionary() {
  const std::string path = std::string(BRIMVALE_BINARY_DIR) + "/data/VELLDICT.DCT";
  return std::filesystem::exists(path) ? path : std::string();
}

std::string CodespellDictionary() {
  for (const char* path : {"/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt",
                           "/usr/share/codespell/dictionary.txt"})
    if (std::filesystem::exists(path)) return path;
  return {};
}

// Lines "wrong->right" or "wrong->one, other," (a trailing comma or a reason after the
// last comma marks entries codespell does not fix on its own; all are misspellings).
std::vector<MisspellingCase> ReadCodespellList(const std::string& path) {
  std::vector<MisspellingCase> cases;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto arrow = line.find("->");
    if (arrow == std::string::npos) continue;
    MisspellingCase c{line.substr(0, arrow), {}};
    std::string rest = line.substr(arrow + 2);
    size_t start = 0;
    // Using <= visits the piece after the last comma: for "teh->the, tea," the pieces are "the", "
    // tea" (trimmed to "tea") and an empty one, which is dropped.
    while (start <= rest.size()) {
      size_t comma = rest.find(',', start);
      if (comma == std::string::npos) comma = rest.size();
      std::string part = rest.substr(start, comma - start);
      while (!part.empty() && part.front() == ' ') part.erase(0, 1);
      while (!part.empty() && (part.back() == ' ' || part.back() == '\r')) part.pop_back();
      if (!part.empty()) c.corrections.push_back(part);
      start = comma + 1;
    }
    if (!c.corrections.empty()) cases.push_back(std::move(c));
  }
  return cases;
}

namespace {

bool AcceptsAll(const std::string& text, const std::function<bool(const std::string&)>& accepts) {
  size_t start = 0;
  while (start < text.size()) {
    size_t blank = text.find(' ', start);
    if (blank == std::string::npos) blank = text.size();
    if (!accepts(text.substr(start, blank - start))) return false;
    start = blank + 1;
  }
  return !text.empty();
}

}  // namespace

std::vector<MisspellingCase> UsableCases(const std::vector<MisspellingCase>& all,
                                         const std::function<bool(const std::string&)>& accepts) {
  std::vector<MisspellingCase> usable;
  for (const MisspellingCase& c : all) {
    // Misspellings of several words, and those the checker already accepts, cannot test it and are
    // skipped.
    if (c.wrong.find(' ') != std::string::npos || accepts(c.wrong)) continue;
    if (std::any_of(c.corrections.begin(), c.corrections.end(),
                    [&](const std::string& r) { return AcceptsAll(r, accepts); }))
      usable.push_back(c);
  }
  return usable;
}

Quality ScoreSuggestions(const std::vector<MisspellingCase>& cases,
                         const std::function<std::vector<std::string>(const std::string&)>& suggest) {
  Quality q;
  for (const MisspellingCase& c : cases) {
    ++q.cases;
    const std::vector<std::string> got = suggest(c.wrong);
    // Only the first five suggestions count; break stops at the first hit, so each case adds at
    // most one to topFive, and a hit in first place is counted in both fields.
    for (size_t i = 0; i < got.size() && i < 5; ++i) {
      const std::string g = spell::LowerAZ(got[i]);
      const bool hit = std::any_of(c.corrections.begin(), c.corrections.end(),
                                   [&](const std::string& r) { return spell::LowerAZ(r) == g; });
      if (!hit) continue;
      if (i == 0) ++q.first;
      ++q.topFive;
      break;
    }
  }
  return q;
}

std::vector<MisspellingCase> EveryNth(const std::vector<MisspellingCase>& cases, size_t n) {
  std::vector<MisspellingCase> out;
  // Takes indexes 0, n, 2n and so on; n must be above zero, or i never advances.
  for (size_t i = 0; i < cases.size(); i += n) out.push_back(cases[i]);
  return out;
}

}  // namespace spell_test
