// Incremental search look-up (see search_find.h).
#include "controls/search_find.h"

#include "platform/base/codepage.h"

namespace controls {

namespace {

bool StartsWithUpper(std::string_view item, std::string_view text) {
  if (item.size() < text.size()) return false;
  return platform::AnsiCompareText(item.substr(0, text.size()), text) == 0;
}

bool StartsWithExact(std::string_view item, std::string_view text) { return item.substr(0, text.size()) == text; }

}  // namespace

int FindFirstStartingWith(const std::vector<std::string>& items, std::string_view text, bool caseSensitive) {
  if (items.empty()) return -1;
  // The list is in upper-case order, so the search steers by that order whatever the
  // case rule; items that differ only in case stand together and are checked after.
  int lo = 0, hi = static_cast<int>(items.size()) - 1, hit = -1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::string& item = items[static_cast<size_t>(mid)];
    if (StartsWithUpper(item, text)) {
      hit = mid;
      hi = mid - 1;  // an earlier item may start with it too
    } else if (platform::AnsiCompareText(text, item) < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  if (hit < 0 || !caseSensitive) return hit;
  for (size_t i = static_cast<size_t>(hit); i < items.size() && StartsWithUpper(items[i], text); ++i)
    if (StartsWithExact(items[i], text)) return static_cast<int>(i);
  return -1;
}

}  // namespace controls
