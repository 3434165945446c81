// Fuzz target: the layout parser takes any bytes and either parses them or throws
// EFormLayoutError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ui/form_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    platform::ParseFormLayout(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const platform::EFormLayoutError&) {
  }
  return 0;
}
