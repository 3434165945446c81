// Whole text files of lines, as the planning lists keep them: read with any line end
// (platform/base/textlines.h), a file saved as UTF-8 by another editor read into 1252 text
// (recipe/text_file_lines.h), written CP1252 with CR LF through a temporary file and a
// rename, so that a failed write leaves the old file whole.
#pragma once

#include <string>
#include <vector>

namespace planning {

// The file's lines; false (lines untouched) when it cannot be read.
bool ReadTextFileLines(const std::string& name, std::vector<std::string>& lines);
// Each line ended by CR LF; false when the file could not be written.
bool WriteTextFileLines(const std::string& name, const std::vector<std::string>& lines);

}  // namespace planning
