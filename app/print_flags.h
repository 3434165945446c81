// The choices a printout is made with, shared by the report setup and preview forms, the
// recipe page layout, the print run and the cookbook options: where the output goes, how
// the preview was left and whether index-card cut lines are drawn.
#pragma once

#include <string>

namespace app {

// The output kind chosen in the report setup form: an RTF file, an HTML file, or paper
// when neither is set.
extern bool RtfOutput;
extern bool HtmlOutput;
// The RTF or HTML file chosen for that output.
extern std::string OutputFileName;
// Set when the preview was left by "Done" or "Print"; cleared when it closed so that the
// report is built again with a changed setting.
extern bool PreviewFinished;
// Set while a report is built again after a setting changed in the preview; the layout
// then does not ask its quantity question a second time.
extern bool RebuildReport;
// Set by the preview's print button.
extern bool PrintRequested;
// Index-card cut lines are drawn only while this is set.
extern bool CutLinesAllowed;

}  // namespace app
