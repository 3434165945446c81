// The Qt dialog service: filters, and message and input boxes answered by a person
// (here a script that clicks in the dialog).
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "platform/testing/ui_testing.h"
#include "platform/ui/dialogs_qt.h"
#include "platform/ui/printer.h"

namespace platform {
namespace {

using namespace platform::testing;

// Each "description|patterns" pair becomes "description (patterns)" with semicolons turned into
// spaces, and several pairs are joined with ";;".
TEST(QtDialogs, FileFiltersBecomeQtNameFilters) {
  EXPECT_EQ(QtNameFilters("Cookbooks|*.RWZ;*.ZIP"), "Cookbooks (*.RWZ *.ZIP)");
  EXPECT_EQ(QtNameFilters("Text files|*.txt|All files|*.*"), "Text files (*.txt);;All files (*.*)");
}

class QtDialogsTest : public ::testing::Test {
 protected:
  // The Qt dialog service is installed as the program's dialog service for each test, and the one
  // in place before is put back afterwards.
  void SetUp() override {
    previous = &Dialogs();
    SetDialogService(&qt);
  }
  void TearDown() override { SetDialogService(previous); }
  QtDialogs qt;
  DialogService* previous = nullptr;
};

TEST_F(QtDialogsTest, MessageBoxAnswersTheButtonChosen) {
  std::string shownText;
  // The script runs once the dialog's own loop is idle, so it finds the box as the active modal
  // widget, and its click on No ends MessageBox.
  WhenIdle([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shownText = box->text().toStdString();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(qt.MessageBox("Discard the changes you've made?", "Brimvale", MessageKind::Confirmation, MessageButtons::YesNo),
            DialogResult::No);
  EXPECT_EQ(shownText, "Discard the changes you've made?");
}

// CR breaks a message's lines as LF does, also before the first line: the question whether
// to make a cookbook starts with an empty line.
TEST_F(QtDialogsTest, MessageLinesBreakAtCarriageReturns) {
  // Shows a message box and answers the text Qt was given, along with the height the label asks
  // for, so lines can be counted by height.
  const auto shown = [this](const std::string& text) {
    std::pair<std::string, int> seen;
    WhenIdle([&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      auto* label = box->findChild<QLabel*>("qt_msgbox_label");
      ASSERT_NE(label, nullptr);
      seen = {box->text().toStdString(), label->sizeHint().height()};
      box->button(QMessageBox::Ok)->click();
    });
    qt.MessageBox(text, "Brimvale", MessageKind::Information, MessageButtons::OK);
    return seen;
  };
  const auto [twoLines, twoHigh] = shown("Create a new BOOK1.RWZ\n cookbook?");
  // The leading CR becomes a leading newline, which adds a line and makes the label taller.
  const auto [threeLines, threeHigh] = shown("\rCreate a new BOOK1.RWZ\n cookbook?");
  EXPECT_EQ(threeLines, "\nCreate a new BOOK1.RWZ\n cookbook?");
  EXPECT_GT(threeHigh, twoHigh);
  // CR LF counts as one break and a lone CR as another.
  EXPECT_EQ(shown("Unable to open.\r\nPick another?\rYes or no").first, "Unable to open.\nPick another?\nYes or no");
}

TEST_F(QtDialogsTest, InputBoxGivesTheTextOrNothing) {
  WhenIdle([] {
    auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    // The one-byte default text passed in appears in the dialog as the matching UTF-8 text, and
    // the accepted UTF-8 text comes back converted to one-byte form.
    EXPECT_EQ(d->textValue().toStdString(), "Cr\xC3\xA8me");
    d->setTextValue(QString::fromUtf8("Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e"));
    d->accept();
  });
  EXPECT_EQ(qt.InputBox("Rename", "New name:", "Cr\xE8me"), std::optional<std::string>("Cr\xE8me br\xFBl\xE9" "e"));
  // A rejected dialog gives nullopt rather than an empty string.
  WhenIdle([] { qobject_cast<QInputDialog*>(QApplication::activeModalWidget())->reject(); });
  EXPECT_EQ(qt.InputBox("Rename", "New name:", ""), std::nullopt);
}

TEST_F(QtDialogsTest, PrintSetupShowsAndSetsTheProgramsPrinter) {
  std::string path = std::string(BRIMVALE_BINARY_DIR) + "/captures/print_setup.pdf";
  ASSERT_TRUE(Printer().SetPrinterName(TPrinter::kPdfPrinter));
  Printer().SetPdfFile(path);
  Printer().SetOrientation(TPrinterOrientation::poLandscape);
  bool landscapeShown = false;
  std::string fileShown;
  WhenIdle([&] {
    auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    landscapeShown = d->printer()->pageLayout().orientation() == QPageLayout::Landscape;
    fileShown = d->printer()->outputFileName().toStdString();
    d->reject();
  });
  // The dialog shows the program printer's orientation and PDF file; cancelling it returns false
  // and leaves the printer's settings as they were.
  EXPECT_FALSE(qt.PrintSetup());
  EXPECT_TRUE(landscapeShown);
  EXPECT_EQ(fileShown, path);
  EXPECT_EQ(Printer().Orientation(), TPrinterOrientation::poLandscape);
  // The person turns the page and confirms: printing uses the choice.
  std::string other = std::string(BRIMVALE_BINARY_DIR) + "/captures/print_setup_2.pdf";
  WhenIdle([&] {
    auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->printer()->setPageOrientation(QPageLayout::Portrait);
    auto* file = d->findChild<QLineEdit*>("filename");  // the dialog's output file field
    ASSERT_NE(file, nullptr);
    file->setText(QString::fromStdString(other));
    d->accept();
  });
  // Accepting the dialog copies its orientation and output file back to the program's printer, and
  // the printer stays the PDF printer.
  EXPECT_TRUE(qt.PrintSetup());
  EXPECT_EQ(Printer().PrinterName(), TPrinter::kPdfPrinter);
  EXPECT_EQ(Printer().Orientation(), TPrinterOrientation::poPortrait);
  EXPECT_EQ(Printer().PdfFile(), other);
}

}  // namespace
}  // namespace platform
