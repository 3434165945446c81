// TBaseReport: the abstract report every output derives from (the canvas report that
// draws on the printer, the report-file writer, the RTF and HTML writers).
//
// Application code writes a report page by page through calls that move a cursor, set
// fonts and tabs and print text and graphics. The report keeps the page geometry, the
// cursor, lines and columns, fonts and tabs, the page counter, page selection and the status
// text, and turns every drawing call into one of its virtual operations, which each output
// implements for its medium.
//
// Positions are kept in inches from the page's edges; the interface speaks in Units (inch,
// millimetre, centimetre, point or a user factor). YPos is the baseline of the current line.
// A horizontal position in inches becomes a device pixel as
//   round(((x + origin) * ScaleX * Zoom * 0.0001 - unprintable left) * XDPI) + device origin
// and vertically alike with ScaleY; a font's pixel height is its height in inches times
// YDPI * ScaleY * Zoom * 0.0001, so vertical scaling is applied once, in both.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/stringlist.h"
#include "reports/report_bitmap.h"
#include "reports/report_error.h"
#include "reports/text_codes.h"

namespace reports {

class TBaseMemoBuf;

enum TPrintUnits { unInch, unMM, unCM, unPoint, unUser };
// Units per inch of each unit but unUser.
inline constexpr double kFactorInch = 1.0, kFactorMM = 25.4, kFactorCM = 2.54, kFactorPoint = 72.0;
enum TLineHeightMethod { lhmLinesPerInch, lhmFont, lhmUser };
enum TOrientation { poPortrait, poLandScape, poDefault };
enum TBKMode { bkTransparent, bkOpaque };
// Vertical alignment of text on the line.
enum TFontAlign : unsigned char { faBaseline = 0, faTop = 1, faBottom = 2 };

// Box line bits of a tab stop.
enum TBoxLines : int { blNone = 0, blTop = 1, blBottom = 2, blLeft = 4, blRight = 8, blAll = 15 };
// "Use the stop's own setting" for NextTab's arguments.
inline constexpr int kTabDefault = -32768;

inline constexpr const char* kReportNotPrinting = "Invalid method call.  Report engine is not printing.";
inline constexpr const char* kReportPrinting = "Invalid method call.  Report engine already printing.";
inline constexpr const char* kCanvasNotActive = "Error!  Canvas not yet active.";
inline constexpr int kSavedSlots = 10;
inline constexpr std::size_t kReportFontNameMax = 63;
inline constexpr std::size_t kMacroCount = 20;

// The report's current font.
struct TReportFont {
  std::string Name = kDefaultFontName;  // at most 63 characters
  platform::TColor Color = 0;
  unsigned char Pitch = cpDefault;
  double Size = kDefaultFontSize;         // points
  double Height = kDefaultFontSize / 72;  // inches
  double Width = 0;                       // inches, 0 = natural
  double Ascent = 0, Descent = 0, InternalLeading = 0;  // inches, from the metrics
  bool Bold = false, Underline = false, Italic = false, StrikeOut = false;
  bool Subscript = false, Superscript = false;
  std::int16_t Rotation = 0;
  unsigned char Align = faBaseline;
  unsigned char Charset = 1;
};

struct TTabStop {
  double Pos = 0;  // inches from the page's left edge
  unsigned char Justify = pjLeft;
  double Width = 0;   // inches; 0 = no cell
  double Margin = 0;  // inches, inside on both sides
  bool Top = false, Bottom = false, Left = false, Right = false;
  unsigned char Shade = 0;
};
using TTabList = std::shared_ptr<std::vector<TTabStop>>;

// A ruled line kept for merging (inches; Fixed is the shared coordinate).
struct TRuledLine {
  double Start = 0, End = 0, Fixed = 0;
  platform::TPen Pen;
};

class TBaseReport : public TRPComponent {
 public:
  using TReportEvent = std::function<void(TBaseReport* report)>;
  using TPrintPageEvent = std::function<bool(TBaseReport* report, int& page)>;
  using TPageCallback = std::function<void()>;

  explicit TBaseReport(platform::TComponent* owner);
  ~TBaseReport() override;

  // ---- events and their dispatch
  TReportEvent OnPrint, OnBeforePrint, OnAfterPrint, OnNewPage, OnNewColumn, OnPrintHeader,
      OnPrintFooter, OnEndOfSection;
  TPrintPageEvent OnPrintPage;
  virtual void DoPrint();
  virtual bool DoPrintPage();
  virtual void DoBeforePrint();
  virtual void DoAfterPrint();
  virtual void DoNewPage();
  virtual void DoNewColumn();
  virtual void DoPrintHeader();
  virtual void DoPrintFooter();
  virtual void DoEndOfSection();
  // Page callbacks: a new entry goes to the front of its list.
  void AddEndOfPage(TPageCallback callback);
  void AddStartOfPage(TPageCallback callback);
  void RunEndOfPage();
  void RunStartOfPage();
  // The end of the last page at the end of a run: its footer and end-of-page callbacks,
  // unless the report was aborted. An abort raised there only ends the page; any other
  // failure aborts the report and is returned, for the caller to raise once its output
  // is settled.
  std::exception_ptr EndLastPage();

  // ---- font change hook
  virtual void UpdateFont(platform::TObject* sender);
  virtual void HookFontChange();
  virtual void UnhookFontChange();

  // 0 printer, 1 preview, 2 report file.
  virtual int OutputKind() const { return 0; }

  // ---- abstract text outputs (units; y is the baseline)
  virtual void PrintCenter(const std::string& text, double x, double y) = 0;
  virtual void PrintLeft(const std::string& text, double x, double y) = 0;
  virtual void PrintRight(const std::string& text, double x, double y) = 0;
  virtual void PrintBlock(const std::string& text, double x, double width) = 0;

  virtual platform::TCanvas& GetCanvas();
  virtual void SetFrameMode(int mode) { frameMode_ = static_cast<unsigned char>(mode); }
  virtual void SetBKColor(platform::TColor color);
  virtual void SetScaleX(double value) { scaleX_ = value; }
  virtual void SetScaleY(double value) { scaleY_ = value; }
  virtual void SetTextBKMode(TBKMode mode) { textBKMode_ = mode; }
  virtual void SetOrientation(TOrientation value);
  virtual void TabRectangle(double x1, double y1, double x2, double y2) = 0;
  // Width and height of the text in device pixels with the report's font.
  virtual platform::TSize TextExtent(const std::string& text);

  // ---- abstract drawing primitives (units)
  virtual void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4) = 0;
  virtual void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4) = 0;
  virtual void DrawFocusRect(double x1, double y1, double x2, double y2) = 0;
  virtual void Ellipse(double x1, double y1, double x2, double y2) = 0;
  virtual void FillRect(double x1, double y1, double x2, double y2) = 0;
  virtual void FrameRect(double x1, double y1, double x2, double y2) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void MoveTo(double x, double y) = 0;
  virtual void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4) = 0;
  virtual void Polygon(const std::vector<platform::TPoint>& points) = 0;
  virtual void Polyline(const std::vector<platform::TPoint>& points) = 0;
  virtual void Rectangle(double x1, double y1, double x2, double y2) = 0;
  virtual void RoundRect(double x1, double y1, double x2, double y2, double w, double h) = 0;
  virtual void TextRect(double x1, double y1, double x2, double y2, double x, double y,
                        const std::string& text) = 0;
  virtual void PrintData(const std::string& data) = 0;

  // ---- graphics (units; source rectangles in the bitmap's pixels). An output that cannot
  // show pictures leaves them out.
  // The bitmap's `source` part into the rectangle, its pixels of `color` in the brush's.
  virtual void BrushCopy(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap,
                         const platform::TRect& source, platform::TColor color);
  // A part of another canvas (device pixels) into the rectangle.
  virtual void CopyRect(double x1, double y1, double x2, double y2, platform::TCanvas& source,
                        const platform::TRect& sourceRect);
  // The bitmap at its own size in device pixels, or stretched into the rectangle.
  virtual void Draw(double x, double y, const TReportBitmap& bitmap);
  virtual void StretchDraw(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap);
  // Fills with the brush around (x, y): the area of `color` (fsSurface) or up to it (fsBorder).
  virtual void FloodFill(double x, double y, platform::TColor color, platform::TFillStyle style);
  // The bitmap at (x, y), its pixel width times scaleX and height times scaleY device pixels.
  virtual void PrintBitmap(double x, double y, double scaleX, double scaleY, const TReportBitmap& bitmap);
  virtual void PrintBitmapRect(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap);
  // The report-file writer stores a graphic once and refers to it again (indexes 1..10).
  virtual void UnregisterGraphic(int index);
  virtual void RegisterGraphic(int index);
  virtual void ReuseGraphic(int index);
  // Bitmaps are combined with what is below by AND when nonzero, else copied.
  int BitmapRasterMode = 0;

  virtual void OutputKind1Only() { outputMask_ = 1u << 1; }
  virtual void OutputKind0Only() { outputMask_ = 1u << 0; }
  virtual void OutputKinds0And1() { outputMask_ = (1u << 0) | (1u << 1); }

  virtual void Start() = 0;
  virtual void Finish() = 0;
  virtual void Execute();
  virtual void NewPage();
  virtual void AfterNewLine() {}
  virtual void AbortPage();
  virtual void SelectBin(const std::string& name);
  virtual void ResetLineHeight();
  virtual void NextTab(int lines = kTabDefault, int shade = kTabDefault);
  virtual double TextWidth(const std::string& text);
  virtual void PrintMemo(TBaseMemoBuf& memo, int lines, bool printTabs);
  virtual void PrintTab(const std::string& text);
  virtual void SetBrush(platform::TColor color, platform::TBrushStyle style);
  virtual void SetFont(const std::string& name, double size);
  virtual void SetPen(platform::TColor color, platform::TPenStyle style, int width,
                      platform::TPenMode mode);

  // ---- units and geometry
  TPrintUnits Units() const { return units_; }
  void SetUnits(TPrintUnits units);
  double UnitsFactor() const { return unitsFactor_; }
  void SetUnitsFactor(double factor);
  double ToInches(double units) const { return units / unitsFactor_; }
  double ToUnits(double inches) const { return inches * unitsFactor_; }

  double MarginLeft() const { return marginLeft_; }
  double MarginRight() const { return marginRight_; }
  double MarginTop() const { return marginTop_; }
  double MarginBottom() const { return marginBottom_; }
  void SetMarginLeft(double v);
  void SetMarginRight(double v);
  void SetMarginTop(double v);
  void SetMarginBottom(double v);
  double SectionLeft() const { return ToUnits(sectionLeft_); }
  double SectionRight() const { return ToUnits(sectionRight_); }
  double SectionTop() const { return ToUnits(sectionTop_); }
  double SectionBottom() const { return ToUnits(sectionBottom_); }
  void SetSectionLeft(double v) { SectionLeftIn(ToInches(v)); }
  void SetSectionRight(double v) { SectionRightIn(ToInches(v)); }
  void SetSectionTop(double v) { SectionTopIn(ToInches(v)); }
  void SetSectionBottom(double v) { SectionBottomIn(ToInches(v)); }
  void ResetSection();
  double PageWidth() const;
  double PageHeight() const;

  double XPos() const { return ToUnits(xPos_); }
  double YPos() const { return ToUnits(yPos_); }
  void SetXPos(double v) { xPos_ = ToInches(v); }
  void SetYPos(double v) { yPos_ = ToInches(v); }
  void GotoXY(double x, double y) { SetXPos(x); SetYPos(y); }
  bool PushPos();
  bool PopPos();
  // Device pixels of report positions (units) and back.
  int XD(double x) const { return XDIn(ToInches(x)); }
  int YD(double y) const { return YDIn(ToInches(y)); }
  double XU(int px) const;
  double YU(int px) const;
  int XDPI() const { return xdpi_; }
  int YDPI() const { return ydpi_; }
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }
  double Zoom() const { return zoom_; }
  void SetOrigin(double x, double y) { originX_ = ToInches(x); originY_ = ToInches(y); }

  // ---- lines and columns
  double LineHeight() const { return ToUnits(lineHeight_); }
  void SetLineHeight(double v) { lineHeight_ = ToInches(v); }
  TLineHeightMethod LineHeightMethod() const { return lineHeightMethod_; }
  void SetLineHeightMethod(TLineHeightMethod m) { lineHeightMethod_ = m; }
  int LinesPerInch() const { return linesPerInch_; }
  void SetLinesPerInch(int lpi);
  int LineNum() const { return lineNum_; }
  void SetLineNum(int n);
  int ColumnNum() const { return columnNum_; }
  void SetColumnNum(int n);
  int Columns() const { return columns_; }
  double ColumnWidth() const { return ToUnits(columnWidth_); }
  void ClearColumns();
  void CR();
  void LineFeed();
  void NewLine();
  int LinesLeft() const;
  double FontTop() const { return ToUnits(yPos_ - font_.Ascent); }
  double LineTop() const { return ToUnits(LineTopIn()); }
  double LineBottom() const { return ToUnits(LineBottomIn()); }
  void SetLineTop(double y);

  // ---- pages, selection, status, macros
  int CurrentPage() const { return currentPage_; }
  bool PageSkipped() const { return pageSkipped_; }
  bool Printing() const { return printing_; }
  bool Aborted() const { return aborted_; }
  void Abort();
  bool NoPrint() const;
  int FirstPage = 1;
  int LastPage = 9999;
  std::string Selection;
  int TotalPages = 0;
  bool PageInRange(int page) const;
  // Status: shown by StatusLabel (a label's caption) at every new page.
  std::function<void(const std::string&)> StatusLabel;
  std::string StatusFormat = "Printing page %p";
  platform::TStringList StatusText;
  int CopyNumber = 1, CopyCount = 1;  // set by the report system when it repeats a report
  std::string StatusString() const;
  void UpdateStatus();
  std::string ReplaceMacros(const std::string& text) const;
  std::string MacroText(int code) const;
  platform::TStringList MacroData;
  virtual std::string DeviceName() const;
  virtual std::string DriverName() const;
  virtual std::string Port() const;

  int TabShade() const { return tabShade_; }
  void SetTabShade(int shade);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);
  int Copies() const { return copies_; }
  void SetCopies(int copies);
  TOrientation Orientation() const { return orientation_; }
  TBKMode TextBKMode() const { return textBKMode_; }
  int FrameMode() const { return frameMode_; }
  double TabSpacing = 0.5;  // inches, for embedded tab characters
  // Text with codes is drawn as plain text (codes left out of the measure and the output).
  bool SkipCodes = false;
  int DeviceIndex() const { return deviceIndex_; }
  void SetDeviceIndex(int index);
  // The report's start, stamped at Start (day number and seconds of the day).
  std::int32_t StartDate = 0, StartTime = 0;

  // ---- tabs (6.104)
  void SetTab(double pos, unsigned char justify, double width, double margin, int lines, int shade);
  void ClearTabs();
  void ClearAllTabs();
  void ResetTab();
  const TTabStop* GetTab(int index) const;
  double TabWidth(int index) const;
  bool PushTabs();
  bool PopTabs();
  bool SaveTabs(int n);
  bool RestoreTabs(int n);
  bool InTab() const { return inTab_; }

  // ---- text
  void Print(const std::string& text);
  void PrintLn(const std::string& text);
  void PrintCentered(const std::string& text, double x);
  // Prints a piece justified in the cell from x over width w, margin m (inches).
  void PrintJustifyIn(const std::string& text, double x, double w, double m, unsigned char justify);

  // ---- fonts
  const TReportFont& Font() const { return font_; }
  void SetFontName(const std::string& name);
  void SetFontColor(platform::TColor color);
  void SetFontPitch(unsigned char pitch);
  void SetFontCharset(unsigned char charset);
  void SetFontSize(double points);
  void SetFontHeight(double units);
  void SetBold(bool on);
  void SetItalic(bool on);
  void SetUnderline(bool on);
  void SetStrikeOut(bool on);
  void SetSuperscript(bool on);
  void SetSubscript(bool on);
  void SetFontRotation(int degrees);
  void SetFontAlign(unsigned char align);
  bool PushFont();
  bool PopFont();
  bool SaveFont(int n);
  bool RestoreFont(int n);
  // Runs the codes of a block against the report's font.
  void ApplyCodes(std::string_view codes);
  double CodedTextWidth(const std::string& text);
  double CodedTextHeight(const std::string& text);
  // The run format of the report's font (for code building).
  TRunFormat FontAsRun() const;
  // Puts the report's font on the canvas (device values from the font cache).
  void SelectFont(platform::TCanvas& canvas);
  // The device metrics of the report's font (from the font cache; while printing).
  const platform::TTextMetric& FontMetric() { return CachedFont().metric; }
  // The report font's height in device pixels as asked for, over the whole pixels its
  // device font was made with (from the font cache; while printing): how much wider the
  // layout's text is than what the device font draws.
  double FontStretch() { return CachedFont().stretch; }
  const platform::TPen& Pen() const { return pen_; }
  const platform::TBrush& Brush() const { return brush_; }
  platform::TColor BKColor() const { return bkColor_; }
  void ApplyPen(platform::TCanvas& canvas) const;
  void ApplyBrush(platform::TCanvas& canvas) const;
  // The colour text is drawn in (black on a two-colour printer).
  platform::TColor TextColor() const;

  // ---- ruled-line merging
  // Offers a line from the pen position to (x, y) (inches with origin); true when it was taken.
  bool OfferLine(double x1, double y1, double x2, double y2);
  void FlushLines();
  bool Flushing() const { return flushing_; }

  // Copies this report's settings and events (not OnEndOfSection) to another report.
  void AssignTo(TBaseReport& other) const;

 protected:
  void CheckPrinting() const;
  void CheckNotPrinting() const;
  // Reads resolution and unprintable margins from the printer (or the defaults without one).
  virtual void ReadPrinterMetrics();
  // Marks the report printing or not (Start/Finish of the outputs).
  void SetPrinting(bool on) { printing_ = on; }
  void BeginPage(int page);
  void StampStart();
  void ResetAbort() { aborted_ = false; }
  static int DevicePixel(double inches, int dpi, int origin);
  int XDIn(double xIn) const;
  int YDIn(double yIn) const;
  double LineTopIn() const { return LineBottomIn() - lineHeight_; }
  double LineBottomIn() const { return yPos_ + lineDescent_; }
  void SectionLeftIn(double v);
  void SectionRightIn(double v);
  void SectionTopIn(double v);
  void SectionBottomIn(double v);
  double ColumnLeftIn(int column) const { return (column - 1) * columnWidth_ + sectionLeft_; }
  // The font's metrics from the cache (while printing).
  void RefreshFont();
  double XPosIn() const { return xPos_; }
  double YPosIn() const { return yPos_; }
  void SetXPosIn(double v) { xPos_ = v; }
  void SetYPosIn(double v) { yPos_ = v; }
  double OriginXIn() const { return originX_; }
  double OriginYIn() const { return originY_; }
  void SetZoom(double zoom) { zoom_ = zoom; }
  void SetDeviceOrigin(int x, int y) { devOriginX_ = x; devOriginY_ = y; }
  void SetResolution(int xdpi, int ydpi) { xdpi_ = xdpi; ydpi_ = ydpi; }
  // Unprintable margins (inches) and the printable size (device pixels; 0 = no printer).
  void SetPaperGeometry(double left, double top, double right, double bottom, int printableW,
                        int printableH);
  void ApplyMargins();
  // Called after the report's font changed (setters, codes, stacks) while printing; not
  // while coded text is being measured, which leaves the font as it found it.
  virtual void FontUpdated() {}
  bool MonochromeDevice = false;
  double LastTextX = 0;  // device pixel of the last text drawn

 private:
  struct FontCacheEntry {
    TReportFont key;
    double scale = 0;  // device pixels per inch of font height it was made for
    platform::TFont device;
    double height = 0, ascent = 0, descent = 0, leading = 0;
    double stretch = 1;            // pixels asked for over the device font's whole pixels
    platform::TTextMetric metric;  // in device pixels
  };
  void FontChanged();
  const FontCacheEntry& CachedFont();
  static bool SameFontKey(const TReportFont& a, const TReportFont& b);
  void DrawCellBox(const TTabStop& stop, double left, int lines, int shade);
  void PrintPart(const std::string& part);
  std::string ShortenToCell(std::string text, double inner);
  void MergeInto(std::list<TRuledLine>& list, TRuledLine line);

  // geometry
  TPrintUnits units_ = unInch;
  double unitsFactor_ = 1.0;
  double marginLeft_ = 0, marginRight_ = 0, marginTop_ = 0, marginBottom_ = 0;  // units
  double leftEdge_ = 0, rightEdge_ = 8.5, topEdge_ = 0, bottomEdge_ = 11;         // inches
  double sectionLeft_ = 0, sectionRight_ = 8.5, sectionTop_ = 0, sectionBottom_ = 11;
  double wasteLeft_ = 0, wasteRight_ = 0, wasteTop_ = 0, wasteBottom_ = 0;
  int printableW_ = 0, printableH_ = 0;
  int xdpi_ = 300, ydpi_ = 300;
  int devOriginX_ = 0, devOriginY_ = 0;
  double originX_ = 0, originY_ = 0;
  double scaleX_ = 100, scaleY_ = 100, zoom_ = 100;
  double xPos_ = 0, yPos_ = 0;
  std::vector<std::pair<double, double>> posStack_;
  // lines and columns
  double lineHeight_ = 1.0 / 6, lineAscent_ = 0, lineDescent_ = 0;
  TLineHeightMethod lineHeightMethod_ = lhmLinesPerInch;
  int linesPerInch_ = 6;
  int lineNum_ = 1, columnNum_ = 1, columns_ = 1;
  double columnWidth_ = 8.5, columnBetween_ = 0;
  // pages and job
  int currentPage_ = 0;
  bool pageSkipped_ = false, printing_ = false, aborted_ = false;
  int tabShade_ = 0;
  std::string title_ = "Untitled Report";
  int copies_ = 1;
  TOrientation orientation_ = poDefault;
  TBKMode textBKMode_ = bkTransparent;
  unsigned char frameMode_ = 0;
  unsigned outputMask_ = 0x1F;
  int deviceIndex_ = -1;
  std::vector<TPageCallback> endOfPage_, startOfPage_;
  // tabs
  TTabList tabs_;
  int tabIndex_ = -1;
  bool firstTabPending_ = false, inTab_ = false;
  std::vector<TTabList> tabStack_;
  std::array<TTabList, kSavedSlots> savedTabs_;
  // fonts
  TReportFont font_;
  std::vector<TReportFont> fontStack_;
  std::array<TReportFont, kSavedSlots> savedFonts_;
  bool fontLocked_ = false, fontHooked_ = false;
  int measuringCodes_ = 0;  // depth of coded-text measuring under way
  struct MeasuringCodes {
    explicit MeasuringCodes(TBaseReport& r) : report(r) { ++report.measuringCodes_; }
    ~MeasuringCodes() { --report.measuringCodes_; }
    MeasuringCodes(const MeasuringCodes&) = delete;
    MeasuringCodes& operator=(const MeasuringCodes&) = delete;
    TBaseReport& report;
  };
  void TellFontUpdated() {
    if (measuringCodes_ == 0) FontUpdated();
  }
  std::list<FontCacheEntry> fontCache_;
  platform::TPen pen_;
  platform::TBrush brush_;
  platform::TColor bkColor_ = platform::clWhite;
  // ruled lines
  std::list<TRuledLine> hLines_, vLines_;
  bool flushing_ = false;
};

}  // namespace reports
