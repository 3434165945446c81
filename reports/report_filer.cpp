// The report filer: records, buffering, page links and the job's course.
#include "reports/report_filer.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/base/file_mode.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "reports/device.h"

namespace reports {

namespace {
// Records collect in a buffer of this size before reaching the stream; a single record larger than
// this is written straight through.
constexpr std::size_t kBufferSize = 16384;
// The next-page longint follows the "P" byte (1) and the previous-page longint (4).
constexpr int kNextFieldOffset = 5;  // from the "P" byte
// Scales are percentages: a measured width times this, divided by ScaleX, gives the unscaled
// width.
constexpr double kPercent = 100.0;
}  // namespace

TReportFiler::~TReportFiler() {
  // The stream is closed before DropPartFile removes its file.
  owned_.reset();
  DropPartFile();
}

platform::TCanvas& TReportFiler::GetCanvas() {
  // Without a printer there is no measuring canvas, so the report raises instead.
  if (RPDev().PrinterCount() == 0) RaiseReportError("TReportFiler.Owner must be a TForm if no printers are defined.");
  return RPDev().Service().MeasureCanvas();
}

// ---- output

std::int64_t TReportFiler::Offset() { return out_->Position() + static_cast<std::int64_t>(buffer_.size()); }

void TReportFiler::Flush() {
  if (!buffer_.empty()) out_->WriteBuffer(buffer_.data(), static_cast<std::int64_t>(buffer_.size()));
  buffer_.clear();
}

// Nothing reaches the stream while output is off (measuring, or a skipped page) or when there is
// no stream. The buffer is flushed first if the record would overflow it, so a record written
// straight through stays in order.
void TReportFiler::Put(const TRecordWriter& w) {
  const auto& bytes = const_cast<TRecordWriter&>(w).Bytes();
  if (outputOff_ || out_ == nullptr) return;
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() > kBufferSize) out_->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  else buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// Flushes first so that the stream's position is the true end, overwrites 4 bytes at `offset`,
// then returns to the end. Used to fill a page's next-page link.
void TReportFiler::WriteAt(std::int64_t offset, std::int32_t value) {
  Flush();
  std::int64_t end = out_->Position();
  out_->SetPosition(offset);
  TRecordWriter w;
  w.Longint(value);
  out_->WriteBuffer(w.Bytes().data(), 4);
  out_->SetPosition(end);
}

// Raises unless printing; true only when the current record should be written.
bool TReportFiler::BeginRecord() {
  CheckPrinting();
  return Recording();
}

void TReportFiler::OpenStream() {
  switch (StreamMode) {
    case smMemory:
      owned_ = std::make_unique<zip::TAbMemoryStream>();
      break;
    case smFile:
      owned_ = CreatePartFile();
      break;
    case smTempFile: {
      std::string dir = platform::WorkFolder();
      std::string pattern = dir + "/RPXXXXXX";
      // Creates a uniquely named empty file in the work folder; the descriptor is closed and the
      // file reopened as a stream. FileName takes the temporary name, so the caller can find the
      // output.
      int fd = mkstemp(pattern.data());
      if (fd < 0) RaiseReportError("Cannot create a temporary report file in " + dir);
      close(fd);
      FileName = pattern;
      owned_ = std::make_unique<zip::TAbFileStream>(FileName, zip::fmCreate);
      break;
    }
    case smUser:
      if (Stream == nullptr) RaiseReportError("StreamMode is smUser but Stream is nil");
      // Written from the start; what stood after it would no longer belong to the file.
      Stream->SetPosition(0);
      // Resetting the size drops whatever the user's stream held beyond the new file.
      Stream->SetSize(0);
      break;
  }
  // A user stream is only borrowed; every other mode writes to the owned stream.
  out_ = StreamMode == smUser ? Stream : owned_.get();
}

// Output goes to a sibling named FileName plus a unique suffix, and replaces FileName only in
// PublishPartFile, so a failed run leaves an existing file as it was. An earlier part file is
// removed first.
std::unique_ptr<zip::TAbFileStream> TReportFiler::CreatePartFile() {
  DropPartFile();
  std::string pattern = platform::ToOsPath(FileName) + ".XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) RaiseReportError("Cannot write " + FileName);
  close(fd);
  partFile_ = pattern;
  return std::make_unique<zip::TAbFileStream>(platform::FromOsPath(partFile_), zip::fmCreate);
}

void TReportFiler::PublishPartFile() {
  if (partFile_.empty()) return;
  // The stream is closed before the permission bits are copied and the file renamed.
  owned_.reset();
  // A report that overwrites a file keeps that file's permission bits.
  const std::string target = platform::ToOsPath(FileName);
  // If copying the mode or renaming fails, the part file is removed, the target is left untouched,
  // and an error is raised.
  if (!platform::TakeModeOf(target, partFile_) || std::rename(partFile_.c_str(), target.c_str()) != 0) {
    DropPartFile();
    RaiseReportError("Cannot write " + FileName);
  }
  partFile_.clear();
}

void TReportFiler::DropPartFile() {
  if (partFile_.empty()) return;
  std::remove(partFile_.c_str());
  partFile_.clear();
}

// ---- job

void TReportFiler::Start() {
  // Per-job state is reset: the output filter starts with both kinds so no filter record is
  // needed, and the page count and page links start at zero.
  ResetAbort();
  StampStart();
  lastFilter_ = rcOutputKinds01;
  pagesRecorded_ = 0;
  pageStart_ = prevPageStart_ = nextField_ = savedPrevPageStart_ = savedNextField_ = 0;
  // Graphic slots are cleared, so no graphic written by an earlier job is reused by offset.
  graphics_.fill(0);
  lastGraphic_ = pendingReuse_ = 0;
  memoryBytes_.clear();
  DoBeforePrint();
  // OpenStream may raise; the report is not yet printing then.
  OpenStream();
  buffer_.clear();
  SetPrinting(true);
  try {
    TReportFileHeader h;
    h.Title = Title();
    title_ = h.Title;
    h.FirstPage = FirstPage;
    h.LastPage = LastPage;
    h.PageWidth = ToInches(PageWidth());
    h.PageHeight = ToInches(PageHeight());
    // Without a device mode the header keeps its defaults.
    const TRPDevMode* dm = RPDev().DevMode();
    if (dm) {
      h.Orientation = dm->Orientation == kDmLandscape ? 1 : 0;
      h.PaperSource = dm->DefaultSource;
      h.Collate = dm->Collate ? 1 : 0;
      h.Duplex = RPDev().Duplex();
      h.Copies = dm->Copies;
      h.PaperSize = dm->PaperSize;
      h.PaperWidth = dm->PaperWidth;
      h.PaperLength = dm->PaperLength;
    }
    h.OutputFileName = RPDev().OutputFile();
    TRecordWriter w;
    w.Bytes() = HeaderBytes(h);
    Put(w);
    // Called only for its check: with no printers it raises after the header and before any page,
    // and the handler below closes the stream.
    GetCanvas();  // no printers: the error above, before any page
    HookFontChange();
    BeginPage(1);
    // A skipped first page is neither counted nor written; WritePageStart returns early for it.
    if (!PageSkipped()) ++pagesRecorded_;
    WritePageStart();
    if (!Aborted()) {
      RunStartOfPage();
      DoNewPage();
      DoPrintHeader();
    }
  } catch (...) {
    SetPrinting(false);
    // The owned stream is closed; a part file stays until Finish or the destructor drops it.
    owned_.reset();
    out_ = nullptr;
    throw;
  }
}

void TReportFiler::WritePageStart() {
  pageOpen_ = false;
  // While output is off or the page is skipped, no page is opened and nothing is written.
  if (outputOff_ || PageSkipped()) return;
  // After the flush, the page's "P" starts at the stream's current end, which DropOpenPage later
  // truncates back to.
  Flush();
  // The links before this page are saved so that DropOpenPage can restore them if the page is
  // dropped.
  savedPrevPageStart_ = prevPageStart_;
  savedNextField_ = nextField_;
  pageStart_ = Offset();
  TRecordWriter w;
  w.Byte(kPageStart);
  // The previous-page field holds the last page's "P" offset (0 for the first page); this page
  // then becomes the previous one for the next.
  w.Longint(static_cast<std::int32_t>(prevPageStart_));
  prevPageStart_ = pageStart_;
  nextField_ = pageStart_ + kNextFieldOffset;
  // The next-page field is written as 0 and filled in by EndPage: a page whose "P" is at offset
  // 100 has its field at 105.
  w.Longint(0);
  w.Word(pagesRecorded_);
  w.Single(ToInches(PageWidth()));
  w.Single(ToInches(PageHeight()));
  Put(w);
  pageOpen_ = true;
  // The whole brush, font and pen are written at each page start, so every page carries its
  // complete drawing state.
  force_ = true;
  RecordBrush(true);
  RecordFont(true);
  RecordPen(true);
  force_ = false;
  // Scale, background mode and background colour are written again through their setters, which
  // both apply and record them.
  SetScaleX(ScaleX());
  SetScaleY(ScaleY());
  SetTextBKMode(TextBKMode());
  SetBKColor(BKColor());
}

void TReportFiler::EndPage(bool last) {
  if (outputOff_) return;
  // "R" is written only for a page that was opened in the stream.
  if (pageOpen_) {
    TRecordWriter w;
    w.Byte(kPageEnd);
    Put(w);
  }
  pageOpen_ = false;
  // The latest written page's next link gets 0 for the last page, or otherwise the current offset,
  // where the next page's "P" will be written.
  if (nextField_ != 0) WriteAt(nextField_, last ? 0 : static_cast<std::int32_t>(Offset()));
}

// Footer and end-of-page events run before the page is closed; when the next page is skipped, no
// page is started and its header events do not run.
void TReportFiler::NewPage() {
  CheckPrinting();
  DoPrintFooter();
  RunEndOfPage();
  EndPage(false);
  TBaseReport::NewPage();
  if (!PageSkipped()) {
    ++pagesRecorded_;
    WritePageStart();
    RunStartOfPage();
    DoNewPage();
    DoPrintHeader();
  }
}

// The page leaves nothing: the stream goes back to its "P", and the links are those before it.
void TReportFiler::AbortPage() {
  // Whether a page was open is read before the base AbortPage runs; only a page started in the
  // stream is dropped.
  bool open = pageOpen_;
  TBaseReport::AbortPage();
  if (open) DropOpenPage();
}

// Graphics recorded from the page's start on are forgotten so no later reuse points into truncated
// bytes, then the stream is cut back to the "P", the links are restored and the page is uncounted.
void TReportFiler::DropOpenPage() {
  Flush();
  ForgetGraphicsFrom(pageStart_);
  out_->SetSize(pageStart_);
  out_->SetPosition(pageStart_);
  prevPageStart_ = savedPrevPageStart_;
  nextField_ = savedNextField_;
  pageOpen_ = false;
  --pagesRecorded_;
}

void TReportFiler::Finish() {
  // The failure is held so that the stream, the font hook and the printing flag are still closed;
  // DoAfterPrint runs only without a failure.
  std::exception_ptr failure = EndLastPage();
  try {
    if (out_) {
      // A report stopped in the middle of a page keeps only the pages it finished.
      if (Aborted() && pageOpen_) DropOpenPage();
      // Closes the last page with a next link of 0.
      EndPage(true);
      Flush();
      std::int64_t end = out_->Position();
      // The page count is written into the header at the offset that the title kept from Start
      // gives, then the stream returns to its end.
      out_->SetPosition(static_cast<std::int64_t>(PageCountOffset(title_)));
      TRecordWriter w;
      w.Word(pagesRecorded_);
      out_->WriteBuffer(w.Bytes().data(), 2);
      out_->SetPosition(end);
      if (StreamMode == smMemory) {
        // In memory mode the owned stream is always a memory stream; its bytes are kept, and with
        // a FileName they are also written to a part file that PublishPartFile then puts in place.
        memoryBytes_ = static_cast<zip::TAbMemoryStream*>(owned_.get())->Data();
        // A name given besides: the bytes take it the way a file run's do.
        if (!FileName.empty())
          CreatePartFile()->WriteBuffer(memoryBytes_.data(), static_cast<std::int64_t>(memoryBytes_.size()));
      }
      PublishPartFile();
    }
  } catch (...) {
    // The first failure wins: a failure while finishing the file is kept only when EndLastPage did
    // not fail.
    if (!failure) failure = std::current_exception();
  }
  UnhookFontChange();
  // Closed and dropped in every case; after a successful publish there is no part file left to
  // drop.
  owned_.reset();
  DropPartFile();
  out_ = nullptr;
  SetPrinting(false);
  if (failure) std::rethrow_exception(failure);
  DoAfterPrint();
}

// ---- attributes

void TReportFiler::FontUpdated() {
  if (Recording()) RecordFont(false);
}

void TReportFiler::RecordFont(bool force) {
  // After FollowCodes the player's font is unknown, so the next font record is written whole.
  force = force || fontUnsure_;
  fontUnsure_ = false;
  const TReportFont& f = Font();
  auto changed = [&](bool differs) { return force || differs; };
  TRecordWriter w;
  // Only changed fields are written, unless forced. Names that agree in their first 60 characters
  // count as equal.
  if (changed(f.Name.substr(0, 60) != lastFont_.Name.substr(0, 60))) { w.Byte(rcFontName); w.String(f.Name); }
  if (changed(f.Color != lastFont_.Color)) { w.Byte(rcFontColor); w.Longint(f.Color); }
  if (changed(f.Pitch != lastFont_.Pitch)) { w.Byte(rcFontPitch); w.Byte(f.Pitch); }
  if (changed(f.Charset != lastFont_.Charset)) { w.Byte(rcFontCharset); w.Byte(f.Charset); }
  if (changed(f.Height != lastFont_.Height)) {
    // The sample width is measured with output off so that measuring records nothing, then
    // unscaled: a width of 2 at ScaleX 200 is recorded as 1.
    outputOff_ = true;
    double sample = TextWidth(kSampleText) * kPercent / ScaleX();
    outputOff_ = false;
    w.Byte(rcFontHeight);
    w.Single(f.Height);
    w.Single(sample);
  }
  if (changed(f.Bold != lastFont_.Bold)) { w.Byte(rcFontBold); w.Byte(f.Bold); }
  if (changed(f.Italic != lastFont_.Italic)) { w.Byte(rcFontItalic); w.Byte(f.Italic); }
  if (changed(f.Underline != lastFont_.Underline)) { w.Byte(rcFontUnderline); w.Byte(f.Underline); }
  if (changed(f.StrikeOut != lastFont_.StrikeOut)) { w.Byte(rcFontStrikeOut); w.Byte(f.StrikeOut); }
  if (changed(f.Superscript != lastFont_.Superscript)) { w.Byte(rcFontSuperscript); w.Byte(f.Superscript); }
  if (changed(f.Subscript != lastFont_.Subscript)) { w.Byte(rcFontSubscript); w.Byte(f.Subscript); }
  if (changed(f.Rotation != lastFont_.Rotation)) { w.Byte(rcFontRotation); w.Word(f.Rotation); }
  if (changed(f.Align != lastFont_.Align)) { w.Byte(rcFontAlign); w.Byte(f.Align); }
  // The last font is updated whether or not anything was written, so the next call compares
  // against the current font.
  lastFont_ = f;
  Put(w);
}

void TReportFiler::RecordBrush(bool force) {
  TRecordWriter w;
  if (force || Brush().Color != lastBrush_.Color) { w.Byte(rcBrushColor); w.Longint(Brush().Color); }
  if (force || Brush().Style != lastBrush_.Style) { w.Byte(rcBrushStyle); w.Byte(static_cast<int>(Brush().Style)); }
  // The brush bitmap is recorded only when forced, as 0 with no graphic.
  if (force) { w.Byte(rcBrushBitmap); w.Byte(0); }
  lastBrush_ = Brush();
  Put(w);
}

void TReportFiler::RecordPen(bool force) {
  TRecordWriter w;
  if (force || Pen().Color != lastPen_.Color) { w.Byte(rcPenColor); w.Longint(Pen().Color); }
  if (force || Pen().Mode != lastPen_.Mode) { w.Byte(rcPenMode); w.Byte(static_cast<int>(Pen().Mode)); }
  if (force || Pen().Style != lastPen_.Style) { w.Byte(rcPenStyle); w.Byte(static_cast<int>(Pen().Style)); }
  // Pen width goes from device pixels to inches: 3 pixels at 300 dpi is recorded as 0.01.
  if (force || Pen().Width != lastPen_.Width) { w.Byte(rcPenWidth); w.Single(double(Pen().Width) / XDPI()); }
  lastPen_ = Pen();
  Put(w);
}

void TReportFiler::SetBrush(platform::TColor color, platform::TBrushStyle style) {
  // The base applies the brush first, then only the fields that differ from the last recorded
  // brush are written.
  TBaseReport::SetBrush(color, style);
  if (Recording()) RecordBrush(false);
}

void TReportFiler::SetPen(platform::TColor color, platform::TPenStyle style, int width, platform::TPenMode mode) {
  TBaseReport::SetPen(color, style, width, mode);
  if (Recording()) RecordPen(false);
}

void TReportFiler::SetFrameMode(int mode) {
  TBaseReport::SetFrameMode(mode);
  if (!Recording()) return;
  TRecordWriter w;
  w.Byte(rcFrameMode);
  w.Byte(mode);
  Put(w);
}

void TReportFiler::SetBKColor(platform::TColor color) {
  TBaseReport::SetBKColor(color);
  if (!Recording()) return;
  TRecordWriter w;
  w.Byte(rcBKColor);
  w.Longint(color);
  Put(w);
}

void TReportFiler::SetScaleX(double value) {
  TBaseReport::SetScaleX(value);
  if (!Recording()) return;
  TRecordWriter w;
  w.Byte(rcScaleX);
  w.Single(value);
  Put(w);
}

void TReportFiler::SetScaleY(double value) {
  TBaseReport::SetScaleY(value);
  if (!Recording()) return;
  TRecordWriter w;
  w.Byte(rcScaleY);
  w.Single(value);
  Put(w);
}

void TReportFiler::SetTextBKMode(TBKMode mode) {
  TBaseReport::SetTextBKMode(mode);
  if (!Recording()) return;
  TRecordWriter w;
  w.Byte(rcTextBKMode);
  w.Byte(mode == bkOpaque ? 1 : 0);
  Put(w);
}

void TReportFiler::SetOrientation(TOrientation value) {
  TBaseReport::SetOrientation(value);
  // poDefault is applied but never recorded.
  if (!Recording() || value == poDefault) return;
  TRecordWriter w;
  w.Byte(rcNextOrientation);
  w.Byte(value == poLandScape ? 1 : 0);
  Put(w);
}

void TReportFiler::SelectBin(const std::string& name) {
  TBaseReport::SelectBin(name);
  if (!Recording()) return;
  TRecordWriter w;
  w.Byte(rcSelectBin);
  w.String(name);
  Put(w);
}

void TReportFiler::ResetLineHeight() {
  TBaseReport::ResetLineHeight();
  if (!Recording()) return;
  TRecordWriter w;
  w.Byte(rcResetLineHeight);
  // Ascent and descent as the font holds them, followed by the line height in inches.
  w.Single(Font().Ascent);
  w.Single(Font().Descent);
  w.Single(ToInches(LineHeight()));
  Put(w);
}

void TReportFiler::OutputKind1Only() {
  TRecordWriter w;
  // A filter record is written only when the filter changes and a job is running.
  if (lastFilter_ != rcOutputKind1 && Printing()) { w.Byte(rcOutputKind1); lastFilter_ = rcOutputKind1; Put(w); }
}

void TReportFiler::OutputKind0Only() {
  TRecordWriter w;
  if (lastFilter_ != rcOutputKind0 && Printing()) { w.Byte(rcOutputKind0); lastFilter_ = rcOutputKind0; Put(w); }
}

void TReportFiler::OutputKinds0And1() {
  TRecordWriter w;
  if (lastFilter_ != rcOutputKinds01 && Printing()) { w.Byte(rcOutputKinds01); lastFilter_ = rcOutputKinds01; Put(w); }
}

// ---- text

// With amPositioning a plain text of several words is recorded as a block of its printed
// width, so that every word lands where the printer puts it whatever the fonts that play it.
bool TReportFiler::RecordsAsBlock(const std::string& text) const {
  // The macro marker is the lead character followed by the tag.
  const std::string macro = std::string(1, static_cast<char>(kMacroLead)) + std::string(kMacroTag);
  // All must hold: positioning placement, an unrotated font, at least one space, and neither codes
  // nor a macro in the text.
  return PlacementMethod == amPositioning && Font().Rotation == 0 && text.find(' ') != std::string::npos &&
         text.find(kCodeStart) == std::string::npos && text.find(macro) == std::string::npos;
}

void TReportFiler::RecordText(std::uint8_t code, const std::string& text, double x, double y) {
  CheckPrinting();
  // The position is set first, so YPosIn below is the text's own line.
  SetXPosIn(ToInches(x));
  SetYPosIn(ToInches(y));
  // The width is measured before recording; it gives the block and the pen position after the
  // text.
  double width = ToInches(TextWidth(text));
  if (BeginRecord()) {
    TRecordWriter w;
    if (RecordsAsBlock(text)) {
      double block = width * kPercent / ScaleX();
      // Left text starts at x, centred text half a block left of x, right text a whole block left:
      // centred at 4 inches with a 2-inch block starts at 3.
      double start = code == rcLeftText ? ToInches(x) : code == rcCenterText ? ToInches(x) - block / 2 : ToInches(x) - block;
      w.Byte(rcBlockText);
      w.Single(YPosIn() + OriginYIn());
      w.String(text);
      w.Single(start + OriginXIn());
      w.Single(block);
    } else {
      w.Byte(code);
      w.Single(YPosIn() + OriginYIn());
      w.String(text);
      // Otherwise the anchor x is recorded and the player aligns the text.
      w.Single(XIn(x));
    }
    Put(w);
    FollowCodes(text);
    // Pending window messages run after each recorded text.
    ProcessReportMessages();
  }
  // Left text leaves the position at its right end and centred text at x plus half its width;
  // right text leaves it at x, as set above.
  if (code == rcLeftText) SetXPosIn(ToInches(x) + width);
  else if (code == rcCenterText) SetXPosIn(ToInches(x) + width / 2);
}

void TReportFiler::PrintCenter(const std::string& text, double x, double y) { RecordText(rcCenterText, text, x, y); }
void TReportFiler::PrintLeft(const std::string& text, double x, double y) { RecordText(rcLeftText, text, x, y); }
void TReportFiler::PrintRight(const std::string& text, double x, double y) { RecordText(rcRightText, text, x, y); }

void TReportFiler::PrintBlock(const std::string& text, double x, double width) {
  // When not recording, nothing is written and the position does not move.
  if (!BeginRecord()) return;
  TRecordWriter w;
  w.Byte(rcBlockText);
  w.Single(YPosIn() + OriginYIn());
  w.String(text);
  w.Single(XIn(x));
  w.Single(ToInches(width));
  Put(w);
  FollowCodes(text);
  SetXPosIn(ToInches(x + width));
}

// A player (a canvas report) applies the codes of a text to its font as it draws them, unless
// it skips codes; the writer cannot know which, so the next font change is recorded whole.
void TReportFiler::FollowCodes(const std::string& text) {
  // Codes are applied to the font with output off, so the font changes they cause are not written
  // as records.
  if (SkipCodes || !HasCodes(text)) return;
  const bool wasOff = outputOff_;
  outputOff_ = true;
  std::size_t pos = 0;
  std::string plain, codes;
  while (SplitCoded(text, pos, plain, codes))
    if (!codes.empty()) ApplyCodes(codes);
  // The earlier output state is restored rather than switched on, so a caller that had output off
  // keeps it off.
  outputOff_ = wasOff;
  fontUnsure_ = true;
}

// ---- shapes

void TReportFiler::Corners(std::uint8_t code, double x1, double y1, double x2, double y2) {
  if (!BeginRecord()) return;
  TRecordWriter w;
  w.Byte(code);
  w.Position(XIn(x1), YIn(y1));
  w.Position(XIn(x2), YIn(y2));
  Put(w);
}

void TReportFiler::RectRecord(std::uint8_t code, double x1, double y1, double x2, double y2) {
  Corners(code, x1, y1, x2, y2);
}

void TReportFiler::Quad(std::uint8_t code, double x1, double y1, double x2, double y2, double x3, double y3,
                        double x4, double y4) {
  if (!BeginRecord()) return;
  TRecordWriter w;
  w.Byte(code);
  w.Position(XIn(x1), YIn(y1));
  w.Position(XIn(x2), YIn(y2));
  w.Position(XIn(x3), YIn(y3));
  w.Position(XIn(x4), YIn(y4));
  Put(w);
}

void TReportFiler::Points(std::uint8_t code, const std::vector<platform::TPoint>& points) {
  // An empty list records nothing; the count is stored as one less than the number of points: 3
  // points are stored as 2.
  if (!BeginRecord() || points.empty()) return;
  TRecordWriter w;
  w.Byte(code);
  w.Word(static_cast<int>(points.size()) - 1);
  // Points are in device units, converted to report units and then to inches.
  for (const auto& p : points) w.Position(XIn(XU(p.X)), YIn(YU(p.Y)));
  Put(w);
}

void TReportFiler::TabRectangle(double x1, double y1, double x2, double y2) { Corners(rcTabRectangle, x1, y1, x2, y2); }
void TReportFiler::Rectangle(double x1, double y1, double x2, double y2) { Corners(rcRectangle, x1, y1, x2, y2); }
void TReportFiler::Ellipse(double x1, double y1, double x2, double y2) { Corners(rcEllipse, x1, y1, x2, y2); }
void TReportFiler::FillRect(double x1, double y1, double x2, double y2) { RectRecord(rcFillRect, x1, y1, x2, y2); }
void TReportFiler::FrameRect(double x1, double y1, double x2, double y2) { RectRecord(rcFrameRect, x1, y1, x2, y2); }
void TReportFiler::DrawFocusRect(double x1, double y1, double x2, double y2) {
  RectRecord(rcDrawFocusRect, x1, y1, x2, y2);
}
void TReportFiler::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  Quad(rcArc, x1, y1, x2, y2, x3, y3, x4, y4);
}
void TReportFiler::Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  Quad(rcChord, x1, y1, x2, y2, x3, y3, x4, y4);
}
void TReportFiler::Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  Quad(rcPie, x1, y1, x2, y2, x3, y3, x4, y4);
}
void TReportFiler::Polygon(const std::vector<platform::TPoint>& points) { Points(rcPolygon, points); }
void TReportFiler::Polyline(const std::vector<platform::TPoint>& points) { Points(rcPolyline, points); }

void TReportFiler::RoundRect(double x1, double y1, double x2, double y2, double w, double h) {
  if (!BeginRecord()) return;
  TRecordWriter r;
  r.Byte(rcRoundRect);
  r.Position(XIn(x1), YIn(y1));
  r.Position(XIn(x2), YIn(y2));
  // The corner sizes are recorded in inches.
  r.Single(ToInches(w));
  r.Single(ToInches(h));
  Put(r);
}

void TReportFiler::TextRect(double x1, double y1, double x2, double y2, double x, double y, const std::string& text) {
  if (!BeginRecord()) return;
  TRecordWriter w;
  w.Byte(rcTextRect);
  w.Position(XIn(x1), YIn(y1));
  w.Position(XIn(x2), YIn(y2));
  w.Position(XIn(x), YIn(y));
  w.String(text);
  Put(w);
}

void TReportFiler::PrintData(const std::string& data) {
  if (!BeginRecord()) return;
  TRecordWriter w;
  w.Byte(rcPrintData);
  w.String(data);
  Put(w);
}

// Lines go through the report's merging; a segment it does not take is recorded as a move
// from the remembered position and a line.
void TReportFiler::MoveTo(double x, double y) {
  CheckPrinting();
  penX_ = XIn(x);
  penY_ = YIn(y);
  // A move is recorded only while the merging flushes; otherwise the position is just remembered
  // for the next LineTo.
  if (Flushing() && BeginRecord()) {
    TRecordWriter w;
    w.Byte(rcMoveTo);
    w.Position(penX_, penY_);
    Put(w);
  }
}

void TReportFiler::LineTo(double x, double y) {
  CheckPrinting();
  double fromX = penX_, fromY = penY_;
  penX_ = XIn(x);
  penY_ = YIn(y);
  if (!BeginRecord()) return;
  // A segment that the merging takes is not recorded now.
  if (!Flushing() && OfferLine(fromX, fromY, penX_, penY_)) return;
  TRecordWriter w;
  // A segment that is not taken is preceded by a move to its start, since the player's pen may be
  // somewhere else.
  if (!Flushing()) {
    w.Byte(rcMoveTo);
    w.Position(fromX, fromY);
  }
  w.Byte(rcLineTo);
  w.Position(penX_, penY_);
  Put(w);
}

}  // namespace reports
