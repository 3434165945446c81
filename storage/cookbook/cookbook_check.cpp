// The open's check of a cookbook's indexes (see cookbook_check.h).
#include "storage/cookbook/cookbook_check.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "storage/cookbook/cookbook_state.h"

namespace storage {

namespace {

// Keys 1..3 each hold one entry of every recipe.
constexpr int kKeysOfEveryRecipe = 3;
constexpr uint8_t kUnderEveryKey = (1u << kKeysOfEveryRecipe) - 1;

}  // namespace

bool CookbookIndexesSound(IsamFileBlockPtr fileBlock) {
  // A book of the earlier format gets its index built anew by its conversion; what its
  // keys hold is not held against it.
  if (BTRecordLength(fileBlock) != kCookbookRecordLength) {
    BTCheckFileBlock(fileBlock);
    return IsamStatus.Ok;
  }
  // Per slot, one bit for each of keys 1..3 that lists it.
  std::vector<uint8_t> listedUnder(size_t(std::max(BTSlotCount(fileBlock), 1)), 0);
  BTCheckFileBlock(fileBlock, [&](int keyNr, int32_t ref) {
    if (keyNr > kKeysOfEveryRecipe) return true;
    const uint8_t bit = uint8_t(1u << (keyNr - 1));
    if (listedUnder[size_t(ref)] & bit) return false;
    listedUnder[size_t(ref)] |= bit;
    return true;
  });
  if (!IsamStatus.Ok) return false;
  return std::all_of(listedUnder.begin(), listedUnder.end(),
                     [](uint8_t keys) { return keys == 0 || keys == kUnderEveryKey; });
}

int32_t ListedRecipes(const std::string& name) {
  const std::vector<int32_t> counts = BTStoredKeyCounts(name, kKeysOfEveryRecipe);
  for (size_t i = 0; i < counts.size(); ++i)
    for (size_t j = i + 1; j < counts.size(); ++j)
      if (counts[i] == counts[j] && counts[i] >= 0) return counts[i];
  return -1;
}

}  // namespace storage
