// Splitting the bytes of a text file into lines, as every reader of the program's text
// files does: a line ends at LF, a CR just before that LF is dropped, and a Ctrl-Z (0x1A)
// ends the text. A final line without LF still counts; nothing after the last LF is no line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::vector<std::string> SplitTextLines(std::string_view bytes);

}  // namespace platform
