// The shared printout choices (see print_flags.h).
#include "app/print_flags.h"

namespace app {

bool RtfOutput = false;
bool HtmlOutput = false;
std::string OutputFileName;
bool PreviewFinished = true;
bool RebuildReport = false;
bool PrintRequested = false;
bool CutLinesAllowed = false;

}  // namespace app
