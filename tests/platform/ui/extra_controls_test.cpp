// Images, shapes, scroll boxes, radio groups, string grids and the common-dialog
// components, from layouts, driven and checked.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>

#include <QBuffer>
#include <QImage>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>

#include <memory>

#include "platform/testing/ui_testing.h"
#include "platform/ui/dialog_components.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"

namespace platform {
namespace {

using namespace platform::testing;

// A 4 x 2 BMP: red on the left half, blue on the right, as hex for a layout.
std::string PictureHex() {
  // Fills the whole 4 x 2 picture red, then paints columns 2 and 3 blue in each row, so x 0 and 1
  // stay red and x 2 and 3 turn blue; the BMP bytes are written to an in-memory buffer rather than
  // a file.
  QImage image(4, 2, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 0));
  // The comma operator sets both blue pixels of a row in one loop statement.
  for (int y = 0; y < 2; ++y) image.setPixel(2, y, qRgb(0, 0, 255)), image.setPixel(3, y, qRgb(0, 0, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toHex().toStdString();
}

class ExtraControlsTest : public ::testing::Test {
 protected:
  // Each call replaces any earlier form. The GroupClick handler is added before the text is
  // loaded, so a layout that names OnClick = GroupClick finds it. The objects text must be
  // complete, indented lines that each end in a newline, because it sits between the 400 x 300
  // form header and the closing end.
  void Load(const std::string& objects) {
    form = std::make_unique<TForm>(nullptr);
    form->Events().Add<TNotifyEvent>("GroupClick", [this](TObject*) { ++clicks; });
    form->LoadLayoutText("object F: TF\n  ClientWidth = 400\n  ClientHeight = 300\n" + objects + "end\n");
  }
  // The form is destroyed first, then pending events are run, so events queued by that form are
  // handled before the next test begins.
  void TearDown() override {
    form.reset();
    ProcessPending();
  }
  std::unique_ptr<TForm> form;
  // Counts every GroupClick call in the current test, whether it comes from a mouse click or from
  // code.
  int clicks = 0;
};

TEST_F(ExtraControlsTest, ImagesShowTheirPicture) {
  // Img stretches the 4 x 2 picture over a 40 x 20 control. Sized has AutoSize and no Width, so
  // its width can only come from the picture.
  Load("  object Img: TImage\n    Width = 40\n    Height = 20\n    Stretch = True\n    Picture.Data = {" + PictureHex() +
       "}\n  end\n  object Sized: TImage\n    Left = 50\n    AutoSize = True\n    Picture.Data = {" + PictureHex() + "}\n  end\n");
  auto* img = form->Find<TImage>("Img");
  EXPECT_EQ(img->PictureWidth(), 4);
  EXPECT_EQ(img->PicturePixel(0, 0), clRed);
  EXPECT_EQ(form->Find<TImage>("Sized")->Width(), 4);  // took the picture's size
  form->Show();
  ProcessPending();
  QImage shown = img->Widget()->grab().toImage();
  // Stretching scales by 10, so picture column 0 covers x 0 to 9 and x = 5 is red; x = 35 falls in
  // picture column 35 / 10 = 3, which is blue.
  EXPECT_EQ(QColor(shown.pixel(5, 10)), QColor(255, 0, 0));   // stretched over the whole control
  EXPECT_EQ(QColor(shown.pixel(35, 10)), QColor(0, 0, 255));
  // The program draws on the picture's canvas.
  img->Canvas().Brush.Color = clLime;
  img->Canvas().FillRect(TRect{0, 0, 1, 1});
  EXPECT_EQ(img->PicturePixel(0, 0), clLime);
  // A failed load returns false and leaves the image empty, not holding the earlier picture.
  EXPECT_FALSE(img->LoadFromFile("/no/such/picture.bmp"));
  EXPECT_TRUE(img->Empty());
}

TEST_F(ExtraControlsTest, ShapesDrawWithTheirPenAndBrush) {
  // The shape is 60 x 40 with a yellow fill and a red pen 2 pixels wide.
  Load("  object S: TShape\n    Width = 60\n    Height = 40\n    Shape = stCircle\n    Brush.Color = clYellow\n"
       "    Pen.Color = clRed\n    Pen.Width = 2\n  end\n");
  auto* s = form->Find<TShape>("S");
  EXPECT_EQ(s->Shape(), TShapeType::stCircle);
  form->Show();
  ProcessPending();
  QImage shown = s->Widget()->grab().toImage();
  // The point (30, 20) is the centre of the control. The point (5, 20) lies outside the round
  // fill, so its colour is not yellow.
  EXPECT_EQ(QColor(shown.pixel(30, 20)), QColor(255, 255, 0));  // the middle is filled
  EXPECT_NE(QColor(shown.pixel(5, 20)), QColor(255, 255, 0));   // a circle leaves the sides
}

TEST_F(ExtraControlsTest, AScrollBoxScrollsItsChildren) {
  // A 400-high panel in a 100-high box needs the vertical bar. Its width of 150 fits inside 200,
  // so no horizontal bar appears.
  Load("  object Box: TScrollBox\n    Width = 200\n    Height = 100\n    VertScrollBar.Increment = 10\n"
       "    object Page: TPanel\n      Width = 150\n      Height = 400\n    end\n  end\n");
  auto* box = form->Find<TScrollBox>("Box");
  auto* page = form->Find<TPanel>("Page");
  form->Show();
  ProcessPending();
  EXPECT_TRUE(box->VertScrollBar().IsShowing());
  EXPECT_FALSE(box->HorzScrollBar().IsShowing());
  // The furthest position is the content height minus the visible client height. The client rect,
  // not the outer 100, is used because the frame and bar take space from it.
  EXPECT_EQ(box->VertScrollBar().MaxPosition(), 400 - box->ClientRect().Height());
  box->VertScrollBar().SetPosition(30);
  EXPECT_EQ(page->Top(), -30);  // the child moved up with the area
  // A position past the end is clamped to MaxPosition, not refused.
  box->VertScrollBar().SetPosition(100000);
  EXPECT_EQ(box->VertScrollBar().Position(), box->VertScrollBar().MaxPosition());
  // The bar's own step arrives the same way.
  box->VertScrollBar().SetPosition(0);
  // Takes the second QScrollBar found under the box's widget as the vertical one, so the test
  // depends on the order findChildren returns them.
  auto* bar = box->Widget()->findChildren<QScrollBar*>().at(1);
  // One step moves by the loaded VertScrollBar.Increment of 10, and the child follows just as it
  // does for SetPosition.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(box->VertScrollBar().Position(), 10);
  EXPECT_EQ(page->Top(), -10);
  // A wider child brings the other bar.
  page->SetWidth(500);
  EXPECT_TRUE(box->HorzScrollBar().IsShowing());
}

TEST_F(ExtraControlsTest, ARadioGroupChecksOneItem) {
  // Three items in two columns; the test checks only that item 2 sits to the right of item 0.
  Load("  object G: TRadioGroup\n    Width = 200\n    Height = 80\n    Caption = 'Sort'\n    Columns = 2\n"
       "    ItemIndex = 1\n    Items.Strings = (\n      'By Name'\n      'By Category'\n      'By Key 3')\n"
       "    OnClick = GroupClick\n  end\n");
  auto* g = form->Find<TRadioGroup>("G");
  EXPECT_EQ(g->ItemIndex(), 1);
  // Setting ItemIndex = 1 from the layout does not fire OnClick.
  EXPECT_EQ(clicks, 0);  // loading is no click
  form->Show();
  ProcessPending();
  auto* third = static_cast<QRadioButton*>(g->Button(2));
  EXPECT_GT(third->x(), g->Button(0)->x());  // second column
  // Clicks 8 pixels in from the button's left edge, at its vertical middle, using the button's own
  // x and y.
  Click(g, third->x() + 8, third->y() + third->height() / 2);
  ProcessPending();
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
  // Setting ItemIndex from code also fires OnClick (clicks goes from 1 to 2) and unchecks the
  // button that was checked before.
  g->SetItemIndex(0);
  EXPECT_TRUE(static_cast<QRadioButton*>(g->Button(0))->isChecked());
  EXPECT_FALSE(third->isChecked());
  EXPECT_EQ(clicks, 2);
}

TEST_F(ExtraControlsTest, AStringGridHoldsTexts) {
  Load("  object Aisle: TStringGrid\n    Width = 300\n    Height = 150\n    ColCount = 12\n    RowCount = 250\n"
       "    DefaultRowHeight = 18\n    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs]\n  end\n");
  auto* grid = form->Find<TStringGrid>("Aisle");
  EXPECT_EQ(grid->ColCount(), 12);
  EXPECT_EQ(grid->RowCount(), 250);
  grid->SetCells(1, 0, "Store 1");
  grid->SetCells(0, 5, "Milk");
  grid->SetCells(3, 7, "Aisle 9");
  EXPECT_EQ(grid->Cells(1, 0), "Store 1");
  EXPECT_EQ(grid->Cells(0, 5), "Milk");
  EXPECT_EQ(grid->Cells(3, 7), "Aisle 9");
  // Cells takes the column first, then the row. A column past ColCount reads as an empty string
  // and does not throw.
  EXPECT_EQ(grid->Cells(99, 7), "");
  form->Show();
  grid->SetFocus();
  // Moves the current cell to column 2, row 3. The test then checks Col and Row after the pending
  // events have run.
  grid->SetCell(2, 3);
  ProcessPending();
  EXPECT_EQ(grid->Col(), 2);
  EXPECT_EQ(grid->Row(), 3);
  // With goEditing, the typed text reaches the cell when Return ends the edit.
  TypeText("X");
  PressKey(VK_RETURN);
  ProcessPending();
  EXPECT_EQ(grid->Cells(2, 3), "X");
  // Load replaces the form, and the loader throws EFormLayoutError both for FixedRows = 2 and for
  // the option name goFancy, which it does not know.
  EXPECT_THROW(Load("  object G: TStringGrid\n    FixedRows = 2\n  end\n"), EFormLayoutError);
  EXPECT_THROW(Load("  object G: TStringGrid\n    Options = [goFancy]\n  end\n"), EFormLayoutError);
}

// A column heading dragged elsewhere (the header's move, as the drag ends) takes the
// column's heading, cells and width along; the others close up, and the view shows the
// columns in the order Cells() gives them.
TEST_F(ExtraControlsTest, AStringGridColumnDraggedElsewhereTakesItsCellsAlong) {
  // The moves show that header section n stands for grid column n + 1: moving section 0 takes
  // column 1 ("Store 1").
  Load("  object Aisle: TStringGrid\n    ColCount = 5\n    RowCount = 3\n"
       "    Options = [goFixedVertLine, goFixedHorzLine, goColSizing, goColMoving, goEditing]\n  end\n");
  auto* grid = form->Find<TStringGrid>("Aisle");
  for (int c = 1; c <= 4; ++c) {
    grid->SetCells(c, 0, "Store " + std::to_string(c));
    grid->SetCells(c, 2, "Aisle " + std::to_string(c));
  }
  // Column 1 is made 90 wide so the test can see the width travel with the column.
  grid->SetColWidths(1, 90);
  auto* header = static_cast<QTableWidget*>(grid->Widget())->horizontalHeader();
  ASSERT_TRUE(header->sectionsMovable());
  // Columns 1 to 4 hold Store 1 to 4. Taking Store 1 out and dropping it third gives Store 2,
  // Store 3, Store 1, Store 4; its "Aisle 1" cell and its 90 width move with it to column 3.
  header->moveSection(0, 2);  // Store 1 dropped after Store 3
  const std::vector<std::string> heads = {grid->Cells(1, 0), grid->Cells(2, 0), grid->Cells(3, 0), grid->Cells(4, 0)};
  EXPECT_EQ(heads, (std::vector<std::string>{"Store 2", "Store 3", "Store 1", "Store 4"}));
  EXPECT_EQ(grid->Cells(3, 2), "Aisle 1");
  EXPECT_EQ(grid->Cells(1, 2), "Aisle 2");
  EXPECT_EQ(grid->ColWidths(3), 90);
  // After the move the header's visual order matches the logical order again, so section 2 is
  // shown at position 2.
  EXPECT_EQ(header->visualIndex(2), 2) << "the view shows the data's order";
  // Store 2, 3, 1, 4 with the last column moved to the front gives Store 4, 2, 3, 1, so "Aisle 1"
  // ends in column 4.
  header->moveSection(3, 0);  // and back to the front from the end
  EXPECT_EQ(grid->Cells(1, 0), "Store 4");
  EXPECT_EQ(grid->Cells(4, 2), "Aisle 1");
}

TEST_F(ExtraControlsTest, DialogComponentsGoThroughTheDialogService) {
  Load("  object Open1: TOpenDialog\n    Title = 'Choose the Import file.'\n    Filter = 'Text|*.TXT'\n"
       "    Options = [ofFileMustExist, ofHideReadOnly]\n  end\n"
       "  object Save1: TSaveDialog\n    DefaultExt = 'shp'\n    Options = [ofOverwritePrompt, ofPathMustExist]\n  end\n"
       "  object Font1: TFontDialog\n    Options = [fdFixedPitchOnly]\n    Font.Name = 'Courier New'\n  end\n"
       "  object Color1: TColorDialog\n    Color = clRed\n  end\n"
       "  object Print1: TPrintDialog\n    MinPage = 1\n    MaxPage = 9\n  end\n"
       "  object Setup1: TPrinterSetupDialog\n  end\n");
  // The answers are queued in the same order the dialogs run below. At the end the script must
  // report no failures and no unused answers.
  ScriptedDialogs script;
  FontChoice chosen;
  chosen.name = "Courier New";
  chosen.size = 12;
  chosen.bold = true;
  script.ExpectOpenFile(std::string("/tmp/import.txt"))
      .ExpectSaveFile(std::nullopt)
      .ExpectFont(chosen)
      .ExpectColor(0x00FF00)
      .ExpectPrintDialog([](PrintPages& pages) {
        EXPECT_EQ(pages.maxPage, 9);
        pages.allPages = false;
        pages.fromPage = pages.toPage = 4;
        return true;
      })
      .ExpectPrintSetup(true);
  auto* open = form->Find<TOpenDialog>("Open1");
  EXPECT_TRUE(open->FileMustExist);
  EXPECT_TRUE(open->Execute());
  EXPECT_EQ(open->FileName, "/tmp/import.txt");
  EXPECT_FALSE(form->Find<TSaveDialog>("Save1")->Execute());
  auto* font = form->Find<TFontDialog>("Font1");
  EXPECT_TRUE(font->FixedPitchOnly);
  ASSERT_TRUE(font->Execute());
  EXPECT_EQ(font->Font.Size(), 12);
  // FontChoice.bold comes back as the fsBold style.
  EXPECT_EQ(font->Font.Style, fsBold);
  auto* color = form->Find<TColorDialog>("Color1");
  ASSERT_TRUE(color->Execute());
  EXPECT_EQ(color->Color, 0x00FF00);
  auto* print = form->Find<TPrintDialog>("Print1");
  ASSERT_TRUE(print->Execute());
  EXPECT_EQ(print->PrintRange, TPrintRange::prPageNums);
  EXPECT_EQ(print->FromPage, 4);
  EXPECT_TRUE(form->Find<TPrinterSetupDialog>("Setup1")->Execute());
  EXPECT_TRUE(script.Failures().empty());
  EXPECT_EQ(script.Pending(), 0u);
  // Puts the printer's page range back to all pages after the print dialog set page numbers.
  Printer().SetPageRange(TPrintRange::prAllPages);
  // ofAllowMultiSelect stops the load with EFormLayoutError.
  EXPECT_THROW(Load("  object O: TOpenDialog\n    Options = [ofAllowMultiSelect]\n  end\n"), EFormLayoutError);
}

}  // namespace
}  // namespace platform
