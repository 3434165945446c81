// The month calendar on a shown form: the grid of a month, keys and buttons across month
// and year ends and leap years, the first day of the week, clicks on days of this and
// the neighbouring months, the wheel, the month pop-up, the short title of a narrow
// calendar, and painting with the recording canvas and into a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "controls/date_util.h"
#include "platform/base/clock.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/recording_canvas.h"
#include "widgets/ui/es_calendar.h"

namespace widgets {
namespace {

using namespace platform;
using namespace platform::testing;

TDateTime D(int y, int m, int d) { return EncodeDateParts(y, m, d); }

class CalendarTest : public ::testing::Test {
 protected:
  CalendarTest() : clock_(controls::DMYtoDate(15, 6, 2026, 0), 0), useClock_(clock_) {
    form.SetBounds(0, 0, 320, 260);
    cal = new TEsCalendar(&form);
    cal->SetParent(&form);
    cal->SetBounds(10, 30, 210, 160);
    cal->OnChange = [this](TObject*, TDateTime d) { changes.push_back(d); };
    form.Show();
    cal->SetFocus();
    ProcessPending();
  }
  int Ymd() const { return cal->Year() * 10000 + cal->Month() * 100 + cal->Day(); }
  // Client point in the middle of week cell `cell`.
  TPoint CellPoint(int cell) const {
    TRect r = cal->CellRect(2 + cell / 7, cell % 7);
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  void ClickCell(int cell, TMouseButton b = TMouseButton::mbLeft) {
    TPoint p = CellPoint(cell);
    MouseDown(cal, p.X, p.Y, b);
    MouseUp(cal, p.X, p.Y, b);
  }
  void ClickButton(TEsCustomCalendar::TCalButton b) {
    TRect r = cal->ButtonRect(b);
    Click(cal, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }

  FakeClock clock_;
  ScopedClock useClock_;
  TForm form{nullptr};
  TEsCalendar* cal;
  std::vector<TDateTime> changes;
};

TEST_F(CalendarTest, StartsOnTodayWithTheDefaults) {
  EXPECT_EQ(Ymd(), 20260615);
  TEsCalendar fresh(nullptr);
  EXPECT_EQ(fresh.Width(), 200);
  EXPECT_EQ(fresh.Height(), 140);
  EXPECT_EQ(fresh.DayNameWidth(), 3);
  EXPECT_EQ(fresh.DateFormat(), TEsDateFormat::dfLong);
  EXPECT_FALSE(fresh.ShowInactive());
  EXPECT_TRUE(fresh.ShowToday());
  EXPECT_EQ(fresh.WeekStarts(), TEsDayType::dtSunday);
  EXPECT_EQ(fresh.Colors().ColorScheme(), TEsCalColorScheme::csWindows);
  EXPECT_EQ(fresh.Colors().Color(ccMonthAndYear), clBlue);
  EXPECT_EQ(fresh.Version(), "v1.03");
}

TEST_F(CalendarTest, GridOfAMonthAndTheFirstDayOfTheWeek) {
  cal->SetDate(D(2026, 11, 20));  // 1 November 2026 is a Sunday
  EXPECT_EQ(cal->GridOffset(), 1);
  EXPECT_EQ(cal->DayAt(0), 1);
  EXPECT_EQ(cal->DayAt(29), 30);
  EXPECT_EQ(cal->DayAt(30), 1);  // December follows
  cal->SetWeekStarts(TEsDayType::dtMonday);
  EXPECT_EQ(cal->GridOffset(), 7);  // the seventh column
  EXPECT_EQ(cal->DayAt(0), 26);     // October's last days before it
  EXPECT_EQ(cal->DayAt(5), 31);
  EXPECT_EQ(cal->DayAt(6), 1);
  cal->SetDate(D(2027, 3, 1));  // January before March wraps into the previous year
  cal->SetDate(D(2027, 1, 5));
  EXPECT_EQ(cal->DayAt(cal->GridOffset() - 2), 31);  // 31 December 2026
}

TEST_F(CalendarTest, KeysAcrossMonthAndYearEndsAndLeapYears) {
  struct Step {
    TDateTime from;
    int key;
    TShiftState shift;
    int expected;
  } steps[] = {
      {D(2026, 12, 31), VK_RIGHT, 0, 20270101}, {D(2027, 1, 1), VK_LEFT, 0, 20261231},
      {D(2026, 12, 28), VK_DOWN, 0, 20270104},  {D(2027, 1, 3), VK_UP, 0, 20261227},
      {D(2026, 6, 15), VK_HOME, 0, 20260601},   {D(2026, 6, 15), VK_END, 0, 20260630},
      {D(2028, 1, 31), VK_NEXT, 0, 20280229},   {D(2027, 1, 31), VK_NEXT, 0, 20270228},
      {D(2026, 1, 15), VK_PRIOR, 0, 20251215},  {D(2028, 2, 29), VK_PRIOR, ssCtrl, 20270228},
      {D(2028, 2, 29), VK_NEXT, ssCtrl, 20290228}, {D(2026, 3, 3), VK_RIGHT, ssShift, 20260303},
      {D(2020, 3, 3), VK_BACK, ssAlt, 20260615},
  };
  for (const Step& s : steps) {
    cal->SetDate(s.from);
    PressKey(s.key, s.shift);
    EXPECT_EQ(Ymd(), s.expected) << s.key << " from " << s.from;
  }
  EXPECT_TRUE(changes.empty());  // keys only move the selection
}

TEST_F(CalendarTest, ButtonsMoveByMonthAndYearAndTodayReports) {
  cal->SetDate(D(2028, 3, 31));
  ClickButton(TEsCustomCalendar::cbPrevMonth);
  EXPECT_EQ(Ymd(), 20280229);
  ClickButton(TEsCustomCalendar::cbNextYear);
  EXPECT_EQ(Ymd(), 20290228);
  ClickButton(TEsCustomCalendar::cbPrevYear);
  ClickButton(TEsCustomCalendar::cbNextMonth);
  EXPECT_EQ(Ymd(), 20280328);
  EXPECT_TRUE(changes.empty());
  ClickButton(TEsCustomCalendar::cbToday);
  EXPECT_EQ(Ymd(), 20260615);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], D(2026, 6, 15));
}

TEST_F(CalendarTest, ClicksOnDaysOfThisAndTheNeighbouringMonths) {
  cal->SetDate(D(2026, 11, 10));  // offset 1: cell 29 is the 30th, cell 31 is 2 December
  ClickCell(29);
  EXPECT_EQ(Ymd(), 20261130);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], D(2026, 11, 30));
  ClickCell(31);  // grey days are ignored while they are not shown
  EXPECT_EQ(Ymd(), 20261130);
  cal->SetShowInactive(true);
  ClickCell(31);
  EXPECT_EQ(Ymd(), 20261202);
  EXPECT_EQ(changes.size(), 1u);  // moving into the next month raises nothing
  ClickCell(5, TMouseButton::mbRight);  // December starts on a Tuesday: cell 5 is the 4th
  EXPECT_EQ(cal->Day(), 4);  // the right button moves too, without an event
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(CalendarTest, ANewDayInTheMonthRepaintsTwoCellsAnotherMonthAll) {
  cal->SetDate(D(2026, 11, 10));
  ProcessPending();
  ASSERT_TRUE(GetUpdateRect(cal->Handle()).IsEmpty());
  cal->SetDate(D(2026, 11, 12));  // cells 9 and 11 of the same row
  EXPECT_EQ(GetUpdateRect(cal->Handle()), UnionRect(cal->CellRect(3, 2), cal->CellRect(3, 4)));
  ProcessPending();
  cal->SetDate(D(2026, 12, 12));
  EXPECT_EQ(GetUpdateRect(cal->Handle()), cal->ClientRect());
}

TEST_F(CalendarTest, WheelPagesByMonthsOrMovesByWeeks) {
  cal->SetDate(D(2026, 6, 15));
  cal->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0);
  EXPECT_EQ(Ymd(), 20260515);
  cal->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-240)) << 16, 0);
  EXPECT_EQ(Ymd(), 20260615);
  cal->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(60) << 16, 0);
  EXPECT_EQ(Ymd(), 20260608);
  cal->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-60)) << 16, 0);
  EXPECT_EQ(Ymd(), 20260615);
}

TEST_F(CalendarTest, MonthPopupOfferSevenMonthsAroundTheShownOne) {
  cal->SetDate(D(2026, 1, 31));
  TRect title = cal->ButtonRect(TEsCustomCalendar::cbPrevMonth);
  MouseDown(cal, title.Right + 20, (title.Top + title.Bottom) / 2, TMouseButton::mbRight);
  TPopupMenu* menu = cal->MonthMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Items()->Count(), 7);
  EXPECT_EQ(menu->Items()->Items(0)->Caption(), "October");
  EXPECT_EQ(menu->Items()->Items(3)->Caption(), "January");
  EXPECT_EQ(menu->Items()->Items(6)->Caption(), "April");
  menu->Items()->Items(4)->Click();  // February, cut to its length
  EXPECT_EQ(Ymd(), 20260228);
  MouseUp(cal, title.Right + 20, (title.Top + title.Bottom) / 2, TMouseButton::mbRight);
  MouseDown(cal, title.Right + 20, (title.Top + title.Bottom) / 2, TMouseButton::mbRight);
  cal->MonthMenu()->Items()->Items(0)->Click();  // November of the year before
  EXPECT_EQ(Ymd(), 20251128);
}

TEST_F(CalendarTest, PaintsTitleNamesAndColoursAndANarrowOneIsShort) {
  cal->SetDate(D(2026, 11, 10));
  TRecordingCanvas rec;
  cal->PaintTo(rec, TRect{0, 0, cal->Width(), cal->Height()});
  auto texts = rec.CallsStartingWith("DrawText");
  auto has = [&](const std::string& piece) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& s) { return s.find(piece) != std::string::npos; });
  };
  EXPECT_TRUE(has("\"November 2026\""));
  EXPECT_TRUE(has("\"Sun\""));
  EXPECT_TRUE(has("\"Sat\""));
  EXPECT_FALSE(has("\"31\""));  // no grey days by default
  EXPECT_EQ(cal->TitleText(), "November 2026");
  cal->SetDayNameWidth(1);
  cal->SetBounds(10, 30, 130, 120);
  EXPECT_EQ(cal->TitleText(), "Nov 2026");
  cal->SetDateFormat(TEsDateFormat::dfShort);
  cal->SetBounds(10, 30, 300, 160);
  EXPECT_EQ(cal->TitleText(), "Nov 2026");
  rec.Clear();
  cal->PaintTo(rec, TRect{0, 0, cal->Width(), cal->Height()});
  texts = rec.CallsStartingWith("DrawText");
  EXPECT_TRUE(has("\"S\""));
  EXPECT_FALSE(has("\"Sun\""));
  // The selected day in the active colour, Sundays in the weekend colour, others plain.
  auto colourOf = [&](const std::string& day) {
    for (const std::string& s : texts)
      if (s.find("\"" + day + "\"") != std::string::npos && s.find("font=") != std::string::npos)
        return s.substr(s.find("font="));
    return std::string();
  };
  EXPECT_NE(colourOf("10").find("#FF0000"), std::string::npos) << colourOf("10");
  EXPECT_NE(colourOf("11").find("#000000"), std::string::npos) << colourOf("11");
  EXPECT_NE(colourOf("8").find("#FF0000"), std::string::npos) << colourOf("8");  // a Sunday
  EXPECT_NE(CaptureToPng(cal, "calendar").size(), 0u);
}

}  // namespace
}  // namespace widgets
