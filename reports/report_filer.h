// TReportFiler: a report that prints into a report file (reports/report_file.h) instead of
// onto paper. Every text, line, shape, font, brush and pen change becomes a record, while
// measuring still happens on the printer's measuring canvas, so the layout is the printer's.
//
// Page links are real stream positions whatever the stream (memory, file or the caller's),
// and a page given up with AbortPage leaves nothing behind: the stream goes back to its "P"
// and the previous page's link becomes the one the next page (or the end) fills in.
//
// A named file is recorded into a private file beside it that takes the name only when the
// run ends: a preview still reading the previous report keeps reading it whole,
// and a run that fails leaves no half-written report under the name.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "reports/base_report.h"
#include "reports/report_file.h"
#include "zip/streams.h"

namespace reports {

enum TStreamMode { smMemory, smFile, smUser, smTempFile };
enum TPlacementMethod { amPositioning, amAppearance };

class TReportFiler : public TBaseReport {
 public:
  explicit TReportFiler(platform::TComponent* owner) : TBaseReport(owner) {}
  ~TReportFiler() override;

  std::string FileName;
  TStreamMode StreamMode = smMemory;
  TPlacementMethod PlacementMethod = amAppearance;
  zip::TStream* Stream = nullptr;  // the caller's, for smUser
  // The recorded file of smMemory after Finish.
  const std::vector<std::uint8_t>& MemoryBytes() const { return memoryBytes_; }

  int OutputKind() const override { return 2; }
  platform::TCanvas& GetCanvas() override;

  void PrintCenter(const std::string& text, double x, double y) override;
  void PrintLeft(const std::string& text, double x, double y) override;
  void PrintRight(const std::string& text, double x, double y) override;
  void PrintBlock(const std::string& text, double x, double width) override;
  void SetFrameMode(int mode) override;
  void SetBKColor(platform::TColor color) override;
  void SetScaleX(double value) override;
  void SetScaleY(double value) override;
  void SetTextBKMode(TBKMode mode) override;
  void SetOrientation(TOrientation value) override;
  void TabRectangle(double x1, double y1, double x2, double y2) override;
  void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void DrawFocusRect(double x1, double y1, double x2, double y2) override;
  void Ellipse(double x1, double y1, double x2, double y2) override;
  void FillRect(double x1, double y1, double x2, double y2) override;
  void FrameRect(double x1, double y1, double x2, double y2) override;
  void LineTo(double x, double y) override;
  void MoveTo(double x, double y) override;
  void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void Polygon(const std::vector<platform::TPoint>& points) override;
  void Polyline(const std::vector<platform::TPoint>& points) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  void RoundRect(double x1, double y1, double x2, double y2, double w, double h) override;
  void TextRect(double x1, double y1, double x2, double y2, double x, double y, const std::string& text) override;
  void PrintData(const std::string& data) override;
  void BrushCopy(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap,
                 const platform::TRect& source, platform::TColor color) override;
  // Refused: a report file cannot hold another canvas.
  void CopyRect(double x1, double y1, double x2, double y2, platform::TCanvas& source,
                const platform::TRect& sourceRect) override;
  void Draw(double x, double y, const TReportBitmap& bitmap) override;
  void StretchDraw(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap) override;
  void FloodFill(double x, double y, platform::TColor color, platform::TFillStyle style) override;
  void PrintBitmap(double x, double y, double scaleX, double scaleY, const TReportBitmap& bitmap) override;
  void PrintBitmapRect(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap) override;
  // Index 1..10: Register keeps the last graphic written, Reuse makes the next graphic a
  // reference to the kept one, Unregister forgets it.
  void UnregisterGraphic(int index) override;
  void RegisterGraphic(int index) override;
  void ReuseGraphic(int index) override;
  void OutputKind1Only() override;
  void OutputKind0Only() override;
  void OutputKinds0And1() override;
  void SelectBin(const std::string& name) override;
  void ResetLineHeight() override;
  void SetBrush(platform::TColor color, platform::TBrushStyle style) override;
  void SetPen(platform::TColor color, platform::TPenStyle style, int width, platform::TPenMode mode) override;

  void Start() override;
  void Finish() override;
  void NewPage() override;
  void AbortPage() override;

 protected:
  void FontUpdated() override;

 private:
  // Records go only into an open page.
  bool Recording() const { return Printing() && pageOpen_ && !outputOff_ && !NoPrint(); }
  bool BeginRecord();  // checks printing; true when the record is to be written
  // After a coded text was recorded: the writer's font takes the text's codes as the
  // player's font will, and the next font change is recorded in full.
  void FollowCodes(const std::string& text);
  void Put(const TRecordWriter& w);
  void Flush();
  std::int64_t Offset();
  void WriteAt(std::int64_t offset, std::int32_t value);
  void OpenStream();
  // The private file beside FileName that a run writes (an smFile run all along, a memory
  // run with a name at its end); it takes the report's name when the run ends, and is
  // dropped on failure.
  std::unique_ptr<zip::TAbFileStream> CreatePartFile();
  void PublishPartFile();
  void DropPartFile();
  void WritePageStart();
  void EndPage(bool last);
  void DropOpenPage();
  void WriteGraphic(TRecordWriter& w, const TReportBitmap& bitmap);
  void ForgetGraphicsFrom(std::int64_t from);
  void RecordFont(bool force);
  void RecordBrush(bool force);
  void RecordPen(bool force);
  bool RecordsAsBlock(const std::string& text) const;
  void RecordText(std::uint8_t code, const std::string& text, double x, double y);
  void Points(std::uint8_t code, const std::vector<platform::TPoint>& points);
  void Corners(std::uint8_t code, double x1, double y1, double x2, double y2);
  void Quad(std::uint8_t code, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
            double y4);
  void RectRecord(std::uint8_t code, double x1, double y1, double x2, double y2);
  double XIn(double x) const { return ToInches(x) + OriginXIn(); }
  double YIn(double y) const { return ToInches(y) + OriginYIn(); }

  std::unique_ptr<zip::TStream> owned_;
  zip::TStream* out_ = nullptr;
  std::string partFile_;  // the private file of the run (system path), "" when none
  std::vector<std::uint8_t> buffer_;
  std::vector<std::uint8_t> memoryBytes_;
  std::string title_;
  std::int64_t pageStart_ = 0, prevPageStart_ = 0, nextField_ = 0;
  std::int64_t savedPrevPageStart_ = 0, savedNextField_ = 0;
  int pagesRecorded_ = 0;
  bool outputOff_ = false, force_ = false, pageOpen_ = false;
  bool fontUnsure_ = false;  // a coded text may have changed the player's font
  double penX_ = 0, penY_ = 0;
  std::uint8_t lastFilter_ = rcOutputKinds01;
  // Last recorded attributes (force_ records them all).
  TReportFont lastFont_;
  platform::TPen lastPen_;
  platform::TBrush lastBrush_;
  double lastSample_ = -1;
  // Offsets of the length fields of registered graphics (0: none), of the last graphic
  // written, and of the one the next graphic refers to.
  std::array<std::int64_t, kGraphicSlots> graphics_{};
  std::int64_t lastGraphic_ = 0, pendingReuse_ = 0;
};

}  // namespace reports
