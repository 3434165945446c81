// Helpers of the spelling tests: scratch folders, dictionary files built from word
// lists or written node by node, and the paths of the built dictionary and of the
// misspelling list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace spell_test {

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// A dictionary file made from words (UTF-8) by the dictionary builder.
void WriteDictionary(const std::string& path, const std::vector<std::string>& words);
// A dictionary file holding exactly these nodes (node 1 first).
void WriteNodes(const std::string& path, const std::vector<uint32_t>& nodes);
// The dictionary built from the real word lists, "" when the build made none.
std::string BuiltDictionary();

struct MisspellingCase {
  std::string wrong;
  std::vector<std::string> corrections;
};
// The misspelling list of the codespell package, "" when it is not installed.
std::string CodespellDictionary();
std::vector<MisspellingCase> ReadCodespellList(const std::string& path);

// The cases whose misspelling `accepts` rejects while it accepts one of the corrections
// (a correction of two words when it accepts both).
std::vector<MisspellingCase> UsableCases(const std::vector<MisspellingCase>& all,
                                         const std::function<bool(const std::string&)>& accepts);

struct Quality {
  size_t cases = 0;
  size_t first = 0;    // a correction is the first suggestion
  size_t topFive = 0;  // a correction is among the first five
  double FirstShare() const { return cases ? double(first) / double(cases) : 0; }
  double TopFiveShare() const { return cases ? double(topFive) / double(cases) : 0; }
};
// Scores the suggestion lists (letter case ignored) that `suggest` gives for each case.
Quality ScoreSuggestions(const std::vector<MisspellingCase>& cases,
                         const std::function<std::vector<std::string>(const std::string&)>& suggest);
// Every n-th case, for slow builds.
std::vector<MisspellingCase> EveryNth(const std::vector<MisspellingCase>& cases, size_t n);

}  // namespace spell_test
