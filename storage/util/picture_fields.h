// Fields of date and time picture masks, shared by the date pictures of the utilities
// and the international settings of the controls.
//
// A field is a run of one picture letter, in upper or lower case. A number is written
// into its run from the right; where the picture letter is lower case an unused
// position shows '0', where it is upper case a blank; a run narrower than the number
// keeps its last digits. A name is cut or blank-padded to its run, in capitals when the
// run starts with an upper-case letter. Results keep the picture's length, so a field's
// positions in the picture are its positions in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace storage {

struct PictureRun {
  std::size_t pos = 0;
  std::size_t len = 0;  // 0: the picture has no such field
  bool found() const { return len != 0; }
};

// The first run of `letter` (either case) in `picture`.
PictureRun FindPictureRun(std::string_view picture, char letter);

void FillNumberRun(std::string& out, std::string_view picture, PictureRun run, std::uint32_t value);
void FillNameRun(std::string& out, std::string_view picture, PictureRun run, std::string_view name);
void FillTextRun(std::string& out, PictureRun run, std::string_view text);  // cut/blank-padded
void FillBlankRun(std::string& out, PictureRun run);

// Removes from `out` the blanks standing where `picture` holds one of `letters`.
void RemovePackedBlanks(std::string& out, std::string_view picture, std::string_view letters);

// English month (1..12) and day (0 = Sunday .. 6) names; empty outside the range.
std::string_view LongMonthName(std::int32_t month);
std::string_view LongDayName(std::int32_t day);

}  // namespace storage
