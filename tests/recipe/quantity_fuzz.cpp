// Fuzz target: any text through the quantity reader, scaler and shopping sum.
#include <cstddef>
#include <cstdint>
#include <string>

#include "recipe/quantity.h"

// Every setting comes from the input length, so one input exercises several context combinations.
// The only checked property is that a scaled text fits kQuantityTextMax; the other calls need only
// return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size / 2;
  recipe::QuantityContext ctx;
  // Sizes divisible by 30, for example 30 itself, turn on both gallons and #10 cans while turning
  // the U.S. button off.
  ctx.Cvt2Gals = size % 2 == 0;
  ctx.Cvt2Can10 = size % 3 == 0;
  ctx.USButton = size % 5 != 0;
  // (size / 7) % 5 picks the factor; size 28 gives index 4, the largest.
  const double factors[] = {1.0, 2.5, 1.0 / 3, 1e9, 4.5088e33};
  const std::string scaled = recipe::ScaleQuantity(ctx, text, factors[(size / 7) % 5]);
  if (scaled.size() > recipe::kQuantityTextMax) __builtin_trap();
  recipe::ParseQuantity(ctx, text);
  // The halves become the two shop texts; for an odd size the second half is one byte longer,
  // because cut rounds down.
  const std::string a = recipe::FindUnitWord(ctx, text.substr(0, cut));
  const std::string b = recipe::FindUnitWord(ctx, text.substr(cut));
  recipe::ConvertShopQuantity(ctx, a, b, true);
  recipe::ConvertShopQuantity(ctx, a, b, false);
  return 0;
}
