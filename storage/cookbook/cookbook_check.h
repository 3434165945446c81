// Whether the indexes of an open cookbook can be trusted before its list is shown.
#pragma once

#include <cstdint>
#include <string>

#include "storage/engine/isam.h"

namespace storage {

// The engine's walk over every index page (order, references, counts, the free-chain
// head), and keys 1-3 listing the same recipes, each once: every recipe is stored under
// those three keys, while key 4 holds only what the filter put there (a book of the
// earlier format gets the walk only). False (with the engine's status when the walk
// failed) when the book needs its rebuild.
bool CookbookIndexesSound(IsamFileBlockPtr fileBlock);

// How many recipes the index of the closed cookbook `name` lists, as at least two of the
// headers of keys 1-3 count them; -1 when they cannot be read or all differ.
int32_t ListedRecipes(const std::string& name);

}  // namespace storage
