// Canvas shapes and modes on memory bitmaps (rounded rectangles, arcs, pies, chords, focus
// rectangles, hatched brushes, pen modes, turned text, stretched bitmaps), and a custom
// control's canvas outside painting: measuring, drawing that shows, XOR lines drawn twice,
// and an error while painting shown only after the paint.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>
#include <stdexcept>

#include "platform/testing/ui_testing.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/recording_canvas.h"

namespace platform {
namespace {

using namespace platform::testing;

TEST(CanvasShapes, RoundedRectanglesArcsPiesAndChords) {
  TBitmap bmp(100, 100);
  TCanvas& c = bmp.Canvas();
  c.Brush.Color = clRed;
  c.Pen.Color = clBlack;
  c.RoundRect(TRect{0, 0, 50, 50}, 20, 20);
  EXPECT_EQ(bmp.Pixel(1, 1), clWhite);  // the corner is cut off
  EXPECT_EQ(bmp.Pixel(25, 25), clRed);
  EXPECT_EQ(bmp.Pixel(25, 0), clBlack);  // outline inside the rectangle
  EXPECT_EQ(bmp.Pixel(25, 50), clWhite);
  // Upper-right quarter of a circle: from 3 o'clock counter-clockwise to 12 o'clock.
  TBitmap pie(100, 100);
  pie.Canvas().Brush.Color = clBlue;
  pie.Canvas().Pie(0, 0, 100, 100, 100, 50, 50, 0);
  EXPECT_EQ(pie.Pixel(70, 30), clBlue);
  EXPECT_EQ(pie.Pixel(30, 30), clWhite);
  EXPECT_EQ(pie.Pixel(70, 70), clWhite);
  // The same ends the other way round: three quarters.
  TBitmap big(100, 100);
  big.Canvas().Brush.Color = clBlue;
  big.Canvas().Pie(0, 0, 100, 100, 50, 0, 100, 50);
  EXPECT_EQ(big.Pixel(30, 30), clBlue);
  EXPECT_EQ(big.Pixel(70, 30), clWhite);
  // A chord cuts along the line between the ends: the quarter's corner near the centre stays.
  TBitmap chord(100, 100);
  chord.Canvas().Brush.Color = clLime;
  chord.Canvas().Chord(0, 0, 100, 100, 100, 50, 50, 0);
  EXPECT_EQ(chord.Pixel(75, 20), clLime);
  EXPECT_EQ(chord.Pixel(55, 45), clWhite);
  // An arc is the curve alone.
  TBitmap arc(100, 100);
  arc.Canvas().Pen.Color = clBlack;
  arc.Canvas().Arc(0, 0, 100, 100, 100, 50, 50, 0);
  EXPECT_EQ(arc.Pixel(70, 30), clWhite);
  EXPECT_EQ(arc.Pixel(30, 70), clWhite);
  bool onCurve = false;
  for (int d = -2; d <= 2; ++d) onCurve = onCurve || arc.Pixel(84 + d, 14 + d) == clBlack;
  EXPECT_TRUE(onCurve);
}

TEST(CanvasShapes, FocusRectanglesInvertEveryOtherPixelAndGoWhenRepeated) {
  TBitmap bmp(20, 20);
  TCanvas& c = bmp.Canvas();
  c.DrawFocusRect(TRect{2, 2, 12, 10});
  EXPECT_EQ(bmp.Pixel(2, 2), clBlack);
  EXPECT_EQ(bmp.Pixel(3, 2), clWhite);
  EXPECT_EQ(bmp.Pixel(4, 2), clBlack);
  EXPECT_EQ(bmp.Pixel(2, 4), clBlack);
  EXPECT_EQ(bmp.Pixel(6, 6), clWhite);  // inside untouched
  c.DrawFocusRect(TRect{2, 2, 12, 10});
  for (int x = 0; x < 20; ++x) EXPECT_EQ(bmp.Pixel(x, 2), clWhite);
}

TEST(CanvasShapes, HatchedBrushesFillGapsOnlyWhenOpaque) {
  struct Case {
    TBrushStyle style;
    TBkMode mode;
  };
  const Case cases[] = {{TBrushStyle::bsHorizontal, TBkMode::Opaque}, {TBrushStyle::bsCross, TBkMode::Transparent},
                        {TBrushStyle::bsDiagCross, TBkMode::Opaque}, {TBrushStyle::bsVertical, TBkMode::Transparent},
                        {TBrushStyle::bsFDiagonal, TBkMode::Opaque}, {TBrushStyle::bsBDiagonal, TBkMode::Transparent}};
  for (const auto& k : cases) {
    TBitmap bmp(32, 32);
    TCanvas& c = bmp.Canvas();
    c.Brush.Color = clBlue;
    c.Brush.Style = k.style;
    c.BkMode = k.mode;
    c.BkColor = clYellow;
    c.FillRect(TRect{0, 0, 32, 32});
    int blue = 0, gap = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        TColor p = bmp.Pixel(x, y);
        if (p == clBlue) ++blue;
        else if (p == (k.mode == TBkMode::Opaque ? clYellow : clWhite)) ++gap;
      }
    }
    SCOPED_TRACE(static_cast<int>(k.style));
    EXPECT_GT(blue, 32);
    EXPECT_GT(gap, 32 * 16);
    EXPECT_EQ(blue + gap, 32 * 32);
  }
}

TEST(CanvasShapes, PenModesCombineWithWhatIsThere) {
  struct Case {
    TPenMode mode;
    TColor pen, before, after;
  };
  const Case cases[] = {
      {TPenMode::pmCopy, clRed, clWhite, clRed},     {TPenMode::pmXor, clWhite, clNavy, 0x7FFFFF},
      {TPenMode::pmNot, clRed, clBlack, clWhite},    {TPenMode::pmMask, clRed, clYellow, clRed},
      {TPenMode::pmMerge, clRed, clBlue, clFuchsia}, {TPenMode::pmNotCopy, clRed, clWhite, clAqua},
      {TPenMode::pmBlack, clRed, clWhite, clBlack},  {TPenMode::pmWhite, clRed, clBlack, clWhite},
      {TPenMode::pmNop, clRed, clLime, clLime},      {TPenMode::pmNotXor, clBlack, clWhite, clBlack},
  };
  for (const auto& k : cases) {
    TBitmap bmp(10, 3);
    TCanvas& c = bmp.Canvas();
    c.Brush.Color = k.before;
    c.FillRect(TRect{0, 0, 10, 3});
    c.Pen.Mode = k.mode;
    c.Pen.Color = k.pen;
    c.MoveTo(0, 1);
    c.LineTo(10, 1);
    EXPECT_EQ(bmp.Pixel(5, 1), k.after) << static_cast<int>(k.mode);
  }
}

TEST(CanvasShapes, TurnedTextRunsUpwards) {
  TBitmap bmp(80, 80);
  TCanvas& c = bmp.Canvas();
  c.Font.Name = "Arial";
  c.Font.SetHeight(-14);
  c.Font.Orientation = 900;  // a quarter turn counter-clockwise
  c.BkMode = TBkMode::Transparent;
  c.TextOut(20, 70, "WWWW");
  int top = 80, bottom = -1, left = 80, right = -1;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) {
      if (bmp.Pixel(x, y) != clWhite) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
    }
  }
  ASSERT_GE(bottom, 0);
  EXPECT_GT(bottom - top, 2 * (right - left));  // taller than wide
  EXPECT_LE(bottom, 70);                          // above its start point
  EXPECT_GE(left, 20);                            // the cell lies right of it after the turn
  // Measuring ignores the turn.
  TFont level = c.Font;
  level.Orientation = 0;
  TSize turned = c.TextExtent("WWWW");
  c.Font = level;
  EXPECT_EQ(turned, c.TextExtent("WWWW"));
}

TEST(CanvasShapes, StretchDrawScalesABitmap) {
  TBitmap source(2, 2);
  source.Canvas().Brush.Color = clRed;
  source.Canvas().FillRect(TRect{0, 0, 1, 2});
  TBitmap target(40, 20);
  target.Canvas().StretchDraw(TRect{0, 0, 40, 20}, source);
  EXPECT_EQ(target.Pixel(5, 10), clRed);
  EXPECT_EQ(target.Pixel(35, 10), clWhite);
  target.Canvas().Draw(30, 0, source);
  EXPECT_EQ(target.Pixel(30, 0), clRed);
  EXPECT_EQ(target.Pixel(31, 0), clWhite);
  TRecordingCanvas rec;
  rec.Brush.Style = TBrushStyle::bsCross;
  rec.FillRect(TRect{0, 0, 4, 4});
  rec.StretchBlt(TRect{0, 0, 8, 8}, source.Canvas(), TRect{0, 0, 2, 2}, TCopyMode::SrcCopy);
  rec.Pie(0, 0, 10, 10, 10, 5, 5, 0);
  EXPECT_EQ(rec.Calls(), (std::vector<std::string>{"FillRect 0,0,4,4 brush=#FFFFFF/cross/gaps=#FFFFFF",
                                                   "StretchBlt 0,0,8,8 from 0,0,2,2",
                                                   "Pie 0,0 10,10 10,5 5,0 pen=#000000/solid brush=#FFFFFF/cross/gaps=#FFFFFF"}));
}

// A custom control that paints itself white, and may be told to fail while painting.
class TPlain : public TCustomControl {
 public:
  explicit TPlain(TComponent* owner) : TCustomControl(owner) {}
  bool fail = false;
  bool painting = false;
  int paints = 0;

 protected:
  void Paint() override {
    ++paints;
    painting = true;
    Canvas()->Brush.Color = clWhite;
    Canvas()->FillRect(ClientRect());
    painting = false;
    if (fail) {
      fail = false;
      throw std::runtime_error("Paint failed");
    }
  }
};

class OutOfPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetClientSize(200, 120);
    plain = new TPlain(form.get());
    plain->SetParent(form.get());
    plain->SetBounds(10, 10, 150, 100);
    form->Show();
    ProcessPending();
  }
  void TearDown() override {
    Application().OnException = nullptr;
    form.reset();
    ProcessPending();
  }
  QColor At(int x, int y) { return QColor::fromRgb(plain->Widget()->grab().toImage().pixel(x, y)); }
  std::unique_ptr<TForm> form;
  TPlain* plain;
};

TEST_F(OutOfPaintTest, TheCanvasMeasuresAndDrawsOutsidePainting) {
  TCanvas* canvas = plain->Canvas();
  ASSERT_NE(canvas, nullptr);
  canvas->Font.Name = "Courier New";
  canvas->Font.SetHeight(-13);
  EXPECT_EQ(canvas->TextWidth("abcd"), 4 * canvas->TextWidth("a"));
  EXPECT_GT(canvas->GetTextMetrics().tmHeight, 10);
  // A temporary XOR line shows over what the control paints, and drawn again it is gone,
  // even when the control painted in between.
  canvas->Pen.Mode = TPenMode::pmXor;
  canvas->Pen.Color = clWhite;
  canvas->MoveTo(50, 0);
  canvas->LineTo(50, 100);
  ProcessPending();
  EXPECT_EQ(At(50, 40), QColor(0, 0, 0));
  EXPECT_EQ(At(60, 40), QColor(255, 255, 255));
  plain->Invalidate();
  ProcessPending();
  EXPECT_EQ(At(50, 40), QColor(0, 0, 0));
  canvas->MoveTo(50, 0);
  canvas->LineTo(50, 100);
  ProcessPending();
  EXPECT_EQ(At(50, 40), QColor(255, 255, 255));
  // Plain drawing shows until the control paints that place again.
  canvas->Pen.Mode = TPenMode::pmCopy;
  canvas->Brush.Color = clRed;
  canvas->FillRect(TRect{0, 0, 20, 20});
  ProcessPending();
  EXPECT_EQ(At(5, 5), QColor(255, 0, 0));
  InvalidateRect(plain->Handle(), nullptr);
  ProcessPending();
  EXPECT_EQ(At(5, 5), QColor(255, 255, 255));
}

TEST_F(OutOfPaintTest, AnErrorWhilePaintingIsShownAfterThePaint) {
  std::vector<std::string> shown;
  bool shownWhilePainting = false;
  Application().OnException = [&](const std::exception& e) {
    shown.push_back(e.what());
    shownWhilePainting = shownWhilePainting || plain->painting;
  };
  plain->fail = true;
  plain->Invalidate();
  plain->Widget()->repaint();
  EXPECT_TRUE(shown.empty());  // not inside the paint
  ProcessPending();
  EXPECT_EQ(shown, (std::vector<std::string>{"Paint failed"}));
  EXPECT_FALSE(shownWhilePainting);
  plain->Invalidate();
  ProcessPending();
  EXPECT_EQ(shown.size(), 1u);  // the loop and the control go on
}

}  // namespace
}  // namespace platform
