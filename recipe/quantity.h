// Ingredient quantities: scaling a quantity text between servings and measure systems,
// and adding two quantity texts for the shopping list.
//
// The editor, the importers and printing call `ScaleQuantity`; nutrition calls it with
// the factor 1 to read `MeasureAmount` and `MeasureUnit`; the shopping list passes
// quantities through `FindUnitWord` and adds them with `ConvertShopQuantity`.
#pragma once

#include <string>
#include <string_view>

#include "recipe/quantity_context.h"
#include "recipe/quantity_reader.h"
#include "recipe/quantity_writers.h"

namespace recipe {

// At most this many characters come back from `ScaleQuantity` (a quantity field).
inline constexpr std::size_t kQuantityTextMax = 25;

// The quantity multiplied by `factor` and written again in kitchen units of the chosen
// system, with its "(...)" note behind it, cased by Caps Lock / capitalise-words / lower
// case. A text without a unit word is a count ("2 eggs"); one holding "TO TASTE" stays as
// it is. Every "+" part is added; parts that cannot be added (a volume and a weight, or
// counted items) are each scaled and joined with "+". Leaves `MeasureAmount`,
// `MeasureUnit` (of the first part when parts stay apart), `MeasureFactor`, `USMeasures`.
std::string ScaleQuantity(QuantityContext& ctx, std::string_view text, double factor);

// The sum of two quantity texts, or an empty text when they cannot be combined (a count
// and a measure, a volume and a weight, an amount not above 0). Two counts are added and
// written with the second text's words. `formatted` false gives the sum in base units
// ("54 Tsp", "250 Ml", "9 Oz", "300 Gr"); true writes it in kitchen units. The system of
// the last unit word read decides the units written. The first text's note is kept.
std::string ConvertShopQuantity(QuantityContext& ctx, std::string_view first,
                                std::string_view second, bool formatted);

// The quantity trimmed and upper-cased with "FL OZ" written "FL"; a quantity of several
// measures that add up is merged into their sum in base units ("1 CUP+2 TBL" gives
// "54 Tsp"), its note kept.
std::string FindUnitWord(QuantityContext& ctx, std::string_view text);

}  // namespace recipe
