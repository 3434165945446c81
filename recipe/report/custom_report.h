// The custom text report: one recipe as plain text in fixed columns, for printers driven
// by control codes, written to a file or printed on a configured printer through the
// report engine.
//
// Layout (every line CR LF; columns counted from 1, five blanks of margin):
//   setup text (no line end)
//   name centred in 75, subtitle centred in 75 (when set), blank line
//   version text padded to 30 + "COOKBOOK=" + cookbook path
//   "Classification: " + category padded to 20 + third-key caption + ": " + third key
//   blank line (unless compact), note lines (each stored line, wrapped at 69)
//   column heads: yield + servings centred in 15, "Ingredient" centred in 40, yield +
//   recalculate servings centred in 15 (when set); the dash rule under them
//   ingredient lines: quantity right-aligned in 15, name in 40, recalculated quantity
//   blank line (unless compact), " Preparation " centred in 74 dashes, the directions
//   form feed (when set at the end), reset text
// Paging: after every line the count goes up; past the lines per page (0: never) a page
// break follows — pause message (printer only), form feed (when set), a continuation
// heading (unless compact) and the column heads again inside the ingredient block.
// Trailing blanks are not written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "recipe/quantity_context.h"
#include "recipe/report/custom_report_settings.h"
#include "storage/cookbook/recipe_record.h"

namespace recipe {

inline constexpr const char* kCustomOutFile = "CUSTOM.OUT";
inline constexpr const char* kPausingMessage = "Pausing between pages.";
inline constexpr std::string_view kCustomReportVersionText = "Brimvale Recipe Manager 5.0";
inline constexpr char kFormFeed = 12;

// What the report prints besides the recipe, and where its printer output goes.
struct CustomReportContext {
  std::string DataDir;          // ends with the separator
  std::string Subtitle;         // CfgSubtitle
  std::string ThirdKeyHeading = "Main Ing";
  std::string CookbookPath;
  std::string PrinterName;      // the printer that LPT1..LPT9 and PRN stand for ("" = default)
};

// Where port names lead.
enum class CustomPortKind { DataFile, Printer, Invalid };
struct CustomPort {
  CustomPortKind Kind = CustomPortKind::Invalid;
  std::string FileName;  // DataFile: the full name in the data folder
  bool ReportFile = false;  // the port "FILE", in any letter case: CUSTOM.OUT, then said
};
// "FILE" -> CUSTOM.OUT in the data folder; LPT1..LPT9 / PRN (a ":" may follow) -> the
// printer; a plain file name -> that file in the data folder; anything with a folder
// separator, a drive, "..", or a leading "|" or "." -> Invalid (never a device path or
// a command).
CustomPort MapCustomPort(const std::string& port, const std::string& dataDir);

// The report's bytes, and the offsets where a page ends (pauses are shown there when
// printing).
struct CustomReportText {
  std::string Bytes;
  std::vector<std::size_t> PageEnds;
  std::size_t BodyBegin = 0, BodyEnd = 0;  // the text between set-up and reset codes
};
CustomReportText ComposeCustomReport(const storage::TRecipeRec& recipe,
                                     const CustomReportSettings& settings,
                                     const CustomReportContext& context, QuantityContext& ctx);

// The Print Custom command: loads "custom.rpt" (creating it when missing), composes the
// report of `recipe` and sends it where the port says. Messages go through the dialog
// service. False when the report was not written.
bool PrintCustomReport(const storage::TRecipeRec& recipe, const CustomReportContext& context,
                       QuantityContext& ctx);

// Prints composed report bytes on `printerName` ("" = the selected/default printer)
// through the report engine in a fixed-pitch font: a form feed starts a new page, other
// control characters (the printer's set-up and reset codes) are not printed. `onPageEnd`
// runs at every page end of the text. Raises reports::EReportError when printing fails.
void PrintCustomReportText(const CustomReportText& text, const std::string& printerName,
                           const std::function<void()>& onPageEnd);

}  // namespace recipe
