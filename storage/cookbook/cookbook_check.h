// Whether the indexes of an open cookbook can be trusted before its list is shown.
#pragma once

#include <cstdint>
#include <string>

#include "storage/engine/isam.h"

namespace storage {

// What costs no walk over the index: the free chain starts at a free slot, and keys 1-3
// count the same number of entries, no more than the slots in use (every recipe is
// stored under those three keys; key 4 holds only what the filter put there). A book of
// the earlier format gets the first check only. False (with the engine's status when it
// failed) when the book needs its rebuild. Pages out of order are found as they are read.
bool CookbookIndexesSound(IsamFileBlockPtr fileBlock);

// How many recipes the index of the closed cookbook `name` lists, as at least two of the
// headers of keys 1-3 count them; -1 when they cannot be read or all differ.
int32_t ListedRecipes(const std::string& name);

}  // namespace storage
