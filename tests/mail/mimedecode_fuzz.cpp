// Fuzz target: any byte stream decodes without fault, and every part that begins ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "mail/mimedecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mail::TMimeDecode decoder;
  int open = 0;
  size_t bytes = 0;
  decoder.OnPartBegin = [&] { ++open; };
  decoder.OnPartEnd = [&] { open = 0; };
  decoder.OnPartLine = [&](const char*, size_t n, mail::TPartLineEnd) { bytes += n; };
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  decoder.DecodeStream(in);
  if (open != 0 || bytes > size) std::abort();
  return 0;
}
