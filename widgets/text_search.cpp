// The editor's search pattern (see text_search.h).
#include "widgets/text_search.h"

#include <algorithm>

#include "platform/base/codepage.h"

namespace widgets {

// When letter case is ignored, the pattern is stored upper-cased once, so `Equals` and `Find` only
// upper-case the text they compare it with.
TSearchPattern::TSearchPattern(std::string_view text, bool matchCase, bool wholeWord, std::string_view delimiters)
    : pattern_(matchCase ? std::string(text) : platform::AnsiUpperCase(text)),
      matchCase_(matchCase),
      wholeWord_(wholeWord),
      delimiters_(delimiters) {
  valid_ = !pattern_.empty() && controls::MakeSkipTable(pattern_, table_);
}

bool TSearchPattern::Equals(std::string_view candidate) const {
  // A length mismatch answers before any upper-casing is done.
  if (!valid_ || candidate.size() != pattern_.size()) return false;
  return matchCase_ ? candidate == pattern_ : platform::AnsiUpperCase(candidate) == pattern_;
}

bool TSearchPattern::WordAt(std::string_view text, size_t at) const {
  auto delimiter = [&](char c) { return delimiters_.find(c) != std::string::npos; };
  const size_t end = at + pattern_.size();
  // A match is a whole word when the character before it and the character after it are
  // delimiters, or when it touches either end of `text`. The check reads `text` itself, so the
  // character after a match can lie past `to`.
  return (at == 0 || delimiter(text[at - 1])) && (end >= text.size() || delimiter(text[end]));
}

bool TSearchPattern::Find(std::string_view text, size_t from, size_t to, bool backward, size_t& found) const {
  if (!valid_) return false;
  to = std::min(to, text.size());
  bool any = false;
  size_t at = from;
  while (at + pattern_.size() <= to) {
    std::string_view window = text.substr(at, to - at);
    size_t pos = 0;
    const bool hit = matchCase_ ? controls::SkipSearch(window, table_, pattern_, pos)
                                : controls::SkipSearchUpper(window, table_, pattern_, pos);
    if (!hit) break;
    if (!wholeWord_ || WordAt(text, at + pos)) {
      found = at + pos;
      any = true;
      if (!backward) return true;
    }
    // Restarting one past each hit lets overlapping matches count, and the search continues after
    // a hit that is not a whole word. For "aa" in "aaa", a backward search hits 0, then 1, and
    // returns 1.
    at += pos + 1;
  }
  return any;
}

}  // namespace widgets
