// The canvas report: text placement, coded and block text, shapes and lines in pixels.
#include "reports/canvas_report.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "reports/device.h"

namespace reports {

namespace {

constexpr int kArcSteps = 64;
constexpr int kArcOpen = 0, kArcChord = 1, kArcPie = 2;

std::string StripCodes(const std::string& text) {
  std::string out;
  std::size_t pos = 0;
  std::string plain, codes;
  while (SplitCoded(text, pos, plain, codes)) out += plain;
  return out;
}

// Points of the elliptic arc in `r` from the ray towards `start` to the ray towards `end`,
// counter-clockwise on the page.
std::vector<platform::TPoint> ArcPoints(const platform::TRect& r, platform::TPoint start, platform::TPoint end) {
  double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
  double rx = (r.Right - r.Left) / 2.0, ry = (r.Bottom - r.Top) / 2.0;
  double a0 = std::atan2(-(start.Y - cy), start.X - cx);
  double a1 = std::atan2(-(end.Y - cy), end.X - cx);
  if (a1 <= a0) a1 += 2 * std::numbers::pi;
  std::vector<platform::TPoint> points;
  for (int i = 0; i <= kArcSteps; ++i) {
    double a = a0 + (a1 - a0) * i / kArcSteps;
    points.push_back({static_cast<int>(std::lround(cx + rx * std::cos(a))),
                      static_cast<int>(std::lround(cy - ry * std::sin(a)))});
  }
  return points;
}

}  // namespace

bool TCanvasReport::BeginDraw() {
  CheckPrinting();
  return !NoPrint();
}

platform::TRect TCanvasReport::DeviceRect(double x1, double y1, double x2, double y2) const {
  int l = XD(x1), t = YD(y1), r = XD(x2), b = YD(y2);
  return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

int TCanvasReport::TextOutAt(const std::string& text, int x, Align align) {
  platform::TCanvas& c = GetCanvas();
  SelectFont(c);
  c.BkMode = TextBKMode() == bkOpaque ? platform::TBkMode::Opaque : platform::TBkMode::Transparent;
  ApplyBrush(c);
  platform::TTextMetric tm = c.GetTextMetrics();
  int width = c.TextWidth(text);
  int baseline = YDIn(YPosIn());
  int top;
  // Superscript text stands on the middle between the line's top and its baseline.
  if (Font().Superscript) top = (YDIn(LineTopIn()) + baseline) / 2 - tm.tmAscent;
  else if (Font().Subscript) top = YDIn(LineBottomIn()) + 1 - tm.tmHeight;
  else if (Font().Align == faTop) top = YDIn(LineTopIn());
  else if (Font().Align == faBottom) top = YDIn(LineBottomIn()) + 1 - tm.tmHeight;
  else top = baseline + 1 - tm.tmAscent;
  int left = align == Align::Left ? x : align == Align::Center ? x - width / 2 : x - width;
  c.TextOut(left, top, text);
  LastTextX = x;
  return width;
}

void TCanvasReport::PrintAligned(const std::string& raw, double x, double y, Align align) {
  CheckPrinting();
  SetXPosIn(ToInches(x));
  SetYPosIn(ToInches(y));
  std::string text = ReplaceMacros(raw);
  bool coded = HasCodes(text);
  if (coded && SkipCodes) {
    text = StripCodes(text);
    coded = false;
  }
  double widthIn = ToInches(TextWidth(text));
  if (!NoPrint() && !text.empty()) {
    int px = XD(x);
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
  int origin = x;
  std::size_t pos = 0;
  std::string plain, codes;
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
      int step = std::max(1, static_cast<int>(std::lround(TabSpacing * XDPI() * ScaleX() * Zoom() * 0.0001)));
      x = origin + ((x - origin) / step + 1) * step;
      start = tab + 1;
    }
  }
}

void TCanvasReport::PrintCenter(const std::string& text, double x, double y) { PrintAligned(text, x, y, Align::Center); }
void TCanvasReport::PrintLeft(const std::string& text, double x, double y) { PrintAligned(text, x, y, Align::Left); }
void TCanvasReport::PrintRight(const std::string& text, double x, double y) { PrintAligned(text, x, y, Align::Right); }

void TCanvasReport::PrintBlock(const std::string& raw, double x, double width) {
  CheckPrinting();
  std::string text = ReplaceMacros(raw);
  if (HasCodes(text) && !SkipCodes) {
    PrintLeft(text, x, YPos());
    return;
  }
  text = StripCodes(text);
  std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  if (first == std::string::npos) return;
  text = text.substr(first, last - first + 1);
  int blanks = static_cast<int>(std::count(text.begin(), text.end(), ' '));
  if (blanks == 0) {
    std::string spaced;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i > 0) spaced += ' ';
      spaced += text[i];
    }
    text = spaced;
    blanks = static_cast<int>(text.size() / 2);
  }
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
  double extra = double(widthPx - c.TextWidth(text)) / blanks;
  int blankPx = c.TextWidth(" ");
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

void TCanvasReport::DrawFocusRect(double x1, double y1, double x2, double y2) {
  if (!BeginDraw()) return;
  platform::TRect r = DeviceRect(x1, y1, x2, y2);
  platform::TCanvas& c = GetCanvas();
  c.InvertRect({r.Left, r.Top, r.Right, r.Top + 1});
  c.InvertRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
  c.InvertRect({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
  c.InvertRect({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
}

void TCanvasReport::MoveTo(double x, double y) {
  CheckPrinting();
  penX_ = ToInches(x) + OriginXIn();
  penY_ = ToInches(y) + OriginYIn();
  if (Flushing() && !NoPrint()) GetCanvas().MoveTo(XD(x), YD(y));
}

void TCanvasReport::LineTo(double x, double y) {
  CheckPrinting();
  double fromX = penX_, fromY = penY_;
  penX_ = ToInches(x) + OriginXIn();
  penY_ = ToInches(y) + OriginYIn();
  if (NoPrint()) return;
  if (!Flushing() && OfferLine(fromX, fromY, penX_, penY_)) return;
  platform::TCanvas& c = GetCanvas();
  ApplyPen(c);
  if (!Flushing()) c.MoveTo(XDIn(fromX - OriginXIn()), YDIn(fromY - OriginYIn()));
  c.LineTo(XD(x), YD(y));
}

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
  platform::TRect r = DeviceRect(x1, y1, x2, y2);
  std::vector<platform::TPoint> points = ArcPoints(r, {XD(x3), YD(y3)}, {XD(x4), YD(y4)});
  platform::TCanvas& c = GetCanvas();
  ApplyPen(c);
  ApplyBrush(c);
  if (kind == kArcOpen) {
    c.Polyline(points);
    return;
  }
  if (kind == kArcPie) points.push_back({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  c.Polygon(points);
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

// Rounded rectangle as a polygon of four quarter ellipses of the corner size.
void TCanvasReport::RoundRect(double x1, double y1, double x2, double y2, double w, double h) {
  if (!BeginDraw()) return;
  platform::TRect r = DeviceRect(x1, y1, x2, y2);
  double rx = std::min(std::abs(XD(w) - XD(0)) / 2.0, r.Width() / 2.0);
  double ry = std::min(std::abs(YD(h) - YD(0)) / 2.0, r.Height() / 2.0);
  std::vector<platform::TPoint> points;
  const double cx[4] = {r.Right - rx, r.Left + rx, r.Left + rx, r.Right - rx};
  const double cy[4] = {r.Top + ry, r.Top + ry, r.Bottom - ry, r.Bottom - ry};
  constexpr int kQuarterSteps = 16;
  for (int q = 0; q < 4; ++q) {
    for (int i = 0; i <= kQuarterSteps; ++i) {
      double a = (q + double(i) / kQuarterSteps) * std::numbers::pi / 2;
      points.push_back({static_cast<int>(std::lround(cx[q] + rx * std::cos(a))),
                        static_cast<int>(std::lround(cy[q] - ry * std::sin(a)))});
    }
  }
  platform::TCanvas& c = GetCanvas();
  ApplyPen(c);
  ApplyBrush(c);
  c.Polygon(points);
}

void TCanvasReport::TextRect(double x1, double y1, double x2, double y2, double x, double y,
                             const std::string& text) {
  if (!BeginDraw()) return;
  platform::TCanvas& c = GetCanvas();
  SelectFont(c);
  ApplyBrush(c);
  c.TextRect(DeviceRect(x1, y1, x2, y2), XD(x), YD(y), ReplaceMacros(text));
}

void TCanvasReport::PrintData(const std::string&) {
  CheckPrinting();
  RaiseReportError("This printer takes no raw printer data.");
}

void TCanvasReport::StartOutputPage(bool produces) {
  RPDev().NewPage(produces);
  ReadPrinterMetrics();
}

void TCanvasReport::NewPage() {
  TBaseReport::NewPage();
  StartOutputPage(!PageSkipped());
  ResetSection();
  ClearColumns();
  SetLineNum(1);
}

}  // namespace reports
