// Recording canvas: each drawing call becomes one line of text.
#include "platform/ui/recording_canvas.h"

#include <cstdio>

namespace platform {

// Resolves system colours through ColorToRGB before formatting, so the result is always "#" plus
// six hex digits and fits the 8-byte buffer with its terminator; for example, pure red gives
// "#FF0000".
std::string ColorText(TColor c) {
  TColor rgb = ColorToRGB(c);
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
  return buf;
}

// Gives "left,top,right,bottom" with no spaces; for example, {0,0,100,16} gives "0,0,100,16".
std::string RectText(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
         "," + std::to_string(r.Bottom);
}

namespace {

const char* PenStyleName(TPenStyle s) {
  switch (s) {
    case TPenStyle::psSolid: return "solid";
    case TPenStyle::psDash: return "dash";
    case TPenStyle::psDot: return "dot";
    case TPenStyle::psDashDot: return "dashdot";
    case TPenStyle::psDashDotDot: return "dashdotdot";
    case TPenStyle::psClear: return "clear";
    case TPenStyle::psInsideFrame: return "insideframe";
  }
  // Reached only for a style value outside the listed cases, which then shows as "?" in the line.
  return "?";
}

// Points are separated by single spaces, and an empty vector gives an empty string, so the line
// keeps both surrounding spaces.
std::string PointsText(const std::vector<TPoint>& points) {
  std::string s;
  for (const auto& p : points) {
    if (!s.empty()) s += ' ';
    s += std::to_string(p.X) + "," + std::to_string(p.Y);
  }
  return s;
}

}  // namespace

// A line shorter than the prefix has substr return all of it, which then cannot equal the prefix.
// An empty prefix matches every line. The copies come back in recording order.
std::vector<std::string> TRecordingCanvas::CallsStartingWith(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls_) {
    if (std::string_view(c).substr(0, prefix.size()) == prefix) out.push_back(c);
  }
  return out;
}

void TRecordingCanvas::Record(std::string line) { calls_.push_back(std::move(line)); }

std::string TRecordingCanvas::PenText() const {
  std::string s = "pen=" + ColorText(Pen.Color) + "/" + PenStyleName(Pen.Style);
  // Width is shown only when it is not 1, which keeps the common pen short.
  if (Pen.Width != 1) s += "/w" + std::to_string(Pen.Width);
  static const char* const kModes[] = {"", "/xor", "/not", "/notxor", "/mask", "/merge", "/notcopy", "/black", "/white", "/nop"};
  // The table is indexed by the mode's ordinal, and its first entry is empty, so mode 0 adds no
  // suffix.
  s += kModes[static_cast<int>(Pen.Mode)];
  // Gap colour matters only for a styled line drawn in opaque mode; for example, a black dashed
  // pen over a white background gives "pen=#000000/dash/gaps=#FFFFFF".
  if (Pen.Style != TPenStyle::psSolid && Pen.Style != TPenStyle::psClear &&
      BkMode == TBkMode::Opaque)
    s += "/gaps=" + ColorText(BkColor);
  return s;
}

std::string TRecordingCanvas::BrushText() const {
  if (Brush.Style == TBrushStyle::bsClear) return "brush=clear";
  // Indexed by the style's ordinal; the first two entries add no suffix.
  static const char* const kHatches[] = {"", "", "/horizontal", "/vertical", "/fdiagonal", "/bdiagonal", "/cross", "/diagcross"};
  std::string s = "brush=" + ColorText(Brush.Color) + kHatches[static_cast<int>(Brush.Style)];
  // Any non-solid brush records what shows between its hatch lines: the background colour when
  // opaque, otherwise "clear".
  if (Brush.Style != TBrushStyle::bsSolid) s += BkMode == TBkMode::Opaque ? "/gaps=" + ColorText(BkColor) : "/gaps=clear";
  return s;
}

std::string TRecordingCanvas::FontText() const {
  std::string s = "font=" + Font.Name + "/" + std::to_string(Font.Height()) + "/" +
                  ColorText(Font.Color);
  // Style flags are appended in a fixed b, i, u order, so lines compare as plain strings.
  if (Font.Style & fsBold) s += "/b";
  if (Font.Style & fsItalic) s += "/i";
  if (Font.Style & fsUnderline) s += "/u";
  if (Font.Orientation != 0) s += "/turned" + std::to_string(Font.Orientation);
  return s;
}

void TRecordingCanvas::TextOut(int x, int y, std::string_view text) {
  // The background a text cell gets: none in transparent mode.
  std::string back = BkMode == TBkMode::Transparent ? "brush=clear" : BrushText();
  Record("TextOut " + std::to_string(x) + "," + std::to_string(y) + " \"" + std::string(text) +
         "\" " + FontText() + " " + back);
  // Moves the current position past the text. With no measuring canvas, "abc" at 10,5 leaves it at
  // 34,5 for a following LineTo.
  pos_ = {x + TextExtent(text).cx, y};
}

void TRecordingCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
  Record("TextRect " + RectText(r) + " " + std::to_string(x) + "," + std::to_string(y) + " \"" +
         std::string(text) + "\" " + FontText() + " " + BrushText());
}

int TRecordingCanvas::DrawText(std::string_view text, TRect& r, unsigned flags) {
  TSize ext = TextExtent(text);
  // Measuring only: nothing is recorded, and r is resized to the text. Without a measuring canvas,
  // "abcd" at left 2, top 3 gets Right 34, Bottom 19.
  if (flags & DT_CALCRECT) {
    r.Right = r.Left + ext.cx;
    r.Bottom = r.Top + ext.cy;
    return ext.cy;
  }
  char f[16];
  // Flags are recorded in hex, so flag bits stay readable in the line.
  std::snprintf(f, sizeof f, "0x%X", flags);
  Record("DrawText " + RectText(r) + " \"" + std::string(text) + "\" flags=" + f + " " +
         FontText());
  return ext.cy;
}

TSize TRecordingCanvas::TextExtent(std::string_view text) {
  // Copies this canvas's font onto the measuring canvas before each call, so measurement follows
  // any font change made since the last one.
  if (measure_ != nullptr) {
    measure_->Font = Font;
    return measure_->TextExtent(text);
  }
  // Falls back to a fixed 8 x 16 cell per byte of text.
  return TSize{static_cast<int>(text.size()) * 8, 16};
}

TTextMetric TRecordingCanvas::GetTextMetrics() {
  if (measure_ != nullptr) {
    measure_->Font = Font;
    return measure_->GetTextMetrics();
  }
  TTextMetric tm;
  // The same fixed cell: ascent 13 plus descent 3 gives the height of 16.
  tm.tmHeight = 16;
  tm.tmAscent = 13;
  tm.tmDescent = 3;
  tm.tmAveCharWidth = 8;
  tm.tmMaxCharWidth = 8;
  return tm;
}

void TRecordingCanvas::FillRect(const TRect& r) { Record("FillRect " + RectText(r) + " " + BrushText()); }

void TRecordingCanvas::FrameRect(const TRect& r) {
  Record("FrameRect " + RectText(r) + " " + BrushText());
}

void TRecordingCanvas::Rectangle(const TRect& r) {
  Record("Rectangle " + RectText(r) + " " + PenText() + " " + BrushText());
}

// Records nothing; the position only sets where the next LineTo starts.
void TRecordingCanvas::MoveTo(int x, int y) { pos_ = {x, y}; }

void TRecordingCanvas::LineTo(int x, int y) {
  Record("Line " + std::to_string(pos_.X) + "," + std::to_string(pos_.Y) + " " + std::to_string(x) +
         "," + std::to_string(y) + " " + PenText());
  // Moving to the end point lets consecutive LineTo calls chain into a connected path.
  pos_ = {x, y};
}

void TRecordingCanvas::Polyline(const std::vector<TPoint>& points) {
  Record("Polyline " + PointsText(points) + " " + PenText());
}

void TRecordingCanvas::Polygon(const std::vector<TPoint>& points) {
  Record("Polygon " + PointsText(points) + " " + PenText() + " " + BrushText());
}

void TRecordingCanvas::Ellipse(const TRect& r) {
  Record("Ellipse " + RectText(r) + " " + PenText() + " " + BrushText());
}

void TRecordingCanvas::InvertRect(const TRect& r) { Record("InvertRect " + RectText(r)); }

void TRecordingCanvas::DrawFocusRect(const TRect& r) { Record("FocusRect " + RectText(r)); }

void TRecordingCanvas::RoundRect(const TRect& r, int cx, int cy) {
  Record("RoundRect " + RectText(r) + " corner=" + std::to_string(cx) + "x" + std::to_string(cy) + " " + PenText() +
         " " + BrushText());
}

// Records the four coordinate pairs in call order. Only the filled shapes (Pie, Chord) add the
// brush, while Arc records the pen alone.
void TRecordingCanvas::RecordCurve(const char* kind, const int (&p)[8], bool filled) {
  std::string line = kind;
  for (int i = 0; i < 8; i += 2) line += " " + std::to_string(p[i]) + "," + std::to_string(p[i + 1]);
  line += " " + PenText();
  if (filled) line += " " + BrushText();
  Record(line);
}

void TRecordingCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  RecordCurve("Arc", {x1, y1, x2, y2, x3, y3, x4, y4}, false);
}

void TRecordingCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  RecordCurve("Pie", {x1, y1, x2, y2, x3, y3, x4, y4}, true);
}

void TRecordingCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  RecordCurve("Chord", {x1, y1, x2, y2, x3, y3, x4, y4}, true);
}

// "StretchDIBits l,t,r,b WxH mode=<n> first=<colour of the top-left pixel>".
void TRecordingCanvas::StretchDIBits(const TRect& dest, const TDIBits& bits, TCopyMode mode) {
  char first[16] = "none";
  // Keeps the low 24 bits of the first pixel, and "none" stays when there are no pixels.
  if (!bits.Empty() && !bits.Pixels.empty()) std::snprintf(first, sizeof first, "%06X", bits.Pixels[0] & 0xFFFFFFu);
  Record("StretchDIBits " + RectText(dest) + " " + std::to_string(bits.Width) + "x" + std::to_string(bits.Height) +
         " mode=" + std::to_string(static_cast<int>(mode)) + " first=" + first);
}

void TRecordingCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
  // The colour is printed as a plain decimal number rather than through ColorText.
  Record("FloodFill " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(color) +
         (style == TFillStyle::fsBorder ? " border " : " surface ") + BrushText());
}

void TRecordingCanvas::StretchBlt(const TRect& dest, TCanvas&, const TRect& sourceRect, TCopyMode mode) {
  // The source canvas is not read; the raster operation is shown only when it is not SrcCopy.
  Record("StretchBlt " + RectText(dest) + " from " + RectText(sourceRect) +
         (mode == TCopyMode::SrcCopy ? "" : " rop=" + std::to_string(static_cast<int>(mode))));
}

void TRecordingCanvas::SetClipRect(const TRect& r) {
  // Kept so that ClipRect reports the last clip set.
  clip_ = r;
  Record("Clip " + RectText(r));
}

void TRecordingCanvas::RemoveClip() {
  // Back to the same default as the member initializer.
  clip_ = TRect{0, 0, 32767, 32767};
  Record("Clip none");
}

void TRecordingCanvas::BitBlt(int x, int y, int w, int h, TCanvas&, int sx, int sy, TCopyMode mode) {
  // As in StretchBlt, the source is ignored and only a copy mode other than SrcCopy is recorded.
  Record("BitBlt " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
         std::to_string(h) + " from " + std::to_string(sx) + "," + std::to_string(sy) +
         (mode == TCopyMode::SrcCopy ? "" : " rop=" + std::to_string(static_cast<int>(mode))));
}

}  // namespace platform
