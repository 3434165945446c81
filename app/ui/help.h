// The program's help: plain HTML pages installed with the program's data, in the folder
// "help" of the installed data folder (platform/base/datadir_fill.h), shown by the
// desktop's web browser.
//
//   contents.htm   the contents ("Contents" of every Help menu)
//   index.htm      the keywords, each linked to its page ("Topic Search")
//   <page>.htm     one page per help topic the windows ask for (HelpPageOfTopic)
//
// A page is handed to "xdg-open" as an argument vector, never through a shell; the opener
// can be replaced (tests record what would be opened). A page that is not there gives
// "No help is installed."; an opener that cannot be started says so too.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* kHelpFolderName = "help";
inline constexpr const char* kHelpContentsPage = "contents.htm";
inline constexpr const char* kHelpIndexPage = "index.htm";
inline constexpr const char* kNoHelpInstalled = "No help is installed.";
inline constexpr const char* kNoHelpViewer = "Unable to start the web browser to show the help page.";

// The folder of the help pages (an OS path, UTF-8).
std::string HelpFolder();
// The page of a topic ("IDH_BROWSE", or a help context number such as "3138"); the
// contents page for a topic without a page of its own.
std::string HelpPageOfTopic(const std::string& topic);

// Starts the program of `args[0]` with the other arguments, without waiting for it;
// false when it could not be started.
using HelpOpener = std::function<bool(const std::vector<std::string>& args)>;
HelpOpener& TheHelpOpener();
bool StartDetached(const std::vector<std::string>& args);

// Each shows its page; false (after the message) when it is not there or cannot be shown.
bool ShowHelpContents();
bool ShowHelpIndex();
bool ShowHelpTopic(const std::string& topic);

}  // namespace app
