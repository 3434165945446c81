// Fuzz target: any bytes as a cookbook's information file. Reading gives notes and a
// heading; saving them and reading again must give the same.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "storage/cookbook/cookbook_info.h"
#include "tests/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string book = fuzzing::RunFolder() + "/FUZZ.RWZ";
  std::ofstream(storage::CookbookInfoFileName(book), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const storage::CookbookInfo read = storage::LoadCookbookInfo(book);
  storage::ReadThirdKeyHeading(book);
  if (!storage::SaveCookbookInfo(book, read.Notes, read.Heading)) __builtin_trap();
  const storage::CookbookInfo again = storage::LoadCookbookInfo(book);
  if (again.Notes != read.Notes || again.Heading != storage::FitThirdKeyHeading(read.Heading)) __builtin_trap();
  return 0;
}
