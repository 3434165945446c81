// Under a window manager (test platform_ui_title_bar_wm): wherever a form is placed (its
// layout, SetBounds while shown, PlaceFrame), the frame the window manager draws keeps its
// title bar on the screen, read from the X server. Elsewhere it has nothing to show and skips.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <string>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "tests/platform/ui/x11_frame.h"

namespace platform {
namespace {

using namespace platform::testing;

std::unique_ptr<TForm> FormAt(int left, int top) {
  auto form = std::make_unique<TForm>(nullptr);
  form->LoadLayoutText("object Placed: TPlaced\n  Caption = 'Placed'\n  Left = " + std::to_string(left) +
                       "\n  Top = " + std::to_string(top) + "\n  ClientWidth = 287\n  ClientHeight = 218\nend\n");
  return form;
}

// The whole title bar within the screen, and the window as wide as it fits.
void ExpectTitleBarOnScreen(const X11Placement& p) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_TRUE(p.framed);
  EXPECT_GT(p.TitleHeight(), 0);
  EXPECT_GE(p.frame.y(), screen.y()) << "frame at " << p.frame.x() << "," << p.frame.y();
  EXPECT_LE(p.client.y(), screen.y() + screen.height()) << "frame at " << p.frame.x() << "," << p.frame.y();
  EXPECT_GE(p.client.x(), screen.x()) << "window at " << p.client.x();
  EXPECT_LE(p.client.x() + p.client.width(), screen.x() + screen.width()) << "window at " << p.client.x();
}

bool UnderWindowManager() {
  if (PlatformName() != "xcb") return false;
  auto probe = FormAt(100, 100);
  probe->Show();
  return SettledX11Placement(probe->Widget()).framed;
}

TEST(TitleBar, EveryPlacementKeepsTheTitleBarOnTheScreen) {
  if (!UnderWindowManager()) GTEST_SKIP() << "needs a window manager on X11 (test platform_ui_title_bar_wm)";
  struct Case {
    int left, top;
    bool kept;  // the frame fits where the layout puts the window: it stays there
  };
  const Case cases[] = {{40, 60, true}, {40, 0, false}, {40, -80, false}, {-500, 60, false},
                        {900, 60, false}, {40, 5000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("layout at " + std::to_string(c.left) + "," + std::to_string(c.top));
    auto form = FormAt(c.left, c.top);
    form->Show();
    const X11Placement p = SettledX11Placement(form->Widget());
    ExpectTitleBarOnScreen(p);
    // (the window system puts the frame or the window itself at the designed place)
    const QPoint designed(c.left, c.top);
    if (c.kept) {
      EXPECT_TRUE(p.frame.topLeft() == designed || p.client.topLeft() == designed);
    }
    EXPECT_EQ(form->FrameRect().Top, p.frame.y());
  }
  // A shown form placed above the screen by the program, then by its frame.
  auto form = FormAt(40, 60);
  form->Show();
  SettledX11Placement(form->Widget());
  form->SetBounds(40, -100, form->Width(), form->Height());
  X11Placement p = SettledX11Placement(form->Widget());
  ExpectTitleBarOnScreen(p);
  EXPECT_EQ(p.frame.y(), 0);
  form->PlaceFrame(100, 50);
  p = SettledX11Placement(form->Widget());
  EXPECT_EQ(p.frame.topLeft(), QPoint(100, 50));
  EXPECT_EQ(form->FrameRect().Top, 50);
  EXPECT_EQ(form->FrameRect().Left, 100);
}

}  // namespace
}  // namespace platform
