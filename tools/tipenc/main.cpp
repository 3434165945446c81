// tipenc <tips.txt> <VELLDICT.TIP>: codes a text file of tips (one a line, 1252) into
// the program's tips file. A tip that holds a byte the tips file cannot store is refused.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/tips.h"
#include "platform/base/textlines.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tipenc <tips.txt> <VELLDICT.TIP>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tipenc: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> tips;
  for (const std::string& line : platform::SplitTextLines(text))
    if (!line.empty()) tips.push_back(line);
  try {
    const std::string coded = app::EncodeTipsFile(tips);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << coded;
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tipenc: %s\n", e.what());
    return 1;
  }
  return 0;
}
