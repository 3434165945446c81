// The cookbook information file beside a cookbook's record and index files: its name
// with the extension ".IX2"; plain text, lines ended by CR LF (LF alone and a closing
// Ctrl-Z are read too):
//   lines 1 .. n-1   notes about the cookbook, as typed
//   line n           the heading of the third sort key (at most 11 characters)
// A file of one line holds only the heading. Without the file there are no notes and
// the heading is "Main Ing".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storage {

struct CookbookInfo {
  std::vector<std::string> Notes;
  std::string Heading;
  std::string Problem;  // why a file that is there could not be read; "" when it was
};

// The information file of the cookbook `cookbookPath` (its extension becomes "IX2").
std::string CookbookInfoFileName(const std::string& cookbookPath);
// The last line of the information file, "" when the file does not exist or cannot be
// read; `problem` (when given) then says why a file that is there could not be read.
std::string ReadThirdKeyHeading(const std::string& cookbookPath, std::string* problem = nullptr);
// What the information dialog shows: the notes and the heading ("Main Ing" without a file).
CookbookInfo LoadCookbookInfo(const std::string& cookbookPath);
// A heading as it is kept: its first 11 characters; a blank one gives "Main Ing".
std::string FitThirdKeyHeading(const std::string& heading);
// Saves the notes and the heading (cut to 11; blank gives "Main Ing") as the dialog's OK
// does: sets ThirdKeyHeading and BookChanged. The file is replaced whole or not at all;
// false when it could not be written.
bool SaveCookbookInfo(const std::string& cookbookPath, const std::vector<std::string>& notes,
                      const std::string& heading);

// What to tell of a failed read (GetLastError `error`) of the information file of
// `cookbookPath`: why it cannot be read (a folder, no permission, a read error), naming
// the file; "" when there simply is none.
std::string InfoFileProblem(const std::string& cookbookPath, uint32_t error);

// Text-file helpers shared with the store's tests: lines of a file (false when it cannot
// be read, GetLastError saying why), and writing lines with CR LF through a temporary
// file and a rename.
bool ReadTextLines(const std::string& name, std::vector<std::string>& lines);
bool WriteTextLines(const std::string& name, const std::vector<std::string>& lines);

}  // namespace storage
