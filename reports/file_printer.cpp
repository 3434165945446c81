// The file printer: checked reading of the report file, page navigation and playback.
#include "reports/file_printer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/codepage.h"
#include "reports/device.h"

namespace reports {

namespace {
constexpr const char* kUnexpectedCode = "Unexpected code found in report file.";
constexpr const char* kUnexpectedEnd = "Unexpected end of report file.";
constexpr const char* kDamagedLinks = "Page links in report file are damaged.";
constexpr int kLongStringFlag = 0xC0;
constexpr int kFilterPrinter = 1, kFilterPreview = 2;
constexpr double kHeightStepPixels = 1.1;
constexpr int kMaxHeightSteps = 100;
// Font heights and line metrics beyond this many inches are damage, not type.
constexpr double kLargestFontInches = 100;
constexpr std::size_t kPositionBytes = 8;
constexpr int kBitmapGraphic = 1;
constexpr std::int32_t kFloodBorder = 1;
constexpr double kPixelLimit = 1 << 24;

// A pixel number read as a single, kept within what device pixels may be.
int Pixel(double v) { return static_cast<int>(std::lround(std::clamp(v, -kPixelLimit, kPixelLimit))); }
}  // namespace

TFilePrinter::TFilePrinter(platform::TComponent* owner) : TCanvasReport(owner) {}

TFilePrinter::~TFilePrinter() { CloseStream(); }

// Aborts a running print job before raising the report error, so a damaged record met during
// printing does not leave a half-printed job open.
void TFilePrinter::Fail(const std::string& message) {
  if (Printing()) Abort();
  RaiseReportError(message);
}

// ---- stream

void TFilePrinter::OpenStream() {
  // Opening happens once per file: Pages and ExecuteCustom both call this, and a second call keeps
  // the stream and its position.
  if (in_) return;
  try {
    switch (StreamMode) {
      // smMemory copies the whole file into memory in one read, so later seeks and reads touch no
      // file; an empty file leaves an empty buffer.
      case smMemory: {
        auto mem = std::make_unique<zip::TAbMemoryStream>();
        zip::TAbFileStream file(FileName, zip::fmOpenRead);
        std::int64_t n = file.Size();
        mem->Data().resize(static_cast<std::size_t>(n));
        if (n > 0) file.ReadBuffer(mem->Data().data(), n);
        owned_ = std::move(mem);
        break;
      }
      case smFile:
      case smTempFile:
        owned_ = std::make_unique<zip::TAbFileStream>(FileName, zip::fmOpenRead);
        break;
      // smUser reads from the caller's Stream, which is not put in owned_ and so is never released
      // here.
      case smUser:
        break;
    }
  } catch (const std::exception&) {
    // Any failure while opening or copying drops the half-built stream and reports the file name
    // in place of the library's error.
    owned_.reset();
    RaiseReportError("Error initializing input stream \"" + FileName + "\"");
  }
  if (StreamMode == smUser) {
    if (Stream == nullptr) RaiseReportError("StreamMode is smUser but Stream is nil");
    // A user stream is rewound because the header is read from offset 0 and page links are
    // absolute offsets.
    Stream->SetPosition(0);
  }
  in_ = StreamMode == smUser ? Stream : owned_.get();
  // size_ is taken once at open time and bounds every read made through ReadBytes.
  size_ = in_->Size();
  // A newly opened stream needs its header read again before Pages can answer.
  headerRead_ = false;
}

void TFilePrinter::CloseStream() {
  owned_.reset();
  in_ = nullptr;
  headerRead_ = false;
  // The page places belong to the file just closed; the next file starts from its own.
  pageNumber_ = 0;
  pageOffset_ = prevOffset_ = nextOffset_ = firstPageOffset_ = 0;
  recordedDescent_ = 0;
}

// Every read passes through here and is refused past size_, so a truncated file raises
// kUnexpectedEnd. With into null the bytes are skipped by moving the position: 100 bytes skipped
// at position 40 leave it at 140.
void TFilePrinter::ReadBytes(std::size_t n, std::string* into) {
  std::int64_t pos = in_->Position();
  if (static_cast<std::int64_t>(n) > size_ - pos) RaiseReportError(kUnexpectedEnd);
  if (into) {
    into->resize(n);
    if (n > 0) in_->ReadBuffer(into->data(), static_cast<std::int64_t>(n));
  } else {
    in_->SetPosition(pos + static_cast<std::int64_t>(n));
  }
}

std::uint8_t TFilePrinter::ReadByte() {
  std::string b;
  ReadBytes(1, &b);
  return static_cast<std::uint8_t>(b[0]);
}

int TFilePrinter::ReadWord() {
  std::string b;
  ReadBytes(2, &b);
  // Two bytes, low byte first, taken as signed 16-bit: bytes 34 12 give 0x1234 = 4660, bytes FF FF
  // give -1.
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(b[0]) | (static_cast<std::uint8_t>(b[1]) << 8));
}

std::int32_t TFilePrinter::ReadLongint() {
  std::string b;
  ReadBytes(4, &b);
  std::uint32_t u = 0;
  // Builds the value from the highest byte down, so the file's bytes are little-endian: 01 00 00
  // 00 gives 1.
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<std::uint8_t>(b[i]);
  return static_cast<std::int32_t>(u);
}

double TFilePrinter::ReadSingle() {
  std::uint32_t u = static_cast<std::uint32_t>(ReadLongint());
  float f;
  std::memcpy(&f, &u, sizeof f);
  // The four bytes are taken as an IEEE single; infinities and NaNs become 0 so later range checks
  // and arithmetic see a finite number.
  return std::isfinite(f) ? f : 0.0;
}

std::string TFilePrinter::ReadString() {
  std::size_t n = ReadByte();
  // In files of kVersionLongStrings or later a first byte of 0xC0 or more carries six length bits
  // above a second byte: C1 05 gives (1 << 8) | 5 = 261 bytes, up to 16383; in older files C1
  // alone means 193 bytes.
  if (n >= kLongStringFlag && header_.Version >= kVersionLongStrings) n = ((n & 0x3F) << 8) | ReadByte();
  std::string s;
  ReadBytes(n, &s);
  // Macros are replaced after reading, so callers get the text as it will be drawn, not as stored.
  return ReplaceMacros(s);
}

// A graphic: the bitmap it holds, or nothing for another kind of graphic or bytes that are
// no bitmap (those are passed over). A new copy's length must fit the file; a reuse must
// point back at an earlier copy's length field inside the pages, and that copy must fit.
std::optional<TReportBitmap> TFilePrinter::ReadGraphic() {
  // classAt marks this graphic's kind byte; a reused copy must lie before it.
  std::int64_t classAt = in_->Position();
  int kind = ReadByte();
  std::int32_t n = ReadLongint();
  // Kinds above kGraphicReuse name an earlier copy of the same kind, so kGraphicReuse + 1 reuses a
  // bitmap.
  bool reuse = kind > kGraphicReuse;
  int base = reuse ? kind - kGraphicReuse : kind;
  if (base < 1 || base > 4) RaiseReportError(kUnexpectedCode);
  std::string bytes;
  if (!reuse) {
    if (n < 0) RaiseReportError(kUnexpectedCode);
    ReadBytes(static_cast<std::size_t>(n), &bytes);
  } else {
    // The reuse offset must lie in the pages area and leave its four-byte length field wholly
    // before this record's kind byte, so a reuse can only point backward and never into the
    // header.
    if (n < firstPageOffset_ || n > classAt - 4) RaiseReportError(kUnexpectedCode);
    // Reading the earlier copy moves the position, so it is saved and restored to go on just after
    // this record's own length field.
    std::int64_t back = in_->Position();
    in_->SetPosition(n);
    std::int32_t len = ReadLongint();
    // The earlier copy's length must fit in the bytes after its length field.
    if (len < 0 || len > size_ - n - 4) RaiseReportError(kUnexpectedCode);
    ReadBytes(static_cast<std::size_t>(len), &bytes);
    in_->SetPosition(back);
  }
  // Other kinds are consumed but yield nothing, so callers still read their coordinates and merely
  // skip drawing.
  if (base != kBitmapGraphic) return std::nullopt;
  return TReportBitmap::FromBmpBytes(std::move(bytes));
}

// ---- header and pages

void TFilePrinter::ReadHeader() {
  // The header sits at offset 0; the caller's position is restored afterwards, except when it was
  // 0, where the stream is left at the first page.
  std::int64_t back = in_->Position();
  in_->SetPosition(0);
  TReportFileHeader h;
  std::uint8_t code = ReadByte();
  // Two fixed header codes stand for versions 1101 and 2009; the general code carries the version
  // in the following word.
  if (code == kHeaderCode1101) h.Version = 1101;
  else if (code == kHeaderCode2009) h.Version = 2009;
  else if (code == kHeaderCode) h.Version = ReadWord();
  else RaiseReportError("Unexpected header code found in report file.");
  header_.Version = h.Version;  // ReadString needs it
  // The title is cut to kTitleMax characters.
  if (h.Version >= kVersionTitle) h.Title = ReadString().substr(0, kTitleMax);
  h.Pages = ReadWord();
  h.FirstPage = ReadWord();
  h.LastPage = ReadWord();
  h.PageWidth = ReadSingle();
  h.PageHeight = ReadSingle();
  h.WasteLeft = ReadSingle();
  h.WasteRight = ReadSingle();
  h.WasteTop = ReadSingle();
  h.WasteBottom = ReadSingle();
  h.Orientation = ReadByte();
  // Only files of kVersionPrinterBlock or later carry paper source, collation and duplex; older
  // ones leave those fields at their defaults.
  if (h.Version >= kVersionPrinterBlock) {
    h.PaperSource = ReadWord();
    h.Collate = ReadByte();
    h.Duplex = ReadByte();
  }
  h.Copies = ReadWord();
  h.PaperSize = ReadWord();
  h.PaperWidth = ReadWord();
  h.PaperLength = ReadWord();
  h.OutputFileName = ReadString();
  // The whole header is assigned at the end, so a header that fails midway leaves only its Version
  // in header_.
  header_ = h;
  // Pages begin right after the header; this offset is the lower bound for every page link and
  // every graphic reuse.
  firstPageOffset_ = in_->Position();
  headerRead_ = true;
  if (back != 0) in_->SetPosition(back);
}

// The pages were laid out on the recorded paper, whatever the printer was set to since: its
// orientation, its code and a size of its own, also when the printer's setup is kept.
void TFilePrinter::ApplyRecordedPaper() {
  TRPDevice& dev = RPDev();
  // Any nonzero orientation byte is passed to the device as 1.
  dev.SetOrientation(header_.Orientation ? 1 : 0);
  dev.SetPaperSize(header_.PaperSize);
  dev.SetCustomPaperSize(header_.PaperWidth, header_.PaperLength);
}

// Opens the file if needed and reads the header only on the first call; the count is the header's,
// not a count of pages found.
int TFilePrinter::Pages() {
  OpenStream();
  if (!headerRead_) ReadHeader();
  return header_.Pages;
}

void TFilePrinter::ReadPageStart(std::int64_t offset) {
  // A page must start inside the pages area; an offset in the header or at or past the end is a
  // damaged link.
  if (offset < firstPageOffset_ || offset >= size_) RaiseReportError(kDamagedLinks);
  in_->SetPosition(offset);
  // The byte at a page offset must be the page-start code.
  if (ReadByte() != kPageStart) Fail(kUnexpectedCode);
  pageOffset_ = offset;
  // Links are absolute file offsets; 0 means there is no previous or next page.
  prevOffset_ = ReadLongint();
  nextOffset_ = ReadLongint();
  pageNumber_ = ReadWord();
  // Newer files hold two singles after the page number and older ones a single byte; both are
  // skipped.
  if (header_.Version >= kVersionPrinterBlock) {
    ReadSingle();
    ReadSingle();
  } else {
    ReadByte();
  }
}

// Links must lead strictly forward (next) or backward (previous), so every walk ends.
bool TFilePrinter::GotoPage(int n) {
  // Before any page has been read, the walk starts from the first page.
  if (pageOffset_ == 0) ReadPageStart(firstPageOffset_);
  bool moved = false;
  while (n > pageNumber_ && nextOffset_ != 0) {
    // Because each step must move strictly onward, the offset grows on every step and the walk
    // ends within the file.
    if (nextOffset_ <= pageOffset_) Fail(kDamagedLinks);
    ReadPageStart(nextOffset_);
    moved = true;
  }
  while (n < pageNumber_ && prevOffset_ != 0) {
    if (prevOffset_ >= pageOffset_) Fail(kDamagedLinks);
    ReadPageStart(prevOffset_);
    moved = true;
  }
  // When no link was followed the current page start is read again, leaving the stream at that
  // page's first record. Example: from page 1, GotoPage(3) follows two next links; if the last
  // link ends at page 2 it stops there and returns false.
  if (!moved) ReadPageStart(pageOffset_);
  return pageNumber_ == n;
}

void TFilePrinter::PrintPage(int n) {
  GotoPage(n);
  UpdateStatus();
  PlayRecords();
  FlushLines();  // the page's ruled lines, gathered while its records played
}

void TFilePrinter::PlayRecords() {
  for (;;) {
    // Records play until the page-end code; an unknown code fails the job, since its length is
    // unknown and nothing after it could be read.
    std::uint8_t code = ReadByte();
    if (code == kPageEnd) break;
    if (!PlayRecord(code)) Fail(kUnexpectedCode);
  }
  // 2 means no orientation change is pending; a recorded change is applied once the page's records
  // are done and then cleared.
  if (pendingOrientation_ != 2) {
    SetOrientation(pendingOrientation_ == 1 ? poLandScape : poPortrait);
    pendingOrientation_ = 2;
  }
}

// Output kind 1 tests the preview bit, any other kind the printer bit: with filter_ set to
// kFilterPrinter, 1 & 2 = 0, so a preview draws nothing.
bool TFilePrinter::Draws() const { return (filter_ & (OutputKind() == 1 ? kFilterPreview : kFilterPrinter)) != 0; }

void TFilePrinter::PlayFontHeight(double height, bool hasSample) {
  // The sample width is read before any check, so the stream stays in step even when the height is
  // rejected.
  double sample = hasSample ? ReadSingle() : 0;
  // Heights that are not above 0 or exceed 100 inches are ignored and the font keeps its height.
  if (!(height > 0) || height > kLargestFontInches) return;
  SetFontHeight(height);
  if (!hasSample || !(sample > 0)) return;
  // Lower the height while the sample runs wider than it did on the writing device.
  double step = kHeightStepPixels / (YDPI() * Zoom() / 100);
  // Widths are in units at 100 % whatever the zoom; the sample was taken at the recorder's
  // scale.
  double width = TextWidth(kSampleText) * 100 / ScaleX();
  // At 600 DPI and 100 % zoom one step is 1.1 / 600, about 0.0018 inch.
  double h = height;
  // The loop ends when the width fits the sample, when the next step would reach 0, or after 100
  // steps; the last narrower height stays set.
  for (int i = 0; i < kMaxHeightSteps && width > sample && h - step > 0; ++i) {
    SetFontHeight(h - step);
    double narrower = TextWidth(kSampleText) * 100 / ScaleX();
    // When a smaller height does not narrow the sample, lowering further cannot help, so the
    // recorded height is put back.
    if (narrower >= width) {
      SetFontHeight(height);
      return;
    }
    h -= step;
    width = narrower;
  }
}

bool TFilePrinter::PlayRecord(std::uint8_t code) {
  // Each point is two singles, x then y, read in file order.
  auto pos = [&](double& x, double& y) { x = ReadSingle(); y = ReadSingle(); };
  double x1, y1, x2, y2, x3, y3, x4, y4;
  // Records are always read in full and drawn only when Draws allows, so records skipped for this
  // output keep the stream in step.
  bool draw = Draws();
  switch (code) {
    case rcArc: case rcChord: case rcPie:
      pos(x1, y1); pos(x2, y2); pos(x3, y3); pos(x4, y4);
      if (!draw) return true;
      if (code == rcArc) Arc(x1, y1, x2, y2, x3, y3, x4, y4);
      else if (code == rcChord) Chord(x1, y1, x2, y2, x3, y3, x4, y4);
      else Pie(x1, y1, x2, y2, x3, y3, x4, y4);
      return true;
    case rcBrushCopy: {
      // The graphic comes before its coordinates and colour, which are read even when the graphic
      // was not a bitmap.
      auto g = ReadGraphic();
      pos(x1, y1); pos(x2, y2); pos(x3, y3); pos(x4, y4);
      platform::TColor color = ReadLongint();
      // The source rectangle is turned into whole pixels, each clamped to plus or minus 2^24.
      if (draw && g) BrushCopy(x1, y1, x2, y2, *g, {Pixel(x3), Pixel(y3), Pixel(x4), Pixel(y4)}, color);
      return true;
    }
    // A copy-rectangle record is read and passed over without drawing.
    case rcCopyRect: pos(x1, y1); pos(x2, y2); ReadLongint(); pos(x3, y3); pos(x4, y4); return true;
    case rcDraw: {
      auto g = ReadGraphic();
      pos(x1, y1);
      if (draw && g) Draw(x1, y1, *g);
      return true;
    }
    case rcDrawFocusRect: case rcFillRect: case rcFrameRect: case rcEllipse: case rcRectangle: case rcTabRectangle:
      pos(x1, y1); pos(x2, y2);
      if (!draw) return true;
      if (code == rcDrawFocusRect) DrawFocusRect(x1, y1, x2, y2);
      else if (code == rcFillRect) FillRect(x1, y1, x2, y2);
      else if (code == rcFrameRect) FrameRect(x1, y1, x2, y2);
      else if (code == rcEllipse) Ellipse(x1, y1, x2, y2);
      else if (code == rcRectangle) Rectangle(x1, y1, x2, y2);
      else TabRectangle(x1, y1, x2, y2);
      return true;
    case rcFloodFill: {
      pos(x1, y1);
      platform::TColor color = ReadLongint();
      // Style 1 fills up to a border colour; any other value fills the surface of the given
      // colour.
      auto style = ReadLongint() == kFloodBorder ? platform::TFillStyle::fsBorder : platform::TFillStyle::fsSurface;
      if (draw) FloodFill(x1, y1, color, style);
      return true;
    }
    case rcLineTo: pos(x1, y1); if (draw) LineTo(x1, y1); return true;
    // MoveTo runs even when drawing is filtered, so the current position stays in step with the
    // file.
    case rcMoveTo: pos(x1, y1); MoveTo(x1, y1); return true;
    case rcPolygon: case rcPolyline: {
      int k = ReadWord();
      // k counts points less one, so k + 1 points of eight bytes must fit in what is left, checked
      // before anything is read: k = 3 needs 32 bytes.
      if (k < 0 || static_cast<std::int64_t>((k + 1) * kPositionBytes) > size_ - in_->Position()) Fail(kUnexpectedEnd);
      std::vector<platform::TPoint> points;
      for (int i = 0; i <= k; ++i) {
        pos(x1, y1);
        points.push_back({XD(x1), YD(y1)});
      }
      if (draw) code == rcPolygon ? Polygon(points) : Polyline(points);
      return true;
    }
    case rcPrintBitmap: {
      auto g = ReadGraphic();
      pos(x1, y1);
      x2 = ReadSingle();
      y2 = ReadSingle();
      if (draw && g) PrintBitmap(x1, y1, x2, y2, *g);
      return true;
    }
    case rcPrintBitmapRect: case rcStretchDraw: {
      auto g = ReadGraphic();
      pos(x1, y1); pos(x2, y2);
      if (!draw || !g) return true;
      if (code == rcStretchDraw) StretchDraw(x1, y1, x2, y2, *g);
      else PrintBitmapRect(x1, y1, x2, y2, *g);
      return true;
    }
    case rcRoundRect:
      pos(x1, y1); pos(x2, y2); x3 = ReadSingle(); y3 = ReadSingle();
      if (draw) RoundRect(x1, y1, x2, y2, x3, y3);
      return true;
    case rcTextRect: {
      pos(x1, y1); pos(x2, y2); pos(x3, y3);
      std::string text = ReadString();
      if (draw) TextRect(x1, y1, x2, y2, x3, y3, text);
      return true;
    }
    case rcCenterText: case rcLeftText: case rcRightText: {
      y1 = ReadSingle();
      std::string text = ReadString();
      x1 = ReadSingle();
      // The y position is set even when not drawing, so records after it see the file's line.
      SetYPosIn(y1);
      if (!draw) return true;
      if (code == rcCenterText) PrintCenter(text, x1, y1);
      else if (code == rcLeftText) PrintLeft(text, x1, y1);
      else PrintRight(text, x1, y1);
      return true;
    }
    case rcBlockTextOld: case rcBlockText: {
      y1 = ReadSingle();
      std::string text = ReadString();
      x1 = ReadSingle();
      x2 = ReadSingle();
      SetYPosIn(y1);
      // A block with no positive width is not drawn.
      if (draw && x2 > 0) PrintBlock(text, x1, x2);
      return true;
    }
    case rcTextBKMode: SetTextBKMode(ReadByte() ? bkOpaque : bkTransparent); return true;
    case rcBKColor: SetBKColor(ReadLongint()); return true;
    case rcScaleX: case rcScaleY: ReadSingle(); return true;
    case rcPrintData: ReadString(); return true;  // no raw pass-through on these printers
    case rcPrintDataStream: {
      // The data bytes are skipped through ReadBytes with no buffer, still bounded by the file's
      // end.
      std::int32_t n = ReadLongint();
      if (n < 0) Fail(kUnexpectedEnd);
      ReadBytes(static_cast<std::size_t>(n), nullptr);
      return true;
    }
    case rcBitmapMode: BitmapRasterMode = ReadByte(); return true;
    case rcFrameMode: SetFrameMode(ReadByte()); return true;
    case rcBrush: {
      brushColor_ = ReadLongint();
      // Style byte 1 means clear, every other value solid.
      brushStyle_ = ReadByte() == 1 ? platform::TBrushStyle::bsClear : platform::TBrushStyle::bsSolid;
      // A pattern graphic is still read so the stream stays in step.
      if (ReadByte()) ReadGraphic();  // brush patterns are not drawn
      SetBrush(brushColor_, brushStyle_);
      return true;
    }
    // Colour and style are kept in fields so a record changing one can resend both to SetBrush.
    case rcBrushColor: brushColor_ = ReadLongint(); SetBrush(brushColor_, brushStyle_); return true;
    case rcBrushStyle:
      brushStyle_ = ReadByte() == 1 ? platform::TBrushStyle::bsClear : platform::TBrushStyle::bsSolid;
      SetBrush(brushColor_, brushStyle_);
      return true;
    // A flag of 1 means a brush bitmap follows; it is read and not used.
    case rcBrushBitmap: if (ReadByte() == 1) ReadGraphic(); return true;
    case rcFont: {
      std::string name = ReadString();
      platform::TColor color = ReadLongint();
      int pitch = ReadByte();
      // Files newer than kFileVersion carry an extra byte here, which is skipped.
      if (header_.Version > kFileVersion) ReadByte();
      double height = ReadSingle();
      bool bold = ReadByte(), italic = ReadByte(), underline = ReadByte(), strike = ReadByte();
      int rotation = header_.Version >= kVersionPrinterBlock ? ReadWord() : 0;
      SetFontName(name);
      SetFontColor(color);
      // Pitch values above 2 are held at 2.
      SetFontPitch(static_cast<unsigned char>(std::min(pitch, 2)));
      // Unlike rcFontHeight, this record sets the height with no sample fitting.
      if (height > 0 && height < kLargestFontInches) SetFontHeight(height);
      SetBold(bold);
      SetItalic(italic);
      SetUnderline(underline);
      SetStrikeOut(strike);
      SetFontRotation(rotation);
      return true;
    }
    case rcFontName: SetFontName(ReadString()); return true;
    case rcFontColor: SetFontColor(ReadLongint()); return true;
    case rcFontPitch: SetFontPitch(static_cast<unsigned char>(std::min<int>(ReadByte(), 2))); return true;
    // Files of kVersionPrinterBlock or later follow the height with a sample width.
    case rcFontHeight: { double h = ReadSingle(); PlayFontHeight(h, header_.Version >= kVersionPrinterBlock); return true; }
    case rcFontBold: SetBold(ReadByte()); return true;
    case rcFontUnderline: SetUnderline(ReadByte()); return true;
    case rcFontItalic: SetItalic(ReadByte()); return true;
    case rcFontStrikeOut: SetStrikeOut(ReadByte()); return true;
    case rcFontSuperscript: SetSuperscript(ReadByte()); return true;
    case rcFontSubscript: SetSubscript(ReadByte()); return true;
    case rcFontRotation: SetFontRotation(ReadWord()); return true;
    // Alignment values past faBottom are held at faBottom.
    case rcFontAlign: SetFontAlign(static_cast<unsigned char>(std::min<int>(ReadByte(), faBottom))); return true;
    case rcFontCharset: SetFontCharset(ReadByte()); return true;
    case rcPen: {
      penColor_ = ReadLongint();
      // Mode and style bytes are held to at most 2 and 6.
      penMode_ = static_cast<platform::TPenMode>(std::min<int>(ReadByte(), 2));
      penStyle_ = static_cast<platform::TPenStyle>(std::min<int>(ReadByte(), 6));
      double w = ReadSingle();
      // Width in inches becomes device pixels, held between 0 and one inch's worth: at 600 DPI a
      // 0.01-inch pen is 6 pixels and a 5-inch pen is held at 600.
      penWidth_ = std::clamp(static_cast<int>(std::lround(w * XDPI())), 0, XDPI());
      SetPen(penColor_, penStyle_, penWidth_, penMode_);
      return true;
    }
    case rcPenColor: penColor_ = ReadLongint(); SetPen(penColor_, penStyle_, penWidth_, penMode_); return true;
    case rcPenMode:
      penMode_ = static_cast<platform::TPenMode>(std::min<int>(ReadByte(), 2));
      SetPen(penColor_, penStyle_, penWidth_, penMode_);
      return true;
    case rcPenStyle:
      penStyle_ = static_cast<platform::TPenStyle>(std::min<int>(ReadByte(), 6));
      SetPen(penColor_, penStyle_, penWidth_, penMode_);
      return true;
    case rcPenWidth: {
      double w = ReadSingle();
      penWidth_ = std::clamp(static_cast<int>(std::lround(w * XDPI())), 0, XDPI());
      SetPen(penColor_, penStyle_, penWidth_, penMode_);
      return true;
    }
    case rcResetLineHeight: {
      ReadSingle();  // ascent
      const double descent = ReadSingle();
      ReadSingle();  // line height
      // Only the descent is kept, for RecordedLineDescent; an out-of-range value counts as none.
      recordedDescent_ = descent > 0 && descent < kLargestFontInches ? descent : 0;
      return true;
    }
    // Output-kind records choose which output the following records draw on, until the next such
    // record.
    case rcOutputKind1: filter_ = kFilterPreview; return true;
    case rcOutputKind0: filter_ = kFilterPrinter; return true;
    case rcOutputKinds01: filter_ = kFilterPrinter | kFilterPreview; return true;
    case rcNextOrientation: pendingOrientation_ = ReadByte() ? 1 : 0; return true;
    case rcSelectBin: TCanvasReport::SelectBin(ReadString()); return true;
    // An unknown code returns false and PlayRecords then fails the job.
    default: return false;
  }
}

// ---- the job

void TFilePrinter::ExecuteCustom(int first, int last, int copies) {
  TRPDevice& dev = RPDev();
  if (dev.PrinterCount() == 0) RaiseReportError("No printers are defined, aborting print job.");
  // Filter and pending orientation are reset for each job, so the previous job's last records do
  // not carry over.
  ResetAbort();
  StampStart();
  pendingOrientation_ = 2;
  filter_ = kFilterPrinter | kFilterPreview;
  bool started = false;
  // A job that cannot go on: the printer's job is dropped and the file closed.
  const auto giveUp = [&] {
    SetPrinting(false);
    // The device job is aborted only when BeginDoc was reached and the job is still open.
    if (started && dev.Printing()) dev.Abort();
    CloseStream();
  };
  try {
    OpenStream();
    ReadHeader();
    // The recorded paper is applied before BeginDoc whatever KeepSetup says; KeepSetup only guards
    // the settings below.
    ApplyRecordedPaper();
    if (!KeepSetup) {
      if (header_.Version >= kVersionPrinterBlock) {  // older files do not record these
        dev.SetDefaultSource(header_.PaperSource);
        dev.SetCollate(header_.Collate != 0);
        dev.SetDuplex(header_.Duplex);
      }
      dev.SetCopies(header_.Copies);
    }
    // An empty output file name never applies, even if AllowedOutputFile is empty.
    if (!header_.OutputFileName.empty() && header_.OutputFileName == AllowedOutputFile)
      dev.SetOutputFile(header_.OutputFileName);
    // Copies from the caller win; otherwise the file's count, at least 1.
    int wanted = copies > 0 ? copies : std::max(1, header_.Copies);
    // If the device takes 3 copies itself, runs is 1; if it reports another count, the pages are
    // played 3 times here.
    dev.SetCopies(wanted);
    // Copies the printer does not make are made here, one run of the pages after another.
    int runs = dev.Copies() == wanted ? 1 : wanted;
    SetTitle(header_.Title);
    // Page places are cleared so GotoPage starts from the first page.
    pageOffset_ = prevOffset_ = nextOffset_ = 0;
    pageNumber_ = 0;
    int pages = header_.Pages;
    if (first <= 0) first = 1;
    // Example: first 0 and last 0 on a 10-page file play pages 1 to 10; last 25 is cut to 10.
    if (last <= 0 || last >= pages) last = pages;
    dev.Title = Title();
    dev.BeginDoc();
    started = true;
    SetPrinting(true);
    ReadPrinterMetrics();
    // A selection containing R in either case plays the pages last to first.
    bool reverse = platform::AnsiUpperCase(Selection).find('R') != std::string::npos;
    for (int run = 0; run < runs && !Aborted(); ++run) {
      CopyNumber = run + 1;
      CopyCount = runs;
      for (int i = 0; i <= last - first && !Aborted(); ++i) {
        // Example: first 2, last 5, reversed gives 5, 4, 3, 2.
        int page = reverse ? last - i : first + i;
        if (!GotoPage(page)) break;  // the file holds fewer pages than its header says
        // Pages outside PageInRange are still reached and passed to NewPage with output false, but
        // their records are not played.
        bool output = PageInRange(page) && !Aborted();
        BeginPage(page);
        dev.NewPage(output);
        ReadPrinterMetrics();
        ProcessReportMessages();
        if (output) PrintPage(page);
        ProcessReportMessages();
      }
    }
  } catch (const EReportAbort&) {
    giveUp();  // stopped on purpose: the job is given up without a word
    return;
  } catch (...) {
    giveUp();
    // Any other error is rethrown after the same cleanup.
    throw;
  }
  SetPrinting(false);
  // An abort seen during the loop drops the job; otherwise the document is ended.
  if (dev.Printing()) {
    if (Aborted()) dev.Abort();
    else dev.EndDoc();
  }
  CloseStream();
}

}  // namespace reports
