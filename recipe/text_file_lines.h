// Reading a small text file the user may edit (settings lists such as "descr.lst" and
// "custom.rpt") as its lines: CR LF, LF or CR ends a line, the ends are not kept.
#pragma once

#include <string>
#include <vector>

namespace recipe {

// False when the file cannot be opened or read; `lines` is then left empty.
bool ReadTextFileLines(const std::string& name, std::vector<std::string>& lines);

}  // namespace recipe
