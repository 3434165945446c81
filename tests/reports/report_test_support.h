// Test support for the report engine: puts a recording print service behind the shared
// device for one test and takes it away afterwards, and reads back what the pages drew.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reports/device.h"
#include "reports/recording_print_service.h"
#include "reports/text_codes.h"

namespace reports::testing {

class RecordingDevice {
 public:
  explicit RecordingDevice(TRecordingPrinterSetup setup = {}) {
    SetPrintServiceFactory([setup] { return std::make_unique<TRecordingPrintService>(setup); });
    ResetRPDev();
    service_ = dynamic_cast<TRecordingPrintService*>(&RPDev().Service());
  }
  ~RecordingDevice() {
    ResetRPDev();
    SetPrintServiceFactory(nullptr);
  }
  RecordingDevice(const RecordingDevice&) = delete;
  RecordingDevice& operator=(const RecordingDevice&) = delete;

  TRecordingPrintService& Service() { return *service_; }
  const std::vector<std::vector<std::string>>& Pages() const { return service_->Pages(); }

 private:
  TRecordingPrintService* service_;
};

// A shared device without printers, for as long as the object lives.
class NoPrinters {
 public:
  NoPrinters() {
    SetPrintServiceFactory(nullptr);
    ResetRPDev();
  }
  ~NoPrinters() { ResetRPDev(); }
};

struct TextCall {
  int x = 0, y = 0;
  std::string text;
  std::string font;  // "font=<name>/<height>/<colour>[/b][/i][/u]"
};

// The TextOut calls of a page, in drawing order.
std::vector<TextCall> TextCalls(const std::vector<std::string>& page);
// The text of the page's TextOut calls joined by blanks.
std::string PageWords(const std::vector<std::string>& page);
// The calls of a page that start with `prefix`.
std::vector<std::string> CallsOf(const std::vector<std::string>& page, const std::string& prefix);
// Coded text without its code blocks.
std::string PlainOf(const std::string& coded);
// The format in force at plain character `index` of coded text.
TRunFormat FormatAt(const std::string& coded, std::size_t index);

// The peers' programs where the test command installs them.
inline constexpr const char* kSofficePath = "/usr/bin/soffice";
inline constexpr const char* kChromiumPath = "/usr/bin/chromium";
inline constexpr const char* kPythonPath = "/usr/bin/python3";

// True when `program` is not there; in CI (where it must be) that is a test failure too.
bool PeerMissing(const std::string& program, const std::string& what);

}  // namespace reports::testing
