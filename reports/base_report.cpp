// TBaseReport: units, geometry, cursor, lines, columns, pages, page selection and events.
#include "reports/base_report.h"

#include <algorithm>
#include <cmath>

#include "platform/base/clock.h"
#include "platform/base/codepage.h"
#include "reports/device.h"
#include "reports/memo_buf.h"

namespace reports {

namespace {
constexpr double kNoPrinterWidth = 8.5, kNoPrinterHeight = 11.0;
constexpr int kNoPrinterDPI = 96;
constexpr double kFontLineFactor = 1.0 / 60;  // lhmFont: inches of line per point
// Scale and zoom are percents, so 100 * 100 * 0.0001 = 1 leaves positions unscaled.
constexpr double kScaleUnit = 0.0001;         // percent times percent
constexpr int kMaxOutputKind = 7;
constexpr double kDeviceLimit = 1 << 24;
constexpr int kDeviceLimitInt = 1 << 24;
}  // namespace

TBaseReport::TBaseReport(platform::TComponent* owner) : TRPComponent(owner) {
  // Every saved-font slot starts as the default font and keeps it until something is saved there.
  savedFonts_.fill(font_);
  // New end-of-page callbacks go to the front, so this flush, added first, stays last: merged
  // ruled lines are drawn after every later-registered callback.
  AddEndOfPage([this] { FlushLines(); });
  ReadPrinterMetrics();
}

TBaseReport::~TBaseReport() = default;

// ---- events

void TBaseReport::DoPrint() { if (OnPrint) OnPrint(this); }
// With no handler this returns false, which ends Execute's page-by-page loop after the first page.
bool TBaseReport::DoPrintPage() { return OnPrintPage ? OnPrintPage(this, currentPage_) : false; }
void TBaseReport::DoBeforePrint() { if (OnBeforePrint) OnBeforePrint(this); }
void TBaseReport::DoAfterPrint() { if (OnAfterPrint) OnAfterPrint(this); }
void TBaseReport::DoNewPage() { if (OnNewPage) OnNewPage(this); }
void TBaseReport::DoNewColumn() { if (OnNewColumn) OnNewColumn(this); }
void TBaseReport::DoPrintHeader() { if (OnPrintHeader) OnPrintHeader(this); }
void TBaseReport::DoPrintFooter() { if (OnPrintFooter) OnPrintFooter(this); }
void TBaseReport::DoEndOfSection() { if (OnEndOfSection) OnEndOfSection(this); }

void TBaseReport::AddEndOfPage(TPageCallback callback) {
  endOfPage_.insert(endOfPage_.begin(), std::move(callback));
}

void TBaseReport::AddStartOfPage(TPageCallback callback) {
  startOfPage_.insert(startOfPage_.begin(), std::move(callback));
}

void TBaseReport::RunEndOfPage() {
  // Runs front to back, so callbacks run in reverse order of registration.
  for (auto& cb : endOfPage_) cb();
}

std::exception_ptr TBaseReport::EndLastPage() {
  try {
    if (!Aborted()) {
      DoPrintFooter();
      RunEndOfPage();
    }
  } catch (const EReportAbort&) {
  } catch (...) {
    // Any non-abort failure marks the report aborted and skips the page before handing the
    // exception back.
    Abort();
    return std::current_exception();
  }
  return nullptr;
}

void TBaseReport::RunStartOfPage() {
  for (auto& cb : startOfPage_) cb();
}

void TBaseReport::UpdateFont(platform::TObject*) {
  // The canvas font is copied back into the report font only while hooked, printing and not
  // locked. The name is cut to kReportFontNameMax characters.
  if (fontLocked_ || !fontHooked_ || !printing_) return;
  const platform::TFont& f = GetCanvas().Font;
  font_.Name = f.Name.substr(0, kReportFontNameMax);
  font_.Color = f.Color;
  font_.Bold = f.Style & platform::fsBold;
  font_.Italic = f.Style & platform::fsItalic;
  font_.Underline = f.Style & platform::fsUnderline;
  font_.StrikeOut = f.Style & platform::fsStrikeOut;
  FontChanged();
}

void TBaseReport::HookFontChange() { fontHooked_ = true; }
void TBaseReport::UnhookFontChange() { fontHooked_ = false; }

// ---- state checks

void TBaseReport::CheckPrinting() const {
  if (!printing_) RaiseReportError(kReportNotPrinting);
  // On an aborted report every checking call raises EReportAbort, which unwinds to Execute;
  // Execute then finishes without raising further.
  if (aborted_) throw EReportAbort();
}

void TBaseReport::CheckNotPrinting() const {
  if (printing_) RaiseReportError(kReportPrinting);
}

bool TBaseReport::NoPrint() const {
  int kind = OutputKind();
  // True on a skipped page, or when the output kind's bit is clear in outputMask_. After
  // OutputKind1Only the mask is 0b10, so a printer (kind 0) gets nothing and a preview (kind 1)
  // prints. The default 0x1F admits kinds 0 to 4.
  return pageSkipped_ || kind > kMaxOutputKind || kind < 0 || !(outputMask_ & (1u << kind));
}

platform::TCanvas& TBaseReport::GetCanvas() {
  if (!RPDev().Printing()) RaiseReportError(kCanvasNotActive);
  return RPDev().Canvas();
}

void TBaseReport::SetBKColor(platform::TColor color) {
  CheckPrinting();
  bkColor_ = color;
}

void TBaseReport::SetOrientation(TOrientation value) {
  orientation_ = value;
  // poDefault leaves the device's orientation alone. With no printer only the stored value
  // changes.
  if (value == poDefault || RPDev().PrinterCount() == 0) return;
  RPDev().SetOrientation(value == poLandScape ? 1 : 0);
  ReadPrinterMetrics();
}

void TBaseReport::SetDeviceIndex(int index) {
  CheckNotPrinting();
  // Indexes below -1 are ignored; -1 itself is passed to the device.
  if (index < -1) return;
  deviceIndex_ = index;
  RPDev().SetDeviceIndex(index);
  ReadPrinterMetrics();
}

void TBaseReport::SelectBin(const std::string& name) { RPDev().SelectBin(name, false); }

void TBaseReport::SetTabShade(int shade) { tabShade_ = std::clamp(shade, 0, 100); }
void TBaseReport::SetTitle(const std::string& title) { title_ = title.substr(0, kTitleMax); }

void TBaseReport::SetCopies(int copies) {
  copies_ = copies;
  // Counts below 1 are stored but not passed to the device.
  if (copies >= 1) RPDev().SetCopies(copies);
}

// ---- units and geometry

void TBaseReport::SetUnits(TPrintUnits units) {
  units_ = units;
  switch (units) {
    case unInch: unitsFactor_ = kFactorInch; break;
    case unMM: unitsFactor_ = kFactorMM; break;
    case unCM: unitsFactor_ = kFactorCM; break;
    case unPoint: unitsFactor_ = kFactorPoint; break;
    // A user unit keeps the factor set earlier through SetUnitsFactor.
    case unUser: break;
  }
}

void TBaseReport::SetUnitsFactor(double factor) {
  // Zero, negative and NaN factors are ignored (NaN fails the comparison), so ToInches never
  // divides by zero.
  if (!(factor > 0)) return;
  unitsFactor_ = factor;
  // A factor equal to a known one switches Units back to that unit; for example,
  // SetUnitsFactor(25.4) gives unMM.
  if (factor == kFactorInch) units_ = unInch;
  else if (factor == kFactorMM) units_ = unMM;
  else if (factor == kFactorCM) units_ = unCM;
  else if (factor == kFactorPoint) units_ = unPoint;
  else units_ = unUser;
}

void TBaseReport::ReadPrinterMetrics() {
  int kind = OutputKind();
  TRPDevice& dev = RPDev();
  TRPPageInfo p;
  // Only output kinds 0, 2 and 4 take the printer's metrics. Even then, the printer must report a
  // positive printable width and both resolutions; otherwise the geometry is cleared to the
  // no-printer defaults.
  bool usePrinter = (kind == 0 || kind == 2 || kind == 4) && dev.PrinterCount() > 0;
  if (usePrinter) {
    p = dev.PageInfo();
    usePrinter = p.PrintableWidth > 0 && p.XDPI > 0 && p.YDPI > 0;
  }
  if (!usePrinter) {
    // The 96 DPI default is set only when there is no printer at all. A preview with a printer
    // present keeps the last resolution.
    if (dev.PrinterCount() == 0) SetResolution(kNoPrinterDPI, kNoPrinterDPI);
    SetPaperGeometry(0, 0, 0, 0, 0, 0);
    return;
  }
  SetResolution(p.XDPI, p.YDPI);
  double left = double(p.OffsetX) / p.XDPI, top = double(p.OffsetY) / p.YDPI;
  // The right unprintable strip is the physical width minus the printable width and the left
  // offset. For example, 2550 px physical, 2400 printable and a 75 px offset at 300 DPI give 0.25
  // inch on each side.
  double right = double(p.PhysicalWidth - p.PrintableWidth - p.OffsetX) / p.XDPI;
  double bottom = double(p.PhysicalHeight - p.PrintableHeight - p.OffsetY) / p.YDPI;
  SetPaperGeometry(left, top, right, bottom, p.PrintableWidth, p.PrintableHeight);
  MonochromeDevice = dev.IsMonochrome();
}

void TBaseReport::SetPaperGeometry(double left, double top, double right, double bottom,
                                   int printableW, int printableH) {
  wasteLeft_ = left;
  wasteTop_ = top;
  wasteRight_ = right;
  wasteBottom_ = bottom;
  printableW_ = printableW;
  printableH_ = printableH;
  // Margins are reapplied because the right and bottom edges are measured from the page size just
  // set.
  ApplyMargins();
}

void TBaseReport::ApplyMargins() {
  SetMarginLeft(marginLeft_);
  SetMarginRight(marginRight_);
  SetMarginTop(marginTop_);
  SetMarginBottom(marginBottom_);
}

double TBaseReport::PageWidth() const {
  // The page is the printable area plus both unprintable strips. For example, 2400 px at 300 DPI
  // plus 0.25 + 0.25 inch gives 8.5 inches. With no printer it is 8.5 by 11 inches.
  return ToUnits(printableW_ > 0 ? double(printableW_) / xdpi_ + wasteLeft_ + wasteRight_ : kNoPrinterWidth);
}

double TBaseReport::PageHeight() const {
  return ToUnits(printableH_ > 0 ? double(printableH_) / ydpi_ + wasteTop_ + wasteBottom_ : kNoPrinterHeight);
}

void TBaseReport::SetMarginLeft(double v) {
  marginLeft_ = v;
  leftEdge_ = ToInches(v);
  SectionLeftIn(leftEdge_);
}

void TBaseReport::SetMarginRight(double v) {
  marginRight_ = v;
  // The right margin is measured from the page's right edge: an 8.5 inch page with a 1 inch margin
  // gives rightEdge_ 7.5.
  rightEdge_ = ToInches(PageWidth()) - ToInches(v);
  SectionRightIn(rightEdge_);
}

void TBaseReport::SetMarginTop(double v) {
  marginTop_ = v;
  topEdge_ = ToInches(v);
  SectionTopIn(topEdge_);
}

void TBaseReport::SetMarginBottom(double v) {
  marginBottom_ = v;
  bottomEdge_ = ToInches(PageHeight()) - ToInches(v);
  SectionBottomIn(bottomEdge_);
}

void TBaseReport::SectionLeftIn(double v) {
  sectionLeft_ = v;
  // Moving a section edge also pulls the cursor inside it. The left and top edges raise the
  // position to the edge; the right and bottom edges lower it.
  xPos_ = std::max(xPos_, v);
}

void TBaseReport::SectionRightIn(double v) {
  sectionRight_ = v;
  xPos_ = std::min(xPos_, v);
}

void TBaseReport::SectionTopIn(double v) {
  sectionTop_ = v;
  yPos_ = std::max(yPos_, v);
}

void TBaseReport::SectionBottomIn(double v) {
  sectionBottom_ = v;
  yPos_ = std::min(yPos_, v);
}

void TBaseReport::ResetSection() {
  sectionLeft_ = leftEdge_;
  sectionRight_ = rightEdge_;
  sectionTop_ = topEdge_;
  sectionBottom_ = bottomEdge_;
}

// Device pixels are kept within +-2^24, far beyond any page, so that sums of positions in
// the drawing code never overflow whatever a report (or a damaged report file) asks for.
int TBaseReport::DevicePixel(double inches, int dpi, int origin) {
  double px = std::clamp(inches * dpi, -kDeviceLimit, kDeviceLimit);
  // For example, 1 inch at 300 DPI with device origin 10 gives pixel 310.
  return static_cast<int>(std::lround(px)) + std::clamp(origin, -kDeviceLimitInt, kDeviceLimitInt);
}

int TBaseReport::XDIn(double x) const {
  // Subtracting the unprintable strip makes device pixel 0 the first printable pixel. For example,
  // x 1 inch at scale 100, zoom 100, a 0.25 inch strip and 300 DPI gives (1 - 0.25) * 300 = 225.
  return DevicePixel((x + originX_) * scaleX_ * zoom_ * kScaleUnit - wasteLeft_, xdpi_, devOriginX_);
}

int TBaseReport::YDIn(double y) const {
  return DevicePixel((y + originY_) * scaleY_ * zoom_ * kScaleUnit - wasteTop_, ydpi_, devOriginY_);
}

double TBaseReport::XU(int px) const {
  // Undoes XDIn step by step: removes the device origin, adds back the strip, divides out scale
  // and zoom, then removes the origin. Because XDIn rounds, a round trip can differ by up to half
  // a pixel.
  double inches = (double(px - devOriginX_) / xdpi_ + wasteLeft_) / (scaleX_ * zoom_ * kScaleUnit) - originX_;
  return ToUnits(inches);
}

double TBaseReport::YU(int px) const {
  double inches = (double(px - devOriginY_) / ydpi_ + wasteTop_) / (scaleY_ * zoom_ * kScaleUnit) - originY_;
  return ToUnits(inches);
}

bool TBaseReport::PushPos() {
  posStack_.emplace_back(xPos_, yPos_);
  // Always succeeds; the stack has no limit.
  return true;
}

bool TBaseReport::PopPos() {
  // False on an empty stack, leaving the cursor where it is.
  if (posStack_.empty()) return false;
  std::tie(xPos_, yPos_) = posStack_.back();
  posStack_.pop_back();
  return true;
}

// ---- lines and columns

void TBaseReport::SetLinesPerInch(int lpi) {
  // Zero and negative values are ignored.
  if (lpi <= 0) return;
  linesPerInch_ = lpi;
  // While printing, the line height method decides. Before printing, only lhmLinesPerInch sets the
  // height directly; for example, 8 lines per inch gives 0.125 inch.
  if (printing_) ResetLineHeight();
  else if (lineHeightMethod_ == lhmLinesPerInch) lineHeight_ = 1.0 / lpi;
}

void TBaseReport::ResetLineHeight() {
  if (!printing_) return;
  RefreshFont();
  lineAscent_ = font_.Ascent;
  lineDescent_ = font_.Descent;
  switch (lineHeightMethod_) {
    case lhmLinesPerInch: lineHeight_ = 1.0 / linesPerInch_; break;
    // A 12 point font gives 12 / 60 = 0.2 inch, a little taller than the font's own 12 / 72 inch.
    case lhmFont: lineHeight_ = font_.Size * kFontLineFactor; break;
    // lhmUser keeps whatever SetLineHeight stored.
    case lhmUser: break;
  }
}

void TBaseReport::CR() { xPos_ = ColumnLeftIn(columnNum_); }

void TBaseReport::LineFeed() {
  // The height is refreshed first, so the advance uses the current font.
  ResetLineHeight();
  ++lineNum_;
  yPos_ += lineHeight_;
}

void TBaseReport::NewLine() {
  CR();
  LineFeed();
  ResetTab();
  // The event fires only once the baseline has passed the section bottom; NewLine itself starts no
  // new page.
  if (yPos_ > sectionBottom_) DoEndOfSection();
  AfterNewLine();
}

int TBaseReport::LinesLeft() const {
  if (yPos_ > sectionBottom_ || lineHeight_ <= 0) return 0;
  // Counts the current line plus the whole lines that fit below it; 1e-9 absorbs rounding. For
  // example, bottom 10, yPos 9.5 and height 0.25 give floor(2) + 1 = 3.
  return static_cast<int>(std::floor((sectionBottom_ - yPos_) / lineHeight_ + 1e-9)) + 1;
}

void TBaseReport::SetLineNum(int n) {
  ResetLineHeight();
  ResetTab();
  lineNum_ = n;
  xPos_ = ColumnLeftIn(columnNum_);
  // Line n's baseline is n line heights below the section top, raised by the descent so descenders
  // stay inside. For example, top 1, height 1/6, n = 1 and descent 0.05 give 1.1167.
  yPos_ = sectionTop_ + n * lineHeight_ - lineDescent_;
}

void TBaseReport::SetColumnNum(int n) {
  // Column numbers below 1 become 1.
  columnNum_ = std::max(1, n);
  xPos_ = ColumnLeftIn(columnNum_);
}

// ---- graphics: outputs that show pictures override these

void TBaseReport::BrushCopy(double, double, double, double, const TReportBitmap&, const platform::TRect&,
                            platform::TColor) {}
void TBaseReport::CopyRect(double, double, double, double, platform::TCanvas&, const platform::TRect&) {}
void TBaseReport::Draw(double, double, const TReportBitmap&) {}
void TBaseReport::StretchDraw(double, double, double, double, const TReportBitmap&) {}
void TBaseReport::FloodFill(double, double, platform::TColor, platform::TFillStyle) {}
void TBaseReport::PrintBitmap(double, double, double, double, const TReportBitmap&) {}
void TBaseReport::PrintBitmapRect(double, double, double, double, const TReportBitmap&) {}
void TBaseReport::UnregisterGraphic(int) {}
void TBaseReport::RegisterGraphic(int) {}
void TBaseReport::ReuseGraphic(int) {}

void TBaseReport::ClearColumns() {
  // A single column spans the whole section with no gap.
  columnWidth_ = sectionRight_ - sectionLeft_;
  columnBetween_ = 0;
  columns_ = 1;
  SetColumnNum(1);
}

void TBaseReport::SetLineTop(double y) {
  ResetLineHeight();
  // `y` is the line's top in units. The baseline goes a line height below it, less the descent, so
  // LineTopIn gives back y.
  yPos_ = ToInches(y) + lineHeight_ - lineDescent_;
}

// ---- pages

void TBaseReport::Abort() {
  aborted_ = true;
  // The current page is skipped too, so NoPrint holds from here on.
  pageSkipped_ = true;
}

void TBaseReport::AbortPage() {
  CheckPrinting();
  // Only the first AbortPage of a page lowers the counter, so the next NewPage reuses this page's
  // number.
  if (pageSkipped_) return;
  pageSkipped_ = true;
  --currentPage_;
}

void TBaseReport::BeginPage(int page) {
  currentPage_ = page;
  UpdateStatus();
  // Pages outside the selection still run through the report's code, but NoPrint drops their
  // output. After an abort every page is skipped.
  pageSkipped_ = !PageInRange(currentPage_) || aborted_;
  originX_ = originY_ = 0;
  ResetTab();
  // The right and bottom edges are recomputed against the page size as it is now.
  SetMarginBottom(marginBottom_);
  SetMarginRight(marginRight_);
  ResetSection();
  ClearColumns();
  // Puts the cursor on the first line of column 1.
  SetLineNum(1);
}

void TBaseReport::NewPage() {
  CheckPrinting();
  BeginPage(currentPage_ + 1);
}

void TBaseReport::StampStart() {
  platform::Clock& clock = platform::CurrentClock();
  StartDate = clock.Today();
  StartTime = clock.TimeOfDay();
}

void TBaseReport::Execute() {
  try {
    Start();
  } catch (const EReportAbort&) {
    return;  // the job was given up before it began (a PDF file not chosen)
  }
  try {
    // Page-by-page mode is used only when OnPrint is unset and OnPrintPage is set. The handler
    // prints one page per call and returns true while more pages follow.
    if (!OnPrint && OnPrintPage) {
      while (DoPrintPage() && !aborted_) NewPage();
    } else {
      DoPrint();
    }
  } catch (const EReportAbort&) {
    Finish();
    return;
  } catch (...) {
    // Any other failure aborts the report and still finishes it before the exception is raised
    // again.
    Abort();
    Finish();
    throw;
  }
  Finish();
}

namespace {

bool IsNumber(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int ToNumber(const std::string& s) {
  long v = 0;
  // Capped at 10^9 so long digit strings cannot overflow; "99999999999" gives 1000000000.
  for (char c : s) v = std::min(v * 10 + (c - '0'), 1000000000L);
  return static_cast<int>(v);
}

// Whether one token of a page selection selects the page.
bool TokenSelects(const std::string& token, bool range, int rangeStart, bool atEnd, int page) {
  std::string t = platform::AnsiUpperCase(token);
  if (!range) {
    if (t == "E" || t == "EVEN") return page % 2 == 0;
    if (t == "O" || t == "ODD") return page % 2 == 1;
    if (t == "A" || t == "ALL") return true;
    return IsNumber(t) && ToNumber(t) == page;
  }
  // An open range counts only as the selection's last token: "3-" selects page 3 onward, while
  // "3-,8" selects only page 8.
  if (t.empty()) return atEnd && page >= rangeStart;
  // "2-4" selects pages 2, 3 and 4; "5-3" and a range whose end is not a number select nothing.
  return IsNumber(t) && page >= rangeStart && page <= ToNumber(t);
}

}  // namespace

bool TBaseReport::PageInRange(int page) const {
  // With no selection string, FirstPage and LastPage decide (1 to 9999 by default).
  if (Selection.empty()) return page >= FirstPage && page <= LastPage;
  std::string token;
  bool range = false;
  int rangeStart = 1;
  // The loop runs one step past the end with an implied ',' so the last token is tested like the
  // others.
  for (std::size_t i = 0; i <= Selection.size(); ++i) {
    bool end = i == Selection.size();
    char c = end ? ',' : Selection[i];
    // Blanks are ignored everywhere, so "1 - 3" equals "1-3".
    if (c == ' ') continue;
    // A second '-' in one range becomes part of its end, which is then not a number, so "1-2-3"
    // selects nothing.
    if (c == '-' && !range) {
      std::string first = platform::AnsiUpperCase(token);
      // A start that is not a number, such as the empty one in "-5", starts the range at page 1.
      rangeStart = IsNumber(first) ? ToNumber(first) : 1;
      range = true;
      token.clear();
      continue;
    }
    if (c != ',') {
      token += c;
      continue;
    }
    if (TokenSelects(token, range, rangeStart, end, page)) return true;
    token.clear();
    range = false;
  }
  return false;
}

void TBaseReport::UpdateStatus() {
  // Without a label nothing is formatted and no messages are processed.
  if (!StatusLabel) return;
  StatusLabel(StatusString());
  ProcessReportMessages();
}

std::string TBaseReport::StatusString() const {
  std::string out;
  for (std::size_t i = 0; i < StatusFormat.size(); ++i) {
    char c = StatusFormat[i];
    // A '%' at the very end is copied as it is.
    if (c != '%' || i + 1 >= StatusFormat.size()) {
      out += c;
      continue;
    }
    char k = static_cast<char>(platform::AnsiUpper(static_cast<unsigned char>(StatusFormat[++i])));
    if (k == '%') out += '%';
    else if (k >= '0' && k <= '9') {
      int line = k - '0';
      if (line < StatusText.Count()) out += StatusText[line];
    } else if (k == 'C') out += std::to_string(CopyNumber);
    else if (k == 'D') out += DeviceName();
    else if (k == 'F') out += std::to_string(FirstPage);
    else if (k == 'L') out += std::to_string(LastPage);
    else if (k == 'P') out += std::to_string(currentPage_);
    else if (k == 'R') out += DriverName();
    else if (k == 'S') out += std::to_string(CopyCount);
    else if (k == 'T') out += Port();
    else out += std::string("<ERROR-%") + k + ">";
  }
  return out;
}

// Preview (kind 1) reports fixed names instead of the device's.
std::string TBaseReport::DeviceName() const { return OutputKind() == 1 ? "Preview" : RPDev().Device(); }
std::string TBaseReport::DriverName() const { return OutputKind() == 1 ? "Preview" : RPDev().Driver(); }
std::string TBaseReport::Port() const { return OutputKind() == 1 ? "Screen" : RPDev().Port(); }

void TBaseReport::PrintMemo(TBaseMemoBuf& memo, int lines, bool printTabs) {
  memo.PrintLines(lines, printTabs);
}

void TBaseReport::AssignTo(TBaseReport& o) const {
  o.FirstPage = FirstPage;
  o.LastPage = LastPage;
  o.Selection = Selection;
  o.StatusLabel = StatusLabel;
  o.StatusFormat = StatusFormat;
  o.StatusText.Assign(StatusText.Items());
  o.lineHeightMethod_ = lineHeightMethod_;
  o.lineHeight_ = lineHeight_;
  o.linesPerInch_ = linesPerInch_;
  o.units_ = units_;
  o.unitsFactor_ = unitsFactor_;
  o.marginLeft_ = marginLeft_;
  o.marginRight_ = marginRight_;
  o.marginTop_ = marginTop_;
  o.marginBottom_ = marginBottom_;
  // Margins are copied in units and applied against the target's own page size, with the units
  // factor copied just above.
  o.ApplyMargins();
  o.tabShade_ = tabShade_;
  o.title_ = title_;
  o.textBKMode_ = textBKMode_;
  o.copies_ = copies_;
  o.orientation_ = orientation_;
  o.scaleX_ = scaleX_;
  o.scaleY_ = scaleY_;
  o.MacroData.Assign(MacroData.Items());
  o.OnPrint = OnPrint;
  o.OnPrintPage = OnPrintPage;
  o.OnBeforePrint = OnBeforePrint;
  o.OnAfterPrint = OnAfterPrint;
  o.OnNewPage = OnNewPage;
  o.OnNewColumn = OnNewColumn;
  o.OnPrintHeader = OnPrintHeader;
  o.OnPrintFooter = OnPrintFooter;
}

}  // namespace reports
