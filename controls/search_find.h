// The look-up of the incremental search list: the first item of a sorted list that
// begins with a text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace controls {

// `items` are sorted as the list box sorts them (1252 upper case, then length). Answers
// the index of the first item that starts with `text` — compared in upper case, or
// exactly when `caseSensitive` — or -1 (also for an empty list).
int FindFirstStartingWith(const std::vector<std::string>& items, std::string_view text, bool caseSensitive);

}  // namespace controls
