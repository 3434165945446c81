// The print service of the program: the window layer's printer (CUPS queues as the system
// lists them, plus "Print to PDF", which is always there). InstallPlatformPrintService puts
// it behind the report engine's shared device and lets status texts run the message loop.
//
// Each printer is listed as "<queue> on CUPS" ("Print to PDF on FILE:"), its driver being
// the queue's make and model ("Generic" for a driver-less queue, which still prints with
// its defaults). Paper sizes are the queue's, coded with the usual paper numbers where one
// exists (Letter 1, Legal 5, A4 9 ...) and from 256 on otherwise; trays are those the
// printer's driver names. A job for "Print to PDF" writes the device's output file.
#pragma once

#include <memory>

#include "reports/print_service.h"

namespace reports {

inline constexpr const char* kCupsPort = "CUPS";
inline constexpr const char* kPdfPort = "FILE:";

std::unique_ptr<TRPPrintService> MakePlatformPrintService();
void InstallPlatformPrintService();

}  // namespace reports
