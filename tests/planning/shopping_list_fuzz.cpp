// Fuzz target: any bytes as a shopping list file. It opens as lines; saving those lines
// and opening the file again must give the same lines.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "planning/shopping_file.h"
#include "tests/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = fuzzing::RunFolder() + "/FUZZ.SHP";
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  std::vector<std::string> lines;
  if (!planning::LoadShopList(name, lines)) __builtin_trap();
  if (!planning::SaveShopList(name, lines)) __builtin_trap();
  std::vector<std::string> again;
  if (!planning::LoadShopList(name, again) || again != lines) __builtin_trap();
  return 0;
}
