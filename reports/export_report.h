// TExportReport: the run shared by the reports that write a document instead of pages on
// a printer (the RTF and HTML writers). Start opens the body in a scratch file and starts
// the first page; NewPage ends a page and starts the next; Finish ends the last page and
// writes the document (the writer's head, the body, the writer's end) to the output chosen
// by StreamMode. A failed or cancelled run writes no document, so whatever stood under the
// file name stays. Measuring happens on the printer's measuring canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/base_report.h"
#include "reports/export_body.h"
#include "reports/report_filer.h"
#include "zip/streams.h"

namespace reports {

class TExportReport : public TBaseReport {
 public:
  ~TExportReport() override;

  std::string FileName;
  TStreamMode StreamMode = smFile;
  zip::TStream* Stream = nullptr;  // the caller's, for smUser
  // The document of smMemory after Finish.
  const std::vector<std::uint8_t>& MemoryBytes() const { return memoryBytes_; }

  int OutputKind() const override { return 2; }
  platform::TCanvas& GetCanvas() override;

  void Start() override;
  void Finish() override;
  void NewPage() override;

 protected:
  // `noPrinters` is the error raised when there is no printer to measure with.
  TExportReport(platform::TComponent* owner, const char* noPrinters);

  // True while a run has a body to write into and printing is not suppressed.
  bool Writing() const { return Printing() && body_ != nullptr && !NoPrint(); }
  // Appends to the body (nothing outside a run).
  void Put(const std::string& text);

  // The writer's own state cleared before a run.
  virtual void ResetDocument() {}
  // Written before the first page starts.
  virtual void BeginDocument() {}
  // Between the end of one page and the start of the next.
  virtual void BreakPage() {}
  // Written into the body after the last page, before the document is put together.
  virtual void EndBody() {}
  // The whole document into `out`: the writer's head, CopyBody, the writer's end.
  virtual void WriteDocument(zip::TStream& out) = 0;
  void CopyBody(zip::TStream& out) { body_->CopyTo(out); }

 private:
  void StartPage();
  void EndRun();

  const char* noPrinters_;
  std::unique_ptr<TExportBody> body_;
  std::vector<std::uint8_t> memoryBytes_;
};

}  // namespace reports
