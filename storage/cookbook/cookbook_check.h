// Whether the indexes of an open cookbook can be trusted: before its list is shown, and
// entry by entry as the list reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "storage/engine/isam.h"

namespace storage {

// What the open's reads of the headers and the roots tell, without a walk: the free
// chain starts at a free slot (BTCheckFreeChainHead; the first add that takes a slot walks
// the rest), keys 1-3 count the same number of entries, no more than the slots in use
// (every recipe is stored under those three keys; key 4 holds only what the filter put
// there), the index was written back with the data file as it is (BTIndexMatchesData: an
// index older than the data file would hide the recipes added since), and the trees of
// keys 1-3 have a sound shape near their roots (BTCheckIndexShape). A book of the earlier
// format gets the first check only. False (with the engine's status when it
// failed) when the book needs its rebuild. Pages out of order further down are found as
// they are read, and a count that the entries do not match at the end of a walk.
bool CookbookIndexesSound(IsamFileBlockPtr fileBlock);

struct TRecipeRec;

// Whether `record` (`length` bytes) unpacks into `recipe` as a stored recipe: it unpacks
// and carries the format letter every stored recipe has (a continuation section that lost
// its marker reads as a record without one).
bool UnpacksAsStoredRecipe(const uint8_t* record, uint16_t length, TRecipeRec& recipe);

// Whether an entry of key `keyNr` leads to a recipe of its own: for keys 1-3, the record
// it names (`length` bytes read from the entry's reference; null when it could not be
// read) must be a stored recipe whose key is the entry's `key`. A changed reference that
// lands on a free slot, a continuation or another recipe fails. Key 4 keeps the entries of
// recipes deleted since the filter ran: any entry of it passes.
bool EntryLeadsToItsRecipe(int keyNr, const std::string& key, const uint8_t* record, uint16_t length);

// A walk over the entries of one key, for the commands that work through every recipe.
struct KeyWalk {
  std::vector<int32_t> Refs;  // the references met, in key order
  // The walk ended on anything but the end of the index (or the limit): a page that could
  // not be read, an entry out of order, or fewer or more entries met than the header
  // counts; the engine marked the book for its rebuild. Error is the engine's code.
  bool Damaged = false;
  int32_t Error = 0;
};
// Walks key `keyNr` of `fileBlock` from its first entry, taking at most `limit` entries.
KeyWalk WalkKey(IsamFileBlockPtr fileBlock, int keyNr,
                size_t limit = std::numeric_limits<size_t>::max());

// How many recipes the index of the closed cookbook `name` lists, as at least two of the
// headers of keys 1-3 count them; -1 when they cannot be read or all differ.
int32_t ListedRecipes(const std::string& name);

}  // namespace storage
