// The previewer ("Brimvale Previewer"): shows the recorded report file page by page with
// zoom, and lets the user change the title and detail fonts, the wrap width, the grid and
// the other options. Each such change closes the window and has the report recorded again
// (RebuildReportFile) before it shows once more. One is made at start-up and each printout
// makes its own; each reads its place from the settings' "Window" section when it is made
// and writes the place it had there whenever it hides (one never shown writes nothing).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ui/trace_form.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/dialog_components.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/image.h"
#include "platform/ui/stdctrls.h"

namespace reports {
class TFilePreview;
class TFilePrinter;
}  // namespace reports

namespace app {

// The window's place when the settings have none.
inline constexpr int kPreviewLeft = 150, kPreviewTop = 60, kPreviewWidth = 615, kPreviewHeight = 450;
// The wrap widths the previewer accepts.
inline constexpr int kWrapMin = 10, kWrapMax = 66;

class TJMPreviewForm : public TTraceForm {
 public:
  explicit TJMPreviewForm(platform::TComponent* owner);
  ~TJMPreviewForm() override;

  platform::TPanel* Panel1;
  platform::TSpeedButton* SBZoomIn;
  platform::TSpeedButton* SBZoomOut;
  platform::TSpeedButton* SBPrevPage;
  platform::TSpeedButton* SBNextPage;
  platform::TSpeedButton* SBDone;
  platform::TSpeedButton* SBPrint;
  platform::TSpeedButton* SBZoomPageWidth;
  platform::TSpeedButton* SBZoomPage;
  platform::TSpeedButton* SBFontTitle;
  platform::TSpeedButton* SBFontDetail;
  platform::TSpeedButton* SpeedButton1;
  platform::TSpeedButton* SpeedButton18;
  platform::TLabel* Label1;
  platform::TEdit* ZoomEdit;
  platform::TLabel* Label2;
  platform::TEdit* PageEdit;
  platform::TLabel* Label3;
  platform::TEdit* wrap;
  platform::TLabel* PageLabel;
  platform::TScrollBox* ScrollBox1;
  platform::TImage* PageImage;  // the page as the previewer drew it
  platform::TFontDialog* Font1;
  std::unique_ptr<reports::TFilePreview> FilePreview1;
  std::unique_ptr<reports::TFilePrinter> fileprinter1;

  // The report file shown and played (the private work folder's "recipe.rpt" unless set).
  void SetReportFile(const std::string& fileName);
  const std::string& ReportFile() const { return reportFile_; }
  // Records the report file again after a setting changed; set by whoever shows the preview.
  // One that could not record it sets PreviewFinished, and the preview ends.
  std::function<void()> RebuildReportFile;
  // The preview loop: shows the recorded file modally; while it closes for a rebuild,
  // RebuildReportFile records it again and it shows again. True when "Print" ended it.
  bool Preview();

  void FormShow(platform::TObject* Sender);
  void FormActivate(platform::TObject* Sender);
  void FormClose(platform::TObject* Sender, platform::TCloseAction& Action);
  void FormKeyDown(platform::TObject* Sender, std::uint16_t& Key, platform::TShiftState Shift);
  void FilePreview1PageChange();
  void FilePreview1ZoomChange();
  void ZoomEditExit(platform::TObject* Sender);
  void PageEditExit(platform::TObject* Sender);
  void SBZoomInClick(platform::TObject* Sender);
  void SBZoomOutClick(platform::TObject* Sender);
  void SBPrevPageClick(platform::TObject* Sender);
  void SBNextPageClick(platform::TObject* Sender);
  void SBZoomPageWidthClick(platform::TObject* Sender);
  void SBZoomPageClick(platform::TObject* Sender);
  void SBPrintClick(platform::TObject* Sender);
  void SBDoneClick(platform::TObject* Sender);
  void SBFontTitleClick(platform::TObject* Sender);
  void SBFontDetailClick(platform::TObject* Sender);
  void SpeedButton1Click(platform::TObject* Sender);
  void wrapEnter(platform::TObject* Sender);
  void wrapExit(platform::TObject* Sender);
  void SpeedButton18Click(platform::TObject* Sender);

  // Whether the grid is drawn over the page (every inch, both ways).
  bool GridShown() const;

 private:
  void BindEvents();
  void FindControls();
  void MakePreviewer();
  void PlaceFromSettings();
  void SavePlace();
  void TakeKeysOnThePage();
  // Puts the page last drawn into the window.
  void ShowSurface();
  void FitTo(double fit);
  void ChangeFont(int slot);
  // Closes the window so that the report is recorded again.
  void CloseForRebuild();
  int& CurrentWrap();
  void ScrollBy(int dx, int dy);

  std::string reportFile_;
  std::string wrapBefore_;
  platform::TObject* typingIn_ = nullptr;  // the edit typed in since it was entered
  platform::TBitmap surface_;
  int shownPages_ = 0;
};

}  // namespace app
