// The EVERYCONTROL layout: every standard control with the properties the program's forms
// name, loaded, driven with keys and the mouse, and captured (offscreen, and on a real X
// server through platform_ui_xvfb).
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>

#include "platform/testing/ui_testing.h"
#include "platform/ui/dialog_components.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/menus.h"
#include "test_form.h"

namespace platform::test {
namespace {

using namespace platform::testing;

class TEveryControl : public TForm {
 public:
  explicit TEveryControl(TComponent* owner) : TForm(owner) {
    UseSourceLayouts();
    Events().Add<TNotifyEvent>("UnitsClick", [this](TObject*) { log.push_back("units"); });
    Events().Add<TNotifyEvent>("Print1Click", [this](TObject*) { log.push_back("print"); });
    Events().Add<TNotifyEvent>("Clear1Click", [this](TObject*) { NameEdit->SetText(""); });
    LoadLayout("EVERYCONTROL");
    NameEdit = Find<TEdit>("NameEdit");
    Units = Find<TRadioGroup>("Units");
    Preview = Find<TScrollBox>("Preview");
    Aisle = Find<TStringGrid>("Aisle");
  }
  TEdit* NameEdit;
  TRadioGroup* Units;
  TScrollBox* Preview;
  TStringGrid* Aisle;
  std::vector<std::string> log;
};

TEST(EveryControl, LoadsDrivesAndCaptures) {
  auto owner = std::make_unique<TForm>(nullptr);
  owner->Show();
  auto form = std::make_unique<TEveryControl>(nullptr);
  EXPECT_EQ(form->FormBorderStyle, TBorderStyle::bsDialog);
  EXPECT_EQ(form->ClientWidth(), 560);
  EXPECT_EQ(form->Find<TPanel>("TopPanel")->BevelInner(), TBevelCut::bvLowered);
  EXPECT_EQ(form->Find<TSpeedButton>("ZoomButton")->NumGlyphs(), 2);
  EXPECT_EQ(form->Find<TBitBtn>("OKBB")->Glyph().width, 32);
  EXPECT_EQ(form->Find<TImage>("Image1")->PictureWidth(), 16);
  EXPECT_EQ(form->Find<TShape>("Shape1")->Shape(), TShapeType::stRoundRect);
  EXPECT_EQ(form->Find<TCheckBox>("Marked")->State(), TCheckBoxState::cbGrayed);
  EXPECT_EQ(form->Find<TComboBox>("Category")->ItemIndex(), 1);
  EXPECT_EQ(form->Units->ItemIndex(), 0);
  EXPECT_TRUE(form->Find<TFontDialog>("FontDialog1")->FixedPitchOnly);
  int listHeight = form->Find<TListBox>("Ingredients")->Height();  // shrunk to whole 16-pixel rows
  EXPECT_LT(listHeight, 60);
  EXPECT_GE(listHeight, 48);
  form->Show();
  ProcessPending();
  EXPECT_EQ(form->Widget()->windowType(), Qt::Dialog);
  EXPECT_EQ(form->OwnerWindow(), owner.get());
  // Keys: the first control in tab order has the focus; typing keeps its text unselected
  // (AutoSelect off) and adds at the caret; Ctrl+P runs the menu item.
  EXPECT_TRUE(form->NameEdit->Focused());
  PressKey(VK_END);
  TypeText(" Deluxe");
  EXPECT_EQ(form->NameEdit->Text(), "Apple Pie Deluxe");
  PressKey('P', ssCtrl);
  EXPECT_EQ(form->log, (std::vector<std::string>{"print"}));
  // Mouse: the radio group's second item, then scrolling the preview.
  QWidget* metric = form->Units->Button(1);
  Click(form->Units, metric->x() + 8, metric->y() + metric->height() / 2);
  ProcessPending();
  EXPECT_EQ(form->Units->ItemIndex(), 1);
  EXPECT_EQ(form->log.back(), "units");
  form->Preview->VertScrollBar().SetPosition(64);
  EXPECT_EQ(form->Find<TImage>("PageImage")->Top(), -64);
  form->Aisle->SetCells(1, 1, "Aisle 4");
  ProcessPending();
  std::string png = CaptureToPng(form.get(), "every_control");
  QImage image(QString::fromStdString(png));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), form->Width());
  form->Hide();
}

}  // namespace
}  // namespace platform::test
