// Printing of the coupon and meal plan reports (see planning_report.h).
#include "app/ui/planning_report.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "app/print_flags.h"
#include "app/program_state.h"
#include "app/ui/printout_turn.h"
#include "app/ui/recipe_printing.h"
#include "platform/base/dialogs.h"
#include "reports/report_error.h"
#include "reports/report_filer.h"
#include "reports/ui/report_system.h"

namespace app {

using namespace platform;

namespace {

constexpr double kTitlePerPageHeight = 1.8182;
constexpr double kBodyPerPageHeight = 1.0;
constexpr double kTitlePerPageWidth = 2.2222;
constexpr double kBodyPerPageWidth = 1.1111;

// A failure inside the body, told apart from one of the print job itself.
struct BodyFailed : std::runtime_error {
  BodyFailed() : std::runtime_error(kPrintRunError) {}
};

void ShowError(const char* text) { Dialogs().MessageBox(text, "", MessageKind::Error, MessageButtons::OK); }

// The body as the report's OnPrint; a failure there is told apart from one of the job.
reports::TBaseReport::TReportEvent GuardedBody(const PlanningReportBody& body) {
  return [body](reports::TBaseReport* r) {
    try {
      body(r);
    } catch (const reports::EReportAbort&) {
      throw;  // the job was stopped: the report ends it without a word
    } catch (const std::exception&) {
      throw BodyFailed{};
    }
  };
}

// A report system for one run of the report to `dest`, recording into the program's report
// file. The program's setup form (paper only) and preview stand in for the system's own
// windows when they are connected; the status window is the system's.
void SetUpSystem(reports::TReportSystem& system, const std::string& title, const PlanningReportBody& body,
                 reports::TReportDest dest) {
  system.DefaultDest = dest;
  system.SystemPrinter().Title = title;
  system.SystemFiler().StreamMode = reports::smFile;
  system.SystemFiler().FileName = ReportFileName();
  system.OnPrint = GuardedBody(body);
  if (dest == reports::rdPreview) {
    system.SystemSetups &= ~reports::ssAllowSetup;  // the preview asks nothing first
    if (ThePrintLinks().ShowPreview)
      system.OverridePreview = [](reports::TReportSystem* s, int mode, TForm*&) {
        if (mode == reports::omShow) ThePrintLinks().ShowPreview(s->SystemFiler().FileName);
      };
  } else if (ThePrintLinks().ShowPaperSetup) {
    system.OverrideSetup = [](reports::TReportSystem* s, int mode, TForm*&) {
      if (mode == reports::omShow && !ThePrintLinks().ShowPaperSetup()) s->Cancelled = true;
    };
  }
}

}  // namespace

std::function<bool(const std::string&, const PlanningReportBody&)>& PlanningPreview() {
  static std::function<bool(const std::string&, const PlanningReportBody&)> preview;
  return preview;
}

bool ShowInProgramPreview(const std::string& title, const PlanningReportBody& body) {
  const TPrintoutTurn turn;
  if (turn.Refused()) return false;
  for (;;) {
    PreviewFinished = true;
    PrintRequested = false;
    reports::TReportSystem system(nullptr);
    SetUpSystem(system, title, body, reports::rdPreview);
    system.Execute();
    RebuildReport = false;
    // The system's own preview prints from its window; the program's asks for it.
    if (system.Cancelled || !system.OverridePreview) return false;
    if (PrintRequested) {
      PrintRequested = false;
      return true;
    }
    if (PreviewFinished) return false;
    RebuildReport = true;  // a setting changed in the preview: build the report again
  }
}

bool PrintThroughReportSystem(const std::string& title, const PlanningReportBody& body) {
  const TPrintoutTurn turn;
  if (turn.Refused()) return false;
  reports::TReportSystem system(nullptr);
  SetUpSystem(system, title, body, reports::rdPrinter);
  system.Execute();
  return !system.Cancelled;
}

void RunPlanningReport(const std::string& title, const PlanningReportBody& body) {
  try {
    // The preview takes its own turn; printing takes one once the preview has ended.
    if (PlanningPreview() && !PlanningPreview()(title, body)) return;
    PrintThroughReportSystem(title, body);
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
