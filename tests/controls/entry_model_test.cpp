// The entry fields' editing model without a window: mask characters and case rules,
// picture editing (literals, runs, insert and overtype, floating currency, passwords,
// completing dates), data types and their limits, values in and out, validation codes,
// stepping, the numeric field's entry from the right, and numbers under a foreign
// C locale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "controls/command_codes.h"
#include "controls/component_strings.h"
#include "controls/date_util.h"
#include "controls/mask_chars.h"
#include "controls/numeric_field_model.h"
#include "controls/ovc_exceptions.h"
#include "controls/picture_field_model.h"

namespace controls {
namespace {

class TestHost : public TFieldHost {
 public:
  void HostBeep() override { ++beeps; }
  void HostMoveToNextField() override { ++next; }
  void HostMoveToPrevField() override { ++prev; }
  void HostChanged() override { ++changes; }
  int32_t HostControllerEpoch() const override { return 1950; }
  int beeps = 0, next = 0, prev = 0, changes = 0;
};

// A field in focus with its whole text selected, as Tab leaves it.
template <class Model>
struct Field {
  explicit Field(uint8_t dataType, const char* mask = nullptr) {
    m.SetHost(&host);
    m.SetDataType(dataType);
    if (mask != nullptr) m.SetPictureMask(mask);
    m.EnterFocus(false, false);
  }
  void Type(const std::string& text) {
    for (char c : text) {
      TEditMsg none, msg;
      m.PerformCommand(NoCommand, none);
      msg.Ch = c;
      m.PerformCommand(ccChar, msg);
    }
  }
  void Do(uint16_t command, int times = 1) {
    for (int i = 0; i < times; ++i) {
      TEditMsg msg;
      m.PerformCommand(command, msg);
    }
  }
  void Paste(const std::string& text) {
    TEditMsg msg;
    msg.Text = text;
    m.PerformCommand(ccPaste, msg);
  }
  TestHost host;
  Model m;
};
using Picture = Field<TPictureFieldModel>;
using Numeric = Field<TNumericFieldModel>;

TEST(MaskChars, AcceptAndForceCase) {
  struct Case {
    char mask, typed;
    bool accepted;
    char stored;
  } cases[] = {
      {'K', 'a', true, 'A'}, {'K', 'g', false, 0},   {'O', '7', true, '7'},  {'O', ' ', true, ' '},
      {'O', '8', false, 0},  {'i', '-', true, '-'},  {'i', ' ', true, ' '},  {'i', '+', false, 0},
      {'E', '+', true, '+'}, {'E', 'e', true, 'E'},  {'E', '.', true, '.'},  {'E', '-', true, '-'},
      {'B', 't', true, 'T'}, {'B', 'Y', false, 0},   {'Y', 'n', true, 'N'},  {'X', '\0', false, 0},
      {'9', ' ', true, ' '}, {'9', 'a', false, 0},   {'b', '1', true, '1'},  {'b', '2', false, 0},
      {'A', 'q', true, 'Q'}, {'l', 'Q', true, 'q'},  {'a', '7', false, 0},   {'!', 'e', true, 'E'},
  };
  for (const Case& c : cases) {
    char ch = c.typed;
    EXPECT_EQ(IsValidMaskChar(c.mask, ch, true, 'a'), c.accepted) << c.mask << c.typed;
    if (c.accepted) {
      EXPECT_EQ(ch, c.stored) << c.mask << c.typed;
    }
  }
  Picture f(fdString, "xxxxxxxxxxx");
  f.Type("smith-jones");
  EXPECT_EQ(f.m.EditText(), "Smith-Jones");
}

TEST(PictureEditing, PhoneMaskSkipsLiteralsAndRunsStayApart) {
  Picture f(fdString, "(999) 999-9999");
  EXPECT_EQ(f.m.MaxLength(), 14);
  EXPECT_EQ(f.m.FirstEditablePos(), 1);
  f.Do(ccHome);
  EXPECT_EQ(f.m.CaretPos(), 1);
  f.Type("5551234567");
  EXPECT_EQ(f.m.EditText(), "(555) 123-4567");
  EXPECT_EQ(f.m.CaretPos(), 14);
  f.m.StripLiterals = true;
  EXPECT_EQ(f.m.AsString(), "5551234567");
  // Delete in the middle of the second run closes up that run alone.
  f.Do(ccHome);
  f.Do(ccRight, 3);  // over ")" and " "
  EXPECT_EQ(f.m.CaretPos(), 6);
  f.Do(ccDel);
  EXPECT_EQ(f.m.EditText(), "(555) 23 -4567");
  f.Do(ccEnd);
  f.Do(ccBack);
  EXPECT_EQ(f.m.EditText(), "(555) 23 -456 ");
}

TEST(PictureEditing, InsertPushesOrRefusesOnAFullRun) {
  for (bool pushes : {false, true}) {
    Picture f(fdString, "XXXX");
    f.Type("abcd");
    f.m.InsertPushes = pushes;
    f.Do(ccHome);
    f.Type("z");
    EXPECT_EQ(f.m.EditText(), pushes ? "zabc" : "abcd");
    EXPECT_EQ(f.host.beeps, pushes ? 0 : 1);
  }
  Picture f(fdString, "XXXX");
  f.Type("abcd");
  f.Do(ccHome);
  f.Do(ccIns);  // overtype
  f.Type("zy");
  EXPECT_EQ(f.m.EditText(), "zycd");
}

TEST(PictureEditing, SelectionByExtendCommandsAndItsDeletion) {
  Picture f(fdString, "XXXXXXXX");
  f.Type("abcdefgh");
  f.Do(ccHome);
  f.Do(ccRight, 2);
  f.Do(ccExtendRight, 3);
  EXPECT_EQ(f.m.SelStart(), 2);
  EXPECT_EQ(f.m.SelEnd(), 5);
  f.Do(ccExtendLeft);
  EXPECT_EQ(f.m.SelEnd(), 4);
  f.Do(ccDel);
  EXPECT_EQ(f.m.EditText(), "abefgh  ");
  EXPECT_EQ(f.m.CaretPos(), 2);
  f.Do(ccExtendEnd);
  EXPECT_EQ(f.m.SelEnd(), 8);
  f.Type("Z");  // replaces the selection
  EXPECT_EQ(f.m.EditText(), "abZ     ");
  f.m.SetSelection(5, 3);
  EXPECT_EQ(f.m.SelStart(), f.m.SelEnd());
  f.m.SetSelection(0, 999);
  EXPECT_EQ(f.m.SelEnd(), 8);
}

TEST(PictureEditing, WordMovesStopAtWordStarts) {
  Picture f(fdString);
  f.Type("one two  three");
  f.Do(ccHome);
  f.Do(ccWordRight);
  EXPECT_EQ(f.m.CaretPos(), 4);
  f.Do(ccWordRight);
  EXPECT_EQ(f.m.CaretPos(), 9);
  f.Do(ccWordLeft);
  EXPECT_EQ(f.m.CaretPos(), 4);
  f.Do(ccEnd);
  EXPECT_EQ(f.m.CaretPos(), 14);
  f.Do(ccExtWordLeft);
  EXPECT_EQ(f.m.SelStart(), 9);
  f.Do(ccCut);
  EXPECT_EQ(f.m.AsString(), "one two");
}

TEST(PictureEditing, FloatingCurrencyAndSeparators) {
  Picture f(fdDouble, "$#,###,###.##");
  f.m.SetAsFloat(1234.5L);
  EXPECT_EQ(f.m.EditText(), "    $1,234.50");
  EXPECT_EQ(f.m.GetEditText(), "    1234.50");  // the plain number, still in its positions
  f.m.SetAsFloat(-7.25L);
  EXPECT_EQ(f.m.EditText(), "       -$7.25");
  EXPECT_EQ(f.m.AsFloat(), -7.25L);
}

TEST(PictureEditing, PasswordAndPadCharacters) {
  Picture f(fdString, "XXX-XXX");
  f.Type("ab");
  f.m.PasswordMode = true;
  f.m.PadChar = '_';
  EXPECT_EQ(f.m.GetDisplayString(), "**_-___");
}

TEST(PictureEditing, CompleteDateFillsTodayIntoAnEmptyField) {
  Picture f(fdDate, "mm/dd/yyyy");
  f.m.SelectAll();
  f.Do(ccCompleteDate);
  EXPECT_EQ(f.m.AsDate(), CurrentDate());
  EXPECT_EQ(f.m.CaretPos(), 10);
}

// A mask of digits takes the acceptable characters of a paste, its literals passed over
// and a letter among the digits dropped; a paste with no digit at all changes nothing.
TEST(PictureEditing, PasteSkipsLiteralsAndDropsLettersInANumber) {
  Picture f(fdString, "(999) 999-9999");
  f.Paste("(555) 12x3-4567");
  EXPECT_EQ(f.m.EditText(), "(555) 123-4567");
  Picture g(fdString, "(999) 999-9999");
  g.Paste("(555) 123-4567");
  EXPECT_EQ(g.m.EditText(), "(555) 123-4567");
  g.Paste("six");
  EXPECT_EQ(g.m.EditText(), "(555) 123-4567");
  Picture b(fdBoolean);
  b.Paste("xyzt");
  EXPECT_EQ(b.m.EditText(), "T");
}

TEST(PictureTypes, DefaultMasksAndLimits) {
  struct Case {
    uint8_t type;
    const char* mask;
    const char* lo;
    const char* hi;
  } cases[] = {
      {fdByte, "999", "0", "255"},          {fdWord, "99999", "0", "65535"},
      {fdShortInt, "iiii", "-128", "127"},  {fdSmallInt, "iiiiii", "-32768", "32767"},
      {fdLongInt, "iiiiiiiiii", "-2147483648", "2147483647"},
      {fdChar, "X", "#32", "#32"},          {fdBoolean, "B", "", ""},
  };
  for (const Case& c : cases) {
    Picture f(c.type);
    EXPECT_EQ(f.m.PictureMask(), c.mask);
    EXPECT_EQ(f.m.MaxLength(), std::string(c.mask).size());
    EXPECT_EQ(f.m.RangeLo(), c.lo);
    EXPECT_EQ(f.m.RangeHi(), c.hi);
  }
  Picture f(fdByte);
  EXPECT_THROW(f.m.SetRangeLo("300"), EInvalidRangeValue);
  try {
    f.m.SetRangeLo("300");
  } catch (const EInvalidRangeValue& e) {
    EXPECT_EQ(e.Message(), FormatText(GetComponentString(SCInvalidRange), {"0", "255"}));
  }
  EXPECT_THROW(f.m.SetDataType(16), EOvcException);
  EXPECT_THROW(f.m.AsDate(), EInvalidDataType);
}

TEST(PictureTypes, ValidationCodes) {
  struct Case {
    uint8_t type;
    const char* mask;
    const char* typed;
    uint16_t code;
  } cases[] = {
      {fdWord, nullptr, "70000", oeRangeError},  {fdByte, nullptr, "300", oeRangeError},
      {fdByte, nullptr, "255", oeOk},            {fdLongInt, nullptr, "1-2", oeInvalidNumber},
      {fdDouble, nullptr, "1.2.3", oeInvalidNumber}, {fdDate, "mm/dd/yyyy", "02301999", oeInvalidDate},
      {fdDate, "mm/dd/yyyy", "", oeOk},          {fdTime, "hh:mm", "2561", oeInvalidTime},
      {fdBoolean, nullptr, " ", oeRangeError},   {fdChar, nullptr, "~", oeOk},
  };
  for (const Case& c : cases) {
    Picture f(c.type, c.mask);
    f.m.SetEditText("");
    f.Type(c.typed);
    EXPECT_EQ(f.m.CheckValue(), c.code) << c.typed;
  }
  Picture req(fdDate, "mm/dd/yyyy");
  req.m.InputRequired = true;
  req.m.SetEditText("");
  EXPECT_EQ(req.m.CheckValue(), oeRequiredField);
  Picture ch(fdChar);
  ch.m.SetRangeLo("a");
  ch.m.SetRangeHi("f");
  ch.Type("z");
  EXPECT_EQ(ch.m.CheckValue(), oeRangeError);
}

TEST(PictureTypes, TwoDigitYearsFollowTheEpoch) {
  Picture f(fdDate, "mm/dd/yy");
  f.m.SetAsDate(DMYtoDate(1, 1, 2049, 0));
  EXPECT_EQ(f.m.EditText(), "01/01/49");
  EXPECT_EQ(f.m.AsDate(), DMYtoDate(1, 1, 2049, 0));
  EXPECT_THROW(f.m.SetAsDate(DMYtoDate(1, 1, 2050, 0)), EInvalidDateForMask);
  f.m.SetAsDate(0);  // the zero date outside the window means no date
  EXPECT_EQ(f.m.AsDate(), -1);
}

TEST(PictureTypes, Stepping) {
  Picture b(fdBoolean);
  b.m.SetAsBoolean(false);
  b.Do(ccInc);
  EXPECT_TRUE(b.m.AsBoolean());
  Picture n(fdByte);
  n.m.SetAsInteger(255);
  n.Do(ccInc);
  EXPECT_EQ(n.m.AsInteger(), 0);
  n.Do(ccDec);
  EXPECT_EQ(n.m.AsInteger(), 255);
  Picture d(fdDate, "mm/dd/yyyy");
  d.m.SetAsDate(DMYtoDate(31, 1, 2024, 0));
  d.m.SetCaretPosition(0);  // month
  d.Do(ccInc);
  EXPECT_EQ(d.m.AsDate(), DMYtoDate(29, 2, 2024, 0));
}

TEST(PictureTypes, ReadOnlyRefusesEditsWithABeep) {
  Picture f(fdString);
  f.Type("keep");
  f.m.ReadOnly = true;
  f.Do(ccDel);
  f.Do(ccBack);
  f.Type("x");
  EXPECT_EQ(f.m.AsString(), "keep");
  EXPECT_EQ(f.host.beeps, 3);
}

TEST(NumericField, DefaultsTypesAndEditLength) {
  TNumericFieldModel f;
  EXPECT_EQ(f.DataType(), fdLongInt);
  EXPECT_EQ(f.PictureMask(), "##########");
  EXPECT_EQ(f.FieldType(), 132);
  EXPECT_EQ(f.RangeLo(), "-2147483648");
  f.SetDataType(fdByte);
  EXPECT_EQ(f.PictureMask(), "999");
  EXPECT_EQ(f.RangeHi(), "255");
  f.SetDataType(fdDouble);
  f.SetPictureMask("##########p");
  EXPECT_EQ(f.MaxLength(), 10);
  EXPECT_THROW(f.SetDataType(fdDate), EOvcException);
}

TEST(NumericField, DigitsEnterFromTheRight) {
  Numeric f(fdDouble, "#####.##");
  struct Step {
    const char* typed;
    const char* shown;
  } steps[] = {{"1", "1.00"}, {"2", "12.00"}, {"3", "123.00"}, {".", "123.00"}, {"4", "123.40"}, {"5", "123.45"},
               {"6", "123.45"}, {"-", "-123.45"}};
  for (const Step& s : steps) {
    f.Type(s.typed);
    EXPECT_EQ(f.m.GetDisplayString(), s.shown) << s.typed;
  }
  EXPECT_EQ(f.host.beeps, 1);  // a third decimal does not fit
  f.Do(ccBack);
  EXPECT_EQ(f.m.GetDisplayString(), "-123.40");
  f.Do(ccDelLine);
  EXPECT_EQ(f.m.GetDisplayString(), "0.00");
  Numeric sep(fdLongInt, "#,###,###");
  sep.Type("1234567");
  EXPECT_EQ(sep.m.GetDisplayString(), "1,234,567");
  EXPECT_EQ(sep.m.AsInteger(), 1234567);
  Numeric paren(fdDouble, "#######.##p");
  paren.Type("-12.5");
  EXPECT_EQ(paren.m.GetDisplayString(), "(12.50)");
}

TEST(NumericField, ValidationAndStepping) {
  Numeric b(fdByte);
  b.Type("300");
  EXPECT_EQ(b.m.CheckValue(), oeRangeError);
  Numeric w(fdWord);
  w.Type("9");
  w.Do(ccInc);
  EXPECT_EQ(w.m.AsInteger(), 10);
  w.m.SetAsInteger(65535);
  w.Do(ccInc);  // stepping stops at the limit
  EXPECT_EQ(w.m.AsInteger(), 65535);
  Numeric z(fdDouble);
  z.m.SetAsFloat(0);
  z.m.ZeroDisplay = TZeroDisplay::zdHideUntilModified;
  z.m.ExitFocus(true);
  EXPECT_EQ(z.m.GetDisplayString(), "");
}

TEST(NumericField, CommaAsDecimalCharacter) {
  TOvcIntlSup& intl = DefaultIntlSup();
  const char decimal = intl.DecimalChar, comma = intl.CommaChar;
  intl.DecimalChar = ',';
  intl.CommaChar = '.';
  {
    Numeric f(fdDouble, "####.##");
    f.Type("3,5");
    EXPECT_EQ(f.m.GetDisplayString(), "3,50");
    EXPECT_EQ(f.m.AsFloat(), 3.5L);
    f.Type(".");  // the other decimal character is no character here
    EXPECT_EQ(f.host.beeps, 0);
  }
  intl.DecimalChar = decimal;
  intl.CommaChar = comma;
}

// A C locale with a decimal comma must change nothing: numbers are the program's own.
TEST(FieldNumbers, ForeignCLocaleChangesNothing) {
  char tmpl[] = "/tmp/locale-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string cmd = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  const bool built = std::system(cmd.c_str()) == 0;
  if (!built) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "localedef could not build de_DE.UTF-8 (package locales missing)";
  }
  setenv("LOCPATH", dir.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
  Picture r(fdReal, "#####.##");
  r.m.SetEditText("");
  r.Type("12.5");
  EXPECT_EQ(r.m.CheckValue(), oeOk);
  EXPECT_DOUBLE_EQ(static_cast<double>(r.m.AsFloat()), 12.5);
  EXPECT_EQ(r.m.EditText(), "   12.50");
  Picture x(fdExtended, "####.##");
  x.m.SetRangeHi("1.5");
  EXPECT_EQ(x.m.RangeHi(), "1.5");
  x.m.SetAsFloat(0.25L);
  EXPECT_EQ(x.m.AsFloat(), 0.25L);
  Numeric n(fdDouble);
  n.Type("2.75");
  EXPECT_EQ(n.m.AsFloat(), 2.75L);
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace controls
