// The card chooser driven as a user drives it: the mouse or the arrow keys choose a card,
// OK or Cancel end it, and a 4x6 sheet offers no middle card.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

#include "app/ui/avery_setup.h"
#include "app/ui/print_form_links.h"
#include "platform/testing/ui_testing.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

class AverySetupTest : public ::testing::Test {
 protected:
  // Each test gets a fresh form and fresh links. PaperMode reads the fixture's `mode` at each
  // call, so a test can change `mode` between showings of the same form. SetCardPosition stores
  // the chosen card in `position`.
  void SetUp() override {
    PrintFormLinks() = {};
    PrintFormLinks().PaperMode = [this] { return mode; };
    PrintFormLinks().SetCardPosition = [this](std::uint16_t p) { position = p; };
    form = std::make_unique<TAverySetup>(nullptr);
  }
  // The form is destroyed and pending events run before the links are cleared, so nothing queued
  // can reach a link that captures this fixture after the links are gone.
  void TearDown() override {
    form.reset();
    ProcessPending();
    PrintFormLinks() = {};
  }
  // Runs the chooser modally; `answer` acts while it shows.
  int Run(std::function<void()> answer) {
    // The answer is queued before ShowModal because ShowModal does not return until something
    // closes the form.
    WhenIdle(std::move(answer));
    return form->ShowModal();
  }

  // Card3x5 is the default so that every test starts with all three cards offered.
  recipe::PaperMode mode = recipe::PaperMode::Card3x5;
  std::uint16_t position = 0;
  std::unique_ptr<TAverySetup> form;
};

TEST_F(AverySetupTest, FormHoldsItsControlsAndTexts) {
  EXPECT_EQ(form->Name(), "AverySetup");
  EXPECT_EQ(form->Caption(), "Avery Card Chooser");
  EXPECT_EQ(form->GroupBox1->Caption(), "Which Card?");
  EXPECT_EQ(form->r1->Caption(), "Top");
  EXPECT_EQ(form->r2->Caption(), "Middle");
  EXPECT_EQ(form->r3->Caption(), "Bottom");
  EXPECT_EQ(form->OKBtn->Caption(), "OK");
  EXPECT_TRUE(form->OKBtn->Default());
  EXPECT_EQ(form->OKBtn->ModalResult, mrOk);
  EXPECT_TRUE(form->CancelBtn->Cancel);
  EXPECT_EQ(form->CancelBtn->ModalResult, mrCancel);
  EXPECT_EQ(form->FormBorderStyle, TBorderStyle::bsDialog);
  EXPECT_EQ(form->Position, TPosition::poScreenCenter);
}

TEST_F(AverySetupTest, TheCheckedCardBecomesTheCardPosition) {
  struct Case {
    const char* name;
    recipe::PaperMode mode;
    std::function<void(TAverySetup&)> choose;
    std::uint16_t position;
  };
  // The expected positions count the cards from the top: 1 is top, 2 is middle, 3 is bottom.
  const Case cases[] = {
      {"OK at once: the top card", recipe::PaperMode::Card3x5, [](TAverySetup&) {}, 1},
      {"middle by mouse", recipe::PaperMode::Card3x5, [](TAverySetup& f) { Click(f.r2); }, 2},
      {"bottom by mouse", recipe::PaperMode::Card3x5, [](TAverySetup& f) { Click(f.r3); }, 3},
      {"arrow down once", recipe::PaperMode::Card3x5,
       [](TAverySetup& f) {
         f.r1->SetFocus();
         PressKey(VK_DOWN);
       },
       2},
      // The arrow passes over the hidden middle card of a 4x6 sheet.
      {"arrow down on 4x6", recipe::PaperMode::Card4x6,
       [](TAverySetup& f) {
         f.r1->SetFocus();
         PressKey(VK_DOWN);
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mode = c.mode;
    // Zeroing `position` makes a case that never reaches SetCardPosition fail, instead of passing
    // on the value left by the case before it.
    position = 0;
    EXPECT_EQ(Run([&] {
                c.choose(*form);
                // Return presses OK because OK is the form's default button.
                PressKey(VK_RETURN);
              }),
              mrOk);
    EXPECT_EQ(position, c.position);
  }
}

// Each showing starts at the top card, whatever was chosen last time.
TEST_F(AverySetupTest, ShownAgainItStartsAtTheTopCard) {
  Run([&] {
    Click(form->r3);
    Click(form->OKBtn);
  });
  // The second showing only means something if the first one chose the bottom card, so this stops
  // the test otherwise.
  ASSERT_EQ(position, 3);
  bool topChecked = false;
  EXPECT_EQ(Run([&] {
              topChecked = form->r1->Checked() && !form->r3->Checked();
              PressKey(VK_ESCAPE);
            }),
            mrCancel);
  EXPECT_TRUE(topChecked);
}

TEST_F(AverySetupTest, A4x6SheetOffersOnlyTopAndBottom) {
  // Going from 4x6 to 3x5 and back to 4x6 on the same form checks that each showing sets the
  // middle card's visibility again.
  for (recipe::PaperMode m : {recipe::PaperMode::Card4x6, recipe::PaperMode::Card3x5, recipe::PaperMode::Card4x6}) {
    mode = m;
    bool middleShown = true;
    Run([&] {
      middleShown = form->r2->Visible();
      Click(form->CancelBtn);
    });
    EXPECT_EQ(middleShown, m == recipe::PaperMode::Card3x5);
  }
}

TEST_F(AverySetupTest, CaptureShowsTheChooser) {
  // The form is shown without a modal loop, and pending events are run so it is laid out before
  // the click and the capture.
  form->Show();
  ProcessPending();
  Click(form->r3);
  const std::string path = CaptureToPng(form.get(), "averysetup");
  ASSERT_FALSE(path.empty());
  QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  // The saved image must have the form's own width and height.
  EXPECT_EQ(image.width(), form->Width());
  EXPECT_EQ(image.height(), form->Height());
  form->Hide();
}

}  // namespace
}  // namespace app
