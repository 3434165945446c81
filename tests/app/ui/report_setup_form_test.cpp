// The report setup form over a recording printer: what the printer offers shows in the
// controls, OK hands copies, collation and duplex on and asks for the output file; the
// file choices are refused where a printout cannot go to a file.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/print_flags.h"
#include "app/ui/print_form_links.h"
#include "app/ui/report_setup_form.h"
#include "platform/testing/ui_testing.h"
#include "reports/report_filer.h"
#include "tests/reports/report_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using reports::TRecordingPrinterSetup;
using reports::testing::RecordingDevice;

// Clicks a check box or radio button on its box, as a user aims.
void ClickBox(TControl* box) { Click(box, 6, box->Height() / 2); }

// Clears the global output choices, so that paper output and an empty file name are the starting
// point. SetUp and TearDown both call it, so a failed test leaves no file choice behind for the
// next one.
void ResetFlags() {
  RtfOutput = HtmlOutput = false;
  OutputFileName.clear();
}

class ReportSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFlags();
    // The links are emptied first and then wired to lambdas that capture this fixture. The form
    // reads mode and editorPrinting through them each time it is shown, so a test can change those
    // fields between two showings of the same form.
    PrintFormLinks() = {};
    PrintFormLinks().PaperMode = [this] { return mode; };
    PrintFormLinks().EditorPrinting = [this] { return editorPrinting; };
    PrintFormLinks().RptCreate = &rptCreate;
  }
  void TearDown() override {
    // The form goes first, then queued events run while the links and their lambdas over this
    // fixture still exist, and only then are the links emptied.
    form.reset();
    ProcessPending();
    PrintFormLinks() = {};
    ResetFlags();
  }
  void Make(TRecordingPrinterSetup setup = {}) {
    // The old form is dropped before its device, and the new device is built before the new form,
    // so a form never outlives the device it was made over.
    form.reset();
    device.reset();
    device = std::make_unique<RecordingDevice>(setup);
    form = std::make_unique<TJMSetupF>(nullptr);
  }
  // Queues answer to run once the modal loop is idle and returns the modal result. The answer must
  // close the form, or ShowModal never returns.
  int Run(std::function<void()> answer) {
    WhenIdle(std::move(answer));
    return form->ShowModal();
  }
  // Replaces the copies as the user does: focus by its accelerator, type.
  void TypeCopies(const std::string& text) {
    PressKey('C', ssAlt);
    form->CopiesED->SelectAll();
    TypeText(text);
  }

  recipe::PaperMode mode = recipe::PaperMode::Page;
  bool editorPrinting = false;
  reports::TReportFiler rptCreate{nullptr};
  std::unique_ptr<RecordingDevice> device;
  std::unique_ptr<TJMSetupF> form;
};

TEST_F(ReportSetupTest, FormHoldsItsControlsAndTexts) {
  Make();
  EXPECT_EQ(form->Name(), "JMSetupF");
  EXPECT_EQ(form->Caption(), "Brimvale Report Setup");
  EXPECT_EQ(form->Label1->Caption(),
            "NOTE: If options are disabled it means the currently selected printer doesn't support it.");
  EXPECT_EQ(form->OKBB->Caption(), "   OK   ");
  EXPECT_TRUE(form->OKBB->Default());
  EXPECT_TRUE(form->CancelBB->Cancel);
  EXPECT_EQ(form->SetupBB->Caption(), "&Setup");
  EXPECT_EQ(form->GroupBox1->Caption(), "Selected Printer");
  EXPECT_EQ(form->PrinterLabel->Caption(), "(none)");
  EXPECT_EQ(form->GroupBox2->Caption(), "Options");
  EXPECT_EQ(form->CopiesLabel->Caption(), "&Copies");
  EXPECT_EQ(form->CopiesLabel->FocusControl, form->CopiesED);
  EXPECT_EQ(form->CollateCK->Caption(), "C&ollate");
  EXPECT_EQ(form->DuplexCK->Caption(), "&Duplex");
  EXPECT_EQ(form->rtf->Caption(), "Output Rich Text Format File");
  EXPECT_EQ(form->html->Caption(), "Ouput HTML File");
  EXPECT_EQ(form->normal->Caption(), "Output Paper Copy");
  EXPECT_TRUE(form->normal->Checked());
  EXPECT_EQ(form->outputrtf->DefaultExt, "rtf");
  EXPECT_EQ(form->outputrtf->Filter, "Rich Text Format|*.rtf");
  EXPECT_TRUE(form->outputrtf->OverwritePrompt);
  EXPECT_EQ(form->outputhtml->DefaultExt, "htm");
  EXPECT_EQ(form->outputhtml->Filter, "Hypertext Markup Language|*.htm");
  EXPECT_TRUE(form->outputhtml->OverwritePrompt);
}

// Only what the selected printer supports can be changed.
TEST_F(ReportSetupTest, ControlsFollowWhatThePrinterOffers) {
  struct Case {
    const char* name;
    int maxCopies;
    bool collate, duplex;
  };
  // In "copies only", 5 copies enables the copies edit while collate and duplex stay disabled. In
  // the second case, 1 copy disables the copies edit and its label as well.
  const Case cases[] = {{"everything", 99, true, true}, {"one copy, no collation, simplex", 1, false, false},
                        {"copies only", 5, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingPrinterSetup setup;
    setup.MaxCopies = c.maxCopies;
    setup.Collate = c.collate;
    setup.Duplex = c.duplex;
    Make(setup);
    Run([&] {
      EXPECT_EQ(form->PrinterLabel->Caption(), "Recorder on MEMORY:");
      EXPECT_EQ(form->CopiesED->Enabled(), c.maxCopies > 1);
      EXPECT_EQ(form->CopiesLabel->Enabled(), c.maxCopies > 1);
      EXPECT_EQ(form->CopiesED->Text(), "1");
      EXPECT_EQ(form->CollateCK->Enabled(), c.collate);
      EXPECT_EQ(form->DuplexCK->Enabled(), c.duplex);
      EXPECT_FALSE(form->DuplexCK->Checked());
      Click(form->CancelBB);
    });
  }
}

TEST_F(ReportSetupTest, OkHandsCopiesCollationAndDuplexOn) {
  struct Case {
    const char* typed;
    int copies;
    int deviceCopies;  // the device takes fewer than its most only
  };
  // Text that is no number is one copy; more than the printer makes is its most.
  const Case cases[] = {{"3", 3, 3}, {" 2 ", 2, 2}, {"x", 1, 1}, {"0", 1, 1}, {"500", 99, 1}};
  // One form is shared by every case. Each case's second showing therefore sees what the first
  // showing left on the device, and the next case starts from that.
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Run([&] {
                TypeCopies(c.typed);
                ClickBox(form->CollateCK);
                PressKey('D', ssAlt);  // the duplex box by its accelerator
                // Waits until the accelerator has actually checked the duplex box before pressing
                // Return, so OK reads the box after the change.
                EXPECT_TRUE(RunLoopUntil([&] { return form->DuplexCK->Checked(); }));
                PressKey(VK_RETURN);
              }),
              mrOk);
    // With "500" the filer gets 99, which is the printer's most, while the device copy count stays
    // 1. With "x" or "0" both become 1.
    EXPECT_EQ(rptCreate.Copies(), c.copies);
    EXPECT_EQ(reports::RPDev().Copies(), c.deviceCopies);
    EXPECT_TRUE(reports::RPDev().Collate());
    EXPECT_NE(reports::RPDev().Duplex(), 0);
    EXPECT_FALSE(RtfOutput || HtmlOutput);
    // Shown again, the form shows the printer as now set; clearing both boxes undoes it.
    Run([&] {
      EXPECT_EQ(form->CopiesED->Text(), std::to_string(c.deviceCopies));
      EXPECT_TRUE(form->CollateCK->Checked());
      EXPECT_TRUE(form->DuplexCK->Checked());
      // A second click clears each box, so this OK must turn collation off and set duplex back to
      // 0.
      ClickBox(form->CollateCK);
      ClickBox(form->DuplexCK);
      Click(form->OKBB);
    });
    EXPECT_FALSE(reports::RPDev().Collate());
    EXPECT_EQ(reports::RPDev().Duplex(), 0);
  }
}

TEST_F(ReportSetupTest, FileOutputAsksForTheFileAndCancellingMeansPaper) {
  struct Case {
    const char* name;
    std::function<TRadioButton*(TJMSetupF&)> choice;
    std::optional<std::string> answer;
    bool rtf, html;
    const char* dialog;
  };
  const Case cases[] = {
      {"RTF", [](TJMSetupF& f) { return f.rtf; }, "/home/cook/book.rtf", true, false, "save Rich Text Format|*.rtf"},
      {"HTML", [](TJMSetupF& f) { return f.html; }, "/home/cook/site/index.htm", false, true,
       "save Hypertext Markup Language|*.htm"},
      {"RTF cancelled", [](TJMSetupF& f) { return f.rtf; }, std::nullopt, false, false, "save Rich Text Format|*.rtf"},
      {"HTML cancelled", [](TJMSetupF& f) { return f.html; }, std::nullopt, false, false,
       "save Hypertext Markup Language|*.htm"},
  };
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFlags();
    OutputFileName = "before";
    // Pending 0 means the one scripted save answer was used. Shown holds the title and filter of
    // each save dialog that opened, so exactly one dialog must have appeared.
    ScriptedDialogs script;
    script.ExpectSaveFile(c.answer);
    EXPECT_EQ(Run([&] {
                // choice picks the radio button from the live form, since the cases are built
                // before any form exists.
                ClickBox(c.choice(*form));
                Click(form->OKBB);
              }),
              mrOk);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(script.Shown(), std::vector<std::string>{c.dialog});
    EXPECT_EQ(RtfOutput, c.rtf);
    EXPECT_EQ(HtmlOutput, c.html);
    EXPECT_EQ(OutputFileName, c.answer.value_or("before"));
    // The next showing starts from the choice that stands.
    Run([&] {
      EXPECT_EQ(form->rtf->Checked(), c.rtf);
      EXPECT_EQ(form->html->Checked(), c.html);
      EXPECT_EQ(form->normal->Checked(), !c.rtf && !c.html);
      Click(form->CancelBB);
    });
  }
}

TEST_F(ReportSetupTest, FileChoicesAreRefusedWhereThePrintoutCannotGoToAFile) {
  struct Case {
    const char* name;
    recipe::PaperMode mode;
    bool editor, filesAllowed;
    bool rtfEnabled, htmlEnabled;
  };
  const Case cases[] = {
      {"page", recipe::PaperMode::Page, false, true, true, true},
      {"3x5 cards", recipe::PaperMode::Card3x5, false, true, true, false},
      {"4x6 cards", recipe::PaperMode::Card4x6, false, true, true, false},
      {"editor's printout", recipe::PaperMode::Page, true, true, true, false},
      {"paper only", recipe::PaperMode::Page, false, false, false, false},
  };
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These take effect at the next showing, because the form reads them through the links.
    mode = c.mode;
    editorPrinting = c.editor;
    // Passing false disables both file choices, as in "paper only".
    form->SetFileOutputAllowed(c.filesAllowed);
    // For "3x5 cards", RTF stays enabled but HTML is disabled, so the form drops the stored HTML
    // choice and checks paper instead. For "page", the HTML choice stands.
    HtmlOutput = true;  // chosen last time, now refused where HTML cannot be made
    Run([&] {
      EXPECT_EQ(form->rtf->Enabled(), c.rtfEnabled);
      EXPECT_EQ(form->html->Enabled(), c.htmlEnabled);
      EXPECT_EQ(form->html->Checked(), c.htmlEnabled);
      EXPECT_EQ(form->normal->Checked(), !c.htmlEnabled);
      Click(form->CancelBB);
    });
  }
}

// A print service whose setup dialog picks the second printer, which makes one copy only.
class SwitchingService : public reports::TRecordingPrintService {
 public:
  using TRecordingPrintService::TRecordingPrintService;
  // Stands in for a user who picks the first of Others. It lowers the recording setup to one copy
  // and no collation, and returns true as if the dialog was confirmed.
  bool SetupDialog(reports::TRPPrinterInfo& printer, reports::TRPDevMode&) override {
    printer = Setup().Others.at(0);
    Setup().MaxCopies = 1;
    Setup().Collate = false;
    return true;
  }
};

TEST_F(ReportSetupTest, SetupButtonShowsTheNewlyChosenPrinter) {
  TRecordingPrinterSetup setup;
  setup.Others = {{"Kitchen", "Laser", "usb://kitchen"}};
  // The factory copies setup, and ResetRPDev makes the report device again from the switching
  // service.
  reports::SetPrintServiceFactory([setup] { return std::make_unique<SwitchingService>(setup); });
  reports::ResetRPDev();
  // The form is built directly rather than by Make, so no RecordingDevice replaces the device made
  // from the factory.
  form = std::make_unique<TJMSetupF>(nullptr);
  Run([&] {
    EXPECT_EQ(form->PrinterLabel->Caption(), "Recorder on MEMORY:");
    EXPECT_TRUE(form->CopiesED->Enabled());
    PressKey('S', ssAlt);
    // Waits for the caption to change, because the setup dialog's result reaches the form through
    // the event loop.
    RunLoopUntil([&] { return form->PrinterLabel->Caption() != "Recorder on MEMORY:"; });
    EXPECT_EQ(form->PrinterLabel->Caption(), "Kitchen on usb://kitchen");
    EXPECT_FALSE(form->CopiesED->Enabled());
    EXPECT_FALSE(form->CollateCK->Enabled());
    Click(form->CancelBB);
  });
  // The form is released before the device is reset, and the factory is cleared so that later
  // tests make their devices the default way.
  form.reset();
  reports::ResetRPDev();
  reports::SetPrintServiceFactory(nullptr);
}

TEST_F(ReportSetupTest, CaptureShowsTheForm) {
  Make();
  form->Show();
  // Lets the shown form handle pending events before it is captured.
  ProcessPending();
  const std::string path = CaptureToPng(form.get(), "jmsetupf");
  ASSERT_FALSE(path.empty());
  QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  // The PNG must be exactly the size of the form, with no frame added or clipped off.
  EXPECT_EQ(image.width(), form->Width());
  EXPECT_EQ(image.height(), form->Height());
  form->Hide();
}

}  // namespace
}  // namespace app
