// Shopping list files (".SHP"): the lines of the list in order, each ended by CR LF, nothing
// else. Any text file of lines opens (CR LF, LF or CR; a Ctrl-Z ends the text; UTF-8 is
// read into 1252); a file holding a zero byte (a picture, a cookbook) is refused.
//
// The file is saved and opened by the name the person chose, in its own letter case;
// ".SHP" is added to a name that does not end in it. A name longer than a path may be is
// refused rather than cut, so a list never lands in a file of another name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace planning {

inline constexpr const char* kShopListExtension = ".SHP";
inline constexpr std::size_t kMaxShopListName = 259;
inline constexpr const char* kNameTooLong = "The filename or extension is too long.";

// The name a list is saved under; nothing when it is too long.
std::optional<std::string> ShopListFileName(const std::string& chosen);

// False when the file could not be written (an older file of that name stays as it was).
bool SaveShopList(const std::string& name, const std::vector<std::string>& lines);
enum class ShopListRead { Read, CannotRead, NotText };
// Anything but Read leaves `lines` as they were; a file holding a zero byte is no text.
ShopListRead LoadShopList(const std::string& name, std::vector<std::string>& lines);

}  // namespace planning
