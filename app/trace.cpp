// The trace file (see trace.h).
#include "app/trace.h"

#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"

namespace app {

namespace {
// -1 means no trace file is open; every function here tests this before using the handle.
int traceHandle = -1;
}

std::string TraceFilePath() { return platform::JoinPath(platform::WorkFolder(), "velldict.err"); }

bool StartTrace() {
  // A second start closes the earlier file first, so no handle is left open behind the new one.
  StopTrace();
  traceHandle = platform::FileCreate(platform::FromOsPath(TraceFilePath()));
  return traceHandle >= 0;
}

bool Tracing() { return traceHandle >= 0; }

void TraceLine(const std::string& text) {
  if (traceHandle < 0) return;
  const std::string line = text + "\r\n";
  size_t done = 0;
  // The first failed write closes the file, so every later TraceLine does nothing.
  if (!platform::FileWrite(traceHandle, line.data(), line.size(), &done)) StopTrace();
}

void StopTrace() {
  if (traceHandle >= 0) platform::FileClose(traceHandle);
  traceHandle = -1;
}

}  // namespace app
