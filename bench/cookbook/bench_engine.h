// The cookbook benches' start: a fresh temporary data folder with the engine started over
// it, at the cookbook's own count of page buffers.
#pragma once

#include <stdlib.h>

#include <string>

#include "platform/base/folders.h"
#include "storage/engine/isam.h"

namespace bench {

inline constexpr int kCookbookPageBuffers = 16;

// The folder ("" when it or the engine could not be had).
inline std::string StartEngineInTempFolder(const std::string& tag) {
  const std::string folder = platform::MakeTempFolder(tag);
  if (folder.empty()) return "";
  setenv("BRIMVALE_HOME", folder.c_str(), 1);
  storage::IsamUnitInit();
  storage::IsamInit(0, kCookbookPageBuffers);
  return storage::IsamStatus.Ok ? folder : "";
}

}  // namespace bench
