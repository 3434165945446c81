// Reading a small text file the user may edit (settings lists such as "descr.lst" and
// "custom.rpt") as its lines: CR LF, LF or CR ends a line, the ends are not kept. A file
// written as UTF-8 is read into the program's 1252 text.
#pragma once

#include <string>
#include <vector>

namespace recipe {

// The text of a file in the program's 1252 text: a file written as UTF-8 (with its
// byte-order mark, or well-formed UTF-8 holding a character past ASCII, which 1252 text
// almost never is) is converted, the mark dropped; anything else is kept as it is.
std::string FileTextToProgramText(std::string text);

// False when the file cannot be opened or read; `lines` is then left empty.
bool ReadTextFileLines(const std::string& name, std::vector<std::string>& lines);

}  // namespace recipe
