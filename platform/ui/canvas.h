// The drawing surface every control paints on: fonts, pens and brushes as plain values, and
// the TCanvas interface (text and metrics, turned text, DrawText, rectangles, rounded
// rectangles, arcs, pies and chords, focus rectangles, lines, polygons, pen modes (XOR for
// temporary lines), hatched brushes, clipping, BitBlt and StretchBlt from memory bitmaps). Implemented over Qt for windows, memory images and
// printers (qt_canvas.cpp) and by TRecordingCanvas for tests. Text is Windows-1252.
#pragma once

#include <cstdint>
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
  // Text turned counter-clockwise by this many tenths of a degree around its start point
  // (the escapement of a font description); measuring is not affected.
  int Orientation = 0;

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
// How the pen's pixels combine with what is there: pmXor (pen colour XOR screen; drawn twice
// it leaves no trace: temporary lines), pmNot (inverts the screen), pmNotXor, pmMask (AND),
// pmMerge (OR), pmNotCopy (the pen colour inverted), pmBlack, pmWhite, pmNop (draws nothing).
enum class TPenMode { pmCopy, pmXor, pmNot, pmNotXor, pmMask, pmMerge, pmNotCopy, pmBlack, pmWhite, pmNop };
struct TPen {
  TColor Color = clBlack;
  TPenStyle Style = TPenStyle::psSolid;
  TPenMode Mode = TPenMode::pmCopy;
  int Width = 1;
  friend bool operator==(const TPen&, const TPen&) = default;
};

// Hatched styles draw lines of the brush colour; the gaps take BkColor when BkMode is
// opaque and stay as they were when it is transparent.
enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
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

class TBitmap;

// Device-independent pixels: Width x Height colours 0x00BBGGRR, the top row first.
struct TDIBits {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// FloodFill: fsSurface fills the area of the given colour, fsBorder the area bounded by it.
enum class TFillStyle { fsSurface, fsBorder };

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
  // The dotted frame of a focused item, drawn by inverting every other pixel of the
  // rectangle's edge: drawn twice it is gone.
  virtual void DrawFocusRect(const TRect& r);
  // A rectangle with corners rounded by ellipses `cx` wide and `cy` high.
  virtual void RoundRect(const TRect& r, int cx, int cy);
  // Parts of the ellipse in (x1,y1)-(x2,y2), counter-clockwise from where the line from its
  // centre through (x3,y3) meets it to where the line through (x4,y4) does (the whole
  // ellipse when the two are the same line). Arc draws the curve with the pen; Pie adds
  // the two radii, Chord the straight line between the ends, and both fill with the brush.
  virtual void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  virtual void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  virtual void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

  // Clipping: drawing is limited to the rectangle until RemoveClip.
  virtual void SetClipRect(const TRect& r) = 0;
  virtual void RemoveClip() = 0;
  virtual TRect ClipRect() const = 0;

  // Copies a block of another canvas (a memory bitmap's) onto this one.
  virtual void BitBlt(int x, int y, int w, int h, TCanvas& source, int sx, int sy,
                      TCopyMode mode = TCopyMode::SrcCopy) = 0;
  // Copies `sourceRect` of another canvas scaled into `dest` (the default draws only
  // what needs no scaling).
  virtual void StretchBlt(const TRect& dest, TCanvas& source, const TRect& sourceRect,
                          TCopyMode mode = TCopyMode::SrcCopy);
  // Device-independent pixels scaled into `dest` with SrcCopy or SrcAnd (the default
  // fills a rectangle per pixel; the Qt canvases draw an image).
  virtual void StretchDIBits(const TRect& dest, const TDIBits& bits, TCopyMode mode = TCopyMode::SrcCopy);
  // Fills the area around (x, y) with the brush (a canvas whose pixels cannot be read, a
  // printer's, fills nothing).
  virtual void FloodFill(int x, int y, TColor color, TFillStyle style);
  // A memory bitmap drawn at (x, y), or scaled into `r` (platform/ui/bitmap.h).
  void Draw(int x, int y, TBitmap& bitmap);
  void StretchDraw(const TRect& r, TBitmap& bitmap);
};

}  // namespace platform
