// Double-sided printing of a recorded cookbook in two passes: which recorded pages each
// pass plays, in what order, for each way a printer takes the stack back. A pass that must
// begin with the back of a last odd page gets an empty page there, never a page played a
// second time.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace recipe {

enum class PrinterDefinition {
  SingleSided,
  BottomFaceUpRev,       // "Bottom, Face Up, Rev Order"
  BottomFaceDownCorrect, // "Bottom, Face Down, Correct Order"
  TopFaceDownCorrect,    // "Top, Face Down, Correct Order"
  TopFaceUpRev,          // "Top, Face Up, Rev Order"
};

inline constexpr int kEmptyPage = 0;
inline constexpr const char* kMsgReinsertStack =
    "Now re-insert the whole stack back in the\rprinter for printing on the other side...";

struct BookPasses {
  std::vector<int> First, Second;  // page numbers 1..N; kEmptyPage for a blank page
};

// The passes over pages 1..`pages` (the recorded file's real page count).
BookPasses BookPassOrder(PrinterDefinition definition, int pages);

// Plays the passes: `play` prints one recorded page, `blank` one empty page, `between`
// shows the message between the passes (single-sided: one pass of every page in order).
void PrintBookPasses(PrinterDefinition definition, int pages, const std::function<void(int page)>& play,
                     const std::function<void()>& blank, const std::function<void(const std::string&)>& between);

}  // namespace recipe

namespace recipe {
// The pages of a recorded report file as the player counts them; 0 when it cannot be read.
int RecordedPageCount(const std::string& reportFile);
}  // namespace recipe
