// Memory bitmaps: a picture in memory with its own canvas, the source of BitBlt, and the
// way a window's painting is captured for tests.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/canvas.h"

namespace platform {

class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const;
  int Height() const;
  // New size; the content becomes white.
  void SetSize(int width, int height);
  // The canvas that draws into the bitmap.
  TCanvas& Canvas();
  // A monochrome bitmap holds one bit a pixel: what is drawn on it is reduced to black and
  // white (darker than mid-grey is black) before it is read, saved or shown.
  bool Monochrome() const;
  void SetMonochrome(bool on);
  // Text measured and drawn in the faces' unhinted design widths, as on a printer, so that
  // text drawn at any size keeps the proportions it has on paper (a page preview).
  void SetDesignMetrics(bool on);
  // Colour of one pixel (0x00BBGGRR); black outside the bitmap.
  TColor Pixel(int x, int y);
  // Writes a PNG file (an OS path); false on failure.
  bool SaveToPngFile(const std::string& path);

  struct Impl;
  Impl& Internals() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
