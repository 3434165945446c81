// Splitting the bytes of a text file into lines, as every reader of the program's text
// files does: a line ends at LF, a CR just before that LF is dropped, and a Ctrl-Z (0x1A)
// ends the text. A final line without LF still counts; nothing after the last LF is no line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::vector<std::string> SplitTextLines(std::string_view bytes);

// `text` made fit to be written as one line of such a file: each line break (CR LF, CR or
// LF) and each Ctrl-Z becomes one blank, so the value can neither split its line nor end
// the text before the lines after it.
std::string OneTextLine(std::string_view text);

// `text` as a one-line entry field takes it (a paste, the program's own window text): as
// OneTextLine, and each tab one blank too, so pasted lines and table columns stay apart
// as words and the field holds no character it cannot show.
std::string OneEntryLine(std::string_view text);

}  // namespace platform
