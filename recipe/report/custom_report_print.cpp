// Sending the custom text report to its file or printer.
#include <algorithm>
#include <exception>

#include "platform/base/winfile.h"
#include "platform/base/dialogs.h"
#include "recipe/report/custom_report.h"
#include "recipe/text_file_writer.h"
#include "reports/device.h"
#include "reports/printer_report.h"
#include "reports/report_error.h"
#include "storage/util/shortstring.h"

namespace recipe {
namespace {

// A fixed-pitch font keeps the padded columns of the composed text lined up.
constexpr const char* kReportFont = "Courier New";
constexpr double kReportFontSize = 10.0;

void Inform(const std::string& text) {
  platform::Dialogs().MessageBox(text, "", platform::MessageKind::Information, platform::MessageButtons::OK);
}

// The printable part of a line: control characters are printer codes, not text.
std::string Printable(std::string_view line) {
  std::string out;
  // Bytes below 32 are dropped; bytes of 128 and above stay.
  for (char ch : line)
    if (static_cast<unsigned char>(ch) >= 32) out += ch;
  return out;
}

// The report's bytes as they are (its own line ends, form feeds and printer codes).
bool WriteFile(const std::string& name, const std::string& bytes) {
  const int handle = platform::FileCreate(name);
  if (handle < 0) return false;
  size_t done = 0;
  // Success needs every byte written and a good close; the close runs even after a failed write.
  const bool written = platform::FileWrite(handle, bytes.data(), bytes.size(), &done) && done == bytes.size();
  return platform::FileClose(handle) && written;
}

}  // namespace

void PrintCustomReportText(const CustomReportText& text, const std::string& printerName,
                           const std::function<void()>& onPageEnd) {
  // An empty name keeps the engine's current printer; a name that cannot be selected raises
  // EReportError.
  if (!printerName.empty() && !reports::RPDev().SelectPrinter(printerName, true))
    throw reports::EReportError("Invalid Printer - " + printerName);
  reports::TPrinterReport report(nullptr);
  report.OnPrint = [&](reports::TBaseReport* r) {
    r->SetFont(kReportFont, kReportFontSize);
    std::size_t nextEnd = 0;
    // Only the body is printed, so the set-up and reset codes never reach the engine.
    const std::string_view body =
        std::string_view(text.Bytes).substr(text.BodyBegin, text.BodyEnd - text.BodyBegin);
    std::size_t pos = 0;
    while (pos < body.size()) {
      std::size_t end = body.find("\r\n", pos);
      if (end == std::string::npos) end = body.size();
      const std::string_view piece = body.substr(pos, end - pos);
      // A form feed before the text of a line starts a new page; one at the very end does not.
      const std::size_t feed = piece.rfind(kFormFeed);
      // The body's last piece, with no CR LF after it, is neither printed nor starts a new page:
      // with a final form feed the body ends with CR LF and that feed, which is dropped. A
      // page-break feed stands before the next line written, so NewPage comes before that line's
      // text.
      if (feed != std::string_view::npos && end < body.size()) r->NewPage();
      if (end < body.size()) r->PrintLn(Printable(piece.substr(feed == std::string_view::npos ? 0 : feed + 1)));
      pos = std::min(body.size(), end + 2);
      // PageEnds are offsets into the whole byte string, hence BodyBegin + pos; each one fires
      // once, after the line that closed its page.
      while (nextEnd < text.PageEnds.size() && text.PageEnds[nextEnd] <= text.BodyBegin + pos) {
        if (onPageEnd && text.PageEnds[nextEnd] < text.BodyEnd) onPageEnd();
        ++nextEnd;
      }
    }
  };
  report.Execute();
}

bool PrintCustomReport(const storage::TRecipeRec& recipe, const CustomReportContext& context,
                       QuantityContext& ctx) {
  const CustomReportSettings settings = LoadCustomReportSettings(context.DataDir);
  const CustomPort port = MapCustomPort(settings.Port, context.DataDir);
  const std::string cannotOpen = "Unable to open printer " + settings.Port + ".";
  // An invalid port is reported before anything is composed.
  if (port.Kind == CustomPortKind::Invalid) {
    Inform(cannotOpen);
    return false;
  }
  const CustomReportText text = ComposeCustomReport(recipe, settings, context, ctx);
  if (port.Kind == CustomPortKind::DataFile) {
    if (!WriteFile(port.FileName, text.Bytes)) {
      Inform(cannotOpen);
      return false;
    }
    // Only the "FILE" port announces the written file.
    if (port.ReportFile) Inform("Custom report written to " + port.FileName);
    return true;
  }
  try {
    PrintCustomReportText(text, context.PrinterName, [&] {
      if (settings.PauseBetweenPages) Inform(kPausingMessage);
    });
  } catch (const reports::EReportError&) {
    Inform(cannotOpen);
    return false;
  }
  return true;
}

}  // namespace recipe
