// The small dialogs and the tip of the day, driven as a user drives them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/program_state.h"
#include "app/tips.h"
#include "app/trace.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/tipsform.h"
#include "controls/ui/meter.h"
#include "platform/testing/ui_testing.h"
#include "tests/app/app_folders.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

class SmallDialogsTest : public ::testing::Test {
 protected:
  testing::AppFolders folders;
};

// Each form is built with a null owner and never shown, so these checks see only the captions,
// modal results and visibility that the form has when it is constructed.
TEST_F(SmallDialogsTest, FormsCarryTheirCaptionsAndControls) {
  TAboutBox about(nullptr);
  EXPECT_EQ(about.Caption(), "About");
  EXPECT_EQ(about.OKButton->Caption(), "OK");
  EXPECT_TRUE(about.OKButton->Default());
  EXPECT_EQ(about.OKButton->ModalResult, mrOk);
  EXPECT_FALSE(about.TotalMem->Visible());
  EXPECT_EQ(about.TotalMem->Caption(), "Total Mem=");
  EXPECT_EQ(about.AvailMem->Caption(), "Avail Mem=");
  THowManyDlg howMany(nullptr);
  EXPECT_EQ(howMany.Caption(), "How Many?");
  EXPECT_EQ(howMany.Title3->Caption(), "or");
  EXPECT_EQ(howMany.Label1->Caption(), "?");
  EXPECT_EQ(howMany.Serving1Button->ModalResult, mrYes);
  EXPECT_EQ(howMany.Serving2Button->ModalResult, mrNo);
  EXPECT_EQ(howMany.CancelBtn->Caption(), "Cancel");
  Tmsgbox box(nullptr);
  EXPECT_EQ(box.Caption(), "Message Box");
  TPrintStatusForm print(nullptr);
  EXPECT_EQ(print.Caption(), "Print Status");
  TStatForm stat(nullptr);
  EXPECT_EQ(stat.Caption(), "Rebuild Status");
  EXPECT_EQ(stat.BitBtn1->Caption(), "Stop");
  EXPECT_EQ(stat.BitBtn1->ModalResult, mrAbort);
  TPictureBox picture(nullptr);
  EXPECT_EQ(picture.Caption(), "Alt+F4 to Close");
}

TEST_F(SmallDialogsTest, AboutBoxServesAsSplashThenAsAboutBox) {
  TAboutBox about(nullptr);
  // ProcessPending lets the splash paint and lay out first; without it, loadmeter->Showing() may
  // not yet be true.
  about.BeginSplash();
  ProcessPending();
  EXPECT_EQ(about.Caption(), "Loading...");
  EXPECT_FALSE(about.OKButton->Visible());
  EXPECT_TRUE(about.loadmeter->Showing());
  about.SetLoadPercent(66);
  EXPECT_EQ(about.loadmeter->Percent(), 66);
  CaptureToPng(&about, "aboutbox_splash");
  // After EndSplash(true) the same form is hidden again, with the About caption and no meter, so
  // it can be reused for ShowModal below.
  about.EndSplash(true);
  EXPECT_EQ(about.Caption(), "About Brimvale");
  EXPECT_FALSE(about.Visible());
  EXPECT_FALSE(about.loadmeter->Visible());
  // Shown on request: the version, the memory lines emptied and shown; Enter is OK.
  WhenIdle([&] {
    EXPECT_EQ(about.Version->Caption(), kVersionText);
    EXPECT_TRUE(about.TotalMem->Visible());
    EXPECT_EQ(about.TotalMem->Caption(), "");
    CaptureToPng(&about, "aboutbox");
    PressKey(VK_RETURN);
  });
  EXPECT_EQ(about.ShowModal(), mrOk);
}

TEST_F(SmallDialogsTest, HowManyAnswersWithTheButtonChosen) {
  THowManyDlg dlg(nullptr);
  dlg.Title1->SetCaption("Shop for how many servings?");
  dlg.Serving1Button->SetCaption("4");
  dlg.Serving2Button->SetCaption("8");
  struct Case {
    std::function<void()> act;
    int result;
  };
  // The same dialog is reopened for every case, and ShowModal returns the ModalResult of whatever
  // closed it. Escape gives mrCancel, and Enter on a focused Serving1Button gives mrYes, as a
  // click would.
  const Case cases[] = {
      {[&] { Click(dlg.Serving1Button); }, mrYes},
      {[&] { Click(dlg.Serving2Button); }, mrNo},
      {[&] { PressKey(VK_ESCAPE); }, mrCancel},
      {[&] { dlg.Serving1Button->SetFocus(); PressKey(VK_RETURN); }, mrYes},
  };
  for (const Case& c : cases) {
    WhenIdle(c.act);
    EXPECT_EQ(dlg.ShowModal(), c.result);
  }
  CaptureToPng(&dlg, "howmany");
}

TEST_F(SmallDialogsTest, PictureBoxTakesThePictureSize) {
  const std::string bmp = folders.Data("dish.bmp");
  {
    // A 3 x 2 24-bit bitmap.
    std::ofstream out(bmp, std::ios::binary);
    const unsigned char header[54] = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0,
                                      0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    // This writes the pixel rows: 3 pixels × 3 bytes is 9 bytes, padded to 12 per row, so 2 rows
    // take 24 bytes.
    out << std::string(24, '\x7F');
  }
  TPictureBox box(nullptr);
  // LoadPicture sizes the client area to the picture and puts the file path in the caption.
  ASSERT_TRUE(box.LoadPicture(bmp));
  EXPECT_EQ(box.ClientWidth(), 3);
  EXPECT_EQ(box.ClientHeight(), 2);
  EXPECT_EQ(box.Caption(), bmp);
  // When the file is absent, LoadPicture returns false instead of throwing.
  EXPECT_FALSE(box.LoadPicture(folders.Data("missing.bmp")));
}

TEST_F(SmallDialogsTest, RebuildStatusShowsProgressAndStops) {
  TStatForm stat(nullptr);
  storage::RebuildProgressView& view = stat.Progress();
  view.Show("Rebuild Information", "BOOK1.RWZ");
  EXPECT_TRUE(stat.Visible());
  EXPECT_EQ(stat.Caption(), "Rebuild Information");
  // pctcomplete is hidden while the view is shown and visible again after Hide.
  EXPECT_FALSE(stat.pctcomplete->Visible());
  view.SetLabels("Key number: 2", "Records read: 40", "Records written: 40");
  EXPECT_EQ(stat.Label2->Caption(), "Records read: 40");
  CaptureToPng(&stat, "statform");
  EXPECT_FALSE(view.StopPressed());
  Click(stat.BitBtn1);
  // The Stop click is only recorded; it is read back through StopPressed.
  EXPECT_TRUE(view.StopPressed());
  view.Hide();
  EXPECT_FALSE(stat.Visible());
  EXPECT_TRUE(stat.pctcomplete->Visible());
  // A new run starts without the old stop.
  view.Show("Rebuild Information", "");
  // Show clears the stop flag left by the earlier run.
  EXPECT_FALSE(view.StopPressed());
  view.Hide();
}

TEST_F(SmallDialogsTest, WindowsShownBeforeTheProgressTakeNoInputWhileItShows) {
  // Work that lets messages run half way through a change (a rebuild) must not be
  // disturbed from another window; the progress window's own Stop still works.
  TStatForm other(nullptr);
  other.Show();
  TStatForm stat(nullptr);
  storage::RebuildProgressView& view = stat.Progress();
  view.Show("Rebuild Information", "USDA.RWZ");
  // While the progress view is shown, this click on the earlier window has no effect. Once Hide is
  // called, the same click sets that window's stop flag.
  Click(other.BitBtn1);
  EXPECT_FALSE(other.Progress().StopPressed());
  Click(stat.BitBtn1);
  EXPECT_TRUE(view.StopPressed());
  view.Hide();
  Click(other.BitBtn1);
  EXPECT_TRUE(other.Progress().StopPressed());
}

TEST_F(SmallDialogsTest, FormsWriteTheirTraceLineWhenDestroyed) {
  ASSERT_TRUE(StartTrace());
  { THowManyDlg dlg(nullptr); }
  { TStatForm stat(nullptr); }
  StopTrace();
  // One line is written per destroyed form, in destruction order, each ending in CRLF.
  EXPECT_EQ(ReadWholeFile(TraceFilePath()), "Destroying HowManyDlg\r\nDestroying StatForm\r\n");
}

class TipsFormTest : public SmallDialogsTest {
 protected:
  // The stream is binary so the encoded bytes, including the non-ASCII \xE9, reach the file
  // without any newline translation.
  void WriteTips() {
    std::ofstream(folders.Data("VELLDICT.TIP"), std::ios::binary)
        << EncodeTipsFile({"Tip one", "Tip two \xE9", "Tip three"});
  }
};

TEST_F(TipsFormTest, NextAndPreviousStepThroughTheTips) {
  WriteTips();
  // Showing starts at the tip numbered TipNumber, here the third and last tip.
  TipNumber = 3;
  Ttips tips(nullptr);
  EXPECT_EQ(tips.Caption(), "Brimvale Tip of the Day");
  WhenIdle([&] {
    EXPECT_EQ(tips.tipmemo->Text(), "Tip three");
    EXPECT_TRUE(tips.Button1->Focused());
    // Button2 steps forward and wraps from the last tip to the first. Button3 steps back and stays
    // at the first tip.
    Click(tips.Button2);
    EXPECT_EQ(tips.tipmemo->Text(), "Tip one");  // wrapped round
    Click(tips.Button2);
    EXPECT_EQ(tips.tipmemo->Text(), "Tip two \xE9");
    Click(tips.Button3);
    EXPECT_EQ(tips.tipmemo->Text(), "Tip one");
    Click(tips.Button3);
    EXPECT_EQ(tips.tipmemo->Text(), "Tip one");  // stays on the first
    CaptureToPng(&tips, "tips");
    Click(tips.showonstart);  // off
    Click(tips.Button1);
  });
  EXPECT_EQ(tips.ShowModal(), mrOk);
  // Clearing showonstart turns Options.TipsOn off. TipNumber ends at 2 after the last tip shown
  // was 1.
  EXPECT_FALSE(Options.TipsOn);
  EXPECT_EQ(TipNumber, 2);
}

TEST_F(TipsFormTest, MissingTipsFileClosesAtOnceAndTurnsTipsOff) {
  // No WriteTips call here, so the tips file is absent and ShowModal returns mrOk without any
  // input.
  Ttips tips(nullptr);
  EXPECT_EQ(tips.ShowModal(), mrOk);
  EXPECT_FALSE(Options.TipsOn);
  EXPECT_EQ(TipNumber, 0);
}

}  // namespace
}  // namespace app
