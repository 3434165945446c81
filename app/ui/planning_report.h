// Printing of the coupon and meal plan reports: the report is shown in the preview when
// one is connected and goes to the printer when printing is chosen there (or at once
// when no preview is connected), on the shared printer device. Failures show the print
// messages; the report bodies share the page heading of these lists.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace reports {
class TBaseReport;
}

namespace app {

inline constexpr const char* kPrintDialogError =
    "Print dialog error, possible causes:\r1) No print drivers loaded\r2) Report printer already running\r"
    "If it's been printing OK, try again in a minute.";
inline constexpr const char* kPrintRunError = "Print dialog error, no print drivers loaded?";
inline constexpr const char* kNothingToPrint = "Nothing to print.";

using PlanningReportBody = std::function<void(reports::TBaseReport* report)>;

// The preview of the print forms: shows the report that `body` builds under `title` and
// answers whether the user chose to print it. Left empty while no preview is there.
std::function<bool(const std::string& title, const PlanningReportBody& body)>& PlanningPreview();

// Runs the report as described above. A failure of the body shows kPrintRunError, any
// other failure kPrintDialogError.
void RunPlanningReport(const std::string& previewTitle, const PlanningReportBody& body);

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
