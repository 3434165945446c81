// Properties of the standard controls that layouts name take effect, and values the layer
// cannot show stop the load: glyphs, panel bevels, label and edit sizing, check-box states,
// tab-strip colours, page-control tab sizes, pop-up menus that do not pop up.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <memory>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace platform {
namespace {

using namespace platform::testing;

// A `width` x 16 BMP file of glyphs: magenta (the transparent colour, bottom-left) with a
// dark square in each 16-pixel glyph, as hex for a layout's {...} value. With `prefixed`
// the file is preceded by its 32-bit length, as the class library stores pictures.
std::string GlyphHex(int width, bool prefixed = false) {
  // Format_RGB32 has no alpha channel, so any see-through pixel in the shown icon must come from
  // the layer treating the bottom-left colour as transparent.
  QImage image(width, 16, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  // Each glyph is one 16-pixel band. Width 32 gives g = 0 and 1, and each gets an 8x8 square over
  // pixels 4 to 11, inside a 4-pixel magenta border.
  for (int g = 0; g < width / 16; ++g) {
    for (int y = 4; y < 12; ++y) {
      for (int x = 4; x < 12; ++x) image.setPixel(g * 16 + x, y, qRgb(0, 0, 128));
    }
  }
  // The BMP is encoded into memory through a QBuffer, so no file is written.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  if (prefixed) {
    // The prefix counts only the BMP bytes, not its own 4. It is copied from n's memory, so it is
    // in host byte order.
    quint32 n = static_cast<quint32>(bytes.size());
    bytes.prepend(QByteArray(reinterpret_cast<const char*>(&n), 4));
  }
  // Upper-case hex gives two characters per byte, as the layout text's {...} value expects.
  return bytes.toHex().toUpper().toStdString();
}

// The objects text must be indented object blocks ending in a newline, because "end" is appended
// directly. The "Nothing" handler is registered before the load, so a layout in the text may bind
// to it by name.
std::unique_ptr<TForm> FormWith(const std::string& objects) {
  auto form = std::make_unique<TForm>(nullptr);
  form->Events().Add<TNotifyEvent>("Nothing", [](TObject*) {});
  form->LoadLayoutText("object F: TF\n  ClientWidth = 300\n  ClientHeight = 200\n" + objects + "end\n");
  return form;
}

TEST(StandardProperties, ButtonsShowTheirGlyphs) {
  auto form = FormWith(
      "  object OKBB: TBitBtn\n    Caption = 'OK'\n    NumGlyphs = 2\n    Glyph.Data = {\n      " + GlyphHex(32, true) +
      "}\n    Layout = blGlyphRight\n    Spacing = 4\n  end\n"
      "  object Zoom: TSpeedButton\n    Left = 80\n    Glyph.Data = {" + GlyphHex(16) + "}\n    Margin = -1\n  end\n"
      "  object Done: TSpeedButton\n    Left = 110\n    Width = 60\n    Height = 40\n    Caption = 'Done'\n"
      "    Layout = blGlyphTop\n    Glyph.Data = {" + GlyphHex(16) + "}\n  end\n");
  auto* ok = form->Find<TBitBtn>("OKBB");
  // Glyph() keeps the whole 32-pixel strip while the icon is 16x16: with NumGlyphs 2 the strip is
  // two 16-pixel glyphs, and only one of them is shown.
  EXPECT_EQ(ok->Glyph().width, 32);
  EXPECT_EQ(ok->NumGlyphs(), 2);
  auto* push = static_cast<QPushButton*>(ok->Widget());
  ASSERT_FALSE(push->icon().isNull());
  EXPECT_EQ(push->iconSize(), QSize(16, 16));
  // blGlyphRight is expressed as a right-to-left layout direction, which puts the icon after the
  // caption.
  EXPECT_EQ(push->layoutDirection(), Qt::RightToLeft);
  // The bottom-left colour is see-through, the square is not.
  QImage shown = push->icon().pixmap(16, 16).toImage();
  // Pixel (0, 15) lies in the magenta border and pixel (8, 8) lies inside the dark square of the
  // first glyph.
  EXPECT_EQ(qAlpha(shown.pixel(0, 15)), 0);
  EXPECT_EQ(qAlpha(shown.pixel(8, 8)), 255);
  auto* zoom = static_cast<QToolButton*>(form->Find<TSpeedButton>("Zoom")->Widget());
  // Zoom has no caption, so it shows only its icon. Done has a caption and blGlyphTop, so its text
  // goes under the icon.
  EXPECT_EQ(zoom->toolButtonStyle(), Qt::ToolButtonIconOnly);
  auto* done = static_cast<QToolButton*>(form->Find<TSpeedButton>("Done")->Widget());
  EXPECT_EQ(done->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  form->Show();
  CaptureToPng(form.get(), "glyph_buttons");
  form->Hide();
}

TEST(StandardProperties, PanelBevelsKeepAlignedChildrenInside) {
  auto form = FormWith(
      "  object P: TPanel\n    Width = 200\n    Height = 100\n    BevelOuter = bvLowered\n    BevelInner = bvRaised\n"
      "    BevelWidth = 2\n    BorderWidth = 3\n    Caption = 'Caps'\n    Alignment = taLeftJustify\n"
      "    object Inside: TPanel\n      Align = alClient\n      BevelOuter = bvNone\n    end\n  end\n"
      "  object Framed: TPanel\n    Top = 110\n    Width = 100\n    Height = 50\n    BorderStyle = bsSingle\n"
      "    object E: TEdit\n      Left = 0\n      Top = 0\n    end\n  end\n");
  auto* p = form->Find<TPanel>("P");
  EXPECT_EQ(p->BevelInner(), TBevelCut::bvRaised);
  // 2 (outer) + 3 (border width) + 2 (inner) on every side.
  EXPECT_EQ(form->Find<TPanel>("Inside")->BoundsRect(), (TRect{7, 7, 193, 93}));
  // A single frame is outside the client area: the edit starts inside it.
  auto* framed = form->Find<TPanel>("Framed");
  // The 100x50 panel loses 2 pixels of frame on each side, giving 96x46. The edit at Left 0 and
  // Top 0 therefore sits at (2, 2) in the panel's widget.
  EXPECT_EQ(framed->ClientRect(), (TRect{0, 0, 96, 46}));
  EXPECT_EQ(form->Find<TEdit>("E")->Widget()->pos(), QPoint(2, 2));
  form->Show();
  // Pending events are handled first, so the shown form is laid out and painted before it is
  // captured.
  ProcessPending();
  std::string png = CaptureToPng(form.get(), "panel_bevels");
  QImage image(QString::fromStdString(png));
  ASSERT_FALSE(image.isNull());
  // Outer lowered bevel: shadow on top, highlight at the bottom.
  EXPECT_EQ(image.pixelColor(50, 0), QColor(128, 128, 128));
  EXPECT_EQ(image.pixelColor(50, 99), QColor(255, 255, 255));
  form->Hide();
}

TEST(StandardProperties, LabelsEditsAndChecksFollowTheirProperties) {
  auto form = FormWith(
      "  object L: TLabel\n    Width = 5\n    Height = 5\n    AutoSize = True\n    Layout = tlCenter\n    Caption = 'Key 3 heading:'\n  end\n"
      "  object E1: TEdit\n    Top = 30\n    Text = 'one'\n    AutoSelect = False\n    BorderStyle = bsNone\n  end\n"
      "  object E2: TEdit\n    Top = 60\n    Text = 'two'\n  end\n"
      "  object C: TCheckBox\n    Top = 90\n    AllowGrayed = True\n    State = cbGrayed\n    Alignment = taLeftJustify\n  end\n"
      "  object M: TMemo\n    Top = 120\n    BorderStyle = bsNone\n    ReadOnly = True\n  end\n");
  auto* label = form->Find<TLabel>("L");
  // AutoSize grows the label past its 5x5 layout size to fit the caption, in both width and
  // height.
  EXPECT_GT(label->Width(), 50);
  EXPECT_GT(label->Height(), 5);
  auto* e1 = form->Find<TEdit>("E1");
  auto* e2 = form->Find<TEdit>("E2");
  // BorderStyle bsNone on an edit means a QLineEdit without a frame.
  EXPECT_FALSE(static_cast<QLineEdit*>(e1->Widget())->hasFrame());
  auto* c = form->Find<TCheckBox>("C");
  EXPECT_EQ(c->State(), TCheckBoxState::cbGrayed);
  // A grayed check box does not count as checked.
  EXPECT_FALSE(c->Checked());
  // taLeftJustify on a check box puts the text on the left side, done through a right-to-left
  // direction.
  EXPECT_EQ(c->Widget()->layoutDirection(), Qt::RightToLeft);
  form->Show();
  // The form is shown before the focus is set. ProcessPending lets the focus-in handling run
  // before SelLength is read.
  e2->SetFocus();
  ProcessPending();
  EXPECT_EQ(e2->SelLength(), 3);  // entering selects the text
  e1->SetFocus();
  ProcessPending();
  EXPECT_EQ(e1->SelLength(), 0);  // not with AutoSelect off
  form->Hide();
}

TEST(StandardProperties, TabStripsAndPagesTakeTheirLook) {
  auto form = FormWith(
      "  object T: TTabSet\n    Width = 200\n    Tabs.Strings = ('A' 'B')\n    SelectedColor = clYellow\n"
      "    UnselectedColor = clSilver\n    BackgroundColor = clBlue\n    DitherBackground = False\n    StartMargin = 12\n  end\n"
      "  object PC: TPageControl\n    Top = 40\n    TabWidth = 70\n    TabHeight = 20\n    TabIndex = 1\n"
      "    object S1: TTabSheet\n      Caption = 'One'\n      ImageIndex = 3\n    end\n"
      "    object S2: TTabSheet\n      Caption = 'Two'\n    end\n  end\n");
  auto* tabs = form->Find<TTabSet>("T");
  // The tab set's look values are plain fields that read back what the layout set.
  EXPECT_EQ(tabs->SelectedColor, clYellow);
  EXPECT_EQ(tabs->StartMargin, 12);
  EXPECT_FALSE(tabs->DitherBackground);
  auto* pc = form->Find<TPageControl>("PC");
  // TabIndex 1 in the layout selects the second sheet, S2.
  EXPECT_EQ(pc->ActivePageIndex(), 1);
  form->Show();
  ProcessPending();
  // Tab geometry is read only after Show and pending events. TabWidth 70 fixes each tab's width
  // whatever its caption.
  EXPECT_EQ(static_cast<QTabBar*>(pc->TabBar())->tabRect(0).width(), 70);
  CaptureToPng(form.get(), "tab_strips");
  form->Hide();
}

TEST(StandardProperties, APopupMenuWithoutAutoPopupStaysClosed) {
  auto form = FormWith(
      "  object Pop: TPopupMenu\n    AutoPopup = False\n    object Item1: TMenuItem\n      Caption = 'Cut'\n"
      "      HelpContext = 12\n    end\n  end\n"
      "  object E: TEdit\n    PopupMenu = Pop\n  end\n");
  auto* pop = form->Find<TPopupMenu>("Pop");
  EXPECT_FALSE(pop->AutoPopup);
  EXPECT_EQ(pop->FindItem("Item1")->HelpContext, 12);
  form->Show();
  ProcessPending();
  // The right click on the edit would open its PopupMenu if AutoPopup were on.
  Click(form->Find<TEdit>("E"), 5, 5, TMouseButton::mbRight);
  ProcessPending();
  // Menu() gives the underlying QMenu, whose visibility shows whether the menu was popped up.
  EXPECT_FALSE(pop->Menu()->isVisible());
  form->Hide();
}

TEST(StandardProperties, ValuesTheLayerCannotShowAreRefused) {
  // Each case is one complete object block with a single value the layer refuses: a setting it
  // cannot show, or glyph data that is not a usable picture.
  const std::string cases[] = {
      "  object B: TBitBtn\n    Layout = blGlyphTop\n  end\n",
      "  object B: TBitBtn\n    Spacing = 8\n  end\n",
      "  object B: TBitBtn\n    NumGlyphs = 5\n  end\n",
      "  object B: TBitBtn\n    Glyph.Data = {00112233}\n  end\n",
      "  object B: TBitBtn\n    Glyph.Data = 'BM'\n  end\n",
      "  object S: TSpeedButton\n    Layout = blGlyphBottom\n  end\n",
      "  object S: TSpeedButton\n    Margin = 3\n  end\n",
      "  object P: TPanel\n    BevelOuter = bvSpace\n  end\n",
      "  object P: TPanel\n    BorderStyle = bsDialog\n  end\n",
      "  object L: TLabel\n    Layout = tlMiddle\n  end\n",
      "  object L: TLabel\n    Alignment = taJustify\n  end\n",
      "  object M: TMemo\n    ScrollBars = ssSome\n  end\n",
      "  object C: TComboBox\n    Style = csOwnerDrawFixed\n  end\n",
      "  object PC: TPageControl\n    MultiLine = True\n  end\n",
      "  object E: TEdit\n    Font.Pitch = fpWide\n  end\n",
      "  object E: TEdit\n    OEMConvert = True\n  end\n",
  };
  for (const auto& c : cases) {
    // Every case loads into a form of its own, and << c names the layout text that was accepted.
    EXPECT_THROW(FormWith(c), EFormLayoutError) << c;
  }
}

}  // namespace
}  // namespace platform
