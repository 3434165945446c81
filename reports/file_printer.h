// TFilePrinter: plays a report file (reports/report_file.h) on the printer through the
// canvas report, so a recorded report draws exactly as a directly printed one.
//
// The file is outside input: every read is checked against the file's end, every record
// code and length against the layout, and every walk along the page links is bounded (a
// link that loops or points outside the file ends with an error). The output file named in
// the header is used only when it is the one the program chose (AllowedOutputFile); a report
// file never redirects output elsewhere.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "reports/canvas_report.h"
#include "reports/report_file.h"
#include "reports/report_filer.h"

namespace reports {

class TFilePrinter : public TCanvasReport {
 public:
  explicit TFilePrinter(platform::TComponent* owner);
  ~TFilePrinter() override;

  std::string FileName;
  TStreamMode StreamMode = smMemory;
  zip::TStream* Stream = nullptr;
  // The header's output file is taken only when it equals this name.
  std::string AllowedOutputFile;
  // Keep the printer's paper source, collation, duplex and copies instead of the file's
  // (the paper is always the file's).
  bool KeepSetup = false;

  int Pages();
  const TReportFileHeader& Header() const { return header_; }
  // Plays pages first..last (0: the first / the last) with copies (0: the file's).
  void ExecuteCustom(int first, int last, int copies);
  void Execute() override { ExecuteCustom(0, 0, 0); }
  void Start() override { Execute(); }
  void Finish() override {}
  // Moves to page n (stopping at the first or last page); true when page n was reached.
  virtual bool GotoPage(int n);
  virtual void PrintPage(int n);

 protected:
  void OpenStream();
  void ReadHeader();
  // Hands the header's orientation and paper to the printer device.
  void ApplyRecordedPaper();
  void CloseStream();
  void PlayRecords();
  int PageNumber() const { return pageNumber_; }
  bool HasNextPage() const { return nextOffset_ != 0; }
  bool HasPrevPage() const { return prevOffset_ != 0; }
  bool StreamOpen() const { return in_ != nullptr; }
  // The line's descent in inches as the writing report last set its line metrics; 0 when the
  // file set none.
  double RecordedLineDescent() const { return recordedDescent_; }

 private:
  std::uint8_t ReadByte();
  int ReadWord();
  std::int32_t ReadLongint();
  double ReadSingle();
  std::string ReadString();
  void ReadBytes(std::size_t n, std::string* into);
  std::optional<TReportBitmap> ReadGraphic();
  void ReadPageStart(std::int64_t offset);
  bool Draws() const;
  void PlayFontHeight(double height, bool hasSample);
  void Fail(const std::string& message);
  bool PlayRecord(std::uint8_t code);

  std::unique_ptr<zip::TStream> owned_;
  zip::TStream* in_ = nullptr;
  std::int64_t size_ = 0;
  TReportFileHeader header_;
  bool headerRead_ = false;
  std::int64_t firstPageOffset_ = 0;
  int pageNumber_ = 0;
  std::int64_t pageOffset_ = 0, prevOffset_ = 0, nextOffset_ = 0;
  int filter_ = 3;
  double recordedDescent_ = 0;
  int pendingOrientation_ = 2;
  platform::TColor penColor_ = 0;
  platform::TPenStyle penStyle_ = platform::TPenStyle::psSolid;
  platform::TPenMode penMode_ = platform::TPenMode::pmCopy;
  int penWidth_ = 1;
  platform::TColor brushColor_ = platform::clWhite;
  platform::TBrushStyle brushStyle_ = platform::TBrushStyle::bsSolid;
};

}  // namespace reports
