// A Qt text widget as the peer of the editor and viewer benchmarks: it is given the same
// text, face and window size, and pages through the text the way a user would.
#pragma once

#include <functional>
#include <string>

namespace platform::testing {

// Shows a plain text widget of width x height pixels in a fixed face (no wrapping), then
// hands `timed` one run of loading `text` and paging to its end (each page rendered); the
// run counts the pages into `pages`. Returns what `timed` returns.
double RunPlainTextPeer(const std::string& text, int width, int height, int& pages,
                        const std::function<double(const std::function<void()>&)>& timed);

}  // namespace platform::testing
