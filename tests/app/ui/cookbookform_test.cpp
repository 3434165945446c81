// The cookbook information dialog driven as a user drives it: opened over a cookbook
// with or without its information file, typed into, and confirmed with OK.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/cookbookform.h"
#include "controls/ui/controller.h"
#include "controls/ui/picture_field.h"
#include "platform/testing/ui_testing.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/storage/engine/test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using storage::testing::ReadWholeFile;
using storage::testing::ScratchDir;
using storage::testing::WriteWholeFile;

// Each char is copied to a byte as is, so accented bytes such as \xE8 pass through with no
// encoding change.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Only the folder's direct entries are listed, sorted by name so that a comparison does not depend
// on the directory's iteration order.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class CookbookFormTest : public ::testing::Test {
 protected:
  // The path is set before the form is made, and the shared cookbook state is reset first so that
  // nothing from an earlier test leaks in.
  void SetUp() override {
    storage::ResetCookbookState();
    UseBook("BOOK1.RWZ");
    form = std::make_unique<Tcookbookform>(nullptr);
  }
  // The form goes before pending events are processed, then the shared state is reset for the next
  // test.
  void TearDown() override {
    form.reset();
    ProcessPending();
    storage::ResetCookbookState();
  }
  // Only the book's path changes; the information file sits beside it with the extension IX2
  // (BOOK1.RWZ gives BOOK1.IX2, RECIPES gives RECIPES.IX2).
  void UseBook(const std::string& name) { storage::CookbookPath = dir.File(name); }
  // Processing pending events lets the loading on show and the focus settle before anything is
  // checked.
  void Open() {
    form->Show();
    ProcessPending();
  }
  // Replaces the heading as the user does: focus, select everything, type.
  void TypeHeading(const std::string& text) {
    form->cat2->SetFocus();
    form->cat2->SelectAll();
    // Delete clears the selection first, so an empty `text` leaves the heading empty rather than
    // unchanged.
    PressKey(VK_DELETE);
    TypeText(text);
  }
  // Types into the notes; "\r" is the Enter key.
  void TypeNotes(const std::string& text) {
    form->Memo1->SetFocus();
    size_t start = 0;
    // "From Gran\rSecond line" types "From Gran", presses Enter, then types the rest at the end.
    for (size_t end; (end = text.find('\r', start)) != std::string::npos; start = end + 1) {
      TypeText(text.substr(start, end - start));
      PressKey(VK_RETURN);
    }
    TypeText(text.substr(start));
  }
  // Always BOOK1.IX2 in the scratch folder, whatever UseBook chose.
  std::string InfoFile() { return Text(ReadWholeFile(dir.File("BOOK1.IX2"))); }

  ScratchDir dir;
  std::unique_ptr<Tcookbookform> form;
};

TEST_F(CookbookFormTest, FormHoldsItsControlsAndTexts) {
  EXPECT_EQ(form->Caption(), "Cookbook Information");
  EXPECT_EQ(form->Name(), "cookbookform");
  EXPECT_EQ(form->Label1->Caption(), "Key 3 heading:");
  EXPECT_EQ(form->label3->Caption(), "<-- eleven characters max");
  EXPECT_EQ(form->Label2->Caption(), "Notes:");
  EXPECT_EQ(form->Button1->Caption(), "OK");
  EXPECT_EQ(form->cat2->MaxLength(), 11);
  EXPECT_FALSE(form->Memo2->Text().empty());
  ASSERT_NE(form->OvcController1, nullptr);
  EXPECT_EQ(controls::FindController(form.get()), form->OvcController1);
}

TEST_F(CookbookFormTest, LoadingSplitsTheFileIntoNotesAndHeading) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no information file
    std::vector<std::string> notes;
    const char* heading;
    bool headingFocused;
  };
  // The last line gives the heading and the lines before it the notes; Ctrl-Z ends the text, so
  // "trailing" is read nowhere; with no file the heading is "Main Ing" and gets the focus.
  const Case cases[] = {
      {"one line", "Source\r\n", {}, "Source", false},
      {"notes", "From Gran's box\r\n\r\nSorted 1998\r\nSource\r\n", {"From Gran's box", "", "Sorted 1998"}, "Source", false},
      {"LF and Ctrl-Z", "Cr\xE8me\nCuisine\n\x1Atrailing", {"Cr\xE8me"}, "Cuisine", false},
      {"no file", nullptr, {}, "Main Ing", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed each time so that a case without a file does not read the previous case's file.
    std::filesystem::remove(dir.File("BOOK1.IX2"));
    if (c.file != nullptr) WriteWholeFile(dir.File("BOOK1.IX2"), Bytes(c.file));
    form = std::make_unique<Tcookbookform>(nullptr);
    // Stale texts prove that loading replaces what the controls held.
    form->Memo1->Lines().Assign({"left from before"});
    form->cat2->SetText("Old");
    Open();
    EXPECT_EQ(form->Memo1->Lines().Items(), c.notes);
    EXPECT_EQ(form->cat2->Text(), c.heading);
    EXPECT_EQ(form->cat2->Focused(), c.headingFocused);
    EXPECT_EQ(form->Memo1->Focused(), !c.headingFocused);
  }
}

TEST_F(CookbookFormTest, OkWritesTheNotesThenTheHeadingAsTheLastLine) {
  struct Case {
    const char* name;
    const char* notes;
    const char* heading;
    const char* file;
  };
  // An empty or blank heading is saved as "Main Ing"; every line ends with CR LF, the last one
  // included.
  const Case cases[] = {
      {"empty heading", "", "", "Main Ing\r\n"},
      {"blank heading", "", "   ", "Main Ing\r\n"},
      {"notes and heading", "From Gran\rSecond line", "Source", "From Gran\r\nSecond line\r\nSource\r\n"},
      {"accented", "Cr\xE8me", "P\xE2tes", "Cr\xE8me\r\nP\xE2tes\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.File("BOOK1.IX2"));
    // Cleared for each case, so each case proves that OK sets it again.
    storage::BookChanged = false;
    Open();
    TypeNotes(c.notes);
    TypeHeading(c.heading);
    Click(form->Button1);
    EXPECT_EQ(InfoFile(), c.file);
    EXPECT_TRUE(storage::BookChanged);
    EXPECT_FALSE(form->Visible());
  }
  // The heading of the last case written.
  EXPECT_EQ(storage::ThirdKeyHeading, "P\xE2tes");
  // The next opening shows what was saved.
  Open();
  EXPECT_EQ(form->Memo1->Lines().Items(), std::vector<std::string>{"Cr\xE8me"});
  EXPECT_EQ(form->cat2->Text(), "P\xE2tes");
}

// The heading's mask takes eleven characters and capitalises each word's first letter.
TEST_F(CookbookFormTest, HeadingCannotBeTypedPastElevenCharacters) {
  Open();
  TypeHeading("mushrooms and more");
  // Capitalised and cut at eleven: "Mushrooms" (9) plus a space plus "A".
  EXPECT_EQ(form->cat2->Text(), "Mushrooms A");
  Click(form->Button1);
  EXPECT_EQ(InfoFile(), "Mushrooms A\r\n");
  EXPECT_EQ(storage::ThirdKeyHeading, "Mushrooms A");
}

TEST_F(CookbookFormTest, BookWithoutExtensionKeepsItsInformationInNameDotIX2) {
  UseBook("RECIPES");
  WriteWholeFile(dir.File("RECIPES.IX2"), Bytes("Notes\r\nCourse\r\n"));
  Open();
  EXPECT_EQ(form->Memo1->Lines().Items(), std::vector<std::string>{"Notes"});
  EXPECT_EQ(form->cat2->Text(), "Course");
  TypeHeading("Cuisine");
  Click(form->Button1);
  EXPECT_EQ(Text(ReadWholeFile(dir.File("RECIPES.IX2"))), "Notes\r\nCuisine\r\n");
  // Only the information file exists afterwards; the book file itself is never written.
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"RECIPES.IX2"});
}

TEST_F(CookbookFormTest, RunsModallyAndEndsWithOk) {
  WriteWholeFile(dir.File("BOOK1.IX2"), Bytes("Family recipes\r\nMain Ing\r\n"));
  storage::BookChanged = false;
  // Runs once the modal loop is idle, so the file has already been loaded into the form.
  WhenIdle([&] {
    EXPECT_EQ(Screen().ActiveForm(), form.get());
    EXPECT_EQ(form->cat2->Text(), "Main Ing");
    TypeHeading("Region");
    Click(form->Button1);
  });
  // OK ends the modal loop with mrOk.
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(InfoFile(), "Family recipes\r\nRegion\r\n");
  EXPECT_TRUE(storage::BookChanged);
}

TEST_F(CookbookFormTest, ActivatedAgainWhileOpenKeepsWhatWasTyped) {
  WriteWholeFile(dir.File("BOOK1.IX2"), Bytes("Saved\r\nSource\r\n"));
  Open();
  form->Memo1->Lines().Clear();
  TypeNotes("Typed");
  TypeHeading("Changed");
  // Activation alone does not reload the file, so typed text survives.
  form->NotifyActivated();  // e.g. back from a message box or another program
  EXPECT_EQ(form->Memo1->Lines().Items(), std::vector<std::string>{"Typed"});
  EXPECT_EQ(form->cat2->Text(), "Changed");
  // Shown afresh, it reads the file again.
  form->Hide();
  Open();
  EXPECT_EQ(form->Memo1->Lines().Items(), std::vector<std::string>{"Saved"});
  EXPECT_EQ(form->cat2->Text(), "Source");
}

TEST_F(CookbookFormTest, FileThatCannotBeWrittenIsReportedAndTheDialogStays) {
  // The folder "gone" does not exist, so the information file cannot be created.
  storage::CookbookPath = dir.File("gone/BOOK1.RWZ");
  Open();
  TypeNotes("Keep me");
  ScriptedDialogs script;
  script.ExpectMessage("Cannot create file " + dir.File("gone/BOOK1.IX2"), DialogResult::OK);
  Click(form->Button1);
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(script.Failures().empty());
  EXPECT_EQ(script.LastKind(), MessageKind::Error);
  // The dialog stays open with the notes as typed.
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Memo1->Lines().Items(), std::vector<std::string>{"Keep me"});
  // Writing does not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(dir.File("gone")));
}

TEST_F(CookbookFormTest, CaptureShowsTheDialog) {
  WriteWholeFile(dir.File("BOOK1.IX2"),
                 Bytes("Collected from the family's recipe box, 1998.\r\nSoups checked twice.\r\nCourse\r\n"));
  Open();
  const std::string path = CaptureToPng(form.get(), "cookbookform");
  ASSERT_FALSE(path.empty());
  QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), form->Width());
  EXPECT_EQ(image.height(), form->Height());
  // The notes memo is white inside; the explanation sits on the dialog's grey face.
  QPoint notes = form->Memo1->Widget()->mapTo(form->Widget(), QPoint(300, 100));
  EXPECT_EQ(image.pixelColor(notes), QColor(255, 255, 255));
  QPoint explanation = form->Memo2->Widget()->mapTo(form->Widget(), QPoint(250, 68));
  EXPECT_EQ(image.pixelColor(explanation), QColor(0xC0, 0xC0, 0xC0));
}

}  // namespace
}  // namespace app
