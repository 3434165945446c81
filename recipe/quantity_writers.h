// Writing amounts back as kitchen text: whole numbers with the nearest kitchen fraction,
// U.S. volumes in #10 cans, gallons, quarts, cups, tablespoons and teaspoons, metric
// volumes in liters and milliliters, weights in pounds and ounces or kilos and grams,
// and counted items with a plural ending.
//
// Each measure writer first multiplies its argument by `MeasureFactor`, keeps the product
// (as a 6-byte real) in `MeasureAmount` and its base unit in `MeasureUnit`, then writes.
// Results carry no leading or trailing blanks.
#pragma once

#include <string>

#include "recipe/quantity_context.h"

namespace recipe {

// Whole part and the nearest kitchen fraction: 2.5 "2 1/2", 0.3 "1/4", 2.96 "3".
std::string FormatFraction(double x);

std::string FormatUSVolume(QuantityContext& ctx, double teaspoons);      // "Tsp"
std::string FormatMetricVolume(QuantityContext& ctx, double milliliters);  // "Mil"
std::string FormatUSWeight(QuantityContext& ctx, double ounces);          // "Oz"
std::string FormatMetricWeight(QuantityContext& ctx, double grams);       // "Oz", in grams
// The count with `MeasureWords` behind it, in the plural where that applies.
std::string FormatCountItem(QuantityContext& ctx, double count);          // "Unk"

}  // namespace recipe
