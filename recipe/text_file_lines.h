// Reading a small text file the user may edit (settings lists such as "descr.lst" and
// "custom.rpt") as its lines: CR LF, LF or CR ends a line, the ends are not kept. A file
// written as UTF-8 is read into the program's 1252 text.
#pragma once

#include <string>
#include <vector>

namespace recipe {

// False when the file cannot be opened or read; `lines` is then left empty.
bool ReadTextFileLines(const std::string& name, std::vector<std::string>& lines);

}  // namespace recipe
