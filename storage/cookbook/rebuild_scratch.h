// The scratch index files that a rebuild of a cookbook killed during its index pass
// leaves beside the book ("<book>_REBUILD.IX", "<book>_REBUILD1.IX", ...).
#pragma once

#include <string>

namespace storage {

// Removes the scratch indexes of the cookbook whose data file is `dataFile` (a program
// name) that no running process holds: each one's lock is taken before it goes, as for
// the other scratch work beside the user's files, so the index of a rebuild that is still
// running stays. A name with a data file of its own beside it is a cookbook and stays too.
// Returns how many went; failures are ignored (the next open tries again).
int RemoveAbandonedRebuildScratch(const std::string& dataFile);

}  // namespace storage
