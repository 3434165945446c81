// The planning lists "aisle.lst" and "coupon.lst" hold one record a line with its fields
// joined by "^". A field never holds the separator itself: text put into a field has
// each "^" turned into a blank, whether it was typed, pasted or set by the program, so
// that every line reads back into the same fields.
#pragma once

#include <string>
#include <string_view>

namespace planning {

inline constexpr char kFieldSeparator = '^';

// `text` with every "^" as a blank.
std::string CaretFieldText(std::string_view text);

}  // namespace planning
