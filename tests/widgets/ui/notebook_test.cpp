// The tabbed notebook on a shown form: default pages, tab rows, moving the active row
// next to the pages, vetoes, disabled pages, keyboard, accelerators and mouse switching
// with tabs along the top and down the right side, the focus following into a page, the
// TrueType rule of right-hand tabs, and captures of both orientations.
#include <gtest/gtest.h>

#include "controls/ovc_exceptions.h"
#include "controls/ui/controller.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/recording_canvas.h"
#include "platform/ui/stdctrls.h"
#include "widgets/ui/notebook.h"

namespace widgets {
namespace {

using namespace platform;
using namespace platform::testing;

class NotebookTest : public ::testing::Test {
 protected:
  NotebookTest() {
    form.SetBounds(0, 0, 420, 300);
    new controls::TOvcController(&form);
    nb = new TOvcNotebook(&form);
    nb->SetParent(&form);
    nb->SetBounds(10, 10, 220, 185);
    nb->OnPageChanged = [this](TObject*, int i) { changed.push_back(i); };
    form.Show();
    nb->SetFocus();
    ProcessPending();
  }
  void FivePages() {
    nb->Pages().Assign({"&Alpha", "&Beta", "&Gamma", "&Delta", "&Epsilon"});
    changed.clear();
  }
  TPoint TabCentre(int i) const {
    TRect r = nb->Page(i)->TabRect();
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  TForm form{nullptr};
  TOvcNotebook* nb;
  std::vector<int> changed;
};

TEST_F(NotebookTest, DefaultPagesAndSizes) {
  EXPECT_EQ(nb->PageCount(), 3);
  EXPECT_EQ(nb->Pages().Strings(0), "&First");
  EXPECT_EQ(nb->Pages().Strings(2), "&Third");
  EXPECT_EQ(nb->PageIndex(), 0);
  EXPECT_EQ(nb->ActivePageName(), "&First");
  EXPECT_EQ(nb->TabWidth(), 65);
  EXPECT_EQ(nb->TabHeight(), 20);
  EXPECT_EQ(nb->ActiveTabFont().Name, "Courier New");
  EXPECT_TRUE(nb->Page(0)->Visible());
  EXPECT_FALSE(nb->Page(1)->Visible());
  TOvcNotebook fresh(nullptr);
  EXPECT_EQ(fresh.Width(), 220);
  EXPECT_EQ(fresh.Height(), 185);
}

TEST_F(NotebookTest, TabRowsFromTheRowCountOrFromTheWidth) {
  FivePages();
  nb->SetTabRowCount(2);
  EXPECT_EQ(nb->Rows(), 2);
  EXPECT_EQ(nb->TabsPerRow(), 3);
  nb->SetTabRowCount(0);  // 5 x 65 does not fit in 219: two rows of three
  EXPECT_EQ(nb->Rows(), 2);
  EXPECT_EQ(nb->TabsPerRow(), 3);
  nb->SetBounds(10, 10, 400, 185);  // now all five fit in one row
  EXPECT_EQ(nb->Rows(), 1);
  EXPECT_EQ(nb->TabsPerRow(), 5);
  // Row count with too little room: the tabs get narrower.
  nb->SetBounds(10, 10, 150, 185);
  nb->SetTabRowCount(2);
  EXPECT_LE((nb->Rows() - 1) * nb->TabIndent() + nb->TabsPerRow() * nb->TabWidth(), 149);
}

TEST_F(NotebookTest, SelectingInAnotherRowBringsThatRowToThePages) {
  FivePages();
  EXPECT_EQ(nb->ActiveRow(), 0);
  // The active row is the inner one, next to the pages.
  EXPECT_EQ(nb->Page(0)->TabRect().Top, 20);
  EXPECT_EQ(nb->Page(3)->TabRect().Top, 0);
  nb->SetPageIndex(4);
  EXPECT_EQ(nb->ActiveRow(), 1);
  EXPECT_EQ(nb->Page(4)->TabRect().Top, 20);
  EXPECT_EQ(nb->Page(0)->TabRect().Top, 0);
  EXPECT_EQ(nb->Page(0)->TabRect().Left, 8);  // the outer row is indented
  EXPECT_EQ(changed, (std::vector<int>{4}));
  EXPECT_TRUE(nb->Page(4)->Visible());
  EXPECT_FALSE(nb->Page(0)->Visible());
  EXPECT_EQ(nb->ActivePageName(), "&Epsilon");
  nb->SetActivePageName("&beta");
  EXPECT_EQ(nb->PageIndex(), 1);
}

TEST_F(NotebookTest, RepaintsTwoTabsInARowAndEverythingForAnotherRow) {
  FivePages();
  ProcessPending();
  nb->SetPageIndex(1);  // same row: the old and the new tab, reaching 5 pixels into the page
  TRect expected = UnionRect(nb->Page(0)->TabRect(), nb->Page(1)->TabRect());
  expected.Bottom += 5;
  EXPECT_EQ(GetUpdateRect(nb->Handle()), expected);
  ProcessPending();
  nb->SetPageIndex(3);  // the other row comes next to the pages
  EXPECT_EQ(GetUpdateRect(nb->Handle()), nb->ClientRect());
}

TEST_F(NotebookTest, VetoDisabledPagesAndAllDisabled) {
  FivePages();
  nb->OnPageChange = [](TObject*, int i, bool& allow) { allow = i != 2; };
  nb->SetPageIndex(2);
  EXPECT_EQ(nb->PageIndex(), 0);
  EXPECT_TRUE(nb->Page(0)->Visible());
  EXPECT_TRUE(changed.empty());
  nb->OnPageChange = nullptr;
  nb->Page(1)->SetPageEnabled(false);
  EXPECT_THROW(nb->SetPageIndex(1), controls::EInvalidPageIndex);
  EXPECT_THROW(nb->SetPageIndex(9), controls::EInvalidPageIndex);
  PressKey(VK_RIGHT);  // skips the disabled page
  EXPECT_EQ(nb->PageIndex(), 2);
  for (int i = 0; i < nb->PageCount(); ++i) nb->Page(i)->SetPageEnabled(false);
  nb->Pages().Assign({"&Alpha", "&Beta", "&Gamma", "&Delta", "&Epsilon"});
  EXPECT_EQ(nb->PageIndex(), -1);
  for (int i = 0; i < nb->PageCount(); ++i) EXPECT_FALSE(nb->Page(i)->Visible()) << i;
  // A disabled caption is embossed: the highlight colour one pixel off, then the shadow.
  TRecordingCanvas rec;
  nb->PaintTo(rec, nb->ClientRect());
  auto texts = rec.CallsStartingWith("TextOut");
  ASSERT_GE(texts.size(), 2u);
  EXPECT_NE(texts[0].find("#FFFFFF"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("#808080"), std::string::npos) << texts[1];
}

TEST_F(NotebookTest, KeysAcceleratorsAndMouseAlongTheTop) {
  PressKey(VK_RIGHT);
  EXPECT_EQ(nb->PageIndex(), 1);
  PressKey(VK_RIGHT);
  PressKey(VK_RIGHT);  // wraps round
  EXPECT_EQ(nb->PageIndex(), 0);
  PressKey(VK_LEFT);
  EXPECT_EQ(nb->PageIndex(), 2);
  PressKey(VK_HOME);
  EXPECT_EQ(nb->PageIndex(), 0);
  PressKey(VK_END);
  EXPECT_EQ(nb->PageIndex(), 2);
  PressKey('S', ssAlt);  // "&Second"
  EXPECT_EQ(nb->PageIndex(), 1);
  EXPECT_TRUE(nb->Perform(CM_DIALOGCHAR, 'f', 0) != 0);
  EXPECT_EQ(nb->PageIndex(), 0);
  std::vector<int> clicks;
  nb->OnTabClick = [&](TObject*, int i) { clicks.push_back(i); };
  TPoint p = TabCentre(2);
  Click(nb, p.X, p.Y);
  EXPECT_EQ(nb->PageIndex(), 2);
  p = TabCentre(2);
  Click(nb, p.X, p.Y);  // the active tab: the click is told, nothing changes
  EXPECT_EQ(clicks, (std::vector<int>{2, 2}));
  EXPECT_EQ(changed.back(), 2);
}

TEST_F(NotebookTest, FocusFollowsIntoTheNewPage) {
  auto* first = new TEdit(&form);
  first->SetParent(nb->Page(0));
  auto* second = new TEdit(&form);
  second->SetParent(nb->Page(1));
  first->SetFocus();
  ProcessPending();
  ASSERT_TRUE(first->Focused());
  nb->SetPageIndex(1);
  ProcessPending();
  EXPECT_TRUE(second->Focused());
  // A child is placed in the page's client area.
  EXPECT_EQ(nb->Page(1)->Left(), nb->PageBounds().Left);
}

TEST_F(NotebookTest, TabsDownTheRightSide) {
  TFont f = nb->Font();
  ASSERT_EQ(f.Name, "MS Sans Serif");
  EXPECT_THROW(nb->SetTabOrientation(TTabOrientation::toRight), controls::EInvalidTabFont);
  EXPECT_EQ(nb->Font().Name, "Courier New");
  EXPECT_EQ(nb->TabOrientation(), TTabOrientation::toRight);
  // Tabs stand along the right edge, one under the other; keys go down and up.
  const TRect r0 = nb->Page(0)->TabRect(), r1 = nb->Page(1)->TabRect();
  EXPECT_EQ(nb->Rows(), 2);  // three tabs do not fit down 184 pixels
  EXPECT_EQ(r0.Right, nb->Width() - nb->TabHeight());  // the active row is the inner one
  EXPECT_EQ(r1.Top, r0.Bottom);
  EXPECT_EQ(r0.Width(), nb->TabHeight());
  EXPECT_LT(nb->PageBounds().Right, r0.Left + 4);
  PressKey(VK_DOWN);
  EXPECT_EQ(nb->PageIndex(), 1);
  PressKey(VK_UP);
  PressKey(VK_UP);
  EXPECT_EQ(nb->PageIndex(), 2);
  TPoint p = TabCentre(0);
  Click(nb, p.X, p.Y);
  EXPECT_EQ(nb->PageIndex(), 0);
  EXPECT_FALSE(CaptureToPng(&form, "notebook_right").empty());
}

TEST_F(NotebookTest, OwnerDrawnTabsAreLeftToTheOwner) {
  std::vector<std::string> drawn;
  nb->OnDrawTab = [&](TObject*, int index, const std::string& title, const TRect&, bool enabled, bool active) {
    drawn.push_back(title + (enabled ? "" : " disabled") + (active ? " active" : ""));
    return index == 1;  // the owner draws the second tab only
  };
  nb->Page(2)->SetPageEnabled(false);
  TRecordingCanvas rec;
  nb->PaintTo(rec, nb->ClientRect());
  EXPECT_EQ(drawn, (std::vector<std::string>{"&First active", "&Second", "&Third disabled"}));
  std::string texts;
  for (const auto& c : rec.CallsStartingWith("TextOut")) texts += c;
  EXPECT_EQ(texts.find("Second"), std::string::npos);
  EXPECT_NE(texts.find("First"), std::string::npos);
}

TEST_F(NotebookTest, CaptureAlongTheTopWithTwoRows) {
  FivePages();
  nb->Page(3)->SetPageEnabled(false);
  nb->SetShadowedText(true);
  nb->SetPageIndex(4);
  PressKey(VK_LEFT);
  EXPECT_EQ(nb->PageIndex(), 2);
  EXPECT_FALSE(CaptureToPng(&form, "notebook_top").empty());
}

}  // namespace
}  // namespace widgets
