// The test form as a real X11 window: run by the platform_ui_xvfb test under xvfb-run with
// QT_QPA_PLATFORM=xcb. In the offscreen run it has nothing to show and skips.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>

#include "platform/testing/ui_testing.h"
#include "test_form.h"

namespace platform::test {
namespace {

using namespace platform::testing;

TEST(Xvfb, TestFormShowsAsAnX11WindowAndIsScreenshotted) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "runs under xvfb-run with QT_QPA_PLATFORM=xcb (test platform_ui_xvfb)";
  auto form = std::make_unique<TTestForm>(nullptr);
  form->Show();
  RunLoopFor(300);  // let the X server map and expose the window
  ASSERT_TRUE(form->Widget()->isVisible());
  form->NameEdit->SetFocus();
  TypeText("Xvfb");
  PressKey(VK_TAB);
  EXPECT_TRUE(form->CategoryCombo->Focused());
  EXPECT_EQ(form->NameEdit->Text(), "Xvfb");
  RunLoopFor(100);
  std::string path = ScreenshotToPng(form.get(), "test_form_xcb");
  ASSERT_FALSE(path.empty());
  QImage shot(QString::fromStdString(path));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.width(), form->Width());
  EXPECT_EQ(shot.height(), form->Height());
  // What the X server shows: the grey face and the white inside of the edit.
  QPoint edit = form->NameEdit->Widget()->mapTo(form->Widget(), QPoint(150, 10));
  EXPECT_EQ(shot.pixelColor(edit), QColor(255, 255, 255));
  EXPECT_EQ(shot.pixelColor(4, form->Height() - 40), QColor(0xC0, 0xC0, 0xC0));
}

}  // namespace
}  // namespace platform::test
