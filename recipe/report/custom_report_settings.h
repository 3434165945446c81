// The settings of the custom text report: the text file "custom.rpt" in the data folder,
// which the user may edit. Eight lines, read by position:
//
//   1  printer set-up text, sent before the report        default "\15\270"
//   2  printer reset text, sent after it                  default "\27@"
//   3  lines per page, 0..100 (0: no paging)              default "21"
//   4  form feed between pages, "T"/"F"                   default "F"
//   5  compact layout "T"/"F"                             default "T"
//   6  form feed at the end                               default "T"
//   7  pause between pages                                default "T"
//   8  output: "FILE" (CUSTOM.OUT in the data folder), "LPT1".."LPT9" or "PRN" (the
//      configured printer), or a plain file name (written in the data folder)  "LPT1"
//
// In lines 1 and 2 "\" and decimal digits stand for a control character: digits are taken
// while the number stays below 32 ("\270" is character 27 and "0"). A flag is set only by
// "T" (trimmed). A file with fewer lines takes the defaults for the lines it lacks.
// The file is written whole (through a temporary file and a rename) with exactly its eight
// lines: a line break or Ctrl-Z inside a value becomes a blank, so no value can move the
// lines after it.
#pragma once

#include <string>
#include <vector>

namespace recipe {

inline constexpr const char* kCustomReportFile = "custom.rpt";
inline constexpr const char* kCustomReportDefaultsFile = "CUSTOM.RPT";
inline constexpr int kCustomReportLines = 8;
inline constexpr int kMaxLinesPerPage = 100;
inline constexpr int kFallbackLinesPerPage = 60;
inline constexpr const char* kIllegalLppMessage = "Illegal LPP, defaulting to 60";
inline constexpr const char* kCannotCreateDefaultsMessage = "Unable to create custom report defaults.";

struct CustomReportSettings {
  std::string SetupText;
  std::string ResetText;
  int LinesPerPage = 21;
  bool FormFeedBetweenPages = false;
  bool Compact = true;
  bool FormFeedAtEnd = true;
  bool PauseBetweenPages = true;
  std::string Port = "LPT1";
};

// The eight default lines.
std::vector<std::string> DefaultCustomReportLines();
// The eight lines of `given`, the defaults standing for any it lacks.
std::vector<std::string> CompleteCustomReportLines(const std::vector<std::string>& given);

// "\15\270" -> characters 15, 27 and "0".
std::string ConvertControlEscapes(std::string_view text);

// The settings of the eight lines; `illegalLpp` is set when line 3 is not a whole number
// within 0..100 (the lines per page are then 60).
CustomReportSettings ParseCustomReportLines(const std::vector<std::string>& lines, bool& illegalLpp);

// Writes the eight lines (the defaults for any missing) as the file `name`; false when it
// could not be written.
bool SaveCustomReportLines(const std::string& name, const std::vector<std::string>& lines);

// Loads "custom.rpt" from `dataDir`, writing the defaults as "CUSTOM.RPT" when it is
// missing; shows the two messages above through the dialog service.
CustomReportSettings LoadCustomReportSettings(const std::string& dataDir);

}  // namespace recipe
