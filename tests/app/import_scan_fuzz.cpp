// Fuzz target: any bytes as a file offered for import. The pre-scan looks for a format's
// marker; a file it calls a saved mail is decoded and scanned again, and the decoded text
// is never taken for a mail a second time.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/import_file.h"
#include "tests/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzzing::RunFolder() + "/FUZZ.TXT";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  const app::ImportScan scan = app::ScanImportFile(file);
  if (scan == app::ImportScan::CannotOpen) __builtin_trap();
  if (scan != app::ImportScan::Mail) return 0;
  const std::string decoded = app::DecodedMailName(file);
  if (!app::DecodeMailFile(file, decoded).empty()) return 0;
  const app::ImportScan again = app::ScanImportFile(decoded, false);
  if (again == app::ImportScan::Mail || again == app::ImportScan::CannotOpen) __builtin_trap();
  return 0;
}
