// TBaseReport: tab stops and cells, text output, measuring, fonts and the font cache, pens
// and brushes, and the merging of ruled lines.
#include <algorithm>
#include <cmath>

#include "reports/base_report.h"
#include "reports/device.h"

namespace reports {

namespace {
// SetTab's margin argument times this gives inches, so a margin of 10 becomes 0.1 inch on each
// side of the cell.
constexpr double kMarginUnit = 0.01;  // SetTab margins are hundredths of an inch
// Every pixel conversion in this file multiplies dpi, scale and zoom by this factor. With dpi 600
// and scale times zoom equal to 10000, the result is 600 pixels per inch.
constexpr double kScaleUnit = 0.0001;
// CachedFont divides a subscript or superscript pixel height by this, so 20 px becomes about 12
// px.
constexpr double kSubSuperDivisor = 1.667;
constexpr double kLineTolerance = 0.0001;  // inches
// CachedFont drops the least recently used entry once the list grows past this size.
constexpr std::size_t kFontCacheMax = 64;
// In SetPen, a width of -25 means 0.25 inch. A width below this, such as -10050, counts
// ten-thousandths past it: (10050 - 10000) * 0.0001 = 0.005 inch.
constexpr int kPenHundredths = -10000;  // widths from -1 to this are hundredths of an inch
}  // namespace

// ---- tabs

void TBaseReport::SetTab(double pos, unsigned char justify, double width, double margin, int lines,
                         int shade) {
  if (!tabs_) tabs_ = std::make_shared<std::vector<TTabStop>>();
  TTabStop stop;
  // A negative pos continues after the previous cell, and the first stop starts at leftEdge_. A
  // previous stop at 1.0 with width 2.0 puts the new one at 3.0.
  if (pos >= 0) stop.Pos = ToInches(pos);
  else if (tabs_->empty()) stop.Pos = leftEdge_;
  else stop.Pos = tabs_->back().Pos + tabs_->back().Width;
  stop.Justify = justify;
  // A width of zero or less makes a bare stop: no cell box is drawn for it, and PrintTab does not
  // shorten text for it.
  if (width > 0) {
    stop.Width = ToInches(width);
    stop.Margin = margin * kMarginUnit;
    stop.Top = lines & blTop;
    stop.Bottom = lines & blBottom;
    stop.Left = lines & blLeft;
    stop.Right = lines & blRight;
    // Out-of-range shades are clamped, so 150 is stored as 100 and -5 as 0.
    stop.Shade = static_cast<unsigned char>(std::clamp(shade, 0, 100));
  }
  tabs_->push_back(stop);
  // Any change to the stops restarts the walk at the first stop.
  ResetTab();
}

void TBaseReport::ClearTabs() {
  // Only the current list is dropped; lists held by PushTabs or SaveTabs are kept.
  tabs_.reset();
  ResetTab();
}

void TBaseReport::ClearAllTabs() {
  ClearTabs();
  for (auto& t : savedTabs_) t.reset();
}

void TBaseReport::ResetTab() {
  tabIndex_ = -1;
  inTab_ = false;
  // This is true only when stops exist, so the next NextTab goes to index 0 instead of tabIndex_ +
  // 1.
  firstTabPending_ = tabs_ && !tabs_->empty();
}

const TTabStop* TBaseReport::GetTab(int index) const {
  if (!tabs_) return nullptr;
  // Index 0 means the current tab and n of 1 or more is one-based. The -1 left by ResetTab, or any
  // index out of range, gives nullptr.
  int i = index == 0 ? tabIndex_ : index - 1;
  if (i < 0 || i >= static_cast<int>(tabs_->size())) return nullptr;
  return &(*tabs_)[i];
}

double TBaseReport::TabWidth(int index) const {
  const TTabStop* t = GetTab(index);
  // Returns the width inside both margins in caller units, or 0 when no such tab exists.
  return t ? ToUnits(t->Width - 2 * t->Margin) : 0;
}

bool TBaseReport::PushTabs() {
  // A null list is pushed too, so PopTabs can restore "no tabs".
  tabStack_.push_back(tabs_);
  return true;
}

bool TBaseReport::PopTabs() {
  if (tabStack_.empty()) return false;
  tabs_ = tabStack_.back();
  tabStack_.pop_back();
  ResetTab();
  return true;
}

bool TBaseReport::SaveTabs(int n) {
  // Slots are numbered from 1 to kSavedSlots; any other n is refused without changes.
  if (n < 1 || n > kSavedSlots) return false;
  savedTabs_[n - 1] = tabs_;
  return true;
}

bool TBaseReport::RestoreTabs(int n) {
  if (n < 1 || n > kSavedSlots) return false;
  tabs_ = savedTabs_[n - 1];
  ResetTab();
  return true;
}

void TBaseReport::NextTab(int lines, int shade) {
  CheckPrinting();
  // The first call after a reset lands on stop 0; each later call moves on by one.
  int next = firstTabPending_ ? 0 : tabIndex_ + 1;
  firstTabPending_ = false;
  if (!tabs_ || next >= static_cast<int>(tabs_->size())) {
    // Past the last stop, tabIndex_ parks at the list size so GetTab(0) returns null and further
    // text prints at xPos_.
    tabIndex_ = tabs_ ? static_cast<int>(tabs_->size()) : -1;
    inTab_ = false;
    return;
  }
  tabIndex_ = next;
  inTab_ = true;
  const TTabStop& stop = (*tabs_)[next];
  // Only stops with a width get a box, shifted by the column. With columnNum_ 2 and columnWidth_
  // 3.5, a stop at 1.0 is drawn at 4.5.
  if (stop.Width > 0 && !NoPrint()) DrawCellBox(stop, stop.Pos + (columnNum_ - 1) * columnWidth_, lines, shade);
}

void TBaseReport::DrawCellBox(const TTabStop& stop, double left, int lines, int shade) {
  double right = left + stop.Width, top = LineTopIn(), bottom = LineBottomIn();
  // An explicit shade wins over the stop's own shade, which wins over tabShade_.
  int s = shade != kTabDefault ? shade : stop.Shade > 0 ? stop.Shade : tabShade_;
  if (s > 0) {
    // The caller's pen and brush are copied so they can be put back after the fill.
    platform::TPen pen = pen_;
    platform::TBrush brush = brush_;
    // A white (or clear) brush would shade to white: cells then shade from black.
    platform::TColor base =
        brush_.Style == platform::TBrushStyle::bsSolid && platform::ColorToRGB(brush_.Color) != platform::clWhite
            ? brush_.Color
            : platform::clBlack;
    SetBrush(ShadeToColor(base, s), platform::TBrushStyle::bsSolid);
    // A clear pen fills the rectangle without an outline; the borders are drawn below with the
    // restored pen.
    SetPen(pen.Color, platform::TPenStyle::psClear, pen.Width, pen.Mode);
    TabRectangle(ToUnits(left), ToUnits(top), ToUnits(right), ToUnits(bottom));
    SetPen(pen.Color, pen.Style, pen.Width, pen.Mode);
    SetBrush(brush.Color, brush.Style);
  }
  // kTabDefault uses the stop's own border flags; any other value is read as
  // blTop/blBottom/blLeft/blRight bits.
  auto on = [&](int bit, bool own) { return lines == kTabDefault ? own : (lines & bit) != 0; };
  auto line = [&](double x1, double y1, double x2, double y2) {
    MoveTo(ToUnits(x1), ToUnits(y1));
    LineTo(ToUnits(x2), ToUnits(y2));
  };
  if (on(blTop, stop.Top)) line(left, top, right, top);
  if (on(blBottom, stop.Bottom)) line(left, bottom, right, bottom);
  if (on(blLeft, stop.Left)) line(left, top, left, bottom);
  if (on(blRight, stop.Right)) line(right, top, right, bottom);
}

// ---- text

void TBaseReport::Print(const std::string& text) {
  // Because find returns npos for an empty text, text.front() is only reached when the text is not
  // empty.
  CheckPrinting();
  std::size_t start = 0;
  // At the start of a line with tab stops, a text holding tabs begins in the first cell; one
  // that starts with a tab gets there through that tab.
  if (firstTabPending_ && text.find('\t') != std::string::npos && text.front() != '\t') NextTab();
  for (;;) {
    std::size_t tab = text.find('\t', start);
    if (tab == std::string::npos) break;
    // Each segment before a tab goes into the current cell, then the walk advances one stop.
    PrintPart(text.substr(start, tab - start));
    NextTab();
    start = tab + 1;
  }
  PrintPart(text.substr(start));
}

void TBaseReport::PrintPart(const std::string& part) {
  if (inTab_) {
    // Only the first part after NextTab is placed in the cell; clearing the flag makes later parts
    // flow on from xPos_.
    inTab_ = false;
    const TTabStop* stop = GetTab(0);
    if (stop) {
      PrintJustifyIn(part, stop->Pos + (columnNum_ - 1) * columnWidth_, stop->Width, stop->Margin,
                     stop->Justify);
      return;
    }
  }
  // Outside a cell, empty parts are skipped and the rest prints at the current position.
  if (!part.empty()) PrintLeft(part, ToUnits(xPos_), ToUnits(yPos_));
}

void TBaseReport::PrintJustifyIn(const std::string& text, double x, double w, double m,
                                 unsigned char justify) {
  switch (justify) {
    // Centre uses the cell midpoint and ignores the margin. Right aligns inside the right margin.
    // Block fills the width minus both margins.
    case pjCenter: PrintCenter(text, ToUnits(x + w / 2), ToUnits(yPos_)); return;
    case pjRight: PrintRight(text, ToUnits(x + w - m), ToUnits(yPos_)); return;
    case pjBlock: PrintBlock(text, ToUnits(x + m), ToUnits(w - 2 * m)); return;
    default: break;
  }
  // Left: embedded tabs move on to the next multiple of the tab spacing.
  double origin = x + m, at = origin;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = text.find('\t', start);
    std::string piece = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    if (!piece.empty()) {
      PrintLeft(piece, ToUnits(at), ToUnits(yPos_));
      // The next piece continues from xPos_ as PrintLeft leaves it.
      at = xPos_;
    }
    if (tab == std::string::npos) return;
    // Moves to the next multiple strictly ahead. With origin 1.0 and spacing 0.5, position 1.3
    // goes to 1.5 and 1.5 goes to 2.0. The 1e-9 keeps exact multiples from rounding down. A
    // spacing of 0 or less leaves the position unchanged.
    if (TabSpacing > 0) at = origin + (std::floor((at - origin) / TabSpacing + 1e-9) + 1) * TabSpacing;
    xPos_ = at;
    start = tab + 1;
  }
}

void TBaseReport::PrintLn(const std::string& text) {
  Print(text);
  NewLine();
}

void TBaseReport::PrintCentered(const std::string& text, double x) { PrintCenter(text, x, ToUnits(yPos_)); }

// Drops characters from the end (a code block as a whole) until the text fits.
std::string TBaseReport::ShortenToCell(std::string text, double inner) {
  // The fit test is in inches with 1e-9 slack, so a text exactly as wide as the cell is kept.
  while (!text.empty() && ToInches(TextWidth(text)) > inner + 1e-9) {
    // A trailing code is erased back to its kCodeStart so no code is left half-cut. Without a
    // start, only that one character goes.
    if (text.back() == kCodeEnd) {
      std::size_t start = text.rfind(kCodeStart);
      text.erase(start == std::string::npos ? text.size() - 1 : start);
    } else {
      text.pop_back();
    }
    // Once nothing printable is left, only codes remain, so an empty text is returned.
    if (CodedLength(text) == 0) return {};
  }
  return text;
}

void TBaseReport::PrintTab(const std::string& text) {
  NextTab();
  // When NextTab ran past the last stop, the text prints unfitted.
  const TTabStop* stop = inTab_ ? GetTab(0) : nullptr;
  if (stop && stop->Width > 0) {
    std::string fitted = ShortenToCell(text, stop->Width - 2 * stop->Margin);
    Print(fitted);
    if (fitted.empty()) inTab_ = false;
    return;
  }
  Print(text);
}

platform::TSize TBaseReport::TextExtent(const std::string& text) {
  // An empty text measures zero without touching the canvas or font.
  if (text.empty()) return {};
  platform::TCanvas& c = GetCanvas();
  SelectFont(c);
  return c.TextExtent(text);
}

double TBaseReport::TextWidth(const std::string& text) {
  CheckPrinting();
  // Texts holding codes are measured piece by piece with each code's font, unless SkipCodes is
  // set.
  if (HasCodes(text) && !SkipCodes) return CodedTextWidth(text);
  // Pixels are divided by pixels per inch: 300 px at 600 ppi gives 0.5 inch, which is then turned
  // into units. At least one pixel is counted.
  double px = std::max(1, TextExtent(text).cx);
  return ToUnits(px / (xdpi_ * scaleX_ * zoom_ * kScaleUnit));
}

double TBaseReport::CodedTextWidth(const std::string& text) {
  const MeasuringCodes measuring(*this);
  // The font is pushed and popped so codes applied while measuring leave the current font as it
  // was.
  PushFont();
  double width = 0, origin = 0;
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
      if (!piece.empty()) width += ToInches(TextWidth(piece));
      if (tab == std::string::npos) break;
      // Uses the same tab-stop rule as PrintJustifyIn, measured from a zero origin.
      if (TabSpacing > 0) width = origin + (std::floor((width - origin) / TabSpacing + 1e-9) + 1) * TabSpacing;
      start = tab + 1;
    }
  }
  PopFont();
  // As in TextWidth, the result is never less than one device pixel.
  double minimum = 1.0 / (xdpi_ * scaleX_ * zoom_ * kScaleUnit);
  return ToUnits(std::max(width, minimum));
}

double TBaseReport::CodedTextHeight(const std::string& text) {
  const MeasuringCodes measuring(*this);
  PushFont();
  RefreshFont();
  // The result is the tallest of the starting font and each font produced by a code.
  double height = font_.Height;
  std::size_t pos = 0;
  std::string plain, codes;
  while (SplitCoded(text, pos, plain, codes)) {
    if (codes.empty()) continue;
    ApplyCodes(codes);
    RefreshFont();
    height = std::max(height, font_.Height);
  }
  PopFont();
  return ToUnits(height);
}

// ---- fonts

void TBaseReport::FontChanged() {
  // Outside printing only the font record changes; the line position is left alone.
  if (printing_) {
    RefreshFont();
    // The line top stays fixed and the baseline moves, so yPos_ = top + lineHeight_ - lineDescent_
    // for the new font.
    double top = LineTopIn();
    ResetLineHeight();
    yPos_ = top + lineHeight_ - lineDescent_;
    TellFontUpdated();
  }
}

void TBaseReport::SetFontName(const std::string& name) { font_.Name = name.substr(0, kReportFontNameMax); FontChanged(); }
void TBaseReport::SetFontColor(platform::TColor color) {
  // Colour does not affect metrics or line height, so only the update notice is sent.
  font_.Color = color;
  if (printing_) TellFontUpdated();
}
void TBaseReport::SetFontPitch(unsigned char pitch) { font_.Pitch = pitch; FontChanged(); }
void TBaseReport::SetFontCharset(unsigned char charset) { font_.Charset = charset; FontChanged(); }

void TBaseReport::SetFontSize(double points) {
  // The negated test also rejects zero, negative values and NaN.
  if (!(points > 0)) return;
  font_.Size = points;
  // Height is kept in inches: 12 pt gives 1/6 inch.
  font_.Height = points / 72;
  FontChanged();
}

void TBaseReport::SetFontHeight(double units) {
  if (!(units > 0)) return;
  font_.Height = ToInches(units);
  // A height of 0.25 inch gives 18 pt.
  font_.Size = font_.Height * 72;
  FontChanged();
}

void TBaseReport::SetBold(bool on) { font_.Bold = on; FontChanged(); }
void TBaseReport::SetItalic(bool on) { font_.Italic = on; FontChanged(); }
void TBaseReport::SetUnderline(bool on) { font_.Underline = on; FontChanged(); }
void TBaseReport::SetStrikeOut(bool on) { font_.StrikeOut = on; FontChanged(); }

void TBaseReport::SetSuperscript(bool on) {
  font_.Superscript = on;
  // Superscript and subscript exclude each other; switching one off leaves the other as it was.
  if (on) font_.Subscript = false;
  FontChanged();
}

void TBaseReport::SetSubscript(bool on) {
  font_.Subscript = on;
  if (on) font_.Superscript = false;
  FontChanged();
}

void TBaseReport::SetFontRotation(int degrees) {
  // The angle is normalized to 0–359, so -90 becomes 270 and 450 becomes 90.
  font_.Rotation = static_cast<std::int16_t>(((degrees % 360) + 360) % 360);
  FontChanged();
}

void TBaseReport::SetFontAlign(unsigned char align) {
  font_.Align = align;
  if (printing_) TellFontUpdated();
}

void TBaseReport::SetFont(const std::string& name, double size) {
  if (!(size > 0)) return;
  // A fresh record resets every other attribute to the TReportFont defaults.
  TReportFont f;
  f.Name = name.substr(0, kReportFontNameMax);
  f.Size = size;
  f.Height = size / 72;
  font_ = f;
  FontChanged();
}

bool TBaseReport::PushFont() {
  // While locked, push and pop both do nothing but report success, so calls stay balanced.
  if (fontLocked_) return true;
  fontStack_.push_back(font_);
  return true;
}

bool TBaseReport::PopFont() {
  if (fontLocked_) return true;
  // An empty stack returns false and leaves the font unchanged.
  if (fontStack_.empty()) return false;
  font_ = fontStack_.back();
  fontStack_.pop_back();
  FontChanged();
  return true;
}

bool TBaseReport::SaveFont(int n) {
  if (n < 1 || n > kSavedSlots) return false;
  savedFonts_[n - 1] = font_;
  return true;
}

bool TBaseReport::RestoreFont(int n) {
  if (n < 1 || n > kSavedSlots) return false;
  font_ = savedFonts_[n - 1];
  FontChanged();
  return true;
}

TRunFormat TBaseReport::FontAsRun() const {
  TRunFormat r;
  r.SetName(font_.Name);
  r.Size = font_.Size;
  r.Bold = font_.Bold;
  r.Italic = font_.Italic;
  r.Underline = font_.Underline;
  r.StrikeOut = font_.StrikeOut;
  r.Subscript = font_.Subscript;
  r.Superscript = font_.Superscript;
  r.Pitch = font_.Pitch;
  r.Color = font_.Color;
  return r;
}

void TBaseReport::ApplyCodes(std::string_view codes) {
  // Round-trips through a run format. Rotation, Charset, Width and Align are not in it and stay
  // unchanged.
  TRunFormat r = FontAsRun();
  ApplyCodesToRecord(r, codes);
  font_.Name = r.Name;
  // Height is recomputed only when the size changes, so an unchanged size keeps its Height.
  if (r.Size != font_.Size) {
    font_.Size = r.Size;
    font_.Height = r.Size / 72;
  }
  font_.Bold = r.Bold;
  font_.Italic = r.Italic;
  font_.Underline = r.Underline;
  font_.StrikeOut = r.StrikeOut;
  font_.Subscript = r.Subscript;
  font_.Superscript = r.Superscript;
  font_.Pitch = r.Pitch;
  font_.Color = r.Color;
  if (printing_) {
    RefreshFont();
    TellFontUpdated();
  }
}

bool TBaseReport::SameFontKey(const TReportFont& a, const TReportFont& b) {
  // Colour, Size and Align are not compared. Colour is applied in SelectFont, and Height stands
  // for size.
  return a.Name == b.Name && a.Pitch == b.Pitch && a.Height == b.Height && a.Width == b.Width &&
         a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline &&
         a.StrikeOut == b.StrikeOut && a.Rotation == b.Rotation && a.Superscript == b.Superscript &&
         a.Subscript == b.Subscript && a.Charset == b.Charset;
}

// Fonts are kept per record and per device scale (resolution, vertical scale and zoom).
const TBaseReport::FontCacheEntry& TBaseReport::CachedFont() {
  // The scale is vertical pixels per inch for the current device, scale and zoom.
  double scale = ydpi_ * scaleY_ * zoom_ * kScaleUnit;
  for (auto it = fontCache_.begin(); it != fontCache_.end(); ++it) {
    if (it->scale == scale && SameFontKey(it->key, font_)) {
      // On a hit, the entry is spliced to the front so the back always holds the least recently
      // used entry.
      fontCache_.splice(fontCache_.begin(), fontCache_, it);
      return fontCache_.front();
    }
  }
  FontCacheEntry e;
  e.key = font_;
  e.scale = scale;
  platform::TFont& f = e.device;
  f.Name = font_.Name;
  f.PixelsPerInch = ydpi_;
  double px = font_.Height * scale;
  if (font_.Subscript || font_.Superscript) px /= kSubSuperDivisor;
  // The pixel height is rounded to at least 1 and passed negative, which in the usual canvas
  // convention asks for character height.
  const int whole = std::max(1, static_cast<int>(std::lround(px)));
  f.SetHeight(-whole);
  // stretch is the ratio of the requested height to the whole-pixel height: 12.4 px rounded to 12
  // gives 1.0333.
  e.stretch = px > 0 ? px / whole : 1;
  f.Style = 0;
  if (font_.Bold) f.Style |= platform::fsBold;
  if (font_.Italic) f.Style |= platform::fsItalic;
  if (font_.Underline) f.Style |= platform::fsUnderline;
  if (font_.StrikeOut) f.Style |= platform::fsStrikeOut;
  // Orientation is in tenths of a degree, so 90 becomes 900.
  f.Orientation = font_.Rotation * 10;
  f.Pitch = font_.Pitch == cpVariable ? platform::TFontPitch::fpVariable
            : font_.Pitch == cpFixed  ? platform::TFontPitch::fpFixed
                                      : platform::TFontPitch::fpDefault;
  platform::TCanvas& c = GetCanvas();
  // The canvas font is swapped in only to read metrics, then put back.
  platform::TFont saved = c.Font;
  c.Font = f;
  platform::TTextMetric tm = c.GetTextMetrics();
  c.Font = saved;
  e.metric = tm;
  double half = (font_.Subscript || font_.Superscript) ? 0.5 : 1.0;
  // Pixel metrics divided by the scale give inches. Subscript and superscript values are also
  // halved.
  e.height = tm.tmHeight / scale * half;
  e.ascent = tm.tmAscent / scale * half;
  e.descent = tm.tmDescent / scale * half;
  e.leading = tm.tmInternalLeading / scale * half;
  fontCache_.push_front(std::move(e));
  // std::list references stay valid until erased, but this pop can erase an entry returned by an
  // earlier call.
  if (fontCache_.size() > kFontCacheMax) fontCache_.pop_back();
  return fontCache_.front();
}

void TBaseReport::RefreshFont() {
  // Metrics are refreshed only while printing; otherwise Ascent, Descent and InternalLeading keep
  // their old values.
  if (!printing_) return;
  const FontCacheEntry& e = CachedFont();
  font_.Ascent = e.ascent;
  font_.Descent = e.descent;
  font_.InternalLeading = e.leading;
}

platform::TColor TBaseReport::TextColor() const {
  // On a monochrome device with OutputKind 0, any text colour but white prints black.
  if (MonochromeDevice && OutputKind() == 0 && platform::ColorToRGB(font_.Color) != platform::clWhite)
    return platform::clBlack;
  return font_.Color;
}

void TBaseReport::SelectFont(platform::TCanvas& canvas) {
  // Colour is set after the cached font is selected, because colour is not part of the cache key.
  canvas.Font = CachedFont().device;
  canvas.Font.Color = TextColor();
}

// ---- pens and brushes

void TBaseReport::SetBrush(platform::TColor color, platform::TBrushStyle style) {
  brush_.Color = color;
  brush_.Style = style;
}

void TBaseReport::SetPen(platform::TColor color, platform::TPenStyle style, int width,
                         platform::TPenMode mode) {
  pen_.Color = color;
  pen_.Style = style;
  pen_.Mode = mode;
  // A width of zero or more is taken as device pixels.
  if (width >= 0) {
    pen_.Width = width;
    return;
  }
  double inches = width >= kPenHundredths ? -width * 0.01 : (-width + kPenHundredths) * 0.0001;
  // -25 means 0.25 inch, which is 150 px at 600 pixels per inch. Any width rounding to 0 still
  // draws 1 px.
  int px = static_cast<int>(std::lround(inches * xdpi_ * scaleX_ * zoom_ * kScaleUnit));
  pen_.Width = std::max(1, px);
}

void TBaseReport::ApplyPen(platform::TCanvas& canvas) const {
  canvas.Pen = pen_;
  canvas.BkColor = bkColor_;
}

void TBaseReport::ApplyBrush(platform::TCanvas& canvas) const { canvas.Brush = brush_; }

// ---- ruled-line merging

bool TBaseReport::OfferLine(double x1, double y1, double x2, double y2) {
  // While FlushLines draws, nothing is queued, so the queued lines are not taken back in as they
  // are drawn.
  if (flushing_) return false;
  TRuledLine line;
  line.Pen = pen_;
  // A line is horizontal when its y values differ by at most the tolerance. Zero-length and
  // diagonal lines are not queued.
  if (std::fabs(y1 - y2) <= kLineTolerance && x1 != x2) {
    line.Start = std::min(x1, x2);
    line.End = std::max(x1, x2);
    line.Fixed = y1;
    MergeInto(hLines_, line);
    return true;
  }
  if (std::fabs(x1 - x2) <= kLineTolerance && y1 != y2) {
    line.Start = std::min(y1, y2);
    line.End = std::max(y1, y2);
    line.Fixed = x1;
    MergeInto(vLines_, line);
    return true;
  }
  return false;
}

void TBaseReport::MergeInto(std::list<TRuledLine>& list, TRuledLine line) {
  for (auto& old : list) {
    // Only a line with the same pen and the same fixed coordinate, within tolerance, can merge.
    if (std::fabs(old.Fixed - line.Fixed) > kLineTolerance || !(old.Pen == line.Pen)) continue;
    bool startInside = line.Start >= old.Start - kLineTolerance && line.Start <= old.End + kLineTolerance;
    bool endInside = line.End >= old.Start - kLineTolerance && line.End <= old.End + kLineTolerance;
    // A line inside an old one is dropped. One overlapping an end extends it: old 1–3 with new
    // 2.5–5 becomes 1–5. Only the first such line is changed.
    if (startInside && endInside) return;
    if (startInside || endInside) {
      old.Start = std::min(old.Start, line.Start);
      old.End = std::max(old.End, line.End);
      return;
    }
  }
  // A line matching no old line starts a new entry at the front.
  list.push_front(line);
}

void TBaseReport::FlushLines() {
  if (hLines_.empty() && vLines_.empty()) return;
  // Lines are kept with the origin in them; they are drawn with the origin at 0, the pen of
  // each, and everything put back however the drawing ends.
  struct Restore {
    TBaseReport& r;
    platform::TPen pen;
    double ox, oy;
    // Running in the destructor puts back the lists, pen, origin and flag even if drawing throws.
    ~Restore() {
      r.hLines_.clear();
      r.vLines_.clear();
      r.SetPen(pen.Color, pen.Style, pen.Width, pen.Mode);
      r.originX_ = ox;
      r.originY_ = oy;
      r.flushing_ = false;
    }
  } restore{*this, pen_, originX_, originY_};
  flushing_ = true;
  // Stored coordinates already include the origin, so it is zeroed to avoid adding it twice.
  originX_ = originY_ = 0;
  for (const auto& l : hLines_) {
    SetPen(l.Pen.Color, l.Pen.Style, l.Pen.Width, l.Pen.Mode);
    MoveTo(ToUnits(l.Start), ToUnits(l.Fixed));
    LineTo(ToUnits(l.End), ToUnits(l.Fixed));
  }
  for (const auto& l : vLines_) {
    SetPen(l.Pen.Color, l.Pen.Style, l.Pen.Width, l.Pen.Mode);
    MoveTo(ToUnits(l.Fixed), ToUnits(l.Start));
    LineTo(ToUnits(l.Fixed), ToUnits(l.End));
  }
}

}  // namespace reports
