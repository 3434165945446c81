// The month calendar: one month as a grid of days under a title with the month and
// year, four arrow buttons (month and year back and forward) and a today button. The
// selected date moves by mouse, keyboard, the buttons, the wheel and a month pop-up
// menu; a chosen day is reported through OnChange.
//
// Dates are the platform's date-time values (widgets/es_dates.h); callers that keep
// day numbers convert with controls::DateTimeToDate / DateToDateTime.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "platform/ui/menus.h"
#include "widgets/es_dates.h"
#include "widgets/ui/es_base.h"

namespace widgets {

enum class TEsCalColorScheme { csCustom, csWindows, csGold, csOcean, csRose };
enum class TEsDateFormat { dfShort, dfLong };
enum class TEsDayType { dtSunday, dtMonday, dtTuesday, dtWednesday, dtThursday, dtFriday, dtSaturday };
using TEsDayNameWidth = uint8_t;

enum TEsCalColorIndex { ccActiveDay, ccDayNames, ccDays, ccInactiveDays, ccMonthAndYear, ccWeekend };

class TEsCalColors {
 public:
  explicit TEsCalColors(std::function<void()> changed) : changed_(std::move(changed)) { SetColorScheme(TEsCalColorScheme::csWindows); }
  platform::TColor Color(int index) const { return colors_.at(static_cast<size_t>(index)); }
  // One colour; the scheme becomes csCustom and the owner repaints.
  void SetColor(int index, platform::TColor c);
  TEsCalColorScheme ColorScheme() const { return scheme_; }
  // A preset copies its six colours (the owner is told once).
  void SetColorScheme(TEsCalColorScheme s);

 private:
  std::array<platform::TColor, 6> colors_{};
  TEsCalColorScheme scheme_ = TEsCalColorScheme::csCustom;
  std::function<void()> changed_;
};

using TDateChangeEvent = std::function<void(platform::TObject* Sender, TDateTime Date)>;

class TEsCustomCalendar : public TEsBase {
 public:
  explicit TEsCustomCalendar(platform::TComponent* owner);
  ~TEsCustomCalendar() override;

  // Grid geometry: buttons in the title row and the 8 x 7 cells.
  enum TCalButton { cbPrevYear, cbPrevMonth, cbNextMonth, cbNextYear, cbToday, kButtonCount };

  TEsCalColors& Colors() { return colors_; }
  platform::TBorderStyle CalBorderStyle() const { return BorderStyle(); }
  TEsDayNameWidth DayNameWidth() const { return dayNameWidth_; }
  void SetDayNameWidth(TEsDayNameWidth w);
  TEsDateFormat DateFormat() const { return dateFormat_; }
  void SetDateFormat(TEsDateFormat f);
  bool ShowDate() const { return showDate_; }
  void SetShowDate(bool v);
  bool ShowInactive() const { return showInactive_; }
  void SetShowInactive(bool v);
  bool ShowToday() const { return showToday_; }
  void SetShowToday(bool v);
  TEsDayType WeekStarts() const { return weekStarts_; }
  void SetWeekStarts(TEsDayType d);
  bool Ctl3D = true;

  TDateTime Date() const { return date_; }
  int32_t Year() const { return year_; }
  int32_t Month() const { return month_; }
  int32_t Day() const { return day_; }
  // Selects a date (no event); repaints two cells within the month, else everything.
  void SetDate(TDateTime date);
  TDateChangeEvent OnChange;
  virtual void DoChange(TDateTime date);

  // Layout state, for painting and for tests.
  int GridOffset() const { return offset_; }
  int DayAt(int cell) const { return days_.at(static_cast<size_t>(cell)); }
  platform::TRect CellRect(int row, int col) const;
  platform::TRect ButtonRect(TCalButton b) const { return buttons_.at(b); }
  // The cell index 0..41 of the selected day.
  int SelectedCell() const { return offset_ - 1 + day_ - 1; }
  // The title as painted ("mmmm yyyy", or "mmm yyyy" when short or narrow).
  std::string TitleText();
  // The month pop-up of the last right click on the title, or null.
  platform::TPopupMenu* MonthMenu() const { return monthMenu_.get(); }

  // Draws the whole calendar into a `width` x `height` area of `canvas` (for captures
  // and tests; painting goes the same way).
  void PaintCalendar(platform::TCanvas& canvas);
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;

 protected:
  void Paint() override;
  void DoMouseWheel(platform::TShiftState shift, int delta, platform::TPoint mousePos) override;
  void BoundsChanged() override;
  platform::LRESULT DialogCode(platform::WPARAM) const override { return platform::DLGC_WANTARROWS; }

 private:
  void Layout();
  void BuildGrid();
  void KeyDown(uint16_t key);
  void MoveDays(int delta);
  void MoveMonths(int months);
  void SelectYMD(int32_t year, int32_t month, int32_t day);
  void ClickButton(TCalButton b);
  void MouseUp(int x, int y, bool left);
  void ShowMonthMenu(int x, int y);
  int CellAt(int x, int y) const;
  int ButtonAt(int x, int y) const;
  void InvalidateCell(int cell);
  void PaintTitle(platform::TCanvas& c);
  void PaintButton(platform::TCanvas& c, TCalButton b);
  void PaintDayNames(platform::TCanvas& c);
  void PaintDays(platform::TCanvas& c);
  void PaintFrame(platform::TCanvas& c);
  platform::TColor ColorOfCell(int cell) const;

  TEsCalColors colors_;
  TEsDayNameWidth dayNameWidth_ = 3;
  TEsDateFormat dateFormat_ = TEsDateFormat::dfLong;
  bool showDate_ = true;
  bool showInactive_ = false;
  bool showToday_ = true;
  TEsDayType weekStarts_ = TEsDayType::dtSunday;

  TDateTime date_ = 0;
  int32_t year_ = 0, month_ = 0, day_ = 0;
  int offset_ = 1;
  int lastDayCell_ = 0;
  std::array<int, 42> days_{};
  std::array<int, 8> rowTops_{};
  std::array<int, 9> rowEdges_{};
  std::array<int, 8> colEdges_{};
  std::array<platform::TRect, kButtonCount> buttons_{};
  int pressedButton_ = -1;
  std::unique_ptr<platform::TPopupMenu> monthMenu_;
};

class TEsCalendar : public TEsCustomCalendar {
 public:
  using TEsCustomCalendar::TEsCustomCalendar;
};

// Registers "TEsCalendar" and "TEsLabel" for form layouts.
void RegisterEsCalendarClasses();

}  // namespace widgets
