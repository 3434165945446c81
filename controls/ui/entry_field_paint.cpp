// The entry field's horizontal scrolling, caret placing, mouse positions and painting
// (see entry_field.h).
#include <algorithm>

#include "controls/ui/entry_field.h"
#include "platform/ui/bitmap.h"

namespace controls {

using namespace platform;

namespace {

// A canvas for measuring text outside of painting.
TCanvas& MeasureCanvas(const TFont& font) {
  // A 1x1 bitmap is allocated on first use and kept; only its canvas is used, to measure text with
  // the font assigned on each call.
  static TBitmap* bitmap = new TBitmap(1, 1);
  TCanvas& c = bitmap->Canvas();
  c.Font = font;
  return c;
}

// Gives the pixel width of characters [from, to) of `s`. Both ends are clamped into the string
// with to >= from, so out-of-range indexes measure less or give 0 instead of failing. For example,
// s = "abc", from = 2, to = 9 measures just "c".
int SpanWidth(TCanvas& c, const std::string& s, int from, int to) {
  from = std::clamp(from, 0, static_cast<int>(s.size()));
  to = std::clamp(to, from, static_cast<int>(s.size()));
  if (to == from) return 0;
  return c.TextWidth(std::string_view(s).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

}  // namespace

// Centres one line of the font vertically in the client area; the result is never negative, so a
// font taller than the control is drawn from the top.
int TOvcBaseEntryField::TextTop() const {
  const int fontHeight = MeasureCanvas(Font()).GetTextMetrics().tmHeight;
  return std::max(0, (ClientHeight() - fontHeight) / 2);
}

// Gives the width of character i, at least 1 pixel. An index outside the string, such as a caret
// after the last character, uses the font's average character width.
int TOvcBaseEntryField::CharWidthAt(const std::string& s, int i) {
  TCanvas& c = MeasureCanvas(Font());
  if (i < 0 || i >= static_cast<int>(s.size())) return c.GetTextMetrics().tmAveCharWidth;
  return std::max(1, SpanWidth(c, s, i, i + 1));
}

// Nothing is recomputed until the window handle exists.
void TOvcBaseEntryField::HostUpdateScroll() {
  if (HandleAllocated()) UpdateScroll();
}

void TOvcBaseEntryField::BoundsChanged() {
  TOvcBase::BoundsChanged();
  if (HandleAllocated() && model_->Has(efsHasFocus)) UpdateScroll();
}

// Recomputes displayOffset_ (the first character shown) and the caret's pixel x from the caret
// index. Numeric fields are drawn right-aligned from offset 0. RightAlign text that fits is laid
// out from the right edge with rightToLeftDisplay_ set. Otherwise the offset scrolls until the
// text up to the caret fits. Returns true and invalidates only when the offset changed.
bool TOvcBaseEntryField::UpdateScroll() {
  if (!model_->Has(efsHasFocus)) return false;
  const int old = displayOffset_;
  const int caret = model_->CaretPos();
  const std::string shown = model_->GetDisplayString();
  TCanvas& c = MeasureCanvas(Font());
  const int cw = ClientWidth();
  const int avail = cw - (TextMargin - 1);
  const bool numeric = model_->FieldKind() == fkNumeric;
  // A caret at or just after the first editable position shows the field from its start.
  if (caret <= model_->FirstEditablePos() + 1) displayOffset_ = 0;
  // A caret moved left of the first shown character scrolls the view back to it.
  if (caret < displayOffset_) displayOffset_ = caret;
  rightToLeftDisplay_ = false;
  int x = 0;
  if (numeric) {
    displayOffset_ = 0;
    x = cw - TextMargin - 1;
  } else if (model_->RightAlign && SpanWidth(c, shown, 0, static_cast<int>(shown.size())) <= avail) {
    rightToLeftDisplay_ = true;
    displayOffset_ = 0;
    // The caret sits at the right edge less the width of the text after it: with cw = 100,
    // TextMargin = 2 and 30 px after the caret, x = 100 - 30 - 2 - 1 = 67.
    x = cw - SpanWidth(c, shown, caret, static_cast<int>(shown.size())) - TextMargin - 1;
  } else {
    while (displayOffset_ < caret && SpanWidth(c, shown, displayOffset_, caret) > avail) ++displayOffset_;
    x = SpanWidth(c, shown, displayOffset_, caret) + TextMargin - 2;
  }
  carets_.SetCellHeight(c.GetTextMetrics().tmHeight);
  // Only a caret drawn over the character takes its width; a line caret keeps its shape
  // (a new shape would re-create it).
  if (carets_.Caret() != nullptr && carets_.Caret()->Shape() != TOvcCaretShape::csVertLine)
    carets_.SetCellWidth(CharWidthAt(shown, caret));
  carets_.SetInsertMode(model_->InsertMode());
  // A negative x is drawn at 0.
  carets_.SetPosition(TextTop(), std::max(0, x));
  if (displayOffset_ != old) {
    Invalidate();
    return true;
  }
  return false;
}

// Maps a client x to a character index. A negative x scrolls displayOffset_ left by whole
// average-width characters and returns the new offset. Otherwise it adds character widths from
// displayOffset_ and stops at the first character whose middle is at or past x, so a click on a
// character's right half gives the index after it.
int TOvcBaseEntryField::PositionFromX(int x) {
  TCanvas& c = MeasureCanvas(Font());
  const std::string shown = model_->GetDisplayString();
  if (x < 0) {
    const int avg = std::max(1, c.GetTextMetrics().tmAveCharWidth);
    displayOffset_ = std::max(0, displayOffset_ - (-x) / avg);
    Invalidate();
    return displayOffset_;
  }
  const int n = static_cast<int>(shown.size());
  int i = displayOffset_, acc = 0;
  int target = x - TextMargin + 1;
  // In right-to-left display the text begins after the width it leaves empty, so the target is
  // shifted back by that amount.
  if (rightToLeftDisplay_) target -= ClientWidth() - TextMargin - SpanWidth(c, shown, 0, n);
  while (i < n) {
    const int w = SpanWidth(c, shown, i, i + 1);
    if (acc + w / 2 >= target) break;
    acc += w;
    ++i;
  }
  return std::max(0, i);
}

void TOvcBaseEntryField::Paint() {
  const int w = ClientWidth(), h = ClientHeight();
  if (w <= 0 || h <= 0) return;
  // The field is drawn into an off-screen bitmap and copied whole, so it is never shown half
  // painted.
  TBitmap picture(w, h);
  PaintField(picture.Canvas(), w, h);
  Canvas()->BitBlt(0, 0, w, h, picture.Canvas(), 0, 0);
}

// Disabled colours take precedence over error colours, which take precedence over the normal ones.
// The painted string and selection are recorded in lastPainted_, lastSelStart_ and lastSelEnd_.
void TOvcBaseEntryField::PaintField(TCanvas& c, int w, int h) {
  TColor back = Color(), fore = Font().Color;
  if (!Enabled()) back = DisabledColors.BackColor(), fore = DisabledColors.TextColor();
  else if (model_->Has(efsInvalid)) back = ErrorColors.BackColor(), fore = ErrorColors.TextColor();
  c.Font = Font();
  c.Pen.Mode = TPenMode::pmCopy;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = back;
  c.FillRect(TRect{0, 0, w, h});
  const std::string shown = model_->GetDisplayString();
  lastPainted_ = shown;
  lastSelStart_ = model_->SelStart();
  lastSelEnd_ = model_->SelEnd();
  const int top = TextTop();
  const bool focused = model_->Has(efsHasFocus) && Enabled();
  const bool numeric = model_->FieldKind() == fkNumeric;
  c.BkMode = TBkMode::Opaque;
  if (numeric) {
    // A numeric field is drawn as one right-aligned string, highlighted as a whole when any
    // selection exists.
    const bool sel = focused && model_->SelEnd() > model_->SelStart();
    c.Brush.Color = sel ? HighlightColors.BackColor() : back;
    c.Font.Color = sel ? HighlightColors.TextColor() : fore;
    c.TextOut(w - TextMargin - c.TextWidth(shown), top, shown);
    return;
  }
  const int from = rightToLeftDisplay_ ? 0 : std::min<int>(displayOffset_, static_cast<int>(shown.size()));
  const std::string& raw = model_->EditText();
  int x = rightToLeftDisplay_ ? w - TextMargin - SpanWidth(c, shown, 0, static_cast<int>(shown.size())) : TextMargin - 1;
  // Runs of characters that share selection and control-character colouring.
  int i = from;
  const int n = static_cast<int>(shown.size());
  // Painting stops once x passes the right edge; later characters would not be visible.
  while (i < n && x < w) {
    // Bit 1 marks a selected position, and bit 2 marks a raw edit-text character from 1 to 31.
    // Positions past the raw text count as spaces; below, selection colours win over the
    // control-character colour.
    auto kind = [&](int k) {
      const bool sel = focused && k >= model_->SelStart() && k < model_->SelEnd();
      const char r = k < static_cast<int>(raw.size()) ? raw[static_cast<size_t>(k)] : ' ';
      return (sel ? 1 : 0) | ((r > 0 && r < ' ') ? 2 : 0);
    };
    const int k0 = kind(i);
    int j = i + 1;
    while (j < n && kind(j) == k0) ++j;
    const std::string run = shown.substr(static_cast<size_t>(i), static_cast<size_t>(j - i));
    c.Brush.Color = (k0 & 1) ? HighlightColors.BackColor() : back;
    c.Font.Color = (k0 & 1) ? HighlightColors.TextColor() : (k0 & 2) ? ControlCharColor : fore;
    c.TextOut(x, top, run);
    x += c.TextWidth(run);
    i = j;
  }
}

}  // namespace controls
