// The canvas report: text placement, coded and block text, shapes and lines in pixels.
#include "reports/canvas_report.h"

#include <algorithm>
#include <cmath>

#include "reports/device.h"

namespace reports {

namespace {

// Selectors for ArcShape. Any value other than kArcOpen or kArcPie draws a chord.
constexpr int kArcOpen = 0, kArcChord = 1, kArcPie = 2;

}  // namespace

// Runs CheckPrinting, then returns false on a NoPrint pass. Every shape and bitmap method returns
// at once on false, so passes that only measure leave the canvas untouched.
bool TCanvasReport::BeginDraw() {
  CheckPrinting();
  return !NoPrint();
}

// Both corners go through XD/YD and are then ordered, so the order the caller gives them in does
// not matter. For example, corners that convert to (300,200) and (100,50) give {100,50,300,200}.
platform::TRect TCanvasReport::DeviceRect(double x1, double y1, double x2, double y2) const {
  int l = XD(x1), t = YD(y1), r = XD(x2), b = YD(y2);
  return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Prepares the canvas with the report's font, background mode and brush, then places the text
// vertically. It returns the drawn width in pixels, which PrintCoded and PrintBlock add to x to
// set the next piece.
int TCanvasReport::TextOutAt(const std::string& text, int x, Align align) {
  platform::TCanvas& c = GetCanvas();
  SelectFont(c);
  c.BkMode = TextBKMode() == bkOpaque ? platform::TBkMode::Opaque : platform::TBkMode::Transparent;
  ApplyBrush(c);
  const platform::TTextMetric& tm = FontMetric();
  int width = c.TextWidth(text);
  int baseline = BaselineRow();
  // Superscript is tested first, so it wins over subscript and over the font's alignment. For
  // default text with baseline row 500, ascent 40 and TextDrop 1, the top is 500 + 1 - 40 = 461.
  int top;
  // Superscript text stands on the middle between the line's top and its baseline.
  if (Font().Superscript) top = (YDIn(LineTopIn()) + baseline) / 2 - tm.tmAscent;
  else if (Font().Subscript) top = YDIn(LineBottomIn()) + TextDrop() - tm.tmHeight;
  else if (Font().Align == faTop) top = YDIn(LineTopIn());
  else if (Font().Align == faBottom) top = YDIn(LineBottomIn()) + TextDrop() - tm.tmHeight;
  else top = baseline + TextDrop() - tm.tmAscent;
  // Centering uses integer halving of the width. For x 400 and width 101, the left edge is 350;
  // right alignment would give 299.
  int left = align == Align::Left ? x : align == Align::Center ? x - width / 2 : x - width;
  c.TextOut(left, top, text);
  // LastTextX stores the anchor x as given, not the computed left edge.
  LastTextX = x;
  return width;
}

// The X and Y positions are set and the width is measured even on NoPrint passes. This keeps the
// positions left behind the same whether or not anything is drawn.
void TCanvasReport::PrintAligned(const std::string& raw, double x, double y, Align align) {
  CheckPrinting();
  SetXPosIn(ToInches(x));
  SetYPosIn(ToInches(y));
  // Macros are expanded before the check for codes, so codes that a macro produces are also
  // honoured or stripped.
  std::string text = ReplaceMacros(raw);
  bool coded = HasCodes(text);
  if (coded && SkipCodes) {
    text = StripCodes(text);
    coded = false;
  }
  double widthIn = ToInches(TextWidth(text));
  if (!NoPrint() && !text.empty()) {
    int px = XD(x);
    // Plain text is aligned by TextOutAt. Coded text is drawn only left to right, so its start is
    // worked out here in inches. For x 2 in and width 1 in centered, the start is 1.5 in.
    if (!coded) {
      TextOutAt(text, px, align);
    } else {
      double start = align == Align::Left ? ToInches(x) : align == Align::Center ? ToInches(x) - widthIn / 2
                                                                                 : ToInches(x) - widthIn;
      PrintCoded(text, XDIn(start));
    }
  }
  if (align == Align::Left) SetXPosIn(ToInches(x) + widthIn);
  else if (align == Align::Center) SetXPosIn(ToInches(x) + widthIn / 2);
}

// Coded text from device x: each code applied where it stands, plain pieces drawn left to
// right, tabs moving to the next multiple of the tab spacing.
void TCanvasReport::PrintCoded(const std::string& text, int x) {
  // Tab stops are counted from where the text starts, not from the page edge.
  int origin = x;
  std::size_t pos = 0;
  std::string plain, codes;
  // A round with non-empty codes only applies them, so they take effect before the plain text that
  // follows.
  while (SplitCoded(text, pos, plain, codes)) {
    if (!codes.empty()) {
      ApplyCodes(codes);
      continue;
    }
    std::size_t start = 0;
    for (;;) {
      std::size_t tab = plain.find('\t', start);
      std::string piece = plain.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      if (!piece.empty()) x += TextOutAt(piece, x, Align::Left);
      if (tab == std::string::npos) break;
      // The product is rounded and kept at least 1, so the division below can never be by zero.
      int step = std::max(1, static_cast<int>(std::lround(TabSpacing * XDPI() * ScaleX() * Zoom() * 0.0001)));
      // With origin 100, x 430 and step 150, x moves to 100 + (330/150 + 1) × 150 = 550. An x
      // already on a stop, such as 400, still moves a full step to 550.
      x = origin + ((x - origin) / step + 1) * step;
      start = tab + 1;
    }
  }
}

void TCanvasReport::PrintCenter(const std::string& text, double x, double y) { PrintAligned(text, x, y, Align::Center); }
void TCanvasReport::PrintLeft(const std::string& text, double x, double y) { PrintAligned(text, x, y, Align::Left); }
void TCanvasReport::PrintRight(const std::string& text, double x, double y) { PrintAligned(text, x, y, Align::Right); }

// Spreads the text so that it fills `width` exactly, adding the extra space at each blank. Coded
// text that is not stripped is printed left-aligned at the current Y instead.
void TCanvasReport::PrintBlock(const std::string& raw, double x, double width) {
  CheckPrinting();
  std::string text = ReplaceMacros(raw);
  if (HasCodes(text) && !SkipCodes) {
    PrintLeft(text, x, YPos());
    return;
  }
  text = StripCodes(text);
  std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  // Text made only of spaces draws nothing and leaves the X position unchanged.
  if (first == std::string::npos) return;
  text = text.substr(first, last - first + 1);
  // Each space counts, so a run of several spaces gets the extra width several times.
  int blanks = static_cast<int>(std::count(text.begin(), text.end(), ' '));
  // A single word is letter-spaced. "ABC" becomes "A B C", and size/2 = 2 blanks, one fewer than
  // the letters.
  if (blanks == 0) {
    std::string spaced;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i > 0) spaced += ' ';
      spaced += text[i];
    }
    text = spaced;
    blanks = static_cast<int>(text.size() / 2);
  }
  // A one-letter word still has no blank after spacing. Using 1 keeps the division below finite.
  if (blanks == 0) blanks = 1;
  SetXPosIn(ToInches(x));
  if (NoPrint()) {
    SetXPosIn(ToInches(x + width));
    return;
  }
  platform::TCanvas& c = GetCanvas();
  SelectFont(c);
  int left = XD(x);
  int widthPx = XD(x + width) - left;
  // The extra can be negative when the text is wider than the box, which narrows the spaces. For a
  // 1000 px box, 820 px of text and 3 blanks, each blank gains 60 px.
  double extra = double(widthPx - c.TextWidth(text)) / blanks;
  int blankPx = c.TextWidth(" ");
  // The position is kept as a double and rounded only per word, so rounding errors do not add up
  // across blanks.
  double at = left;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      at += blankPx + extra;
      ++i;
      continue;
    }
    std::size_t end = text.find(' ', i);
    std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    at += TextOutAt(word, static_cast<int>(std::lround(at)), Align::Left);
    i += word.size();
  }
  SetXPosIn(ToInches(x + width));
}

// Unlike Rectangle, this uses the plain device rectangle with no adjustment for the pen.
void TCanvasReport::TabRectangle(double x1, double y1, double x2, double y2) {
  if (!BeginDraw()) return;
  platform::TCanvas& c = GetCanvas();
  ApplyPen(c);
  ApplyBrush(c);
  c.Rectangle(DeviceRect(x1, y1, x2, y2));
}

// The rectangle of Rectangle and Ellipse: edges moved for the pen and the frame mode.
platform::TRect TCanvasReport::PenAdjusted(double x1, double y1, double x2, double y2) const {
  platform::TRect r = DeviceRect(x1, y1, x2, y2);
  // Tests run in order: clear pen, then inside-frame pen or fmSplit, then fmInside, otherwise the
  // outside case. For a pen of width 5 in fmInside, left and top move in by 2 and right and bottom
  // move in by 1. In the outside case, left and top move out by 2 and right and bottom grow by 9.
  int w = std::max(1, Pen().Width);
  if (Pen().Style == platform::TPenStyle::psClear) {
    r.Right += 2;
    r.Bottom += 2;
  } else if (Pen().Style == platform::TPenStyle::psInsideFrame || FrameMode() == fmSplit) {
    r.Right += 1;
    r.Bottom += 1;
  } else if (FrameMode() == fmInside) {
    r.Left += w / 2;
    r.Top += w / 2;
    r.Right -= w - w / 2 - 2;
    r.Bottom -= w - w / 2 - 2;
  } else {
    r.Left -= w / 2;
    r.Top -= w / 2;
    r.Right += w + w / 2 + 2;
    r.Bottom += w + w / 2 + 2;
  }
  return r;
}

void TCanvasReport::Rectangle(double x1, double y1, double x2, double y2) {
  if (!BeginDraw()) return;
  platform::TCanvas& c = GetCanvas();
  ApplyPen(c);
  ApplyBrush(c);
  c.Rectangle(PenAdjusted(x1, y1, x2, y2));
}

void TCanvasReport::Ellipse(double x1, double y1, double x2, double y2) {
  if (!BeginDraw()) return;
  platform::TCanvas& c = GetCanvas();
  ApplyPen(c);
  ApplyBrush(c);
  c.Ellipse(PenAdjusted(x1, y1, x2, y2));
}

// Uses only the brush; no pen is applied.
void TCanvasReport::FillRect(double x1, double y1, double x2, double y2) {
  if (!BeginDraw()) return;
  platform::TCanvas& c = GetCanvas();
  ApplyBrush(c);
  c.FillRect(DeviceRect(x1, y1, x2, y2));
}

void TCanvasReport::FrameRect(double x1, double y1, double x2, double y2) {
  if (!BeginDraw()) return;
  platform::TCanvas& c = GetCanvas();
  ApplyBrush(c);
  c.FrameRect(DeviceRect(x1, y1, x2, y2));
}

// Applies neither pen nor brush.
void TCanvasReport::DrawFocusRect(double x1, double y1, double x2, double y2) {
  if (!BeginDraw()) return;
  GetCanvas().DrawFocusRect(DeviceRect(x1, y1, x2, y2));
}

// The pen position is kept in inches with the origin added, so LineTo can still find the start
// after the origin changes. The canvas's own point is moved only while flushing.
void TCanvasReport::MoveTo(double x, double y) {
  CheckPrinting();
  penX_ = ToInches(x) + OriginXIn();
  penY_ = ToInches(y) + OriginYIn();
  if (Flushing() && !NoPrint()) GetCanvas().MoveTo(XD(x), YD(y));
}

// The pen position advances even on NoPrint passes. When not flushing, a line that OfferLine
// accepts (returns true) is not drawn here.
void TCanvasReport::LineTo(double x, double y) {
  CheckPrinting();
  double fromX = penX_, fromY = penY_;
  penX_ = ToInches(x) + OriginXIn();
  penY_ = ToInches(y) + OriginYIn();
  if (NoPrint()) return;
  if (!Flushing() && OfferLine(fromX, fromY, penX_, penY_)) return;
  platform::TCanvas& c = GetCanvas();
  ApplyPen(c);
  // MoveTo did not move the canvas's point while not flushing, so the stored start is converted
  // back with the current origin.
  if (!Flushing()) c.MoveTo(XDIn(fromX - OriginXIn()), YDIn(fromY - OriginYIn()));
  c.LineTo(XD(x), YD(y));
}

// The points are passed to the canvas as they are, with no conversion from report units.
void TCanvasReport::Polygon(const std::vector<platform::TPoint>& points) {
  if (!BeginDraw()) return;
  platform::TCanvas& c = GetCanvas();
  ApplyPen(c);
  ApplyBrush(c);
  c.Polygon(points);
}

void TCanvasReport::Polyline(const std::vector<platform::TPoint>& points) {
  if (!BeginDraw()) return;
  platform::TCanvas& c = GetCanvas();
  ApplyPen(c);
  c.Polyline(points);
}

void TCanvasReport::ArcShape(int kind, double x1, double y1, double x2, double y2, double x3, double y3,
                             double x4, double y4) {
  if (!BeginDraw()) return;
  // Only the bounding box is ordered. The start and end points are converted as given, so their
  // order still sets which part of the arc is drawn.
  platform::TRect r = DeviceRect(x1, y1, x2, y2);
  platform::TCanvas& c = GetCanvas();
  ApplyPen(c);
  ApplyBrush(c);
  int sx = XD(x3), sy = YD(y3), ex = XD(x4), ey = YD(y4);
  if (kind == kArcOpen) c.Arc(r.Left, r.Top, r.Right, r.Bottom, sx, sy, ex, ey);
  else if (kind == kArcPie) c.Pie(r.Left, r.Top, r.Right, r.Bottom, sx, sy, ex, ey);
  else c.Chord(r.Left, r.Top, r.Right, r.Bottom, sx, sy, ex, ey);
}

void TCanvasReport::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  ArcShape(kArcOpen, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvasReport::Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  ArcShape(kArcChord, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvasReport::Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  ArcShape(kArcPie, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvasReport::RoundRect(double x1, double y1, double x2, double y2, double w, double h) {
  if (!BeginDraw()) return;
  platform::TCanvas& c = GetCanvas();
  ApplyPen(c);
  ApplyBrush(c);
  // The corner sizes are converted as distances from XD(0) and YD(0), so the origin cancels. abs
  // keeps them positive on a flipped axis.
  c.RoundRect(DeviceRect(x1, y1, x2, y2), std::abs(XD(w) - XD(0)), std::abs(YD(h) - YD(0)));
}

void TCanvasReport::TextRect(double x1, double y1, double x2, double y2, double x, double y,
                             const std::string& text) {
  if (!BeginDraw()) return;
  platform::TCanvas& c = GetCanvas();
  SelectFont(c);
  ApplyBrush(c);
  c.TextRect(DeviceRect(x1, y1, x2, y2), XD(x), YD(y), ReplaceMacros(text));
}

// Checks printing first, then always raises.
void TCanvasReport::PrintData(const std::string&) {
  CheckPrinting();
  RaiseReportError("This printer takes no raw printer data.");
}

void TCanvasReport::StartOutputPage(bool produces) {
  // The page is reported to the shared device before the metrics are read again, so they belong to
  // the new page.
  RPDev().NewPage(produces);
  ReadPrinterMetrics();
}

// The base NewPage runs first, because PageSkipped depends on it. Section, columns and line number
// are reset only after the device page starts.
void TCanvasReport::NewPage() {
  TBaseReport::NewPage();
  StartOutputPage(!PageSkipped());
  ResetSection();
  ClearColumns();
  SetLineNum(1);
}

}  // namespace reports
