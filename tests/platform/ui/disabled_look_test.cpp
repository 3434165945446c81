// Disabled menu items and controls look disabled: their text is drawn in the grey of
// disabled text (clGrayText), never in the black of enabled text, also on controls whose
// font colour was set. Each pair is rendered and its pixels compared; captures are saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace platform {
namespace {

using namespace platform::testing;

constexpr int kBlackTextAtMost = 0x40;  // the darkest pixel of black antialiased text
constexpr int kGreyTextAtLeast = 0x70;  // clGrayText (0x80) drawn antialiased
constexpr int kGreyTextAtMost = 0x98;

// The darkest grey level (smallest channel) inside `area` of `image`.
int Darkest(const QImage& image, QRect area) {
  int darkest = 255;
  area = area.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      darkest = std::min({darkest, c.red(), c.green(), c.blue()});
    }
  }
  return darkest;
}

void ExpectBlackText(const QImage& image, QRect area, const std::string& what) {
  EXPECT_LE(Darkest(image, area), kBlackTextAtMost) << what << " should show black text";
}

void ExpectGreyText(const QImage& image, QRect area, const std::string& what) {
  const int darkest = Darkest(image, area);
  EXPECT_GE(darkest, kGreyTextAtLeast) << what << " should show grey text, nothing darker";
  EXPECT_LE(darkest, kGreyTextAtMost) << what << " should show text at all";
}

std::string SaveCapture(const QImage& image, const std::string& name) {
  QDir().mkpath(BRIMVALE_BINARY_DIR "/captures");
  const std::string path = std::string(BRIMVALE_BINARY_DIR) + "/captures/" + name + ".png";
  return image.save(QString::fromStdString(path), "PNG") ? path : std::string();
}

TEST(DisabledLook, DisabledMenuItemsAreGrey) {
  TForm form(nullptr);
  form.LoadLayoutText(
      "object F: TF\n  ClientWidth = 200\n  ClientHeight = 100\n"
      "  object Pop: TPopupMenu\n"
      "    object OpenItem: TMenuItem\n      Caption = 'Open recipe'\n    end\n"
      "    object PrintItem: TMenuItem\n      Caption = 'Print recipe'\n      Enabled = False\n    end\n"
      "  end\nend\n");
  form.Show();
  auto* pop = form.Find<TPopupMenu>("Pop");
  pop->Popup(form.Left() + 20, form.Top() + 20);
  QMenu* menu = pop->Menu();
  ASSERT_TRUE(RunLoopUntil([menu] { return menu->isVisible(); }));
  ProcessPending();
  const QImage shot = menu->grab().toImage();
  EXPECT_FALSE(SaveCapture(shot, "disabled_menu_item").empty());
  auto itemArea = [&](const char* name) {
    return menu->actionGeometry(form.Find<TMenuItem>(name)->Action()).adjusted(2, 2, -2, -2);
  };
  ExpectBlackText(shot, itemArea("OpenItem"), "the enabled item");
  ExpectGreyText(shot, itemArea("PrintItem"), "the disabled item");
  // Enabled again, it is black again.
  menu->hide();
  form.Find<TMenuItem>("PrintItem")->SetEnabled(true);
  pop->Popup(form.Left() + 20, form.Top() + 20);
  ASSERT_TRUE(RunLoopUntil([menu] { return menu->isVisible(); }));
  ProcessPending();
  ExpectBlackText(menu->grab().toImage(), itemArea("PrintItem"), "the item enabled again");
  menu->hide();
}

TEST(DisabledLook, DisabledButtonsAndChoicesAreGrey) {
  // Each control twice: the left one enabled, the right one disabled. The radio buttons
  // are set up as the report setup form's RTF and HTML choices (font from the layout).
  std::string layout = "object F: TF\n  ClientWidth = 400\n  ClientHeight = 200\n";
  struct Kind { const char* cls; const char* caption; int top; };
  const Kind kinds[] = {{"TButton", "Print", 8}, {"TBitBtn", "Close", 40}, {"TSpeedButton", "Zoom", 72},
                        {"TRadioButton", "RTF file", 104}, {"TCheckBox", "Collate", 128}, {"TLabel", "Copies", 152}};
  for (const Kind& k : kinds) {
    for (int side = 0; side < 2; ++side) {
      layout += std::string("  object ") + k.cls + std::to_string(side) + ": " + k.cls + "\n    Left = " +
                std::to_string(8 + side * 200) + "\n    Top = " + std::to_string(k.top) +
                "\n    Width = 90\n    Height = 22\n    Caption = '" + k.caption + "'\n" +
                "    Font.Color = clWindowText\n" + (side == 1 ? "    Enabled = False\n" : "") + "  end\n";
    }
  }
  layout += "end\n";
  TForm form(nullptr);
  form.LoadLayoutText(layout);
  form.Show();
  ProcessPending();
  const std::string path = CaptureToPng(&form, "disabled_controls");
  ASSERT_FALSE(path.empty());
  const QImage shot(QString::fromStdString(path));
  for (const Kind& k : kinds) {
    for (int side = 0; side < 2; ++side) {
      TControl* c = form.Find<TControl>(k.cls + std::to_string(side));
      // Inside the frame (buttons) and clear of the box (check and radio buttons).
      const bool boxed = std::string(k.cls) == "TRadioButton" || std::string(k.cls) == "TCheckBox";
      QRect area = c->Widget()->geometry().adjusted(boxed ? 22 : 4, 3, -4, -3);
      area.translate(c->Widget()->parentWidget()->mapTo(form.Widget(), QPoint(0, 0)));
      if (side == 0) ExpectBlackText(shot, area, std::string("the enabled ") + k.cls);
      else ExpectGreyText(shot, area, std::string("the disabled ") + k.cls);
    }
  }
}

}  // namespace
}  // namespace platform
