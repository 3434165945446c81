// What a memo and a combo box's line give back for a text, worked out without the control
// (TMemo::HeldText, TComboBox::HeldText), against the real controls given the same text:
// line breaks of every kind, Ctrl-Z, texts longer than the box's line, characters above
// 127.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace platform {
namespace {

using namespace platform::testing;

const std::string kTexts[] = {
    "",
    "Serve hot.",
    "Line one\r\nLine two",
    "\r\nStarts with a break",
    "Ends with a break\r\n",
    "Ends with two\r\n\r\n",
    "Blank line\r\n\r\nbetween",
    "Lone LF\nhere",
    "Lone CR\rhere",
    "LF CR\n\rboth",
    "Ends with CR\r",
    "\n",
    "\r\n",
    "Before\x1A after the end mark",
    "Caf\xE9 \x80 5 \xBD cup \x81\x8D",
    "  blanks around  ",
    "A line that is far longer than the fifteen characters of a category box",
};

class TextAsHeld : public ::testing::Test {
 protected:
  void SetUp() override {
    memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->SetMaxLength(8159);
    box = new TComboBox(&form);
    box->SetParent(&form);
    box->Items().Assign({"Cake", "Soup"});
    box->SetSorted(true);
  }
  TForm form{nullptr};
  TMemo* memo = nullptr;
  TComboBox* box = nullptr;
};

TEST_F(TextAsHeld, MemoGivesBackWhatItsLinesHold) {
  for (const std::string& text : kTexts) {
    memo->SetCaption(text);
    EXPECT_EQ(TMemo::HeldText(text), memo->Caption()) << text;
  }
}

TEST_F(TextAsHeld, ComboLineGivesBackTheTextCutToItsLength) {
  for (const int limit : {0, 15}) {
    box->MaxLength = limit;
    box->SetStyle(TComboBoxStyle::csDropDown);
    for (const std::string& text : kTexts) {
      box->SetItemIndex(-1);
      box->SetCaption(text);
      EXPECT_EQ(box->HeldText(text), box->Caption()) << limit << " " << text;
    }
  }
  // A list-only box holds an entry or nothing.
  box->SetStyle(TComboBoxStyle::csDropDownList);
  for (const std::string& text : {std::string("soup"), std::string("Bread")}) {
    box->SetItemIndex(-1);
    box->SetCaption(text);
    EXPECT_EQ(box->HeldText(text), box->Caption()) << text;
  }
}

}  // namespace
}  // namespace platform
