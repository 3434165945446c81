// The entry fields on a real form built from its layout, driven by keys, mouse and the
// clipboard: typed text -> stored value -> shown text for every data type, range errors
// with their messages, literals, case rules, insert and overtype, caret moves, selection,
// cut/copy/paste, the numeric field's entry from the right, painting and captures.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "controls/date_util.h"
#include "controls/ovc_exceptions.h"
#include "field_form.h"
#include "platform/testing/x11_input.h"
#include "platform/ui/bitmap.h"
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
  static int TextWidthOf(TOvcBaseEntryField* f, const std::string& text) {
    TBitmap b(1, 1);
    b.Canvas().Font = f->Font();
    return b.Canvas().TextWidth(text);
  }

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

TEST_F(EntryFieldTest, RangeAndTypeErrorsAreReportedWithTheirTextsAndHoldTheFocus) {
  struct Case {
    const char* field;
    const char* typed;
    const char* error;
  } cases[] = {
      {"fByte", "300", "256 Value is not within required range"},
      {"fWord", "70000", "256 Value is not within required range"},
      {"fLongInt", "1-2", "257 Value is not valid for this field type"},
      {"fDate", "31feb1999", "259 Value is not a valid date"},
      {"fTime", "2561", "260 Value is not a valid time"},
      {"nWrap", "", ""},
  };
  for (const Case& c : cases) {
    errors.clear();
    form->TypeInto(c.field, c.typed);
    Leave();
    if (*c.error == 0) {
      EXPECT_TRUE(errors.empty()) << c.field;
      continue;
    }
    ASSERT_EQ(errors.size(), 1u) << c.field;
    EXPECT_EQ(errors[0], c.error);
    EXPECT_TRUE(form->Field(c.field)->Focused()) << c.field;  // the focus came back
    EXPECT_FALSE(form->Controller()->ErrorPending);
    // Mended, the field lets the focus go.
    PressKey(VK_DELETE);
    form->Field(c.field)->SelectAll();
    PressKey(VK_DELETE);
    Leave();
    EXPECT_FALSE(form->Field(c.field)->Focused()) << c.field;
  }
  // A required field left empty, with soft validation: the focus moves on and the field
  // is drawn in the error colours.
  TOvcBaseEntryField* f = form->Field("fString");
  f->Model().InputRequired = true;
  f->Model().SoftValidation = true;
  f->SetFocus();
  f->SelectAll();
  PressKey(VK_DELETE);
  errors.clear();
  Leave();
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(f->Focused());
  EXPECT_TRUE(f->Invalid());
  TRecordingCanvas canvas;
  f->PaintField(canvas, f->ClientWidth(), f->ClientHeight());
  EXPECT_EQ(canvas.CallsStartingWith("FillRect").front().find("brush=#FF0000") != std::string::npos, true);
}

// The report and its notice go out together; the pending state ends when the report has
// run, and also when the field dies before its report could run.
TEST_F(EntryFieldTest, ErrorPendingEndsWithTheReportOrTheField) {
  TOvcController* c = form->Controller();
  form->TypeInto("fByte", "999");
  PressKey(VK_TAB);
  EXPECT_TRUE(c->ErrorPending);
  ProcessPending();
  EXPECT_FALSE(c->ErrorPending);
  ASSERT_EQ(errors.size(), 1u);
  // Now the field goes away while its report waits in the queue.
  form->Field("fByte")->SelectAll();
  PressKey(VK_DELETE);
  TypeText("777");
  PressKey(VK_TAB);
  ASSERT_TRUE(c->ErrorPending);
  delete form->Field("fByte");
  ProcessPending();
  EXPECT_FALSE(c->ErrorPending);
  EXPECT_EQ(errors.size(), 1u);
  // Other fields still validate and report.
  form->TypeInto("fShortInt", "200");
  Leave();
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(EntryFieldTest, KeysMoveTheCaretOverLiteralsAndWords) {
  TOvcBaseEntryField* phone = form->Field("fPhone");
  form->TypeInto("fPhone", "5551234567");
  PressKey(VK_HOME);
  EXPECT_EQ(phone->CurrentPosition(), 1);
  struct Step {
    int key;
    TShiftState shift;
    int caret;
  } steps[] = {{VK_RIGHT, 0, 2},     {VK_RIGHT, 0, 3}, {VK_RIGHT, 0, 6}, {VK_LEFT, 0, 3},
               {VK_RIGHT, ssCtrl, 6}, {VK_RIGHT, ssCtrl, 10}, {VK_LEFT, ssCtrl, 6}, {VK_END, 0, 14}};
  for (const Step& s : steps) {
    PressKey(s.key, s.shift);
    EXPECT_EQ(phone->CurrentPosition(), s.caret) << s.key;
  }
  // Insert pushes within the run; Ins switches to overtype.
  TOvcBaseEntryField* f = form->Field("fString");
  form->TypeInto("fString", "abcdef");
  Leave();
  f->SetFocus();  // entering saves the text for undo
  PressKey(VK_HOME);
  TypeText("X");
  EXPECT_EQ(f->AsString(), "Xabcdef");
  PressKey(VK_INSERT);
  EXPECT_FALSE(f->Model().InsertMode());
  TypeText("YZ");
  EXPECT_EQ(f->AsString(), "XYZcdef");
  PressKey(VK_INSERT);
  PressKey(VK_BACK);
  EXPECT_EQ(f->AsString(), "XYcdef");
  PressKey('Z', ssCtrl);  // undo: back to the text on entry
  EXPECT_EQ(f->AsString(), "abcdef");
}

TEST_F(EntryFieldTest, SelectionByShiftArrowsAndMouseDrag) {
  TOvcBaseEntryField* f = form->Field("fString");
  form->TypeInto("fString", "hello world");
  PressKey(VK_HOME);
  PressKey(VK_RIGHT, ssShift);
  PressKey(VK_RIGHT, ssShift);
  EXPECT_EQ(f->SelStart(), 0);
  EXPECT_EQ(f->SelLength(), 2);
  PressKey(VK_RIGHT, ssShift | ssCtrl);
  EXPECT_EQ(f->SelLength(), 6);
  // A drag from the middle of character 6 to past the end.
  const int x6 = f->TextMargin - 1 + TextWidthOf(f, "hello ") + 1;
  const int xEnd = f->TextMargin - 1 + TextWidthOf(f, "hello world");
  MouseDown(f, x6, 8);
  MouseMove(f, xEnd, 8);
  MouseUp(f, xEnd, 8);
  EXPECT_EQ(f->SelStart(), 6) << x6 << " " << f->ClientRect().Left << " " << f->Width() << " " << f->ClientWidth();
  EXPECT_EQ(f->SelLength(), 5);
  DoubleClick(f, 3, 8);
  EXPECT_EQ(f->SelStart(), 0);
  EXPECT_EQ(f->SelLength(), 6);
}

TEST_F(EntryFieldTest, CutCopyPasteThroughTheClipboard) {
  TOvcBaseEntryField* f = form->Field("fString");
  form->TypeInto("fString", "salt and pepper");
  PressKey(VK_HOME);
  for (int i = 0; i < 4; ++i) PressKey(VK_RIGHT, ssShift);
  PressKey('C', ssCtrl);
  EXPECT_EQ(GetClipboardText(), "salt");
  PressKey(VK_END);
  TypeText(" ");
  PressKey('V', ssCtrl);
  EXPECT_EQ(f->AsString(), "salt and pepper");  // 15 positions: the paste did not fit
  PressKey(VK_HOME);
  PressKey(VK_END, ssShift);
  PressKey('X', ssCtrl);
  EXPECT_EQ(GetClipboardText(), "salt and pepper");
  EXPECT_EQ(f->AsString(), "");
  // Pasting into the phone mask passes over its literals.
  SetClipboardText("(555) 987-6543");
  form->Field("fPhone")->SetFocus();
  PressKey(VK_INSERT, ssShift);
  EXPECT_EQ(form->Field("fPhone")->AsString(), "(555) 987-6543");
  // A numeric field takes a number whole, and nothing that is not one.
  SetClipboardText("-2.5");
  form->Field("nMargin")->SetFocus();
  PressKey('V', ssCtrl);
  EXPECT_EQ(Shown("nMargin"), "-2.50");
  SetClipboardText("-2.5x");
  PressKey('V', ssCtrl);
  EXPECT_EQ(Shown("nMargin"), "-2.50");
}

// A picture field holds one line: each line break (CR LF once) and each tab of a pasted or
// window text comes in as one blank, never as nothing between two words.
TEST_F(EntryFieldTest, PastedLinesAndTabsComeInAsBlanks) {
  struct Case {
    const char* text;
    const char* stored;
  } cases[] = {
      {"Alpha\r\nBeta", "Alpha Beta"},
      {"Alpha\nBeta", "Alpha Beta"},
      {"Alpha\rBeta", "Alpha Beta"},
      {"Alpha\tBeta", "Alpha Beta"},
      {"A\r\n\r\nB\tC", "A  B C"},
  };
  TOvcBaseEntryField* f = form->Field("fString");
  for (const Case& c : cases) {
    SetClipboardText(c.text);
    f->SetFocus();
    ProcessPending();
    PressKey(VK_END, ssShift);
    PressKey(VK_HOME, ssShift);
    PressKey('V', ssCtrl);
    EXPECT_EQ(f->AsString(), c.stored) << "pasted " << ::testing::PrintToString(std::string(c.text));
    f->SetText(c.text);
    EXPECT_EQ(f->AsString(), c.stored) << "window text " << ::testing::PrintToString(std::string(c.text));
  }
}

// A paste into a numeric field is the pasted number or nothing: a number the field cannot
// hold whole, out of its range, or a text that is no number is refused with a beep and the
// old value stays. The window text takes the same way.
TEST_F(EntryFieldTest, ANumericPasteIsThatNumberOrRefused) {
  struct Case {
    TNumericDataType type;
    const char* mask;  // empty: the type's own
    const char* pasted;
    const char* shown;  // "" : refused, the old value 65 stays
  } cases[] = {
      {nftLongInt, "", "12.5", ""},
      {nftWord, "", "123456", ""},
      {nftByte, "", "300", ""},
      {nftLongInt, "", "7", "7"},
      {nftWord, "", "7", "7"},
      {nftByte, "", "7", "7"},
      {nftDouble, "##.##", "7", "7.00"},
      {nftLongInt, "", " -42\r\n", "-42"},
      {nftLongInt, "", "12.0", "12"},
      {nftLongInt, "", "(12)", "-12"},
      {nftWord, "", "-5", ""},
      {nftDouble, "##.##", "12.50", "12.50"},
      {nftDouble, "##.##", "12.345", ""},
      {nftLongInt, "", "1 2", ""},
      {nftLongInt, "", "abc", ""},
      {nftWord, "", "65535", "65535"},
      {nftWord, "", "65536", ""},
  };
  for (const Case& c : cases) {
    const std::string label = std::string("type ") + std::to_string(c.type) + " pasted " +
                              ::testing::PrintToString(std::string(c.pasted));
    const std::string shown = *c.shown != 0 ? c.shown : std::string(c.type == nftDouble ? "65.00" : "65");
    for (bool windowText : {false, true}) {
      TOvcNumericField field(form.get());
      field.SetParent(form.get());
      field.SetDataType(c.type);
      if (*c.mask != 0) field.SetPictureMask(c.mask);
      SetAsInteger(field, 65);
      field.SetFocus();
      ProcessPending();
      const int beeps = BeepCount();
      if (windowText) {
        field.SetText(c.pasted);
      } else {
        SetClipboardText(c.pasted);
        PressKey('V', ssCtrl);  // the number is not selected: the paste replaces it all the same
      }
      EXPECT_EQ(field.Model().GetDisplayString(), shown) << label << (windowText ? " (window text)" : "");
      EXPECT_EQ(BeepCount(), beeps + (*c.shown == 0 ? 1 : 0)) << label;
      if (*c.shown != 0) {
        EXPECT_EQ(field.IsValid(), true) << label;
      }
      form->Field("fString")->SetFocus();
      ProcessPending();
    }
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A picture field whose mask takes only a number's characters holds the pasted number or
// refuses it whole with a beep (the text selected before stays); a field of other
// characters still takes what its mask accepts and leaves out the rest. The window text
// takes the same way, in place of the whole text.
TEST_F(EntryFieldTest, APastedNumberInANumberPictureIsThatNumberOrRefused) {
  struct Case {
    TPictureDataType type;
    const char* mask;  // empty: the type's own
    const char* held;
    const char* pasted;
    const char* shown;  // nullptr: refused, `held` stays
  } cases[] = {
      {pftString, "999", "65", "12.5", nullptr},
      {pftString, "999", "65", "1234", nullptr},
      {pftString, "999", "65", "1 2", nullptr},
      {pftString, "999", "65", " 12 ", "12 "},
      {pftString, "999", "65", "12a3", "123"},
      {pftString, "999", "65", "x4\xE9", "4  "},
      {pftString, "999", "65", "six", nullptr},
      {pftString, "99:99", "12:00", "1:30", nullptr},
      {pftString, "99:99", "12:00", "01:30", "01:30"},
      {pftLongInt, "", "65", "12.5", nullptr},
      {pftLongInt, "", "65", "-42", "-42       "},
      {pftReal, "####.##", "65.00", "1.2.3", nullptr},
      {pftReal, "####.##", "65.00", "12,5", nullptr},
      {pftReal, "####.##", "65.00", "12.5", "  12.50"},
      {pftString, "aaaa", "ab", "x1y", "xy  "},
  };
  for (const Case& c : cases) {
    const std::string label = std::string("mask ") + c.mask + " type " + std::to_string(c.type) + " pasted " +
                              ::testing::PrintToString(std::string(c.pasted));
    for (bool windowText : {false, true}) {
      TOvcPictureField field(form.get());
      field.SetParent(form.get());
      field.SetDataType(c.type);
      if (*c.mask != 0) field.SetPictureMask(c.mask);
      field.SetText(c.held);
      if (windowText) {
        // The program's own text replaces the field's: refused, it leaves the field empty.
        field.SetText(c.pasted);
        if (c.shown != nullptr) EXPECT_EQ(field.Model().GetDisplayString(), c.shown) << label << " (window text)";
        else EXPECT_TRUE(field.Model().IsEmpty()) << label << " (window text)";
        continue;
      }
      const std::string before = field.Model().GetDisplayString();
      field.SetFocus();
      ProcessPending();
      PressKey(VK_HOME);
      PressKey(VK_END, ssShift);
      const int beeps = BeepCount();
      SetClipboardText(c.pasted);
      PressKey('V', ssCtrl);
      EXPECT_EQ(field.Model().GetDisplayString(), c.shown != nullptr ? c.shown : before) << label;
      EXPECT_EQ(BeepCount(), beeps + (c.shown == nullptr ? 1 : 0)) << label;
      form->Field("fString")->SetFocus();
      ProcessPending();
      EXPECT_TRUE(errors.empty()) << label << ": " << (errors.empty() ? "" : errors.front());
      errors.clear();
    }
  }
}

TEST_F(EntryFieldTest, NumericFieldEntersFromTheRight) {
  TOvcBaseEntryField* n = form->Field("nNegative");
  n->SetFocus();
  ProcessPending();
  const char* typed = "1234";
  const char* shown[] = {"1.00", "12.00", "123.00", "1234.00"};
  for (int i = 0; i < 4; ++i) {
    TypeText(std::string(1, typed[i]));
    EXPECT_EQ(Shown("nNegative"), shown[i]);
  }
  TypeText(".5-");
  EXPECT_EQ(Shown("nNegative"), "(1234.50)");
  PressKey(VK_BACK);
  EXPECT_EQ(Shown("nNegative"), "(1234.00)");
  EXPECT_EQ(n->CurrentPosition(), n->MaxLength());  // the caret stays at the end
  PressKey(VK_LEFT);
  EXPECT_EQ(n->CurrentPosition(), n->MaxLength());
}

TEST_F(EntryFieldTest, WindowTextReachesAReadOnlyField) {
  TOvcBaseEntryField* f = form->Field("fHeading");
  f->SetReadOnly(true);
  f->SetText("read only");
  EXPECT_EQ(f->Text(), "Read Only");
  f->SetFocus();
  ProcessPending();
  const int beeps = BeepCount();
  TypeText("x");
  PressKey(VK_DELETE);
  EXPECT_EQ(f->Text(), "Read Only");
  EXPECT_EQ(BeepCount(), beeps + 2);
}

// A string field that strips its mask's literals holds only the editable positions: the
// phone mask's value is 10 characters and its length byte.
TEST_F(EntryFieldTest, StrippedStringValueHoldsOnlyTheEditablePositions) {
  TOvcPictureField* phone = form->Picture("fPhone");
  phone->Model().StripLiterals = true;
  EXPECT_EQ(SendMessage(phone->Handle(), EFM_GETDATASIZE, 0, 0), 11);
  form->TypeInto("fPhone", "5551234567");
  std::array<uint8_t, 11> value{};
  EXPECT_EQ(phone->Model().GetValue(value), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(value.data() + 1), value[0]), "5551234567");
  phone->Model().StripLiterals = false;
  EXPECT_EQ(SendMessage(phone->Handle(), EFM_GETDATASIZE, 0, 0), 15);
}

// Moving the caret invalidates nothing: the caret alone moves. Typing repaints.
TEST_F(EntryFieldTest, CaretMoveRepaintsOnlyTheCaret) {
  TOvcBaseEntryField* f = form->Field("fString");
  form->TypeInto("fString", "caret");
  PressKey(VK_HOME);
  ProcessPending();
  const HWND h = f->Handle();
  ASSERT_TRUE(GetUpdateRect(h).IsEmpty());
  const TRect before = GetCaretState().rect;
  PressKey(VK_RIGHT);
  PressKey(VK_RIGHT);
  const TRect after = GetCaretState().rect;
  EXPECT_EQ(GetCaretState().owner, h);
  EXPECT_GT(after.Left, before.Left);
  const TRect dirty = GetUpdateRect(h);
  EXPECT_TRUE(dirty.IsEmpty() || UnionRect(UnionRect(before, after), dirty) == UnionRect(before, after))
      << RectText(dirty) << " caret " << RectText(before) << " to " << RectText(after);
  TRecordingCanvas canvas;
  f->PaintField(canvas, f->ClientWidth(), f->ClientHeight());
  const auto texts = canvas.CallsStartingWith("TextOut");
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.front().find("caret"), std::string::npos);
  TypeText("!");
  EXPECT_FALSE(GetUpdateRect(h).IsEmpty());
}

TEST_F(EntryFieldTest, CaptureOfTheForm) {
  form->TypeInto("fString", "Hello fields");
  form->TypeInto("fDate", "04jul1976");
  form->TypeInto("nNegative", "-1234.5");
  form->TypeInto("fPhone", "5551234567");
  PressKey(VK_LEFT, ssShift);
  PressKey(VK_LEFT, ssShift);
  ProcessPending();
  const std::string path = CaptureToPng(form.get(), "entry_fields");
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(std::filesystem::exists(path));
}

// Limits come from the layout as stored cells or as texts; a bad cell is refused.
TEST(EntryFieldLayout, RangeLimitsFromTheLayout) {
  RegisterEntryFieldClasses();
  TForm form(nullptr);
  form.LoadLayoutText(
      "object F: TForm\n"
      "  object C: TOvcController\n  end\n"
      "  object Cells: TOvcPictureField\n    DataType = pftWord\n"
      "    RangeHigh = {E8030000000000000000}\n    RangeLow = {0A000000000000000000}\n  end\n"
      "  object Texts: TOvcNumericField\n    DataType = nftInteger\n    RangeHi = '50'\n    RangeLo = '-5'\n"
      "    ZeroDisplay = zdHide\n    ZeroDisplayValue = 1.5\n  end\n"
      "end\n");
  auto* cells = form.Find<TOvcPictureField>("Cells");
  EXPECT_EQ(cells->RangeHi(), "1000");
  EXPECT_EQ(cells->RangeLo(), "10");
  auto* texts = form.Find<TOvcNumericField>("Texts");
  EXPECT_EQ(texts->RangeHi(), "50");
  EXPECT_EQ(texts->RangeLo(), "-5");
  EXPECT_EQ(texts->Model().ZeroDisplayValue, 1.5);
  TForm bad(nullptr);
  EXPECT_THROW(bad.LoadLayoutText("object F: TForm\n  object P: TOvcPictureField\n    RangeHigh = {E803}\n  end\nend\n"),
               EFormLayoutError);
}

TEST(Xvfb, EntryFieldsOnScreen) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "runs under xvfb-run with QT_QPA_PLATFORM=xcb (test controls_fields_xvfb)";
  FieldTestForm form;
  form.Show();
  ASSERT_TRUE(WaitForActivation(form.Widget()));  // the keys go to the active window
  form.TypeInto("fHeading", "main dish");
  form.TypeInto("nMargin", "1.25");
  form.TypeInto("fPhone", "5551234567");
  ProcessPending();
  EXPECT_EQ(form.Field("fHeading")->Text(), "Main Dish");
  const std::string path = ScreenshotToPng(&form, "entry_fields_xvfb");
  ASSERT_FALSE(path.empty());
}

}  // namespace
}  // namespace controls
