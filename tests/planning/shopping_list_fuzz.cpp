// Fuzz target: any bytes as a shopping list file. It opens as lines, or is refused as no
// text; saving those lines and opening the file again gives as many lines, and from then
// on the same ones (a saved line that happens to read as UTF-8 is taken as such once).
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
  using planning::ShopListRead;
  std::vector<std::string> lines;
  const ShopListRead read = planning::LoadShopList(name, lines);
  if (read == ShopListRead::NotText) return 0;
  if (read != ShopListRead::Read) __builtin_trap();
  std::vector<std::string> again, settled;
  if (!planning::SaveShopList(name, lines)) __builtin_trap();
  if (planning::LoadShopList(name, again) != ShopListRead::Read || again.size() != lines.size()) __builtin_trap();
  if (!planning::SaveShopList(name, again)) __builtin_trap();
  if (planning::LoadShopList(name, settled) != ShopListRead::Read || settled != again) __builtin_trap();
  return 0;
}
