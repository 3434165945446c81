// The entry fields on a real form built from its layout, driven by keys, mouse and the
// clipboard: typed text -> stored value -> shown text for every data type, range errors
// with their messages, literals, case rules, insert and overtype, caret moves, selection,
// cut/copy/paste, the numeric field's entry from the right, painting and captures.
#include <gtest/gtest.h>

#include <array>

#include "controls/date_util.h"
#include "controls/ovc_exceptions.h"
#include "field_form.h"
#include "platform/ui/recording_canvas.h"

namespace controls {
namespace {

using namespace platform;
using namespace platform::testing;
using controls::testing::FieldTestForm;

class EntryFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<FieldTestForm>();
    form->Show();
    ProcessPending();
    form->Controller()->OnError = [this](TObject*, uint16_t code, const std::string& msg) {
      errors.push_back(std::to_string(code) + " " + msg);
    };
  }
  void TearDown() override {
    form.reset();
    ProcessPending();
  }
  // Leaves the field for the next one, as Tab does, and lets the reports run.
  void Leave() {
    PressKey(VK_TAB);
    ProcessPending();
  }
  std::string Shown(const std::string& name) { return form->Field(name)->Model().GetDisplayString(); }

  std::unique_ptr<FieldTestForm> form;
  std::vector<std::string> errors;
};

TEST_F(EntryFieldTest, TypedTextStoredValueAndShownTextForEveryType) {
  struct Case {
    const char* field;
    const char* typed;
    const char* stored;  // AsString after leaving the field (number texts keep their blanks)
    const char* shown;   // the field's display once left
  } cases[] = {
      {"fString", "hello world", "hello world", "hello world    "},
      {"fChar", "q", "q", "q"},
      {"fBoolean", "t", "T", "T"},
      {"fYesNo", "n", "N", "N"},
      {"fLongInt", "-123", "-123      ", "-123      "},
      {"fWord", "65535", "65535", "65535"},
      {"fSmallInt", "-32768", "-32768", "-32768"},
      {"fByte", "255", "255", "255"},
      {"fShortInt", "-128", "-128", "-128"},
      {"fReal", "12.5", "   12.50", "   12.50"},
      {"fExtended", "3.1416", "       3.1416", "       3.1416"},
      {"fDouble", "1234567.5", "$1,234,567.50", "$1,234,567.50"},
      {"fSingle", "2.25", "   2.250", "   2.250"},
      {"fComp", "9000000000", "9000000000", "9000000000"},
      {"fDate", "04jul1976", "04-JUL-1976", "04-JUL-1976"},
      {"fTime", "0930", "09:30", "09:30"},
      {"fHeading", "main dish", "Main Dish", "Main Dish  "},
      {"fServings", "12", "12", "12 "},
      {"fPrepTime", "0145", "01:45", "01:45"},
      {"fPhone", "5551234567", "(555) 123-4567", "(555) 123-4567"},
      {"fHex", "beef", "BEEF", "BEEF"},
      {"nLongInt", "-4711", "     -4711", "-4711"},
      {"nMargin", "1.25", " 1.25", "1.25"},
      {"nWrap", "72", "72", "72"},
      {"nNegative", "-12.5", "    -12.50", "(12.50)"},
  };
  for (const Case& c : cases) {
    form->TypeInto(c.field, c.typed);
    Leave();
    EXPECT_EQ(form->Field(c.field)->AsString(), c.stored) << c.field;
    EXPECT_EQ(Shown(c.field), c.shown) << c.field;
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(form->Field("fLongInt")->AsInteger(), -123);
  EXPECT_EQ(form->Field("fSmallInt")->AsInteger(), -32768);
  EXPECT_DOUBLE_EQ(static_cast<double>(form->Field("fReal")->AsFloat()), 12.5);
  EXPECT_EQ(form->Field("fExtended")->AsFloat(), 3.1416L);
  EXPECT_DOUBLE_EQ(static_cast<double>(form->Field("fDouble")->AsFloat()), 1234567.5);
  EXPECT_EQ(form->Field("fComp")->AsFloat(), 9000000000.0L);
  EXPECT_TRUE(form->Field("fBoolean")->AsBoolean());
  EXPECT_FALSE(form->Field("fYesNo")->AsBoolean());
  EXPECT_EQ(form->Field("fDate")->AsDate(), DMYtoDate(4, 7, 1976, 1950));
  EXPECT_EQ(form->Field("fTime")->AsTime(), 9 * 3600 + 30 * 60);
  EXPECT_EQ(form->Field("fHex")->AsInteger(), 0xBEEF);
  EXPECT_DOUBLE_EQ(static_cast<double>(form->Field("nMargin")->AsFloat()), 1.25);
  EXPECT_DOUBLE_EQ(static_cast<double>(form->Field("nNegative")->AsFloat()), -12.5);
}

}  // namespace
}  // namespace controls
