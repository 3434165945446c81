// The program's name and version.
#pragma once

namespace platform {
inline constexpr const char* kProgramName = "Brimvale";
inline constexpr const char* kProgramVersion = "0.1.0";
}  // namespace platform
