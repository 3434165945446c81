// Fuzzes the readers of stored recipes: the stored form (unpacked, and its header read in
// place) and the earlier-format converter.
// The first byte picks the reader; the rest is the record as fetched from the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/recipe_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<uint8_t> record(data + 1, data + size);  // exactly the bytes fetched
  if (data[0] & 1) {
    storage::TRecipeRec r;
    const bool unpacked = storage::UnpackRecipeRecord(record.data(), record.size(), r);
    if (record.size() >= size_t(storage::kRecipeHeaderSize)) {
      // The header read in place must agree with the unpacked recipe.
      const storage::RecipeHeaderView h = storage::StoredRecipeHeader(record.data());
      if (storage::StoredRecipeUnpacks(record.data()) != unpacked) __builtin_trap();
      if (unpacked && (h.RecipeName != r.RecipeName.view() || h.Servings != r.Servings.view() ||
                       h.PrepTime != r.PrepTime.view() || h.DateAdded != r.DateAdded))
        __builtin_trap();
    }
    if (unpacked) {
      storage::TPackedRecipeRec packed;
      r.IngCount = uint16_t(storage::CountIngredientLines(r));
      if (storage::RecipeFitError(r).empty()) storage::PackRecipeRecord(r, packed);
    }
  } else if (!record.empty() && record.size() <= 65535) {
    std::vector<uint8_t> out(13000);
    uint16_t length = uint16_t(record.size());
    if (storage::ConvertRecipeRecord(record.data(), out.data(), length, uint32_t(out.size()))) {
      storage::TRecipeRec r;
      if (length > out.size() || !storage::UnpackRecipeRecord(out.data(), length, r)) __builtin_trap();
    }
  }
  return 0;
}
