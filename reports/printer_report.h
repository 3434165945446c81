// TPrinterReport: runs a report straight onto the printer device, page by page, through
// the canvas report; no report file in between.
#pragma once

#include "reports/canvas_report.h"

namespace reports {

class TPrinterReport : public TCanvasReport {
 public:
  explicit TPrinterReport(platform::TComponent* owner) : TCanvasReport(owner) {}
  ~TPrinterReport() override;

  void Start() override;
  void Finish() override;
  void NewPage() override;
};

}  // namespace reports
