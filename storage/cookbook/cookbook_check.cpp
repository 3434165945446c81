// The checks of a cookbook's indexes (see cookbook_check.h).
#include "storage/cookbook/cookbook_check.h"

#include <vector>

#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"

namespace storage {

namespace {

// Keys 1..3 each hold one entry of every recipe.
constexpr int kKeysOfEveryRecipe = 3;

}  // namespace

bool CookbookIndexesSound(IsamFileBlockPtr fileBlock) {
  BTCheckFreeChainHead(fileBlock);
  if (!IsamStatus.Ok) return false;
  // A book of the earlier format gets its index built anew by its conversion; what its
  // keys hold is not held against it.
  if (BTRecordLength(fileBlock) != kCookbookRecordLength) return true;
  const int32_t listed = BTUsedKeys(fileBlock, 1);
  for (int k = 2; k <= kKeysOfEveryRecipe; ++k)
    if (BTUsedKeys(fileBlock, k) != listed) return false;
  // Every recipe takes at least one slot.
  if (listed > BTRecordsInUse(fileBlock)) return false;
  // An index put back from an earlier time would hide the recipes added since.
  if (!BTIndexMatchesData(fileBlock)) return false;
  for (int k = 1; k <= kKeysOfEveryRecipe; ++k) {
    BTCheckIndexShape(fileBlock, k);
    if (!IsamStatus.Ok) return false;
  }
  return true;
}

bool UnpacksAsStoredRecipe(const uint8_t* record, uint16_t length, TRecipeRec& recipe) {
  return UnpackRecipeRecord(record, length, recipe) && recipe.FormatLevel == kCurrentFormatLevel;
}

bool EntryLeadsToItsRecipe(int keyNr, const std::string& key, const uint8_t* record, uint16_t length) {
  if (keyNr < 1 || keyNr > kKeysOfEveryRecipe) return true;
  if (record == nullptr) return false;
  static TRecipeRec recipe;  // large: kept off the stack of every row built
  return UnpacksAsStoredRecipe(record, length, recipe) && BuildBrowserKey(recipe, keyNr) == key;
}

KeyWalk WalkKey(IsamFileBlockPtr fileBlock, int keyNr, size_t limit) {
  KeyWalk walk;
  BTClearKey(fileBlock, keyNr);
  while (IsamStatus.Ok && walk.Refs.size() < limit) {
    int32_t ref = 0;
    std::string key;
    BTNextKey(fileBlock, keyNr, ref, key);
    if (IsamStatus.Ok) walk.Refs.push_back(ref);
  }
  if (!IsamStatus.Ok && IsamErrorClass() != 1) {
    walk.Damaged = true;
    walk.Error = IsamStatus.Error;
  }
  return walk;
}

int32_t ListedRecipes(const std::string& name) {
  const std::vector<int32_t> counts = BTStoredKeyCounts(name, kKeysOfEveryRecipe);
  for (size_t i = 0; i < counts.size(); ++i)
    for (size_t j = i + 1; j < counts.size(); ++j)
      if (counts[i] == counts[j] && counts[i] >= 0) return counts[i];
  return -1;
}

}  // namespace storage
