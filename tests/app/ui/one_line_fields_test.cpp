// A several-line text pasted with Ctrl+V into the one-line fields of real forms: Custom
// Setup's printer string, the mailer's To and Subject, the options' start-up sound. Each
// field takes the text on one line, and the files the forms write (custom.rpt, the
// settings file) keep every line in its place and read back as they were written.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/custom_setup.h"
#include "app/ui/editcfg.h"
#include "app/ui/mailer_link.h"
#include "mail/ui/emailer.h"
#include "platform/base/profile.h"
#include "platform/base/textlines.h"
#include "platform/testing/ui_testing.h"
#include "recipe/report/custom_report_settings.h"
#include "tests/app/app_folders.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

// A paragraph as a user copies it from a document: LF and CR LF line ends, a blank line.
const std::string kPasted = "Preheat the oven to 350.\nMix the flour and the sugar.\r\n\r\nBake until golden;\nit's done.";
// The same text on one line: each line break became one blank.
const std::string kOneLine = "Preheat the oven to 350. Mix the flour and the sugar.  Bake until golden; it's done.";

std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Puts the clipboard's text in place of the field's text as a user does: click, select
// all, Ctrl+V.
void PasteInto(TEdit* field, const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  Click(field);
  field->SelectAll();
  PressKey('V', ssCtrl);
  ProcessPending();
}

// Every line of the settings file is a section header, a key with its value, or blank.
void ExpectWellFormedIni(const std::string& name) {
  const std::string text = FileText(name);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (const std::string& line : SplitTextLines(text)) {
    const bool header = !line.empty() && line.front() == '[' && line.back() == ']';
    EXPECT_TRUE(line.empty() || header || line.find('=') != std::string::npos) << "stray line: " << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
  }
}

class OneLineFieldsTest : public ::testing::Test {
 protected:
  std::string Key(const char* section, const char* key) {
    return GetPrivateProfileString(section, key, "<missing>", kSettingsFile);
  }

  testing::AppFolders folders;
  ScriptedDialogs dialogs;
};

TEST_F(OneLineFieldsTest, CustomSetupWritesItsEightLinesAndReadsThemBack) {
  TCustomSetupDlg setup(nullptr);
  WhenModal<TCustomSetupDlg>([](TCustomSetupDlg& dlg) {
    PasteInto(dlg.SetupEdit, kPasted);
    EXPECT_EQ(dlg.SetupEdit->Text(), kOneLine);
    Click(dlg.OKBtn);
  });
  ASSERT_TRUE(setup.Run(folders.Data()));

  const std::string text = FileText(folders.Data(recipe::kCustomReportFile));
  std::vector<std::string> expected = recipe::DefaultCustomReportLines();
  expected[0] = kOneLine;
  EXPECT_EQ(SplitTextLines(text), expected);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

  // The report reads it without "Illegal LPP" (an unexpected message fails the test).
  const recipe::CustomReportSettings settings = recipe::LoadCustomReportSettings(folders.Data());
  EXPECT_EQ(settings.SetupText, kOneLine);
  EXPECT_EQ(settings.ResetText, "\x1B@");
  EXPECT_EQ(settings.LinesPerPage, 21);
  EXPECT_TRUE(settings.Compact && settings.FormFeedAtEnd && settings.PauseBetweenPages);

  // And the dialog shows what it wrote.
  TCustomSetupDlg again(nullptr);
  WhenModal<TCustomSetupDlg>([](TCustomSetupDlg& dlg) {
    EXPECT_EQ(dlg.SetupEdit->Text(), kOneLine);
    EXPECT_EQ(dlg.ResetEdit->Text(), "\\27@");
    EXPECT_EQ(dlg.LppEdit->Text(), "21");
    EXPECT_TRUE(dlg.CompactCheck->Checked() && dlg.FormFeedEnd->Checked() && dlg.PauseCheck->Checked());
    Click(dlg.CancelBtn);
  });
  EXPECT_FALSE(again.Run(folders.Data()));
}

TEST_F(OneLineFieldsTest, MailToAndSubjectKeepOneLineInTheSettings) {
  TMailerLink link(nullptr, nullptr);
  mail::TEmailer* mailer = link.Form();
  mailer->Show();
  ProcessPending();
  PasteInto(mailer->ToEdit, "cook@example.org;\nbaker@example.org");
  PasteInto(mailer->SubjectEdit, kPasted);
  mailer->Close();
  ProcessPending();

  ExpectWellFormedIni(folders.Ini());
  EXPECT_EQ(Key("Emailer", "KeyTo"), "cook@example.org; baker@example.org");
  EXPECT_EQ(Key("Emailer", "KeySub"), kOneLine);
  EXPECT_EQ(Key("EMailer", "SMTPPort"), "25");  // written after them, still in place

  mailer->Show();
  ProcessPending();
  EXPECT_EQ(mailer->ToEdit->Text(), "cook@example.org; baker@example.org");
  EXPECT_EQ(mailer->SubjectEdit->Text(), kOneLine);
  mailer->Close();
  ProcessPending();
}

TEST_F(OneLineFieldsTest, TheStartUpSoundKeepsItsKey) {
  // The editor's lists and cookbook, so that it shows without asking.
  std::ofstream(folders.Data("BOOK1.RWZ"), std::ios::binary) << "x";
  std::ofstream(folders.Data("VELL16.CAT"), std::ios::binary) << "Soup\r\n";
  std::ofstream(folders.Data("SERVINGS.LST"), std::ios::binary) << "Servings\r\n";
  std::ofstream(folders.Ini(), std::ios::binary) << "[Configuration]\r\nWavfile=chime.wav\r\nTipsOn=0\r\n";
  TEditCfg editor(nullptr);
  editor.LoadConfiguration({});
  WhenIdle([&] {
    PasteInto(editor.wavfile, "/home/cook/sounds/\nbell.wav\n");
    Click(editor.OKBtn);
  });
  ASSERT_TRUE(editor.ShowConfigurationEditor());

  ExpectWellFormedIni(folders.Ini());
  EXPECT_EQ(Key("Configuration", "Wavfile"), "/home/cook/sounds/ bell.wav");
  EXPECT_EQ(Key("Configuration", "TipsOn"), "0");
  TEditCfg reread(nullptr);
  reread.LoadConfiguration({});
  EXPECT_EQ(reread.wavfile->Text(), "/home/cook/sounds/ bell.wav");
}

}  // namespace
}  // namespace app
