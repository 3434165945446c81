/*
 * Turns every field separator in a text into a blank, so that no field can split its record.
 */
#include "planning/caret_fields.h"

#include <algorithm>

namespace planning {

std::string CaretFieldText(std::string_view text) {
  std::string field(text);
  std::replace(field.begin(), field.end(), kFieldSeparator, ' ');
  return field;
}

}  // namespace planning
