// The trace file "velldict.err" in the work folder: created afresh when the main window
// is made; while it is open, every form of the program writes one line "Destroying " and
// its name when it is destroyed. When it cannot be created tracing stays off.
#pragma once

#include <string>

namespace app {

// Creates the file afresh; false (tracing off) when that fails.
bool StartTrace();
bool Tracing();
// Appends one line (CR LF) while tracing.
void TraceLine(const std::string& text);
// The line "Destroying <name>".
inline void TraceDestroying(const std::string& name) { TraceLine("Destroying " + name); }
void StopTrace();
// OS path of the trace file.
std::string TraceFilePath();

}  // namespace app
