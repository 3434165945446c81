// The month calendar (see es_calendar.h).
#include "widgets/ui/es_calendar.h"

#include <algorithm>
#include <cmath>

#include "controls/date_util.h"
#include "controls/ui/command_processor.h"
#include "controls/ui/draw_util.h"
#include "platform/ui/bitmap.h"

namespace widgets {

using namespace platform;

namespace {

// The grid has six week rows of seven cells, and the header row height is kHeaderRowFactor times
// the font's text height.
constexpr int kMargin = 4;
constexpr int kCells = 42;
constexpr int kWeekRows = 6;
constexpr int kButtonWidth = 14;
constexpr int kNotch = 120;
constexpr double kHeaderRowFactor = 1.3;
// Shift flags of the key tables: 2 Shift, 4 Ctrl, 8 Alt.
constexpr uint8_t kShiftFlag = 2, kCtrlFlag = 4, kAltFlag = 8;

// Rows follow the order of TEsCalColorScheme, and columns follow the indices SetColor takes.
// SetColorScheme copies one whole row into colors_.
const TColor kSchemes[5][6] = {
    {clRed, clMaroon, clBlack, clGray, clBlue, clRed},  // csCustom start values
    {RGB(0xFF, 0, 0), RGB(0x80, 0, 0), RGB(0, 0, 0), RGB(0x80, 0x80, 0x80), RGB(0, 0, 0xFF), RGB(0xFF, 0, 0)},
    {RGB(0, 0, 0), RGB(0, 0, 0), RGB(0xFF, 0xFF, 0), RGB(0x80, 0x80, 0x80), RGB(0, 0, 0), RGB(0, 0x80, 0x80)},
    {RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0xFF, 0xFF), RGB(0x80, 0x80, 0x80), RGB(0, 0, 0), RGB(0, 0, 0x80)},
    {RGB(0xFF, 0, 0), RGB(0xFF, 0, 0), RGB(0xFF, 0, 0xFF), RGB(0x80, 0x80, 0x80), RGB(0, 0, 0xFF), RGB(0, 0x80, 0x80)},
};

// Indexed by button number, so the four arrow buttons must have the values 0 to 3 and the today
// button must never reach this table.
const char* const kArrowBitmaps[] = {"ESLEFTARROWS", "ESLEFTARROW", "ESRIGHTARROW", "ESRIGHTARROWS"};

}  // namespace

// ------------------------------------------------------------ colours

void TEsCalColors::SetColor(int index, TColor c) {
  // Out-of-range indices and unchanged colours are ignored. Any real change makes the scheme
  // csCustom and calls the change callback, which repaints the calendar.
  if (index < 0 || index >= static_cast<int>(colors_.size()) || colors_[static_cast<size_t>(index)] == c) return;
  colors_[static_cast<size_t>(index)] = c;
  scheme_ = TEsCalColorScheme::csCustom;
  if (changed_) changed_();
}

void TEsCalColors::SetColorScheme(TEsCalColorScheme s) {
  scheme_ = s;
  // Choosing csCustom keeps the current colours and sends no change notice. Every other scheme
  // overwrites all six colours.
  if (s == TEsCalColorScheme::csCustom) return;
  for (size_t i = 0; i < colors_.size(); ++i) colors_[i] = kSchemes[static_cast<int>(s)][i];
  if (changed_) changed_();
}

// ------------------------------------------------------------ construction and properties

TEsCustomCalendar::TEsCustomCalendar(TComponent* owner)
    : TEsBase(owner), colors_([this] { Invalidate(); }) {
  TabStop = true;
  TFont f;
  f.Name = "MS Sans Serif";
  f.SetSize(8);
  SetFont(f);
  SetBounds(Left(), Top(), 200, 140);
  // Setting today's date also builds the day grid for its month.
  SetDate(TodayDateTime());
}

TEsCustomCalendar::~TEsCustomCalendar() = default;

void TEsCustomCalendar::SetDayNameWidth(TEsDayNameWidth w) {
  if (w == dayNameWidth_) return;
  dayNameWidth_ = w;
  Invalidate();
}

void TEsCustomCalendar::SetDateFormat(TEsDateFormat f) {
  if (f == dateFormat_) return;
  dateFormat_ = f;
  Invalidate();
}

void TEsCustomCalendar::SetShowDate(bool v) {
  if (v == showDate_) return;
  showDate_ = v;
  Invalidate();
}

void TEsCustomCalendar::SetShowInactive(bool v) {
  if (v == showInactive_) return;
  showInactive_ = v;
  Invalidate();
}

void TEsCustomCalendar::SetShowToday(bool v) {
  if (v == showToday_) return;
  showToday_ = v;
  // The today button's width shifts the next-month and next-year buttons, so the layout is
  // recomputed before repainting.
  Layout();
  Invalidate();
}

void TEsCustomCalendar::SetWeekStarts(TEsDayType d) {
  if (d == weekStarts_) return;
  weekStarts_ = d;
  // The first weekday moves every day to another cell, so the grid is rebuilt.
  BuildGrid();
  Invalidate();
}

void TEsCustomCalendar::BoundsChanged() {
  TEsBase::BoundsChanged();
  Layout();
}

// ------------------------------------------------------------ dates

void TEsCustomCalendar::SetDate(TDateTime date) {
  int32_t y, m, d;
  // A decoded year of 0 is taken as an invalid date and ignored, as is a date equal to the current
  // one.
  DecodeDateParts(date, y, m, d);
  if (y == 0 || date == date_) return;
  // sameMonth and oldCell come from the old state, so they must be computed before the fields
  // below change.
  const bool sameMonth = y == year_ && m == month_;
  const int oldCell = SelectedCell();
  date_ = date;
  year_ = y;
  month_ = m;
  day_ = d;
  // Within the same month only the old and new selected cells repaint; a new month rebuilds the
  // grid and repaints everything.
  if (sameMonth) {
    InvalidateCell(oldCell);
    InvalidateCell(SelectedCell());
    return;
  }
  BuildGrid();
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr);
  else Invalidate();
}

void TEsCustomCalendar::DoChange(TDateTime date) {
  if (OnChange) OnChange(this, date);
}

void TEsCustomCalendar::SelectYMD(int32_t year, int32_t month, int32_t day) {
  // The day is clamped to the month's length, so 31 in a 30-day month becomes 30. A NaN encoding
  // is ignored.
  TDateTime d = EncodeDateParts(year, month, std::min(day, DaysInMonth(year, month)));
  if (!std::isnan(d)) SetDate(d);
}

void TEsCustomCalendar::MoveDays(int delta) {
  // Moving by day number crosses month and year boundaries. A negative day number leaves the date
  // as it is.
  int32_t julian = controls::DateTimeToDate(date_);
  if (julian < 0) return;
  TDateTime d = controls::DateToDateTime(julian + delta);
  if (!std::isnan(d)) SetDate(d);
}

void TEsCustomCalendar::MoveMonths(int months) {
  // Months are counted as year*12 + month - 1. For example, March 2024 minus 3 gives 24285;
  // 24285/12 = 2023 and 24285%12 + 1 = 12, so December 2023, with the day clamped by SelectYMD.
  int total = year_ * 12 + (month_ - 1) + months;
  SelectYMD(total / 12, total % 12 + 1, day_);
}

void TEsCustomCalendar::BuildGrid() {
  // A difference below 1 is raised by a week. Day 1 then lies in cell offset_ - 1; for example,
  // offset_ 4 puts it in cell 3, and the previous month's last three days in cells 0 to 2, counted
  // down.
  offset_ = DayOfWeekOf(EncodeDateParts(year_, month_, 1)) - static_cast<int>(weekStarts_);
  if (offset_ < 1) offset_ += 7;
  const int32_t prevYear = month_ == 1 ? year_ - 1 : year_;
  const int32_t prevMonth = month_ == 1 ? 12 : month_ - 1;
  int prevDays = DaysInMonth(prevYear, prevMonth);
  for (int cell = offset_ - 2; cell >= 0; --cell) days_[static_cast<size_t>(cell)] = prevDays--;
  const int count = DaysInMonth(year_, month_);
  for (int d = 1; d <= count; ++d) days_[static_cast<size_t>(offset_ - 2 + d)] = d;
  // lastDayCell_ is the cell of the month's last day. The cells after it, up to 41, count the next
  // month from 1.
  lastDayCell_ = offset_ - 2 + count;
  for (int cell = lastDayCell_ + 1, d = 1; cell < kCells; ++cell, ++d) days_[static_cast<size_t>(cell)] = d;
}

// ------------------------------------------------------------ layout

void TEsCustomCalendar::Layout() {
  const int w = ClientWidth(), h = ClientHeight();
  // Columns share the width left after the margins, and the leftover pixels widen the first
  // columns by one each. For example, width 200 gives 192/7 = 27 with 3 left over, so columns 0 to
  // 2 are 28 wide.
  const int colWidth = std::max(0, (w - 2 * kMargin) / 7);
  const int extra = std::max(0, w - 2 * kMargin - 7 * colWidth);
  colEdges_[0] = kMargin;
  for (int i = 0; i < 7; ++i) colEdges_[static_cast<size_t>(i + 1)] = colEdges_[static_cast<size_t>(i)] + colWidth + (i < extra ? 1 : 0);

  TBitmap measure(1, 1);
  measure.Canvas().Font = Font();
  // Measured on a 1 by 1 bitmap carrying the control's font.
  const int headerRow = static_cast<int>(std::lround(kHeaderRowFactor * measure.Canvas().TextHeight("Yy")));
  // Rows are the title, then the day names, then six weeks. The height left after whole week rows
  // goes to the two header rows, with the title taking the larger half.
  const int weekRow = std::max(0, (h - 2 * kMargin - 2 * headerRow) / kWeekRows);
  const int left = std::max(0, h - 2 * kMargin - 2 * headerRow - kWeekRows * weekRow);
  rowEdges_[0] = kMargin;
  rowEdges_[1] = rowEdges_[0] + headerRow + (left - left / 2);
  rowEdges_[2] = rowEdges_[1] + headerRow + left / 2;
  for (int r = 2; r < 8; ++r) rowEdges_[static_cast<size_t>(r + 1)] = rowEdges_[static_cast<size_t>(r)] + weekRow;

  // Buttons fill the title row inset by one pixel. Two sit on the left; the today button (zero
  // wide when hidden) sits at the right margin, with the next buttons just inside it.
  const int top = rowEdges_[0] + 1, bottom = rowEdges_[1] - 1;
  const int right = w - kMargin;
  buttons_[cbPrevYear] = TRect{kMargin, top, kMargin + kButtonWidth, bottom};
  buttons_[cbPrevMonth] = TRect{kMargin + kButtonWidth, top, kMargin + 2 * kButtonWidth, bottom};
  const int todayWidth = showToday_ ? kButtonWidth : 0;
  buttons_[cbToday] = TRect{right - todayWidth, top, right, bottom};
  buttons_[cbNextYear] = TRect{right - todayWidth - kButtonWidth, top, right - todayWidth, bottom};
  buttons_[cbNextMonth] = TRect{right - todayWidth - 2 * kButtonWidth, top, right - todayWidth - kButtonWidth, bottom};
}

TRect TEsCustomCalendar::CellRect(int row, int col) const {
  // .at() throws for a row or column outside the edge arrays.
  return TRect{colEdges_.at(static_cast<size_t>(col)), rowEdges_.at(static_cast<size_t>(row)),
               colEdges_.at(static_cast<size_t>(col + 1)), rowEdges_.at(static_cast<size_t>(row + 1))};
}

int TEsCustomCalendar::CellAt(int x, int y) const {
  for (int r = 2; r < 8; ++r)
    for (int c = 0; c < 7; ++c)
      if (CellRect(r, c).Contains(TPoint{x, y})) return (r - 2) * 7 + c;
  return -1;
}

int TEsCustomCalendar::ButtonAt(int x, int y) const {
  for (int b = 0; b < kButtonCount; ++b) {
    if (b == cbToday && !showToday_) continue;
    if (buttons_[static_cast<size_t>(b)].Contains(TPoint{x, y})) return b;
  }
  return -1;
}

void TEsCustomCalendar::InvalidateCell(int cell) {
  // Nothing happens without a handle or for a cell outside 0 to 41. Rows are offset by the two
  // header rows.
  if (!HandleAllocated() || cell < 0 || cell >= kCells) return;
  TRect r = CellRect(2 + cell / 7, cell % 7);
  InvalidateRect(Handle(), &r);
}

// ------------------------------------------------------------ input

void TEsCustomCalendar::KeyDown(uint16_t key) {
  const uint8_t shift = controls::GetShiftFlags();
  // Arrows, Home, End and bare PageUp/PageDown act only with no modifier held. Exactly Ctrl with
  // PageUp/PageDown moves a year, and exactly Alt with Backspace jumps to today.
  const bool plain = (shift & (kShiftFlag | kCtrlFlag | kAltFlag)) == 0;
  switch (key) {
    case VK_LEFT: if (plain) MoveDays(-1); break;
    case VK_RIGHT: if (plain) MoveDays(1); break;
    case VK_UP: if (plain) MoveDays(-7); break;
    case VK_DOWN: if (plain) MoveDays(7); break;
    case VK_HOME: if (plain) SelectYMD(year_, month_, 1); break;
    case VK_END: if (plain) SelectYMD(year_, month_, DaysInMonth(year_, month_)); break;
    case VK_PRIOR:
      if (plain) MoveMonths(-1);
      else if (shift == kCtrlFlag) MoveMonths(-12);
      break;
    case VK_NEXT:
      if (plain) MoveMonths(1);
      else if (shift == kCtrlFlag) MoveMonths(12);
      break;
    case VK_BACK:
      if (shift == kAltFlag) SetDate(TodayDateTime());
      break;
    default: break;
  }
}

void TEsCustomCalendar::ClickButton(TCalButton b) {
  switch (b) {
    case cbPrevYear: MoveMonths(-12); break;
    case cbPrevMonth: MoveMonths(-1); break;
    case cbNextMonth: MoveMonths(1); break;
    case cbNextYear: MoveMonths(12); break;
    case cbToday:
      // The today button also fires OnChange, which keyboard moves never do.
      SetDate(TodayDateTime());
      DoChange(date_);
      break;
    default: break;
  }
}

void TEsCustomCalendar::MouseUp(int x, int y, bool left) {
  // The pressed button is taken and cleared first. Under capture, a press that began on a button
  // clicks only if released over that same button, and no day is picked.
  const int pressed = pressedButton_;
  pressedButton_ = -1;
  if (GetCapture() == Handle()) {
    ReleaseCapture();
    if (pressed >= 0) {
      if (ButtonAt(x, y) == pressed) ClickButton(static_cast<TCalButton>(pressed));
      return;
    }
  }
  // Otherwise the release picks a day, moving by the cell distance, so an inactive cell changes
  // the month. OnChange fires only for a left click inside the shown month.
  const int cell = CellAt(x, y);
  if (cell < 0) return;
  const bool inMonth = cell >= offset_ - 1 && cell <= lastDayCell_;
  if (!inMonth && !showInactive_) return;
  MoveDays(cell - SelectedCell());
  if (left && inMonth) DoChange(date_);
}

void TEsCustomCalendar::ShowMonthMenu(int x, int y) {
  // Each call builds a new menu and replaces the earlier one. It lists seven months from three
  // before the current one to three after, and each item keeps its absolute month count and the
  // day.
  monthMenu_ = std::make_unique<TPopupMenu>(nullptr);
  for (int i = 0; i < 7; ++i) {
    int total = year_ * 12 + (month_ - 1) + i - 3;
    auto* item = new TMenuItem(monthMenu_.get());
    item->SetCaption(LongMonthName(total % 12 + 1));
    item->OnClick = [this, total](TObject*) { SelectYMD(total / 12, total % 12 + 1, day_); };
    monthMenu_->Items()->Add(item);
  }
  TPoint screen = ClientToScreen(TPoint{x, y});
  monthMenu_->Popup(screen.X, screen.Y);
}

void TEsCustomCalendar::DoMouseWheel(TShiftState shift, int delta, TPoint mousePos) {
  TEsBase::DoMouseWheel(shift, delta, mousePos);
  // A full notch or more moves a month and a smaller turn moves a week. A positive delta goes back
  // in time, after OnMouseWheel has been told.
  if (delta >= kNotch) MoveMonths(-1);
  else if (delta <= -kNotch) MoveMonths(1);
  else if (delta > 0) MoveDays(-7);
  else if (delta < 0) MoveDays(7);
}

LRESULT TEsCustomCalendar::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Key presses, including system ones, are consumed here, so Alt combinations reach KeyDown
      // and are not passed on.
      KeyDown(static_cast<uint16_t>(wParam));
      return 0;
    case WM_SIZE:
      Layout();
      break;
    case WM_LBUTTONDOWN: {
      // A left press takes focus and, over a button, captures the mouse so the release is seen
      // even outside the control.
      if (CanFocus() && !Focused()) SetFocus();
      pressedButton_ = ButtonAt(x, y);
      if (pressedButton_ >= 0) SetCapture(Handle());
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      MouseUp(x, y, msg == WM_LBUTTONUP);
      break;
    case WM_RBUTTONDOWN:
      // A right press on the title between the month buttons opens the month menu, unless a
      // PopupMenu is assigned.
      if (PopupMenu == nullptr && y >= rowEdges_[0] && y < rowEdges_[1] &&
          x >= buttons_[cbPrevMonth].Right && x < buttons_[cbNextMonth].Left) {
        ShowMonthMenu(x, y);
        return 0;
      }
      break;
    default:
      break;
  }
  // Unconsumed messages reach the base, which handles the label messages and the wheel.
  return TEsBase::WndProc(msg, wParam, lParam);
}

// ------------------------------------------------------------ painting

std::string TEsCustomCalendar::TitleText() {
  const std::string year = std::to_string(year_);
  std::string text = ShortMonthName(month_) + " " + year;
  // The long month name is used only with dfLong and only if it fits between the month buttons.
  if (dateFormat_ == TEsDateFormat::dfLong) {
    std::string longText = LongMonthName(month_) + " " + year;
    TBitmap measure(1, 1);
    measure.Canvas().Font = Font();
    if (measure.Canvas().TextWidth(longText) <= buttons_[cbNextMonth].Left - buttons_[cbPrevMonth].Right)
      text = longText;
  }
  return text;
}

void TEsCustomCalendar::Paint() { PaintCalendar(*Canvas()); }

void TEsCustomCalendar::PaintCalendar(TCanvas& c) {
  // The background is filled first and the frame drawn last, over everything else.
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = Color();
  c.FillRect(TRect{0, 0, ClientWidth(), ClientHeight()});
  c.Font = Font();
  c.BkMode = TBkMode::Transparent;
  PaintTitle(c);
  for (int b = 0; b < kButtonCount; ++b)
    if (b != cbToday || showToday_) PaintButton(c, static_cast<TCalButton>(b));
  PaintDayNames(c);
  PaintDays(c);
  PaintFrame(c);
}

void TEsCustomCalendar::PaintTitle(TCanvas& c) {
  if (!showDate_) return;
  TRect r{buttons_[cbPrevMonth].Right, rowEdges_[0], buttons_[cbNextMonth].Left, rowEdges_[1]};
  c.Font.Color = colors_.Color(ccMonthAndYear);
  c.Brush.Style = TBrushStyle::bsClear;
  c.DrawText(TitleText(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TEsCustomCalendar::PaintButton(TCanvas& c, TCalButton b) {
  const TRect r = buttons_[b];
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = clBtnFace;
  c.FillRect(r);
  c.Pen.Color = clBtnHighlight;
  // A raised bevel: highlight on the left and top, shadow on the right and bottom.
  c.Polyline({{r.Left, r.Bottom - 1}, {r.Left, r.Top}, {r.Right - 1, r.Top}});
  c.Pen.Color = clBtnShadow;
  c.Polyline({{r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}});
  if (b == cbToday) {
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    c.Brush.Color = colors_.Color(ccActiveDay);
    c.Pen.Color = colors_.Color(ccActiveDay);
    // The today button shows a small dot in the active-day colour, centred in the button.
    c.Ellipse(TRect{cx - 3, cy - 3, cx + 3, cy + 3});
    return;
  }
  std::unique_ptr<TBitmap> glyph = controls::LoadBitmapResource(kArrowBitmaps[b]);
  if (!glyph) return;
  // The glyph is clipped to the button and centred. SrcAnd keeps the face under white glyph
  // pixels.
  const int w = std::min(glyph->Width(), r.Width()), h = std::min(glyph->Height(), r.Height());
  c.BitBlt(r.Left + (r.Width() - w) / 2, r.Top + (r.Height() - h) / 2, w, h, glyph->Canvas(), 0, 0,
           TCopyMode::SrcAnd);
}

void TEsCustomCalendar::PaintDayNames(TCanvas& c) {
  c.Font.Color = colors_.Color(ccDayNames);
  c.Brush.Style = TBrushStyle::bsClear;
  for (int col = 0; col < 7; ++col) {
    // Column col shows weekday (weekStarts_ + col) mod 7, passed 1-based to ShortDayName and cut
    // to dayNameWidth_ characters.
    int day = (static_cast<int>(weekStarts_) + col) % 7 + 1;
    TRect r = CellRect(1, col);
    c.DrawText(ShortDayName(day).substr(0, dayNameWidth_), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

TColor TEsCustomCalendar::ColorOfCell(int cell) const {
  // The selected day wins, then other months' days, then weekends by column. For example, with
  // weekStarts_ 1, column 5 gives (1+5)%7 = 6, a weekend day.
  if (cell == SelectedCell()) return colors_.Color(ccActiveDay);
  if (cell < offset_ - 1 || cell > lastDayCell_) return colors_.Color(ccInactiveDays);
  const int day = (static_cast<int>(weekStarts_) + cell % 7) % 7;  // 0 = Sunday
  return day == 0 || day == 6 ? colors_.Color(ccWeekend) : colors_.Color(ccDays);
}

void TEsCustomCalendar::PaintDays(TCanvas& c) {
  c.Brush.Style = TBrushStyle::bsClear;
  for (int cell = 0; cell < kCells; ++cell) {
    const bool inMonth = cell >= offset_ - 1 && cell <= lastDayCell_;
    if (!inMonth && !showInactive_) continue;
    TRect r = CellRect(2 + cell / 7, cell % 7);
    // The selected cell gets the same raised bevel as the buttons.
    if (cell == SelectedCell()) {
      c.Pen.Color = clBtnHighlight;
      c.Polyline({{r.Left, r.Bottom - 1}, {r.Left, r.Top}, {r.Right - 1, r.Top}});
      c.Pen.Color = clBtnShadow;
      c.Polyline({{r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}});
    }
    c.Font.Color = ColorOfCell(cell);
    c.DrawText(std::to_string(days_[static_cast<size_t>(cell)]), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void TEsCustomCalendar::PaintFrame(TCanvas& c) {
  const int w = ClientWidth(), h = ClientHeight();
  // With Ctl3D the frame is sunken, shadow at top left. Without it, a single border draws a
  // one-pixel frame and any other style draws none.
  if (Ctl3D) {
    c.Pen.Color = clBtnShadow;
    c.Polyline({{0, h - 1}, {0, 0}, {w - 1, 0}});
    c.Pen.Color = clBtnHighlight;
    c.Polyline({{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}});
  } else if (BorderStyle() == TBorderStyle::bsSingle) {
    c.Brush.Color = clWindowFrame;
    c.FrameRect(TRect{0, 0, w, h});
  }
}

// ------------------------------------------------------------ layouts

bool TEsCustomCalendar::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "DayNameWidth") SetDayNameWidth(static_cast<TEsDayNameWidth>(LayoutInt(v)));
  else if (name == "DateFormat") SetDateFormat(LayoutIdent(v) == "dfShort" ? TEsDateFormat::dfShort : TEsDateFormat::dfLong);
  else if (name == "ShowDate") SetShowDate(LayoutBool(v));
  else if (name == "ShowInactive") SetShowInactive(LayoutBool(v));
  else if (name == "ShowToday") SetShowToday(LayoutBool(v));
  else if (name == "Ctl3D") Ctl3D = LayoutBool(v);
  else if (name == "WeekStarts") {
    // The list must follow the enum order, since the position found becomes the enum value. An
    // unknown name throws.
    static const char* const kDays[] = {"dtSunday", "dtMonday", "dtTuesday", "dtWednesday", "dtThursday", "dtFriday", "dtSaturday"};
    const std::string ident = LayoutIdent(v);
    auto it = std::find(std::begin(kDays), std::end(kDays), ident);
    if (it == std::end(kDays)) throw EFormLayoutError("unknown day " + ident);
    SetWeekStarts(static_cast<TEsDayType>(it - std::begin(kDays)));
  } else if (name == "Colors.ColorScheme") {
    static const char* const kNames[] = {"csCustom", "csWindows", "csGold", "csOcean", "csRose"};
    const std::string ident = LayoutIdent(v);
    auto it = std::find(std::begin(kNames), std::end(kNames), ident);
    if (it == std::end(kNames)) throw EFormLayoutError("unknown colour scheme " + ident);
    colors_.SetColorScheme(static_cast<TEsCalColorScheme>(it - std::begin(kNames)));
  } else if (name.rfind("Colors.", 0) == 0) {
    static const char* const kColours[] = {"ActiveDay", "DayNames", "Days", "InactiveDays", "MonthAndYear", "Weekend"};
    const std::string which = name.substr(7);
    auto it = std::find(std::begin(kColours), std::end(kColours), which);
    if (it == std::end(kColours)) return false;
    colors_.SetColor(static_cast<int>(it - std::begin(kColours)), LayoutColor(v));
  } else if (name == "OnChange") {
    OnChange = events.Get<TDateChangeEvent>(LayoutIdent(v));
  } else {
    return TEsBase::SetLayoutProperty(name, v, events);
  }
  return true;
}

void RegisterEsCalendarClasses() {
  // The static flag makes registration run once, with the label classes registered first.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEsLabelClasses();
  RegisterComponentClass("TEsCalendar", [](TComponent* owner) { return new TEsCalendar(owner); });
}

}  // namespace widgets
