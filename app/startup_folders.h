// The private folders at start-up: the settings and work folders are checked before
// anything is kept in them, and the scratch work a killed copy left in the settings, work
// and data folders (swap files of an archive save, half-written settings and lists, and
// the like: platform/base/scratch.h) is removed.
// Work that a running copy still holds stays.
#pragma once

namespace platform {
class DialogService;
}

namespace app {

// Caption of the box that says why the program cannot start.
inline constexpr const char* kStartupFailureCaption = "Brimvale";

// True when both folders can be used. A refused folder is reported on stderr and, when
// `dialogs` is given (the window system is up), in an error box; the result is then false.
bool CheckStartupFolders(platform::DialogService* dialogs);

}  // namespace app
