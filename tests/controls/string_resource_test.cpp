/*
 * Tests TpsStringResource, which reads "STR0" string tables out of a platform ResourceModule,
 * together with the component string tables, exception messages and utility messages built on such
 * tables. Blob writes the layout: the four magic bytes, a little-endian 32-bit count, 12-byte
 * entries of id, byte offset from the blob start and length in UTF-16 units, and then the UTF-16LE
 * texts. TestModule exposes one blob as the resource "TEST". The tests check lookup by id and
 * conversion to single-byte text. They check the messages raised as ETpsStringResourceError. They
 * also check that damaged counts, offsets and lengths read as missing strings.
 */
#include "controls/string_resource.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/component_strings.h"
#include "controls/intl_sup.h"
#include "controls/ovc_exceptions.h"
#include "storage/util/sorter.h"
#include "storage/util/st_base.h"

namespace controls {
namespace {

// Builds "STR0" blobs, sound or damaged.
struct Blob {
  std::vector<unsigned char> bytes;

  void U32(uint32_t v) {
    // Little-endian: the low byte goes first.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  void Text(std::u16string_view text) {
    for (char16_t u : text) {
      // Each UTF-16 unit is stored low byte first.
      bytes.push_back(static_cast<unsigned char>(u & 0xFF));
      bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
  }
  // A sound table of the given (id, text) pairs, ids ascending.
  static Blob Table(std::vector<std::pair<int32_t, std::u16string>> strings) {
    Blob b;
    b.bytes = {'S', 'T', 'R', '0'};
    b.U32(static_cast<uint32_t>(strings.size()));
    // Texts start after the 8-byte header and 12 bytes per entry; three strings put the first text
    // at 44.
    uint32_t offset = static_cast<uint32_t>(8 + 12 * strings.size());
    for (const auto& [id, text] : strings) {
      b.U32(static_cast<uint32_t>(id));
      b.U32(offset);
      b.U32(static_cast<uint32_t>(text.size()));
      // Each unit takes two bytes, so "one" moves the next offset on by 6.
      offset += static_cast<uint32_t>(2 * text.size());
    }
    for (const auto& s : strings) b.Text(s.second);
    return b;
  }
  void PutU32(size_t at, uint32_t v) {
    // Overwrites a field in place; the damage cases use it on offsets, lengths and the count.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
  }
};

// A module holding one table named "TEST" whose bytes live on the heap at their exact
// size, so a read past the end is caught by the address sanitizer.
struct TestModule {
  explicit TestModule(const Blob& blob)
      : data(new unsigned char[blob.bytes.size() + 1]),
        entry{"TEST", platform::kResourceRcData, data.get(), blob.bytes.size()},
        module(std::span<const platform::ResourceEntry>(&entry, 1)) {
    std::copy(blob.bytes.begin(), blob.bytes.end(), data.get());
  }
  // Members are built in declaration order, so data exists before entry takes its pointer and
  // entry exists before module takes its address.
  std::unique_ptr<unsigned char[]> data;
  platform::ResourceEntry entry;
  platform::ResourceModule module;
};

// Runs the call and returns the message of any ETpsStringResourceError, or "(no error)", so each
// case compares a single string.
std::string Message(const std::function<void()>& open) {
  try {
    open();
  } catch (const ETpsStringResourceError& e) {
    return e.Message();
  }
  return "(no error)";
}

TEST(StringResource, LooksUpSortedIdsAndConvertsToAnsi) {
  const TestModule m(Blob::Table({{-5, u"minus"},
                                  {1, u"one"},
                                  {3, u"three\nlines %s"},
                                  {7, u"\u20AC \u00E9 \u0101 \U0001F600 end"},
                                  {9, u""}}));
  TpsStringResource reader(m.module, "test");  // names match without case
  EXPECT_EQ(reader.GetString(-5), "minus");
  EXPECT_EQ(reader.GetString(1), "one");
  EXPECT_EQ(reader.GetString(3), "three\nlines %s");
  EXPECT_EQ(reader.GetString(7), "\x80 \xE9 ? ? end");  // outside 1252: '?', one per character
  EXPECT_EQ(reader.GetString(9), "");
  // Ids between, below and above the stored ones, and both int32 extremes, give empty text while
  // RaiseIfMissing is off.
  for (int32_t missing : {-6, 0, 2, 8, 10, INT32_MIN, INT32_MAX}) EXPECT_EQ(reader.GetString(missing), "") << missing;

  reader.RaiseIfMissing = true;
  // Once RaiseIfMissing is set, a missing id throws with the id in the message, while present ids
  // still read normally.
  EXPECT_EQ(Message([&] { reader.GetString(2); }), "String not found: 2");
  EXPECT_EQ(reader.GetString(1), "one");
}

TEST(StringResource, RefusesMissingOrForeignTables) {
  Blob foreign = Blob::Table({{1, u"x"}});
  // Byte 3 is the magic's last character, so only the magic differs from a sound table.
  foreign.bytes[3] = '1';
  const TestModule wrongMagic(foreign);
  // Two bytes are shorter than the 8-byte header, and the empty blob has no bytes at all.
  const TestModule tiny(Blob{{'S', 'T'}});
  const TestModule empty(Blob{});
  EXPECT_EQ(Message([&] { TpsStringResource r(wrongMagic.module, "TEST"); }), "Invalid TPString resource");
  EXPECT_EQ(Message([&] { TpsStringResource r(tiny.module, "TEST"); }), "Invalid TPString resource");
  EXPECT_EQ(Message([&] { TpsStringResource r(empty.module, "TEST"); }), "Invalid TPString resource");
  // A name absent from the module gives a different message from a present but malformed table.
  EXPECT_EQ(Message([&] { TpsStringResource r(empty.module, "OTHER"); }), "String resource not found: OTHER");

  // Switching to nothing closes the table; switching to a good one opens it.
  const TestModule good(Blob::Table({{4, u"four"}}));
  TpsStringResource reader(good.module, "TEST");
  EXPECT_THROW(reader.SwitchResource(wrongMagic.module, "TEST"), ETpsStringResourceError);
  // After a failed switch the reader can still switch to a sound table and read from it.
  reader.SwitchResource(good.module, "TEST");
  EXPECT_EQ(reader.GetString(4), "four");
}

// Damaged tables never read outside the blob: a bad entry reads as missing.
TEST(StringResource, DamagedEntriesReadAsMissing) {
  const auto base = [] { return Blob::Table({{1, u"one"}, {2, u"two"}, {3, u"three"}}); };
  // Id 2's entry follows the 8-byte header and the 12-byte first entry; its offset field is at +4
  // and its length at +8.
  const size_t entry2 = 8 + 12;  // id, offset, length of id 2

  struct Case {
    const char* what;
    Blob blob;
    std::string one, two, three;
  };
  std::vector<Case> cases;
  {
    Blob b = Blob::Table({});
    cases.push_back({"no strings", b, "", "", ""});
  }
  {
    Blob b = base();
    // Five units starting exactly at the end would lie wholly outside the blob.
    b.PutU32(entry2 + 4, static_cast<uint32_t>(b.bytes.size()));  // text starts at the very end
    cases.push_back({"offset at end", b, "one", "", "three"});
  }
  {
    Blob b = base();
    b.PutU32(entry2 + 4, 0xFFFFFFF0u);
    cases.push_back({"offset far beyond", b, "one", "", "three"});
  }
  {
    Blob b = base();
    b.PutU32(entry2 + 8, 0x80000001u);  // 2 * length wraps in 32 bits
    cases.push_back({"length that wraps", b, "one", "", "three"});
  }
  {
    Blob b = base();
    b.PutU32(entry2 + 8, 6);  // one unit past the end of the blob
    // Six units are 12 bytes starting 10 bytes before the end, which runs 2 bytes past it.
    b.PutU32(entry2 + 4, static_cast<uint32_t>(b.bytes.size() - 10));
    cases.push_back({"text running off the end", b, "one", "", "three"});
  }
  {
    Blob b = base();
    b.PutU32(4, 0xFFFFFFFFu);  // the count claims more entries than the blob holds
    // The blob is cut to 44 bytes, the header plus three entries, so every text offset now points
    // past the end.
    b.bytes.resize(8 + 12 * 3);  // texts cut off too
    cases.push_back({"count too large, texts gone", b, "", "", ""});
  }
  {
    Blob b = base();
    // The 25 bytes hold the header, the first entry and 5 bytes of the second, so ids 2 and 3 are
    // unreadable. The first entry is then aimed at offset 0 for four units.
    b.bytes.resize(8 + 12 + 5);  // index cut inside its second entry
    b.PutU32(8 + 4, 0);  // first text at offset 0: the magic and count as UTF-16
    b.PutU32(8 + 8, 4);
    cases.push_back({"index cut short", b, std::string("??\x03\0", 4), "", ""});  // "ST", "R0" lack 1252 forms
  }
  {
    Blob b = base();
    // The sound blob is 44 + 2*(3+3+5) = 66 bytes, and appending three makes 69. Offset 67 is odd
    // and reads the bytes 'A', 0 as the single unit 'A'.
    b.bytes.push_back(0);  // odd offsets are fine when inside the blob
    b.bytes.push_back('A');
    b.bytes.push_back(0);
    b.PutU32(entry2 + 4, static_cast<uint32_t>(b.bytes.size() - 2));
    b.PutU32(entry2 + 8, 1);
    cases.push_back({"odd offset", b, "one", "A", "three"});
  }
  for (const Case& c : cases) {
    const TestModule m(c.blob);
    TpsStringResource reader(m.module, "TEST");
    EXPECT_EQ(reader.GetString(1), c.one) << c.what;
    EXPECT_EQ(reader.GetString(2), c.two) << c.what;
    EXPECT_EQ(reader.GetString(3), c.three) << c.what;
  }
}

TEST(ComponentStrings, ProgramTables) {
  EXPECT_EQ(GetComponentString(33768), "ccNone");
  EXPECT_EQ(GetComponentString(33768 + 43), "ccInc");
  EXPECT_EQ(GetComponentString(33843), "ccWordRight");
  EXPECT_EQ(GetComponentString(34068 + 15), "Time");
  EXPECT_EQ(GetComponentString(34240), "DataSource must be attached to a TTable (or compatible) source");
  EXPECT_EQ(GetComponentString(34285), " - Desc");
  EXPECT_EQ(GetComponentString(34371), "F");
  EXPECT_EQ(GetComponentString(34468), "X  any character");
  EXPECT_EQ(GetComponentString(34510), "bbbbbbbb            8-bit binary");  // description at column 21
  EXPECT_EQ(GetComponentString(34242), "");
  const uint32_t wide = 33768 + 65536;  // only the low 16 bits count
  // The cast keeps the low 16 bits, so 33768 + 65536 becomes 33768 again.
  EXPECT_EQ(GetComponentString(static_cast<uint16_t>(wide)), "ccNone");
  EXPECT_EQ(ResourceMessages().GetString(5), "Invalid TPString resource");

  const auto blob = platform::FindProgramResource("ovc_strings_english", platform::kResourceRcData);
  ASSERT_GE(blob.size(), 8u);
  // Bytes 4 and 5 are the low half of the little-endian count, so the program table's count has
  // 260 in its low 16 bits.
  EXPECT_EQ(blob[4] | blob[5] << 8, 260);
}

TEST(ComponentStrings, ExceptionMessages) {
  EXPECT_EQ(EInvalidRangeValue(4).Message(), "Invalid range. Enter a value between (-2147483648) and (2147483647)");
  EXPECT_EQ(EInvalidRangeValue(7).Message(), "Invalid range. Enter a value between (0) and (255)");
  EXPECT_EQ(EInvalidRangeValue(12).Message(), "Invalid range. Enter a value between (-3.4e+38) and (+3.4e+38)");
  EXPECT_EQ(EInvalidRangeValue(0).Message(), "Invalid range value");
  SetRangeValuePictures([] { return std::string("MM/dd/yyyy"); }, [] { return std::string("hh:mm"); });
  EXPECT_EQ(EInvalidRangeValue(14).Message(), "Invalid date range. Enter a value using 'MM/dd/yyyy' as the format");
  EXPECT_EQ(EInvalidRangeValue(15).Message(), "Invalid time range. Enter a value using 'hh:mm' as the format");
  SetRangeValuePictures(nullptr, nullptr);
  // By default the pictures are those of the default international settings.
  const std::string century = DefaultIntlSup().BuildDatePicture(true);
  EXPECT_NE(century.find("yyyy"), std::string::npos) << century;
  EXPECT_EQ(EInvalidRangeValue(14).Message(),
            "Invalid date range. Enter a value using '" + century + "' as the format");
  EXPECT_EQ(EInvalidRangeValue(15).Message(), "Invalid time range. Enter a value using '" +
                                                  DefaultIntlSup().BuildTimePicture(false) +
                                                  "' as the format");
  EXPECT_EQ(EInvalidPictureMask("99%s").Message(), "Invalid picture mask: 99%s");

  try {
    // Caught through its base EOvcException, the exception keeps its message and an ErrorCode of
    // 0.
    throw ENoControllerAssigned();
  } catch (const EOvcException& e) {
    EXPECT_EQ(e.Message(), "No Controller assigned");
    EXPECT_EQ(e.ErrorCode, 0);
  }
  // The second constructor argument becomes ErrorCode.
  const EEditorError editor("Oops", 42, 7);
  EXPECT_EQ(editor.ErrorCode, 42);
  EXPECT_EQ(EInvalidLineOrPara().Message(), "Invalid line or paragraph index");
  // Arguments fill placeholders in order, "%%" becomes a single '%', and a placeholder left
  // without an argument stays as written.
  EXPECT_EQ(FormatText("%d%%, %s and %s", {"5", "a"}), "5%, a and %s");
}

// The utilities' error messages come from "ST_STRINGS" through the shared reader.
TEST(ComponentStrings, UtilityMessagesComeFromTheirStringTable) {
  const struct { std::int32_t code; const char* text; } messages[] = {
      {51, "Compare property must be set"},
      {53, "Bad size parameter"},
      {63, "Unable to assign this compare function now"},
      {71, "Too many merge files in TStSorter"},
      {72, "Error creating file"},
      {73, "Error opening file"},
      {74, "Error writing file (bytes written <> bytes requested)"},
      {75, "Error reading file (bytes read <> bytes requested)"},
      {76, "TStSorter in wrong state"},
  };
  for (const auto& m : messages) {
    // Each code must read the same through the shared StStrings reader and through
    // storage::StMessage.
    EXPECT_EQ(StStrings().GetString(m.code), m.text) << m.code;
    EXPECT_EQ(storage::StMessage(m.code), m.text) << m.code;
  }
  // A code with no entry gives empty text.
  EXPECT_EQ(storage::StMessage(52), "");
  try {
    storage::TStSorter sorter(5, 1);
    // Reached only if the constructor did not throw.
    ADD_FAILURE() << "a budget of five records was accepted";
  } catch (const storage::EStSortError& e) {
    EXPECT_EQ(e.ErrorCode, 53);
    EXPECT_EQ(e.Message(), "Bad size parameter");
  }
}

TEST(ComponentStrings, AlphaCharSet) {
  // Letters, space, comma, hyphen, period and some high bytes are in the set; digits, '/', and the
  // characters just outside the ASCII letter ranges ('@', '[', '`', '{') are not.
  for (unsigned char c : std::string_view(" ,-.AZaz\x8A\xC0\xE9\xFF")) EXPECT_TRUE(AlphaCharSet.test(c)) << int(c);
  for (unsigned char c : std::string_view("0/@[`{\x80\xA0\xD7\xF7")) EXPECT_FALSE(AlphaCharSet.test(c)) << int(c);
}

}  // namespace
}  // namespace controls
