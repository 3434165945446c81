// The private folders at start-up: the settings and work folders are checked before
// anything is kept in them, and the scratch work a killed copy left in the settings, work
// and data folders (swap files of an archive save, half-written settings and lists, and
// the like: platform/base/scratch.h) is removed.
// Work that a running copy still holds stays.
//
// The data folder is checked as well once it is filled: one that takes no new file (an
// immutable or read-only folder, a full disk) leaves the person without the glossary, tips
// and dictionary, and loses the lists and the tip number written at the end. That is said
// once a run, in a warning box naming the folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class DialogService;
struct DataFillProblem;
}  // namespace platform

namespace app {

// Caption of the box that says why the program cannot start.
inline constexpr const char* kStartupFailureCaption = "Brimvale";

// True when both folders can be used. A refused folder is reported on stderr and, when
// `dialogs` is given (the window system is up), in an error box; the result is then false.
bool CheckStartupFolders(platform::DialogService* dialogs);

// The Windows error number that kept a file out of the data folder: the first of the
// filling's `problems` that concerns the data folder, else a new file's refusal there;
// 0 when the folder takes new files and everything was copied.
uint32_t DataFolderWriteError(const std::vector<platform::DataFillProblem>& problems);

// " (<the error's text>)." closing a sentence; "." when the error has no text.
std::string ErrorCauseEnding(uint32_t error);

// Says once a run (the warning box) that the data folder cannot be written, and why.
void TellDataFolderNotWritable(uint32_t error);

}  // namespace app
