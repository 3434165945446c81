// Under a window manager (test platform_ui_screen_capture_wm): a message box of the dialog
// service standing over a form reads back from the screen painted, in a capture of the
// whole screen as xwd takes it, not as a black area. Elsewhere it skips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/testing/ui_testing.h"
#include "platform/ui/dialogs_qt.h"
#include "platform/ui/forms.h"
#include "tests/platform/ui/x11_frame.h"

namespace platform {
namespace {

using namespace platform::testing;

// A window dump of xwd (ZPixmap, 24 or 32 bits a pixel): its header fields, big-endian
// 32-bit words, then the colour table, then the rows.
class XwdDump {
 public:
  static std::optional<XwdDump> OfScreen() {
    FILE* pipe = ::popen("xwd -root -silent", "r");
    if (pipe == nullptr) return std::nullopt;
    std::string bytes;
    char chunk[1 << 16];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) bytes.append(chunk, n);
    if (::pclose(pipe) != 0 || bytes.size() < kHeaderWords * 4) return std::nullopt;
    XwdDump dump(std::move(bytes));
    if (dump.Field(kFormat) != kZPixmap || (dump.Field(kBitsPerPixel) != 24 && dump.Field(kBitsPerPixel) != 32)) return std::nullopt;
    return dump;
  }
  // The pixel's colour as 0xRRGGBB.
  uint32_t Pixel(int x, int y) const {
    const uint32_t step = Field(kBitsPerPixel) / 8;
    const size_t at = Field(kHeaderSize) + Field(kColours) * kColourBytes + size_t(y) * Field(kBytesPerLine) + size_t(x) * step;
    uint32_t value = 0;
    for (uint32_t i = 0; i < step; ++i) {
      const uint32_t byte = static_cast<unsigned char>(bytes_.at(at + i));
      value |= Field(kByteOrder) == kLsbFirst ? byte << (8 * i) : byte << (8 * (step - 1 - i));
    }
    return (Channel(value, Field(kRedMask)) << 16) | (Channel(value, Field(kGreenMask)) << 8) | Channel(value, Field(kBlueMask));
  }

 private:
  enum Word { kHeaderSize = 0, kFormat = 2, kByteOrder = 7, kBitsPerPixel = 11, kBytesPerLine = 12, kRedMask = 14,
              kGreenMask = 15, kBlueMask = 16, kColours = 19, kHeaderWords = 25 };
  static constexpr uint32_t kZPixmap = 2;
  static constexpr uint32_t kLsbFirst = 0;
  static constexpr size_t kColourBytes = 12;

  explicit XwdDump(std::string bytes) : bytes_(std::move(bytes)) {}
  uint32_t Field(Word w) const {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes_[size_t(w) * 4 + size_t(i)]);
    return v;
  }
  static uint32_t Channel(uint32_t value, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    return (value & mask) >> shift;
  }
  std::string bytes_;
};

TEST(ScreenCaptureWm, AMessageBoxOverAFormReadsBackPainted) {
  TForm form(nullptr);
  form.LoadLayoutText("object Owner: TOwner\n  Caption = 'Owner'\n  Left = 40\n  Top = 40\n  ClientWidth = 560\n"
                      "  ClientHeight = 420\n  object Edit1: TEdit\n    Left = 8\n    Top = 8\n    Width = 120\n"
                      "    Height = 21\n  end\nend\n");
  form.Show();
  if (PlatformName() != "xcb" || !SettledX11Placement(form.Widget()).framed)
    GTEST_SKIP() << "needs a window manager on X11 (test platform_ui_screen_capture_wm)";
  ASSERT_TRUE(RunLoopUntil([&] { return QApplication::activeWindow() == form.Widget(); }));

  std::map<uint32_t, int> colours;
  int pixels = 0;
  QTimer look;
  look.setInterval(100);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    look.stop();
    const QRect client = SettledX11Placement(box).client;
    if (const std::optional<XwdDump> screen = XwdDump::OfScreen()) {
      for (int y = client.top(); y <= client.bottom(); ++y)
        for (int x = client.left(); x <= client.right(); ++x, ++pixels) ++colours[screen->Pixel(x, y)];
    }
    box->done(QMessageBox::Ok);
  });
  look.start();
  QtDialogs dialogs;
  dialogs.MessageBox("Qty limit is 10,000.", "", MessageKind::Information, MessageButtons::OK);
  ASSERT_GT(pixels, 0) << "the screen was not read back (xwd, in x11-apps)";
  // Painted: the box's face colour over most of it, its icon, text and button besides.
  int most = 0;
  uint32_t face = 0;
  for (const auto& [colour, count] : colours)
    if (count > most) most = count, face = colour;
  EXPECT_NE(face, 0x000000u) << "the box reads back black";
  EXPECT_GE(colours.size(), 4u);
  form.Hide();
}

}  // namespace
}  // namespace platform
