// A search pattern of the editor: at most 255 characters, matched with or without letter
// case (1252 case rules) and optionally as a whole word, through a skip table. Matches
// never span a line break: callers search one paragraph at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "controls/str_util.h"

namespace widgets {

class TSearchPattern {
 public:
  TSearchPattern(std::string_view text, bool matchCase, bool wholeWord, std::string_view delimiters);

  // False for an empty pattern or one too long for a skip table.
  bool Valid() const { return valid_; }
  size_t Length() const { return pattern_.size(); }
  // Whether `candidate` is the pattern (letter case as the pattern says).
  bool Equals(std::string_view candidate) const;
  // The first (or, backward, the last) match lying wholly in text[from, to), 0-based.
  bool Find(std::string_view text, size_t from, size_t to, bool backward, size_t& found) const;

 private:
  bool WordAt(std::string_view text, size_t at) const;
  std::string pattern_;
  controls::SkipTable table_{};
  bool matchCase_;
  bool wholeWord_;
  std::string delimiters_;
  bool valid_ = false;
};

}  // namespace widgets
