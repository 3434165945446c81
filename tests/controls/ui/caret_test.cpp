// Caret geometry inside a cell, the platform caret a linked caret makes, the caret pair,
// colour pairs and the user mask characters.
#include <gtest/gtest.h>

#include "controls/ui/caret.h"
#include "controls/ui/colors.h"
#include "controls/ui/meter.h"
#include "controls/user_data.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/forms.h"

namespace controls {
namespace {

using namespace platform;

TEST(CaretGeometry, ShapesAndAlignmentsInACell) {
  struct Case {
    TOvcCaretShape shape;
    TOvcCaretAlign align;  // applied after the shape
    int w, h, x, y;
  } cases[] = {
      {TOvcCaretShape::csHalfBlock, TOvcCaretAlign::caBottom, 8, 7, 0, 8},
      {TOvcCaretShape::csBlock, TOvcCaretAlign::caLeft, 8, 15, 0, 0},
      {TOvcCaretShape::csVertLine, TOvcCaretAlign::caLeft, 2, 15, 0, 0},
      {TOvcCaretShape::csVertLine, TOvcCaretAlign::caRight, 2, 15, 6, 0},
      {TOvcCaretShape::csVertLine, TOvcCaretAlign::caCenter, 2, 15, 3, 0},
      {TOvcCaretShape::csHorzLine, TOvcCaretAlign::caBottom, 8, 2, 0, 13},
      {TOvcCaretShape::csHorzLine, TOvcCaretAlign::caTop, 8, 2, 0, 0},
      {TOvcCaretShape::csCustom, TOvcCaretAlign::caCenter, 2, 10, 3, 2},
  };
  for (const Case& c : cases) {
    TOvcSingleCaret caret(nullptr);
    caret.SetCellHeight(15);
    caret.SetCellWidth(8);
    caret.Caret()->SetShape(c.shape);
    caret.Caret()->SetAlign(c.align);
    // Labels each case as shape*10 + align so a failure names its row.
    SCOPED_TRACE(static_cast<int>(c.shape) * 10 + static_cast<int>(c.align));
    EXPECT_EQ(caret.CaretWidth(), c.w);
    EXPECT_EQ(caret.CaretHeight(), c.h);
    EXPECT_EQ(caret.OffsetX(), c.x);
    EXPECT_EQ(caret.OffsetY(), c.y);
  }
}

TEST(CaretGeometry, BitmapShapeTakesThePictureSizeAndItsHotSpot) {
  TOvcSingleCaret caret(nullptr);
  caret.SetCellHeight(15);
  caret.SetCellWidth(8);
  TBitmap picture(6, 9);
  // The picture is set before the shape switches to csBitmap; the caret then takes its 6x9 size
  // from the picture.
  caret.Caret()->SetBitmap(picture);
  caret.Caret()->SetShape(TOvcCaretShape::csBitmap);
  caret.Caret()->SetBitmapHotSpotX(1);
  caret.Caret()->SetBitmapHotSpotY(2);
  EXPECT_EQ(caret.Caret()->CaretWidth(), 6);
  EXPECT_EQ(caret.Caret()->CaretHeight(), 9);
  EXPECT_EQ(caret.CaretWidth(), 6);
  EXPECT_EQ(caret.CaretHeight(), 9);
  EXPECT_EQ(caret.OffsetX(), 0 - 1);            // left, less the hot spot
  EXPECT_EQ(caret.OffsetY(), (15 - 9) / 2 - 2);  // centred, less the hot spot
}

TEST(CaretGeometry, WritesBelowOneAreIgnored) {
  TOvcSingleCaret caret(nullptr);
  caret.Caret()->SetShape(TOvcCaretShape::csCustom);
  caret.Caret()->SetCaretWidth(5);
  caret.Caret()->SetCaretWidth(0);
  caret.Caret()->SetCaretHeight(-3);
  // Widths or heights below 1 are ignored, keeping 5 and 10, and a cell width of 0 leaves the cell
  // width at 10.
  EXPECT_EQ(caret.Caret()->CaretWidth(), 5);
  EXPECT_EQ(caret.Caret()->CaretHeight(), 10);
  caret.SetCellWidth(0);
  EXPECT_EQ(caret.CellWidth(), 10);
}

class LinkedCaretTest : public ::testing::Test {
 protected:
  // The meter gets a parent and a window handle so a caret has a window to link to.
  LinkedCaretTest() {
    new TOvcController(&form);
    owner = new TOvcMeter(&form);
    owner->SetParent(&form);
    owner->HandleNeeded();
  }
  TForm form{nullptr};
  TOvcMeter* owner;
};

TEST_F(LinkedCaretTest, LinkingMakesThePlatformCaretAtPositionPlusOffset) {
  TOvcCaretPair caret(owner);
  caret.SetCellHeight(16);
  caret.SetCellWidth(8);
  caret.SetPosition(2, 40);
  caret.SetVisible(true);
  SetCaretBlinkTime(530);
  caret.Caret()->SetBlinkTime(300);
  caret.SetLinked(true);
  TCaretState s = GetCaretState();
  EXPECT_EQ(s.owner, owner->Handle());
  // Position (2, 40) gives top 2 and left 40; the insert-mode line is 2 wide and as tall as the
  // 16-high cell, so the rect ends at (42, 18).
  EXPECT_EQ(s.rect, Rect(40, 2, 42, 18));  // insert mode: vertical line
  EXPECT_TRUE(s.visible);
  EXPECT_EQ(GetCaretBlinkTime(), 300u);

  caret.SetInsertMode(false);  // overwrite: block, re-created in place
  s = GetCaretState();
  // The overwrite block takes the full cell width of 8, so the right edge moves to 48.
  EXPECT_EQ(s.rect, Rect(40, 2, 48, 18));
  EXPECT_TRUE(s.visible);

  caret.SetPosition(-1, 10);
  // A negative first coordinate moves the platform caret to kOffWindow.
  EXPECT_EQ(GetCaretState().rect.Top, TOvcSingleCaret::kOffWindow);
  caret.SetVisible(false);
  EXPECT_FALSE(GetCaretState().visible);

  caret.SetLinked(false);
  // Unlinking removes the platform caret, so it has no owner.
  EXPECT_EQ(GetCaretState().owner, 0u);
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
}

TEST_F(LinkedCaretTest, NoWindowNoLinkAndSharedShapesLiveWhileReferenced) {
  TForm bare(nullptr);
  auto* windowless = new TOvcMeter(&bare);
  TOvcSingleCaret unlinked(windowless);
  // A meter that has no window handle cannot link.
  unlinked.SetLinked(true);
  EXPECT_FALSE(unlinked.Linked());

  auto* shape = new TOvcCaret;
  shape->AddRef();  // the test's own reference
  {
    TOvcCaretPair a(owner);
    a.SetOvrCaret(shape);
    // Counts run: the test's reference makes 1, the pair's overwrite slot 2, and becoming the
    // current caret 3; destroying the pair releases both of its references.
    EXPECT_EQ(shape->RefCount(), 2);
    a.SetInsertMode(false);
    EXPECT_EQ(a.Caret(), shape);
    EXPECT_EQ(shape->RefCount(), 3);
  }
  EXPECT_EQ(shape->RefCount(), 1);
  shape->Release();
}

TEST(Colors, DefaultsAndChanges) {
  TOvcColors colors(clWindow, clWindowText);
  int changes = 0;
  colors.OnColorChange = [&] { ++changes; };
  // Setting the value already in place fires no change and keeps UseDefault.
  colors.SetBackColor(clWindow);
  EXPECT_TRUE(colors.UseDefault());
  EXPECT_EQ(changes, 0);
  colors.SetBackColor(clRed);
  EXPECT_FALSE(colors.UseDefault());
  colors.SetBackColor(clWindow);  // back to the default value keeps the flag as it was
  EXPECT_FALSE(colors.UseDefault());
  colors.SetTextColor(clBlue);
  colors.SetUseDefault(true);
  EXPECT_EQ(colors.BackColor(), clWindow);
  EXPECT_EQ(colors.TextColor(), clWindowText);
  // Four changes fired: red, back to window, blue and the return to the defaults.
  EXPECT_EQ(changes, 4);
  TOvcColors other(clBlack, clWhite);
  other.Assign(colors);
  EXPECT_EQ(other.BackColor(), clWindow);
}

TEST(UserData, DefaultsAndOtherCharacters) {
  TOvcUserData& d = DefaultUserData();
  // The default set for '1' holds every byte but 0 (255 of 256), '8' includes 255, and '9' is
  // empty.
  EXPECT_FALSE(d.UserCharSet('1').test(0));
  EXPECT_TRUE(d.UserCharSet('8').test(255));
  EXPECT_EQ(d.UserCharSet('1').count(), 255u);
  EXPECT_TRUE(d.UserCharSet('9').none());
  EXPECT_EQ(d.ForceCase('1'), 0);
  EXPECT_EQ(d.ForceCase('9'), 0);
  // By default 241 and 248 substitute to themselves and 65 to 0.
  EXPECT_EQ(d.SubstChar(241), static_cast<char>(241));
  EXPECT_EQ(d.SubstChar(248), static_cast<char>(248));
  EXPECT_EQ(d.SubstChar(65), 0);
  TOvcUserData mine;
  mine.SetForceCase('3', 1);
  mine.SetSubstChar(242, '$');
  EXPECT_EQ(mine.ForceCase('3'), 1);
  EXPECT_EQ(mine.SubstChar(242), '$');
}

}  // namespace
}  // namespace controls
