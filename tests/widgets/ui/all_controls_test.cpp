// A form holding every control of the set — a label, the calendar, the editor, the
// viewer and the notebook — captured offscreen, and shown as a real X11 window and
// screenshotted by the widgets_ui_xvfb test (under xvfb-run with QT_QPA_PLATFORM=xcb).
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "controls/date_util.h"
#include "controls/ui/controller.h"
#include "platform/base/clock.h"
#include "platform/testing/ui_testing.h"
#include "platform/testing/x11_input.h"
#include "platform/ui/forms.h"
#include "widgets/ui/editor.h"
#include "widgets/ui/es_calendar.h"
#include "widgets/ui/es_label.h"
#include "widgets/ui/notebook.h"
#include "widgets/ui/viewer.h"

namespace widgets {
namespace {

using namespace platform;
using namespace platform::testing;

// Both tests share this form, which places each control by SetBounds at fixed form coordinates
// inside 760 by 470.
class AllControlsForm {
 public:
  AllControlsForm() {
    form.SetBounds(0, 0, 760, 470);
    form.SetCaption("Brimvale controls");
    new controls::TOvcController(&form);
    label = new TEsCustomLabel(&form);
    label->SetParent(&form);
    TFont f;
    f.Name = "Arial";
    f.SetSize(16);
    f.Style = fsBold;
    // Only the name, size and style change; the label's current colour is kept.
    f.Color = label->Font().Color;
    label->SetFont(f);
    label->SetCaption("Brimvale controls");
    label->SetBounds(10, 8, 300, 32);
    calendar = new TEsCalendar(&form);
    calendar->SetParent(&form);
    calendar->SetBounds(10, 50, 230, 170);
    // Starting on 12 December makes one Right key press land on day 13, which the X11 test checks.
    calendar->SetDate(EncodeDateParts(2026, 12, 12));
    editor = new TOvcEditor(&form);
    editor->SetParent(&form);
    editor->SetBounds(250, 50, 500, 170);
    editor->SetText("Pancakes\r\n\r\n2 cups flour\r\n1 1/2 cups milk\r\n2 eggs\r\n\tWhisk, rest 10 minutes, fry.");
    editor->SetMarkerAt(2, 3, 1);
    editor->SetSelection(3, 3, 3, 7, true);
    // mkstemp creates a unique file, and its descriptor is closed at once because the file is
    // rewritten through an ofstream. The destructor removes it.
    char name[] = "/tmp/allctlXXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    path = name;
    std::ofstream(path) << "Cookbook.rwz -> Pancakes\r\nCookbook.rwz -> Apple pie\r\nDesserts.rwz -> Chocolate cake\r\n";
    viewer = new TOvcTextFileViewer(&form);
    viewer->SetParent(&form);
    viewer->SetBounds(10, 230, 360, 230);
    viewer->SetFileName(path);
    viewer->SetIsOpen(true);
    notebook = new TOvcNotebook(&form);
    notebook->SetParent(&form);
    notebook->SetBounds(380, 230, 370, 230);
    notebook->Pages().Assign({"&Recipe", "&Notes", "&Shopping", "&Plan", "&Nutrition"});
    // With page 1 shown and page 3 disabled, two Right presses go from 1 to 2 and then to 4.
    notebook->Page(3)->SetPageEnabled(false);
    notebook->SetPageIndex(1);
  }
  ~AllControlsForm() { std::remove(path.c_str()); }
  TForm form{nullptr};
  TEsCustomLabel* label;
  TEsCalendar* calendar;
  TOvcEditor* editor;
  TOvcTextFileViewer* viewer;
  TOvcNotebook* notebook;
  std::string path;
};

TEST(WidgetsForm, AllControlsCaptureOffscreen) {
  AllControlsForm f;
  f.form.Show();
  f.editor->SetFocus();
  ProcessPending();
  EXPECT_FALSE(CaptureToPng(&f.form, "widgets_all_controls").empty());
}

TEST(WidgetsXvfb, AllControlsShowAsAnX11WindowAndAreScreenshotted) {
  // Key presses and screenshots need a real X11 display, so the test does nothing on other
  // platforms.
  if (PlatformName() != "xcb") GTEST_SKIP() << "runs under xvfb-run with QT_QPA_PLATFORM=xcb (test widgets_ui_xvfb)";
  AllControlsForm f;
  f.form.Show();
  ASSERT_TRUE(WaitForActivation(f.form.Widget()));  // the keys go to the active window
  f.editor->SetFocus();
  PressKey(VK_END, ssCtrl);
  TypeText(" Serve hot.");
  PressKey(VK_NEXT, ssCtrl);  // Ctrl+PgDn: bottom of the page
  f.calendar->SetFocus();
  PressKey(VK_RIGHT);
  EXPECT_EQ(f.calendar->Day(), 13);
  f.notebook->SetFocus();
  PressKey(VK_RIGHT);  // the disabled page is skipped
  PressKey(VK_RIGHT);
  EXPECT_EQ(f.notebook->PageIndex(), 4);
  f.editor->SetFocus();
  const std::string shot = ScreenshotToPng(&f.form, "widgets_all_controls");
  ASSERT_FALSE(shot.empty());
  QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  // The screenshot covers the form alone, so its width equals the form's.
  EXPECT_EQ(image.width(), f.form.Width());
  EXPECT_NE(f.editor->GetText().find("Serve hot."), std::string::npos);
  // The editor's inside is white on the grey form.
  QPoint inside = f.editor->Widget()->mapTo(f.form.Widget(), QPoint(f.editor->Width() - 40, f.editor->Height() - 30));
  EXPECT_EQ(image.pixelColor(inside), QColor(255, 255, 255));
}

}  // namespace
}  // namespace widgets
