// Printing of the coupon and meal plan reports (see planning_report.h).
#include "app/ui/planning_report.h"

#include <cmath>
#include <exception>

#include "app/program_state.h"
#include "platform/base/dialogs.h"
#include "reports/printer_report.h"

namespace app {

using namespace platform;

namespace {

constexpr double kTitlePerPageHeight = 1.8182;
constexpr double kBodyPerPageHeight = 1.0;
constexpr double kTitlePerPageWidth = 2.2222;
constexpr double kBodyPerPageWidth = 1.1111;

// A failure inside the body, told apart from one of the print job itself.
struct BodyFailed {};

void ShowError(const char* text) { Dialogs().MessageBox(text, "", MessageKind::Error, MessageButtons::OK); }

void PrintToPrinter(const PlanningReportBody& body) {
  reports::TPrinterReport report(nullptr);
  report.OnPrint = [&body](reports::TBaseReport* r) {
    try {
      body(r);
    } catch (const std::exception&) {
      throw BodyFailed{};
    }
  };
  report.Execute();
}

}  // namespace

std::function<bool(const std::string&, const PlanningReportBody&)>& PlanningPreview() {
  static std::function<bool(const std::string&, const PlanningReportBody&)> preview;
  return preview;
}

void RunPlanningReport(const std::string& previewTitle, const PlanningReportBody& body) {
  try {
    if (PlanningPreview() && !PlanningPreview()(previewTitle, body)) return;
    PrintToPrinter(body);
  } catch (const BodyFailed&) {
    ShowError(kPrintRunError);
  } catch (const std::exception&) {
    ShowError(kPrintDialogError);
  }
}

ReportFontSizes PlanningFontSizes(const reports::TBaseReport& report, bool wideRule) {
  if (!Options.AutoSize)
    return {double(Options.Fonts[kTitleFont].Size), double(Options.Fonts[kFieldFont].Size)};
  const double height = report.ToInches(report.PageHeight());
  const double width = report.ToInches(report.PageWidth());
  if (wideRule && width > height)
    return {std::round(width * kTitlePerPageWidth), std::round(width * kBodyPerPageWidth)};
  if (wideRule) return {std::round(height * kTitlePerPageHeight), std::round(height * kBodyPerPageHeight)};
  return {height * kTitlePerPageHeight, height * kBodyPerPageHeight};
}

void UsePlanningFont(reports::TBaseReport& report, bool title, double size) {
  const FontSetting& f = Options.Fonts[title ? kTitleFont : kFieldFont];
  report.SetFont(f.Name, size);
  report.SetFontColor(static_cast<TColor>(f.Color));
  report.SetBold(f.Bold);
  report.SetItalic(f.Italic);
  report.SetUnderline(f.Underline);
  report.SetStrikeOut(f.Strikeout);
}

}  // namespace app
