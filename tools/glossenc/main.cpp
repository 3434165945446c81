// glossenc <glossary.txt> <gloss.txt>: codes a text file of glossary entries (one a line,
// 1252: the term, a tab, the definition; terms in ascending order) into the program's
// glossary file. An entry the glossary file cannot give back as written is refused.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/glossary.h"
#include "platform/base/textlines.h"

namespace {

constexpr int kUsage = 2;
constexpr int kFailed = 1;

// The entries of the source text; throws on a line that has no tab.
std::vector<app::GlossaryEntry> ReadEntries(const std::string& text) {
  std::vector<app::GlossaryEntry> entries;
  int number = 0;
  for (const std::string& line : platform::SplitTextLines(text)) {
    ++number;
    if (line.empty()) continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos)
      throw app::EGlossaryNotStorable("line " + std::to_string(number) + " has no tab between term and definition");
    entries.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: glossenc <glossary.txt> <gloss.txt>\n");
    return kUsage;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "glossenc: cannot read %s\n", argv[1]);
    return kFailed;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    const std::string coded = app::EncodeGlossary(ReadEntries(text));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << coded;
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "glossenc: %s\n", e.what());
    std::remove(argv[2]);
    return kFailed;
  }
  return 0;
}
