// Printing of the shopping list, coupon and meal plan reports through the report system:
// the preview records the report (with the report system's status window) and shows it in
// the program's preview (ThePrintLinks().ShowPreview) when that is connected, built again
// when a setting changed there; printing shows the program's report setup form (paper
// only) and prints with the status window. Without the program's forms the report
// system's own setup and preview windows serve. Failures show the print messages.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace reports {
class TBaseReport;
}

namespace app {

inline constexpr const char* kPrintRunError = "Print dialog error, no print drivers loaded?";
inline constexpr const char* kNothingToPrint = "Nothing to print.";

using PlanningReportBody = std::function<void(reports::TBaseReport* report)>;

// The preview of the shopping list, coupon and meal plan reports: shows the report that
// `body` builds under `title` and answers whether it is to be printed. The program fills
// it with ShowInProgramPreview; empty, the reports go straight to the printer.
std::function<bool(const std::string& title, const PlanningReportBody& body)>& PlanningPreview();
// Runs the report through the report system to the preview: recorded into the program's
// report file with the status window, shown in the program's preview (again after a
// setting changed there). True when printing was chosen there. False, with nothing
// recorded, while another printout runs (printout_turn.h).
bool ShowInProgramPreview(const std::string& title, const PlanningReportBody& body);
// Runs the report through the report system to the printer: the report setup form (paper
// only; its Cancel prints nothing), then the pages with the status window. False when
// nothing was printed.
bool PrintThroughReportSystem(const std::string& title, const PlanningReportBody& body);

// Runs the report through the preview, then on the printer when printing is chosen (`title`
// names the recorded report). A failure of the body shows kPrintRunError, any other failure
// kPrintDialogError; a job stopped on purpose ends without a message.
void RunPlanningReport(const std::string& title, const PlanningReportBody& body);

// The title and body font sizes: with "Auto Size Fonts To Paper" from the page (height
// times 1.8182 and 1.0 on a page taller than wide; with `wideRule`, width times 2.2222
// and 1.1111 on a wider one), else the settings' report title and detail fonts.
struct ReportFontSizes {
  double Title = 0;
  double Body = 0;
};
ReportFontSizes PlanningFontSizes(const reports::TBaseReport& report, bool wideRule);
// The settings' report title font (`title`) or detail font, at `size` points.
void UsePlanningFont(reports::TBaseReport& report, bool title, double size);

}  // namespace app
