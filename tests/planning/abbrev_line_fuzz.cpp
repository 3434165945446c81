// Any bytes as one line of the USDA table: splitting and parsing in every layout must
// neither crash nor read out of bounds, and a parsed item must survive its stored image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "planning/usda_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  planning::SplitAbbrevLine(line);
  for (int count : {38, 51, 53}) {
    std::string error;
    if (auto rec = planning::ParseAbbrevLine(line, *planning::FindUsdaLayout(count), error)) {
      planning::NutrientImage image = planning::EncodeNutrient(*rec);
      if (planning::EncodeNutrient(planning::DecodeNutrient(image.data())) != image)
        __builtin_trap();
    }
  }
  return 0;
}
