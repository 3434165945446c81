// Fuzz target: any bytes as RTF text for the reader. Groups never closed, destinations,
// control words with huge or missing numbers and \u escapes must end cleanly with what
// was read: no crash, no hang, no stray read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reports/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reports::ReadRTF(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
