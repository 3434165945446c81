// The drawing surface every control paints on: fonts, pens and brushes as plain values, and
// the TCanvas interface (text and metrics, DrawText, rectangles, lines, polygons, XOR mode,
// clipping, BitBlt from memory bitmaps). Implemented over Qt for windows, memory images and
// printers (qt_canvas.cpp) and by TRecordingCanvas for tests. Text is Windows-1252.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/wintypes.h"

namespace platform {

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };

// Font as the class library describes it. Height < 0 is the character height in device
// pixels, > 0 the cell height; Size is in points at PixelsPerInch (96 on the screen, the
// printer's resolution on a printer canvas). Setting one sets the other.
class TFont {
 public:
  std::string Name = "MS Sans Serif";
  TColor Color = clWindowText;
  TFontStyles Style = 0;
  TFontPitch Pitch = TFontPitch::fpDefault;
  int PixelsPerInch = 96;

  int Height() const { return height_; }
  void SetHeight(int h) { height_ = h; }
  int Size() const;
  void SetSize(int points);

  friend bool operator==(const TFont&, const TFont&) = default;

 private:
  int height_ = -11;  // 8 points
};

// The metric-compatible face installed for a Windows face name (Arial -> Liberation Sans ...);
// other names are returned unchanged.
std::string MapFontFace(std::string_view windowsFace);

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TPenMode { pmCopy, pmXor, pmNot };
struct TPen {
  TColor Color = clBlack;
  TPenStyle Style = TPenStyle::psSolid;
  TPenMode Mode = TPenMode::pmCopy;
  int Width = 1;
  friend bool operator==(const TPen&, const TPen&) = default;
};

enum class TBrushStyle { bsSolid, bsClear };
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  friend bool operator==(const TBrush&, const TBrush&) = default;
};

// Background mode: whether text cells (in the brush colour) and the gaps of dotted and
// dashed pens (in BkColor) are filled.
enum class TBkMode { Transparent, Opaque };

struct TTextMetric {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Raster operations of BitBlt.
enum class TCopyMode { SrcCopy, SrcInvert, SrcAnd, SrcPaint, DstInvert };

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  // Drawing state. The setters take effect for the next drawing call.
  TFont Font;
  TPen Pen;
  TBrush Brush;
  TBkMode BkMode = TBkMode::Opaque;
  TColor BkColor = clWhite;  // gaps of styled pens

  // Text. TextOut draws at (x, y) = top-left of the text cell, with the brush as background
  // when the brush is solid and BkMode is opaque; DrawText likewise behind its lines.
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  // Text clipped to `r`, drawn at (x, y); the rectangle is filled with the brush first.
  virtual void TextRect(const TRect& r, int x, int y, std::string_view text) = 0;
  // Draws (or with DT_CALCRECT only measures) text in `r`; returns the height of the text.
  virtual int DrawText(std::string_view text, TRect& r, unsigned flags) = 0;
  virtual TSize TextExtent(std::string_view text) = 0;
  int TextWidth(std::string_view text) { return TextExtent(text).cx; }
  int TextHeight(std::string_view text) { return TextExtent(text).cy; }
  virtual TTextMetric GetTextMetrics() = 0;

  // Shapes. Rectangle and Polygon fill with the brush and outline with the pen.
  virtual void FillRect(const TRect& r) = 0;
  virtual void FrameRect(const TRect& r) = 0;  // one-pixel frame in the brush colour
  virtual void Rectangle(const TRect& r) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void Polyline(const std::vector<TPoint>& points) = 0;
  virtual void Polygon(const std::vector<TPoint>& points) = 0;
  virtual void Ellipse(const TRect& r) = 0;
  // Inverts the pixels of `r` (carets, drag lines).
  virtual void InvertRect(const TRect& r) = 0;

  // Clipping: drawing is limited to the rectangle until RemoveClip.
  virtual void SetClipRect(const TRect& r) = 0;
  virtual void RemoveClip() = 0;
  virtual TRect ClipRect() const = 0;

  // Copies a block of another canvas (a memory bitmap's) onto this one.
  virtual void BitBlt(int x, int y, int w, int h, TCanvas& source, int sx, int sy,
                      TCopyMode mode = TCopyMode::SrcCopy) = 0;
};

}  // namespace platform
