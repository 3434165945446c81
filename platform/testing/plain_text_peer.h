// A Qt text widget as the peer of the editor and viewer benchmarks: it is given the same
// text, face and window size, and pages through the text the way a user would, as many
// pages of as many lines as the side it is measured against.
#pragma once

#include <memory>
#include <string>

class QImage;
class QPlainTextEdit;

namespace platform::testing {

// A plain text widget of width x height pixels in a fixed face (no wrapping), shown.
class PlainTextPeer {
 public:
  PlainTextPeer(int width, int height);
  ~PlainTextPeer();
  PlainTextPeer(const PlainTextPeer&) = delete;
  PlainTextPeer& operator=(const PlainTextPeer&) = delete;

  // Loads `text`, renders the first page, then turns `pages` pages of `pageLines` lines
  // each (the last ones stop at the end), rendering each.
  void Run(const std::string& text, int pageLines, int pages);

 private:
  std::unique_ptr<QPlainTextEdit> edit_;
  std::unique_ptr<QImage> picture_;
};

}  // namespace platform::testing
