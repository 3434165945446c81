// The three-dimensional label: what each preset draws (copies, offsets, colours), the
// switch to the custom appearance and scheme, the settings' update lock, the attached
// label following its control, and a PNG of the styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/ui_testing.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/recording_canvas.h"
#include "widgets/ui/es_base.h"
#include "widgets/ui/es_label.h"

namespace widgets {
namespace {

using namespace platform;

// The DrawText calls of a painted label: rectangle and colour of each copy, in order.
std::vector<std::string> Copies(TEsCustomLabel& label) {
  TRecordingCanvas rec;
  label.PaintLabel(rec, label.Width(), label.Height());
  std::vector<std::string> out;
  for (const std::string& s : rec.CallsStartingWith("DrawText")) {
    std::string rect = s.substr(9, s.find(' ', 9) - 9);
    std::string colour = s.substr(s.find('#', s.find("font=")), 7);
    out.push_back(rect + " " + colour);
  }
  return out;
}

TEST(EsLabel, RaisedWindowsDrawsWhiteUpLeftAndBlackDownRightOfGray) {
  TEsCustomLabel label(nullptr);
  label.SetCaption("Raised");
  label.SetBounds(0, 0, 80, 20);
  EXPECT_EQ(label.Appearance(), TEsAppearance::apRaised);
  EXPECT_EQ(label.ColorScheme(), TEsColorScheme::csWindows);
  // Area enlarged by one pixel each way; shadow, then highlight, then the face.
  EXPECT_EQ(Copies(label), (std::vector<std::string>{"2,2,80,20 #000000", "0,0,78,18 #FFFFFF", "1,1,79,19 #808080"}));
  label.SetAppearance(TEsAppearance::apSunken);
  EXPECT_EQ(Copies(label), (std::vector<std::string>{"0,0,78,18 #000000", "2,2,80,20 #FFFFFF", "1,1,79,19 #808080"}));
  label.SetAppearance(TEsAppearance::apShadow);
  EXPECT_EQ(Copies(label), (std::vector<std::string>{"2,2,80,20 #000000", "0,0,78,18 #808080"}));
  label.SetAppearance(TEsAppearance::apNone);
  EXPECT_EQ(Copies(label), (std::vector<std::string>{"0,0,80,20 #808080"}));
}

TEST(EsLabel, FlyingShowsFiveCopiesOnlyWhenExtrudedOrGraduated) {
  TEsCustomLabel label(nullptr);
  label.SetBounds(0, 0, 80, 24);
  label.SetAppearance(TEsAppearance::apFlying);
  // Plain: one shadow copy five pixels away, the highlight in the shadow colour.
  auto copies = Copies(label);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0], "5,5,80,24 #000000");
  EXPECT_EQ(copies[1], "1,1,76,20 #000000");
  label.CustomSettings().SetShadowStyle(TEsShadeStyle::ssExtrude);
  EXPECT_EQ(label.Appearance(), TEsAppearance::apCustom);
  copies = Copies(label);
  ASSERT_EQ(copies.size(), 7u);
  EXPECT_EQ(copies[0], "5,5,80,24 #000000");
  EXPECT_EQ(copies[4], "1,1,76,20 #000000");
  label.CustomSettings().SetShadowStyle(TEsShadeStyle::ssGraduated);
  copies = Copies(label);
  ASSERT_EQ(copies.size(), 7u);
  EXPECT_EQ(copies[0], "5,5,80,24 #000000");  // the farthest in the shadow colour
  EXPECT_EQ(copies[2], "3,3,78,22 #404040");  // half way to the grey face
  EXPECT_EQ(copies[4], "1,1,76,20 #808080");  // the nearest in the face colour
}

TEST(EsLabel, HandChangesMakeTheLabelCustomAndSchemesSetColours) {
  TEsCustomLabel label(nullptr);
  label.CustomSettings().SetShadowColor(clRed);
  EXPECT_EQ(label.ColorScheme(), TEsColorScheme::csCustom);
  EXPECT_EQ(label.Appearance(), TEsAppearance::apRaised);  // a colour leaves the appearance
  label.SetColorScheme(TEsColorScheme::csGold);
  EXPECT_EQ(label.CustomSettings().HighlightColor(), RGB(0xFF, 0xFF, 0));
  EXPECT_EQ(label.CustomSettings().ShadowColor(), clBlack);
  EXPECT_EQ(label.Font().Color, RGB(0x80, 0x80, 0));
  // The gold colours became the custom row.
  label.SetColorScheme(TEsColorScheme::csCustom);
  EXPECT_EQ(label.Font().Color, RGB(0x80, 0x80, 0));
  label.CustomSettings().SetHighlightDepth(3);
  EXPECT_EQ(label.Appearance(), TEsAppearance::apCustom);
}

TEST(EsLabel, SettingsFireOnceAfterAnUpdateAndAssignCopiesAll) {
  TEsCustomSettings a, b;
  int colour = 0, other = 0;
  a.OnColorChange = [&] { ++colour; };
  a.OnChange = [&] { ++other; };
  a.BeginUpdate();
  a.SetShadowColor(clRed);
  a.SetShadowDepth(4);
  a.SetGraduateStyle(TEsGraduateStyle::gsVertical);
  EXPECT_EQ(colour + other, 0);
  a.EndUpdate();
  EXPECT_EQ(colour, 1);
  EXPECT_EQ(other, 1);
  b.Assign(a);
  EXPECT_EQ(b.ShadowColor(), clRed);
  EXPECT_EQ(b.ShadowDepth(), 4);
  EXPECT_EQ(b.GraduateStyle(), TEsGraduateStyle::gsVertical);
}

TEST(EsLabel, AttachedLabelFollowsItsControl) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* control = new TEsBase(&form);
  control->SetName("Control1");
  control->SetParent(&form);
  control->SetBounds(40, 60, 75, 25);
  EXPECT_EQ(control->Label(), nullptr);
  control->EsLabelInfo().SetOffsetY(-2);
  control->EsLabelInfo().SetVisible(true);
  TEsAttachedLabel* label = control->Label();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Caption(), "Control1");
  EXPECT_EQ(label->Font().Size(), 8);
  EXPECT_EQ(label->Left(), 40);
  EXPECT_EQ(label->Top(), 60 - 2 - label->Height());
  form.Show();
  control->SetBounds(100, 120, 90, 30);
  platform::testing::ProcessPending();  // the move is handled from the queue
  EXPECT_EQ(label->Left(), 100);
  EXPECT_EQ(label->Top(), 120 - 2 - label->Height());
  control->SetLabelBelow(true);
  EXPECT_EQ(label->Top(), 150 - 2);
  control->EsLabelInfo().SetVisible(false);
  EXPECT_EQ(control->Label(), nullptr);
}

TEST(EsLabel, StylesCapture) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 260, 190);
  const TEsAppearance looks[] = {TEsAppearance::apRaised, TEsAppearance::apSunken, TEsAppearance::apShadow,
                                 TEsAppearance::apFlying};
  const char* names[] = {"Raised", "Recessed", "Shadowed", "Flying"};
  for (int i = 0; i < 4; ++i) {
    auto* l = new TEsCustomLabel(&form);
    l->SetParent(&form);
    TFont f;
    f.Name = "Arial";
    f.SetSize(18);
    f.Style = fsBold;
    f.Color = l->Font().Color;
    l->SetFont(f);
    l->SetColorScheme(i == 3 ? TEsColorScheme::csGold : TEsColorScheme::csWindows);
    l->SetAppearance(looks[i]);
    l->SetCaption(names[i]);
    l->SetBounds(10, 8 + i * 44, 240, 40);
  }
  form.Show();
  std::string png = platform::testing::CaptureToPng(&form, "es_labels");
  ASSERT_FALSE(png.empty());
}

}  // namespace
}  // namespace widgets
