// Fuzz target: a main dictionary file of any content is opened and searched; it may
// be refused with the engine's exceptions but must never crash, hang or read stray memory.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "spell/dictionary.h"
#include "spell/errors.h"
#include "tests/fuzz_scratch.h"

namespace {

std::string ScratchFile() { return fuzzing::RunFolder() + "/FUZZ.DCT"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ScratchFile();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    spell::TDictionary dict;
    dict.OpenDictionaryFile(path);
    for (const char* w : {"cook", "a", "cookie's", "zzzz", "caf\x82"}) dict.IsWord(w);
    dict.Suggest("cokie", 5);
    dict.Suggest("aeiouaeiouaeiouaeiou", 5);
    dict.WordsWithPrefix("c", 20);
    dict.WordsWithPrefix("", 20);
  } catch (const spell::TEDictionaryCorrupt&) {
  } catch (const spell::EInOutError&) {
  } catch (const spell::EFOpenError&) {
  }
  return 0;
}
