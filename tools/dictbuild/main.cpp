// dictbuild OUTPUT LIST...: builds a main spelling dictionary from word lists
// (UTF-8, one word a line) and reports how many words and nodes it holds.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/dictbuild/dctwriter.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dictbuild OUTPUT.DCT WORDLIST...\n");
    return 2;
  }
  try {
    std::vector<std::string> words;
    for (int i = 2; i < argc; ++i) dictbuild::ReadWordList(argv[i], words);
    const auto nodes = dictbuild::BuildNodeTable(words);
    dictbuild::WriteDctFile(argv[1], nodes);
    std::printf("dictbuild: %zu words, %zu nodes -> %s\n", words.size(), nodes.size(), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dictbuild: %s\n", e.what());
    return 1;
  }
  return 0;
}
