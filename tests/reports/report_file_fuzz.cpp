// Fuzz target: a report file played page by page onto the recording print service.
#include <cstddef>
#include <cstdint>

#include "reports/device.h"
#include "reports/file_printer.h"
#include "reports/recording_print_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static initializer installs the recording print service once per process, so every input
  // plays against a recorder.
  static bool installed = [] {
    reports::SetPrintServiceFactory([] { return std::make_unique<reports::TRecordingPrintService>(); });
    return true;
  }();
  (void)installed;
  zip::TAbMemoryStream stream;
  stream.Data().assign(data, data + size);
  reports::TFilePrinter player(nullptr);
  player.StreamMode = reports::smUser;
  player.Stream = &stream;
  // The two report exceptions are the expected refusal of damaged input; anything else escapes to
  // the fuzzer.
  try {
    player.ExecuteCustom(0, 0, 1);
  } catch (const reports::EReportError&) {
  } catch (const reports::EReportAbort&) {
  }
  return 0;
}
