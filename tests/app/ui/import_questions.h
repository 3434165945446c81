// The questions the main window's Import asks before it reads a file.
#pragma once

namespace app::testing {

inline constexpr const char* kAskPreview =
    "You can preview each recipe as it's imported\rto decide if you want to add it to your cookbook or "
    "not.\rDo you want to preview them?";
inline constexpr const char* kAskMixedCase = "Force the note & preparations text to mixed case?";
inline constexpr const char* kAskReformat = "Do you want the preparations text structure reformatted?";
inline constexpr const char* kAskMark = "Do you want the imported recipes marked?";

}  // namespace app::testing
