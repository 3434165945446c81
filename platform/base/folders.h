// The folders the program uses and its temporary files.
//
//   data folder      $BRIMVALE_HOME, else $XDG_DATA_HOME/brimvale, else
//                    ~/.local/share/brimvale: cookbooks, lists, tips, results files
//   settings folder  $BRIMVALE_CONFIG, else $XDG_CONFIG_HOME/brimvale, else
//                    ~/.config/brimvale: BRIMVALE.INI and WIN.INI, files mode 0600
//   work folder      $XDG_RUNTIME_DIR/brimvale, else <data folder>/work, mode 0700:
//                    work files of traces, reports and printing, and temporary files
// An empty variable counts as unset; without HOME the account's home folder is used. A
// relative name counts from the folder the program was started in.
// Each call makes the folder when it is missing. The settings and work folders are used
// only when they are the user's own with mode 0700 (a link to one must be the user's
// too); else, as when no home folder is known, the call raises FolderRefused saying why.
// Folder names are OS paths (UTF-8) without a trailing '/'.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/exception.h"

namespace platform {

class FolderRefused : public Exception {
 public:
  using Exception::Exception;
};

std::string DataFolder();
std::string SettingsFolder();
std::string WorkFolder();

// The data folder as the program's text (1252) ending with the separator '/', ready
// for a file name to be appended.
std::string DataDir();

// The permission bits of a file mode as four octal digits ("0644").
std::string PermissionText(unsigned mode);

// True when the OS path names a folder (symbolic links followed).
bool IsFolder(const std::string& path);

// Makes `path` and its missing parents; new folders get `mode`. False on failure.
bool MakeFolders(const std::string& path, unsigned mode);

// A new empty file in the work folder, open for reading and writing (mode 0600), made
// with mkstemp. `path` gets its name. Returns the descriptor or -1.
int MakeTempFile(std::string_view prefix, std::string& path);
// A new empty folder in the work folder (mode 0700), made with mkdtemp; "" on failure.
std::string MakeTempFolder(std::string_view prefix);

}  // namespace platform
