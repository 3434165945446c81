// Feeds any bytes to the bitmap decoder: it must refuse or decode, never read out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "controls/draw_metrics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pixels = controls::DecodeDib(std::span<const unsigned char>(data, size));
  (void)pixels;
  return 0;
}
