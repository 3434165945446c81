// Fuzz target: any bytes as the user dictionary and as the exclusion list, the word lists
// the spelling engine reads beside its main dictionary. Words are looked up, added and
// the user dictionary saved and opened again: the same words must come back.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "spell/dictionary.h"
#include "spell/errors.h"
#include "tests/fuzz_scratch.h"

namespace {

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string userFile = fuzzing::RunFolder() + "/FUZZ.DIC";
  const std::string exclusions = fuzzing::RunFolder() + "/FUZZ.EXC";
  WriteFile(userFile, data, size);
  WriteFile(exclusions, data, size);
  try {
    spell::TDictionary dict;
    dict.OpenUserDictionary(userFile);
    dict.SetExclusionList(exclusions);
    for (const char* w : {"cook", "a", "cookie's", "caf\x82", ""}) dict.IsWord(w);
    dict.AddWord("brimvale");
    const auto words = dict.UserWords;
    dict.SaveUserDictionary();
    dict.UserWords.clear();
    dict.OpenUserDictionary(userFile);
    if (dict.UserWords != words) __builtin_trap();
  } catch (const spell::EInOutError&) {
  } catch (const spell::EFOpenError&) {
  }
  return 0;
}
