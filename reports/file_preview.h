// TFilePreview: shows the pages of a report file on screen. It plays a page's records, as
// the file printer does, onto a page surface at the current zoom (screen pixels per inch
// times ZoomFactor percent), with an optional margin around the page and a shadow.
//
// The surface is supplied by the owner through PageCanvas (a memory bitmap in the program,
// a recording canvas in tests); the preview window sizes and shows it.
#pragma once

#include <functional>

#include "reports/file_printer.h"

namespace reports {

enum TMarginMethod { mmScaled, mmFixed };
enum TRulerType { rtNone, rtHorizCm, rtVertCm, rtBothCm, rtHorizIn, rtVertIn, rtBothIn };

class TFilePreview : public TFilePrinter {
 public:
  explicit TFilePreview(platform::TComponent* owner) : TFilePrinter(owner) {}
  ~TFilePreview() override;

  int OutputKind() const override { return 1; }
  platform::TCanvas& GetCanvas() override;

  // The page surface for a page of this many pixels; supplied by the owner.
  std::function<platform::TCanvas&(int width, int height)> PageCanvas;
  int ScreenPPI = 96;
  // The area the page is fitted into (the scroll box's client size), in pixels.
  int ViewWidth = 800, ViewHeight = 600;
  // The width a vertical scroll bar takes from the view when the page is taller than it.
  int ScrollBarWidth = 0;

  double ZoomFactor() const { return zoomFactor_; }
  void SetZoomFactor(double z);
  int ZoomInc = 10;
  void ZoomIn() { SetZoomFactor(zoomFactor_ + ZoomInc); }
  void ZoomOut() { SetZoomFactor(zoomFactor_ - ZoomInc); }
  double ZoomPageWidthFactor() const;
  double ZoomPageFactor() const;
  bool Monochrome() const { return monochrome_; }
  void SetMonochrome(bool on);
  int ShadowDepth() const { return shadowDepth_; }
  void SetShadowDepth(int depth);
  TMarginMethod MarginMethod = mmFixed;
  double MarginPercent = 0;
  int PageInc = 1;
  TRulerType RulerType = rtNone;
  // Grid lines every GridHoriz / GridVert inches (0: none), drawn with GridPen.
  platform::TPen GridPen;
  double GridHoriz = 0, GridVert = 0;
  // Pages shown side by side and above each other.
  int PagesWide = 1, PagesHigh = 1;
  std::function<void(TFilePreview*)> OnPageChange, OnZoomChange;
  // After a page was drawn onto its surface (the owner shows the surface).
  std::function<void(TFilePreview*)> OnPageDrawn;

  void Start() override;
  void Finish() override;
  void Execute() override { Start(); }
  bool Running() const { return running_; }
  int CurrentPage() const { return PageNumber(); }
  void NextPage();
  void PrevPage();
  void RedrawPage() { PrintPage(PageNumber()); }
  void PrintPage(int n) override;
  // Size of the last rendered surface, and where the page sits on it.
  int SurfaceWidth() const { return surfaceW_; }
  int SurfaceHeight() const { return surfaceH_; }
  int PageLeft() const { return pageLeft_; }
  int PageTop() const { return pageTop_; }
  // Pixels the rulers take at the surface's left and top.
  int RulerWidth() const;
  int RulerHeight() const;

 protected:
  void ReadPrinterMetrics() override;
  // Text is measured at the font height the zoom asks for, not the whole pixels of the
  // font that draws it: the played page keeps the recorded font sizes (see PlayFontHeight)
  // and its proportions at every zoom (with a surface whose text keeps design widths, see
  // TBitmap::SetDesignMetrics).
  platform::TSize TextExtent(const std::string& text) override;
  // The printer's pixel below the baseline is no pixel of the page's picture.
  int TextDrop() const override { return 0; }
  // The baseline is found from the line's bottom, the row where a cell's ruled line stands,
  // less the recorded descent in whole pixels: rounded on their own, the two would come a
  // pixel nearer at one zoom than at another, and the line would cross the descenders.
  int BaselineRow() const override;

 private:
  int Margin() const;
  void DrawPages(int n);
  void DrawPaper(platform::TCanvas& c, int x, int y, int w, int h, double scale);
  void DrawRuler(platform::TCanvas& c, bool horizontal, int start, int length, double scale);
  bool PlayPageAt(int page, int x, int y);
  double zoomFactor_ = 100;
  bool monochrome_ = false;
  int shadowDepth_ = 0;
  bool running_ = false;
  platform::TCanvas* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0, margin_ = 0, pageLeft_ = 0, pageTop_ = 0;
};

}  // namespace reports
