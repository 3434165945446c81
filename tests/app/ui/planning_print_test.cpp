// The shopping list printed through the report system, from the manager's own buttons: the
// preview records the list with the report status window and shows it in the program's
// previewer; its Print brings up the report setup form (paper only: no RTF or HTML), and
// OK prints with the status window up, onto "Print to PDF" where the person names the
// file. The list's Print button goes through the setup form too; its Cancel prints nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/planning_links.h"
#include "app/print_flags.h"
#include "app/ui/planning_report.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/report_preview_form.h"
#include "app/ui/report_setup_form.h"
#include "app/ui/shoplist.h"
#include "app/ui/small_dialogs.h"
#include "platform/testing/ui_testing.h"
#include "reports/device.h"
#include "reports/platform_print_service.h"
#include "reports/ui/report_status_form.h"
#include "tests/app/app_folders.h"
#include "tests/reports/pdf_tools.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

// Scripted answers that also note whether the report status window is up when the PDF
// file is asked for (the pages are being printed then).
class StatusWatchingDialogs : public ScriptedDialogs {
 public:
  bool statusUp = false;
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override {
    for (TForm* form : Screen().Forms())
      if (dynamic_cast<reports::TRPStatusForm*>(form) != nullptr && form->Visible()) statusUp = true;
    return ScriptedDialogs::SaveFile(options);
  }
};

class PlanningPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program.HowManyDlg = std::make_unique<THowManyDlg>(nullptr);
    CreateShoppingForms(program);
    CreatePrintForms(program);
    PlanningPreview() = ShowInProgramPreview;
    form = ShopLstDlg;
    ASSERT_NE(form, nullptr);
    reports::InstallPlatformPrintService();
    reports::ResetRPDev();
    ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  }
  void TearDown() override {
    PlanningPreview() = nullptr;
    program.Finish();
    ProcessPending();
    reports::ResetRPDev();
  }
  // Shows the manager with a list and runs `whileShown` inside its modal loop.
  void ShowWith(std::function<void()> whileShown) {
    WhenModal<TShopLstDlg>([&](TShopLstDlg&) {
      form->DstList->Lines().Clear();
      for (const char* line : {"    Store (1) - Grand Mart", "Aisle 7-Flour; 2 Cups", "Aisle 12-Milk; 1 Cup"})
        form->DstList->Lines().Add(line);
      form->ListChanged = false;
      whileShown();
      Click(form->OKBtn);
    });
    Planning().ShowShoppingList("Pancakes", {});
  }

  testing::AppFolders folders;
  StatusWatchingDialogs dialogs;
  Program program;
  TShopLstDlg* form = nullptr;
};

TEST_F(PlanningPrintTest, TheListPrintsThroughTheReportSystemsWindows) {
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  const std::string pdf = folders.Data("shopping.pdf");
  dialogs.ExpectSaveFile(pdf);
  std::string pageLabel;
  bool setupShown = false, fileChoices = true;
  ShowWith([&] {
    // Preview, then Print there: the setup form, then the printer.
    WhenModal<TJMPreviewForm>([&](TJMPreviewForm& preview) {
      pageLabel = preview.PageLabel->Caption();
      WhenModal<TJMSetupF>([&](TJMSetupF& setup) {
        setupShown = true;
        fileChoices = setup.rtf->Enabled() || setup.html->Enabled();
        Click(setup.OKBB);
      });
      Click(preview.SBPrint);
    });
    Click(form->PrintButton);
    // The list's own Print: the setup form's Cancel prints nothing.
    WhenModal<TJMSetupF>([](TJMSetupF& setup) { Click(setup.CancelBB); });
    Click(form->BitBtn1);
  });
  EXPECT_EQ(pageLabel, "Page 1 of 1");
  EXPECT_TRUE(setupShown);
  EXPECT_FALSE(fileChoices) << "a shopping list is printed on paper only";
  EXPECT_TRUE(dialogs.statusUp) << "the report status window shows while the pages print";
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
  EXPECT_FALSE(RtfOutput || HtmlOutput);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string text = reports::testing::PdfText(pdf);
  EXPECT_NE(text.find("Brimvale Shopping List"), std::string::npos) << text;
  EXPECT_NE(text.find("____ Aisle 7-Flour; 2 Cups"), std::string::npos) << text;
}

}  // namespace
}  // namespace app
