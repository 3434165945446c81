// TFvcBrowser: a windowed list that shows the records of a fileblock one text row per
// record, in the order of one index key, read page by page through a browse list. The
// owner builds each row's text in OnBuildRow; the control never keeps records.
//
// Layout, top to bottom: the header band (when Header is not empty), the rows of the page
// one row pitch each (text height plus external leading, plus one pixel for the separator
// line), the footer band (when Footer is not empty). Row n's band starts (n - 1) pitches
// below the header band.
//
// Failures of the list's operations and exceptions of the owner's handlers are kept until
// the control has brought its own state in line with the list, then raised; the message
// loop shows them and goes on.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/exception.h"
#include "platform/ui/controls.h"
#include "storage/cookbook/browse_list.h"

namespace storage {

// A row's display text, at most 128 characters.
using BRLRowEltString = std::string;
inline constexpr int kRowEltLength = 128;
inline constexpr uint16_t kBrowserScrollScale = 63;

using TBuildRowEvent = std::function<int32_t(platform::TObject* Sender, RowRec& RR)>;
using TFilterEvent = std::function<int32_t(platform::TObject* Sender, RowRec& RR, bool& UseIt)>;
using TPrePostCompletePage = std::function<int32_t(platform::TObject* Sender)>;
using TFilterWorkingEvent = std::function<void(platform::TObject* Sender, int32_t CallState, bool Rejected)>;

enum class TScrollBarMode { sbNone, sbHorizontal, sbVertical, sbBoth };

// "Class %d error.  Isam Error %d": a list operation failed with an error class above 1.
// When an OS call failed under it, a line with the system's text for `osError` follows.
class EBrowserError : public platform::Exception {
 public:
  EBrowserError(int32_t errorClass, int32_t isamError, uint16_t osError = 0);
  int32_t ErrorClass;
  int32_t IsamError;
};

class TFvcBrowser : public platform::TCustomControl, public BrowseListOwner {
 public:
  explicit TFvcBrowser(platform::TComponent* owner);
  ~TFvcBrowser() override;

  // Takes the list (made with this control as its owner), disposing of the previous one,
  // and runs the first-time initialisation when the window exists.
  void AttachBrowseList(std::unique_ptr<TBrowseList> list);
  TBrowseList* BrowseList() const { return list_.get(); }

  // Reference of the current row (0 without a list or window); key number (65535 without
  // a list).
  int32_t CurrentRef();
  int KeyNr() const;
  // The control's current row (1-based).
  int CurRow() const { return cur_; }
  int VisibleRows() const { return visibleRows_; }
  int RowPitch() const { return rowPitch_; }
  // The band of row n in client coordinates.
  platform::TRect RowBand(int n) const;

  // Reads the current row's record into the list's buffer and tells whether its display
  // is the same as shown; 5 when the control is not ready.
  int32_t GetCurrentRec(bool& Same);
  void GoToKey(const std::string& key, int32_t ref);
  // The same with the record put on screen row `row` (as far as the rows around it allow).
  void GoToKey(const std::string& key, int32_t ref, int row);
  void SetKeyNr(int keyNr);
  // Puts the key into the list's low key and goes to it; the high key stays.
  void SetStartKey(const std::string& key);
  void RefreshPage();
  // First / last record of the range (Ctrl+Home / Ctrl+End).
  void FirstRecord();
  void LastRecord();

  bool FilterEnabled() const { return filterEnabled_; }
  void SetFilterEnabled(bool on);
  const BRLRowEltString& Header() const { return header_; }
  void SetHeader(const BRLRowEltString& text);
  const BRLRowEltString& Footer() const { return footer_; }
  void SetFooter(const BRLRowEltString& text);
  int HorizOfs() const { return horizOfs_; }
  int HorizOfsMax() const { return horizMax_; }
  void SetHorizOfs(int value);
  bool UseSeparator() const { return useSeparator_; }
  void SetUseSeparator(bool on);
  TScrollBarMode ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollBarMode mode);
  // Ready: a list is attached, initialised, the window exists and no filtered scan is open.
  bool Ready() const;

  // Band colours; a change repaints.
  platform::TColor HeaderColor() const { return headerColor_; }
  void SetHeaderColor(platform::TColor c) { SetColorProperty(headerColor_, c); }
  platform::TColor HeaderTxtColor() const { return headerTxtColor_; }
  void SetHeaderTxtColor(platform::TColor c) { SetColorProperty(headerTxtColor_, c); }
  platform::TColor FooterColor() const { return footerColor_; }
  void SetFooterColor(platform::TColor c) { SetColorProperty(footerColor_, c); }
  platform::TColor FooterTxtColor() const { return footerTxtColor_; }
  void SetFooterTxtColor(platform::TColor c) { SetColorProperty(footerTxtColor_, c); }
  platform::TColor HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(platform::TColor c) { SetColorProperty(highlightColor_, c); }
  platform::TColor HighlightTxtColor() const { return highlightTxtColor_; }
  void SetHighlightTxtColor(platform::TColor c) { SetColorProperty(highlightTxtColor_, c); }

  TBuildRowEvent OnBuildRow;
  platform::TNotifyEvent OnFirstUserInit;
  TFilterEvent OnPerformFilter;
  TPrePostCompletePage OnPreCompletePage;
  TPrePostCompletePage OnPostCompletePage;
  platform::TNotifyEvent OnRowChanged;
  TFilterWorkingEvent OnShowFilterWorking;
  // A list operation met an index page found damaged (engine error 10010): told to the
  // owner through this event, when set, instead of raising EBrowserError.
  platform::TNotifyEvent OnDefectFound;

  void SetFont(const platform::TFont& f) override;
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;

  // The list's calls back.
  int32_t FilterRow(RowRec& row, bool& useIt) override;
  int32_t BuildRow(RowRec& row) override;
  int32_t PreCompletePage() override;
  int32_t PostCompletePage() override;
  void ReportError(int32_t result) override;

 protected:
  void CreateWnd() override;
  void Paint() override;
  platform::LRESULT DialogCode(platform::WPARAM) const override {
    return platform::DLGC_WANTARROWS | platform::DLGC_WANTCHARS;
  }

 private:
  // Keys and scroll bars.
  void KeyDown(platform::WPARAM key);
  void CharTyped(unsigned char c);
  void LineDown();
  void LineUp();
  bool MoveHighlight(int delta);
  int StepOneRow(bool forward);
  void ScrollRows(int dy);
  void PageStep(bool forward);
  // The mouse wheel: three rows a notch, the page moving under the highlight.
  void WheelScroll(int delta);
  bool ScrollPageRow(bool forward);
  void MoveTo(bool last);
  void VScroll(int code, int pos);
  void HScroll(int code, int pos);
  void ClickRow(int y);
  void TakeFocus();

  // State shared with the list.
  void FirstTimeInit();
  void ComputeMetrics();
  void Relayout();
  void SyncListRow();
  void AdoptListRow();
  void ReportRowChange();
  void UpdateVertThumb();
  // Shows the bars the mode asks for; the vertical one spans the scroll scale.
  void ShowScrollBars();
  void UpdateHorzBar();
  void ClampCurrent();
  // Ends an open filtered scan; 4 when the progress handler failed.
  int32_t CloseFilterScan();
  // Raises what the last list operation left pending (a handler's exception, else a
  // failure of class above 1).
  void RaisePending();
  template <class Handler>
  int32_t Guarded(Handler handler);

  // Properties.
  void SetBandText(BRLRowEltString& band, const BRLRowEltString& text);
  void SetColorProperty(platform::TColor& field, platform::TColor value);

  // Painting.
  void InvalidateRow(int n);
  void InvalidateAll();
  void PaintBand(platform::TCanvas& c, const platform::TRect& band, const std::string& text,
                 platform::TColor back, platform::TColor fore);
  int HeaderHeight() const { return header_.empty() ? 0 : rowPitch_; }
  int FooterHeight() const { return footer_.empty() ? 0 : rowPitch_; }
  int LastUsed() const { return list_ ? list_->LastUsedRow() : 0; }

  std::unique_ptr<TBrowseList> list_;
  int cur_ = 1;
  int horizOfs_ = 0;
  int horizMax_ = 0;
  bool filterScanOpen_ = false;
  bool initialised_ = false;
  bool filterEnabled_ = false;
  bool useSeparator_ = true;
  bool quietErrors_ = false;
  BRLRowEltString header_;
  BRLRowEltString footer_;
  platform::TColor headerColor_ = platform::clBtnFace;
  platform::TColor headerTxtColor_ = platform::clBtnText;
  platform::TColor footerColor_ = platform::clBtnFace;
  platform::TColor footerTxtColor_ = platform::clBtnText;
  platform::TColor highlightColor_ = platform::clHighlight;
  platform::TColor highlightTxtColor_ = platform::clHighlightText;
  TScrollBarMode scrollBars_ = TScrollBarMode::sbBoth;
  int rowPitch_ = 17;
  int horizStep_ = 8;
  int avgCharWidth_ = 8;
  int visibleRows_ = 1;
  int wheelRest_ = 0;  // a turn of the wheel smaller than one notch, kept for the next
  int32_t pendingClass_ = 0;
  int32_t pendingIsamError_ = 0;
  uint16_t pendingOsError_ = 0;
  std::exception_ptr pendingException_;
};

// Registers "TFvcBrowser" for form layouts.
void RegisterBrowserClass();

}  // namespace storage
