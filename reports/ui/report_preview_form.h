// TRPPreviewForm: the report system's preview window (layout RPPREVIEWFORM): the page of a
// report file in a scroll box, with zoom and page buttons, zoom and page edits, keys that
// scroll the page, and printing of the whole file from the preview.
#pragma once

#include <memory>

#include "platform/ui/bitmap.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/image.h"
#include "platform/ui/stdctrls.h"
#include "reports/file_preview.h"

namespace reports {

class TReportSystem;

class TRPPreviewForm : public platform::TForm {
 public:
  explicit TRPPreviewForm(platform::TComponent* owner);
  ~TRPPreviewForm() override;

  platform::TPanel* Panel2;
  platform::TSpeedButton *SBZoomIn, *SBZoomOut, *SBZoomPageWidth, *SBZoomPage, *SBPrevPage, *SBNextPage,
      *SBPrint, *SBDone;
  platform::TLabel *Label1, *Label2, *PageLabel;
  platform::TEdit *ZoomEdit, *PageEdit;
  platform::TScrollBox* ScrollBox1;
  std::unique_ptr<TFilePrinter> FilePrinter1;
  std::unique_ptr<TFilePreview> FilePreview1;
  // Shows the page bitmap inside ScrollBox1.
  platform::TImage* PageImage;

  TReportSystem* ReportSystem = nullptr;
  bool Closed = false;

  void FormShow(platform::TObject* sender);
  void FormClose(platform::TObject* sender, platform::TCloseAction& action);
  void FormKeyDown(platform::TObject* sender, std::uint16_t& key, platform::TShiftState shift);
  void SBZoomInClick(platform::TObject* sender);
  void SBZoomOutClick(platform::TObject* sender);
  void SBZoomPageWidthClick(platform::TObject* sender);
  void SBZoomPageClick(platform::TObject* sender);
  void SBPrevPageClick(platform::TObject* sender);
  void SBNextPageClick(platform::TObject* sender);
  void SBPrintClick(platform::TObject* sender);
  void SBDoneClick(platform::TObject* sender);
  void FilePreview1PageChange(TFilePreview* sender);
  void FilePreview1ZoomChange(TFilePreview* sender);
  void ZoomEditExit(platform::TObject* sender);
  void PageEditExit(platform::TObject* sender);
  void ZoomEditKeyPress(platform::TObject* sender, char& key);
  void PageEditKeyPress(platform::TObject* sender, char& key);

 private:
  platform::TCanvas& PageSurface(int width, int height);
  void ShowPageBitmap();
  void FitView();
  // ZoomEdit shows the preview's zoom.
  void FilePreview1ZoomText(TFilePreview& p);

  platform::TBitmap bitmap_;
  bool printing_ = false;  // the file plays on the printer from this window
};

}  // namespace reports
