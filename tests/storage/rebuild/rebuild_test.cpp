// The data and index passes of a rebuild: renumbering, the ".SAV" cases, the log of
// unkeyable records, conversion, progress and stopping, and a rebuilt index compared
// with one built by inserting the same records.
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "tests/storage/rebuild/rebuild_fixture.h"

namespace storage::testing {
namespace {

namespace fs = std::filesystem;

// Length in bytes of every record of the fixed test fileblock, the 4 leading zero bytes included;
// MakeFixed creates with it and RebuildDataFile is given it as the old length.
constexpr int kFixedLength = 40;

// Builds a fixed record as 4 zero bytes, then key1|key2|id, filled with '.' up to 40 bytes; resize
// would also cut a longer text. For example, FixedRecord(3, "C", "same") gives the zeros,
// "C|same|3" and 28 dots.
std::string FixedRecord(int id, const std::string& key1, const std::string& key2) {
  std::string r(4, '\0');
  r += key1 + "|" + key2 + "|" + std::to_string(id);
  r.resize(kFixedLength, '.');
  return r;
}

// Fields of a fixed test record: 1 and 2 are keys 1 and 2.
std::string FixedKey(const uint8_t* record, uint16_t, int keyNr) {
  // The length argument is ignored: the text is always the 36 bytes after the 4 leading zeros, so
  // this works only on records of kFixedLength.
  const std::string text(reinterpret_cast<const char*>(record) + 4, kFixedLength - 4);
  const size_t bar = text.find('|');
  if (keyNr == 1) return text.substr(0, bar);
  // Key 2 lies between the first and second bar, so "C|same|3...." yields "same", while key 1
  // yielded "C".
  return text.substr(bar + 1, text.find('|', bar + 1) - bar - 1);
}

// Each test works on the fileblock BOOK in the fixture's directory; its files differ only by
// extension (RWZ data, IX index, SAV, DMG, MSG).
class RebuildTest : public EngineTest {
 protected:
  std::string Base() const { return dir_.File("BOOK"); }
  std::string File(const std::string& extension) const { return Base() + "." + extension; }

  // RebuildProgress is global; clearing it keeps a callback set by one test, some of which capture
  // locals by reference, from running in the next.
  void TearDown() override {
    RebuildProgress = nullptr;
    EngineTest::TearDown();
  }

  // Hides the namespace helper so tests can omit the base name; the qualified call reaches the
  // helper itself.
  std::vector<std::string> MakeBook(int count, int deleteEvery = 0) {
    return testing::MakeBook(Base(), count, deleteEvery);
  }

  // A closed fixed-record fileblock: key 1 without duplicates, key 2 with them.
  void MakeFixed(const std::vector<std::string>& records, bool keyed) {
    // Two keys of 20 characters; key 1 is then made unique, so MakeFixed's adds fail on a repeated
    // key 1.
    IsamKeyDescrArr keys = Keys(2, 20, true);
    keys[0].AllowDupK = false;
    BTCreateFileBlock(Base(), kFixedLength, 2, keys);
    IsamFileBlockPtr fb = nullptr;
    BTOpenFileBlock(fb, Base(), false, false, false, true);
    for (const std::string& r : records) {
      int32_t ref = 0;
      BTAddRec(fb, ref, r.data());
      ASSERT_EQ(IsamStatus.Ok, 1);
      // With keyed false the records are stored with no index entries, leaving the index pass to
      // build them.
      for (int k = 1; keyed && k <= 2; ++k) {
        BTAddKey(fb, k, ref, FixedKey(reinterpret_cast<const uint8_t*>(r.data()), 0, k));
        ASSERT_EQ(IsamStatus.Ok, 1);
      }
    }
    BTCloseFileBlock(fb);
  }

  // Here key 2, not key 1, refuses duplicates, so two records sharing a key-2 field make the later
  // one unkeyable. The final false tells the pass the records are fixed.
  void RebuildFixedIndex(bool deleteUnkeyable, bool& logWritten) {
    IsamKeyDescrArr keys = Keys(2, 20, true);
    keys[1].AllowDupK = false;
    RebuildIndexFile(Base(), 2, keys, nullptr, nullptr, logWritten, deleteUnkeyable, FixedKey, false);
  }
};

// Deleting every record with i % 3 == 1 (1, 4, ..., 37) from 40 leaves 13 free slots and 27 kept
// records.
TEST_F(RebuildTest, DataPassDropsFreeSlotsAndRenumbersDensely) {
  const std::vector<std::string> kept = MakeBook(40, 3);
  ASSERT_LT(kept.size(), 40u);
  // The same 1024-byte section is used for the old and new file, so only the layout changes.
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  EXPECT_EQ(RebuildUnreadableRecords(), 0) << "free slots are no damage";
  EXPECT_FALSE(FileExists(File("SAV")));
  EXPECT_FALSE(FileExists(File("DMG")));
  // The old index stays until the index pass replaces it; the data file stays "in use"
  // until then.
  const std::vector<uint8_t> data = ReadWholeFile(File("RWZ"));
  // Offset 20 of the header is the state byte that the .SAV case table also writes.
  EXPECT_EQ(data[20], 1);
  // Between the passes the book must not open; the test expects 10010 until the index pass runs.
  EXPECT_EQ(OpenError(Base()), 10010);

  bool logWritten = false;
  RebuildIndexFile(Base(), kBookKeys, BookKeyTable(), nullptr, nullptr, logWritten, true, BookKey, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  EXPECT_FALSE(logWritten);
  // After the passes, slot order equals the order MakeBook read back, so renumbering keeps the
  // records' relative order.
  EXPECT_EQ(RecordsOf(Base(), true), kept);
  // Dense: no free slot, and the first sections follow one another with their chains.
  const std::vector<uint8_t> after = ReadWholeFile(File("RWZ"));
  EXPECT_EQ(CheckDataFile(File("RWZ")), "");
  int32_t slots = 0;
  // Slots per record: 1 + (max(size, 1018) - 1018 + 1016) / 1017. A 20-byte record gives 1 +
  // 1016/1017 = 1. A 2000-byte one gives 1 + 1998/1017 = 2. A 3519-byte one gives 1 + 3517/1017 =
  // 4.
  for (const std::string& r : kept) slots += 1 + int32_t(std::max<size_t>(r.size(), 1018) - 1018 + 1016) / 1017;
  // One slot more than the records need, for the header at slot 0.
  EXPECT_EQ(after.size(), size_t(slots + 1) * kBookSection);
  // Bytes 4 to 7 of the header hold the free count, which the index-pass damage cases also alter.
  EXPECT_EQ(after[4] | after[5] | after[6] | after[7], 0);  // no free slots
  ExpectIndexesMatch(Base(), true, kBookKeys, BookKey);
}

// Twelve records, all with key 2 "G", which MakeFixed's key 2 allows.
TEST_F(RebuildTest, FixedRecordsComeOutInOldOrderFromSlotOne) {
  std::vector<std::string> records;
  for (int i = 0; i < 12; ++i) records.push_back(FixedRecord(i, "K" + std::to_string(i), "G"));
  MakeFixed(records, true);
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, Base(), false, false, false, true);
  // Refs 1, 5, 6 and 12 hold records 0, 4, 5 and 11, which is why those are missing from the
  // expected list below.
  for (int32_t ref : {1, 5, 6, 12}) BTDeleteRec(fb, ref);
  BTCloseFileBlock(fb);
  // Old and new length are both 40, and the final false selects fixed records.
  RebuildDataFile(Base(), kFixedLength, kFixedLength, nullptr, nullptr, RebuildDefaultConvert, 0, false);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  bool logWritten = false;
  RebuildFixedIndex(false, logWritten);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  const std::vector<std::string> expected = {records[1], records[2], records[3], records[6],
                                             records[7], records[8], records[9], records[10]};
  EXPECT_EQ(RecordsOf(Base(), false), expected);
  const std::vector<uint8_t> data = ReadWholeFile(File("RWZ"));
  // Eight records plus header slot 0 give 9 × 40 bytes.
  EXPECT_EQ(data.size(), size_t(9) * kFixedLength);
  // Each slot from 1 to 8 holds the expected record verbatim, with no trailer.
  for (size_t slot = 1; slot <= 8; ++slot)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[slot * kFixedLength]), kFixedLength),
              expected[slot - 1]);
}

TEST_F(RebuildTest, SavedFileAloneIsTakenAsTheSource) {
  // MakeBook(15, 4) deletes records 1, 5, 9 and 13, keeping 11.
  const std::vector<std::string> kept = MakeBook(15, 4);
  // With only .SAV present, the run must take it as its source.
  fs::rename(File("RWZ"), File("SAV"));  // a data pass stopped right after moving the file aside
  // A failing run leaves that ".SAV" where it is for the next run.
  RebuildProgress = [](int, int32_t read, int32_t, uint16_t, const void*) {
    // Clearing IsamStatus.Ok inside the callback is how a caller stops a pass; here it happens at
    // the third record read.
    if (read == 3) IsamStatus.Ok = 0;
  };
  EXPECT_FALSE(RebuildBook(Base()));
  EXPECT_FALSE(FileExists(File("RWZ")));
  EXPECT_TRUE(FileExists(File("SAV")));
  RebuildProgress = nullptr;
  ASSERT_TRUE(RebuildBook(Base())) << IsamStatus.Error;
  EXPECT_FALSE(FileExists(File("SAV")));
  EXPECT_EQ(RecordsOf(Base(), true), kept);
}

TEST_F(RebuildTest, LargestVariableRecordSurvivesWhole) {
  BTCreateFileBlock(Base(), kBookSection, 0, IsamKeyDescrArr{});
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, Base(), false, false, false, true);
  BTSetVariableRecBuffer(fb);
  std::string big(4, '\0');
  // Grows to exactly 65535 bytes, the largest a uint16_t length can state: 4 zeros and 65531
  // letters.
  for (int i = 0; big.size() < 65535; ++i) big += char('A' + i % 23);
  int32_t ref = 0;
  BTAddVariableRec(fb, ref, big.data(), uint16_t(big.size()));
  BTCloseFileBlock(fb);
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  BTOpenFileBlock(fb, Base(), false, false, false, true);  // no keys: opens at once
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  std::string back(65535, ' ');
  uint16_t length = 65535;
  // Ref 1 is asked for because the rebuilt file renumbers from slot 1. length goes in as the
  // buffer size and comes back as the bytes read.
  BTGetVariableRecPart(fb, 1, back.data(), length);
  BTCloseFileBlock(fb);
  EXPECT_EQ(length, 65535);
  EXPECT_EQ(back, big);
}

// A fileblock without keys has no index file: the index pass only rewrites the header.
TEST_F(RebuildTest, IndexPassOfAFileWithoutKeysMakesNoIndex) {
  // A keyless book made without any records; the index pass gets no key builder ({}).
  BTCreateFileBlock(Base(), kBookSection, 0, IsamKeyDescrArr{});
  bool logWritten = false;
  // The deleteUnkeyable flag is false and no key table is given.
  RebuildIndexFile(Base(), 0, IsamKeyDescrArr{}, nullptr, nullptr, logWritten, false, {}, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  EXPECT_FALSE(FileExists(File("IX")));
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, Base(), false, false, false, true);
  EXPECT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  BTCloseFileBlock(fb);
}

TEST_F(RebuildTest, SavedFileBesideTheDataFileStopsWith10465AndChangesNothing) {
  MakeBook(10);
  // A copy, not a rename, so both .SAV and data file exist with equal bytes.
  fs::copy_file(File("RWZ"), File("SAV"));
  const auto rwz = ReadWholeFile(File("RWZ")), ix = ReadWholeFile(File("IX"));
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  // Neither file may change: data, .SAV and index are compared byte for byte below.
  EXPECT_EQ(IsamStatus.Ok, 0);
  EXPECT_EQ(IsamStatus.Error, 10465);
  EXPECT_EQ(ReadWholeFile(File("RWZ")), rwz);
  EXPECT_EQ(ReadWholeFile(File("SAV")), rwz);
  EXPECT_EQ(ReadWholeFile(File("IX")), ix);
}

// A data file beside the ".SAV" file is taken for an earlier run's unfinished new file,
// and replaced, only when it plainly is one; anything else stops the run with 10465.
TEST_F(RebuildTest, UnfinishedNewDataFileBesideTheSavedFileIsReplacedOnlyWhenPlainlyOne) {
  struct Case {
    const char* what;
    // Below 21 bytes no header is written and the file stays all zero bytes, as in the 7-byte
    // case.
    size_t size;  // bytes of the data file; the header below when 21 or more
    int32_t highest, length, keys;
    uint8_t state;
    // The old record length handed to RebuildDataFile; 512 tells it to read the .SAV with sections
    // other than the ones it was written with.
    int32_t oldLength;  // as the run is asked to read the ".SAV" file
    bool replaced;
  };
  // Each case writes a header that differs from the first case in one respect and states whether
  // the run should take it for its own unfinished file. The others are a clean close (state 0),
  // another length, a key count, or another old length.
  const Case cases[] = {
      {"new file, header only", kBookSection, 0, kBookSection, 0, 1, kBookSection, true},
      {"new file with records written", 5 * kBookSection, 0, kBookSection, 0, 1, kBookSection, true},
      {"new file cut short", 7, 0, 0, 0, 0, kBookSection, true},
      {"closed clean", kBookSection, 0, kBookSection, 0, 0, kBookSection, false},
      {"written whole, not closed clean", 3 * kBookSection, 2, kBookSection, 0, 1, kBookSection, true},
      {"other record length", 512, 0, 512, 0, 1, kBookSection, false},
      {"names keys", kBookSection, 0, kBookSection, 4, 1, kBookSection, false},
      {"the .SAV file read with another length", kBookSection, 0, kBookSection, 0, 1, 512, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts over from an empty directory state for this book, so one case's leftovers
    // cannot decide the next.
    for (const char* extension : {"RWZ", "IX", "SAV", "MSG"}) fs::remove(File(extension));
    // Nine records with records 1 and 5 deleted give seven kept; the data file then becomes the
    // .SAV.
    const std::vector<std::string> kept = MakeBook(9, 4);
    fs::rename(File("RWZ"), File("SAV"));
    std::vector<uint8_t> data(c.size, 0);
    if (c.size >= 21) {
      // Five int32 values at offsets 0, 4, 8, 12 and 16 (free head -1, free count, highest slot,
      // record length, key count), copied in host byte order. The state byte follows at offset 20.
      const int32_t header[] = {-1, 0, c.highest, c.length, c.keys};
      std::memcpy(data.data(), header, sizeof header);
      data[20] = c.state;
    }
    WriteWholeFile(File("RWZ"), data);
    const auto saved = ReadWholeFile(File("SAV"));
    // The new section length is always 1024; only c.oldLength varies.
    RebuildDataFile(Base(), kBookSection, c.oldLength, nullptr, nullptr, RebuildDefaultConvert, 0, true);
    // A replaced file lets both passes finish and yield exactly the records kept from the .SAV.
    if (c.replaced) {
      ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
      EXPECT_FALSE(FileExists(File("SAV")));
      bool logWritten = false;
      RebuildIndexFile(Base(), kBookKeys, BookKeyTable(), nullptr, nullptr, logWritten, true, BookKey, true);
      ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
      EXPECT_EQ(RecordsOf(Base(), true), kept);
    } else {
      // Refusal must leave the written file and the .SAV exactly as they were.
      EXPECT_EQ(IsamStatus.Error, 10465);
      EXPECT_EQ(ReadWholeFile(File("RWZ")), data);
      EXPECT_EQ(ReadWholeFile(File("SAV")), saved);
    }
  }
}

TEST_F(RebuildTest, MissingDataFileAndSavedFileGive10410) {
  // Neither BOOK.RWZ nor BOOK.SAV exists yet, so the run has no source.
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  EXPECT_EQ(IsamStatus.Error, 10410);
  EXPECT_FALSE(FileExists(File("RWZ")));
  EXPECT_FALSE(FileExists(File("SAV")));

  // A mistaken name costs nothing: the index beside the missing data file stays.
  MakeBook(3);
  const auto ix = ReadWholeFile(File("IX"));
  // Removing only the data file leaves the index as the one thing a wrong run could harm.
  fs::remove(File("RWZ"));
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  EXPECT_EQ(IsamStatus.Error, 10410);
  EXPECT_EQ(ReadWholeFile(File("IX")), ix);
}

TEST_F(RebuildTest, OpenFileBlockIsNotRebuiltFromUnderItsHandle) {
  const std::vector<std::string> kept = MakeBook(8);
  const auto rwz = ReadWholeFile(File("RWZ")), ix = ReadWholeFile(File("IX"));
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, Base(), false, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  EXPECT_EQ(IsamStatus.Ok, 0);
  // Both passes are expected to fail with OS error 32 while the handle is open, and to leave data
  // and index bytes unchanged.
  EXPECT_EQ(IsamStatus.OsError, 32);
  bool logWritten = false;
  RebuildIndexFile(Base(), kBookKeys, BookKeyTable(), nullptr, nullptr, logWritten, true, BookKey, true);
  EXPECT_EQ(IsamStatus.Ok, 0);
  EXPECT_EQ(IsamStatus.OsError, 32);
  EXPECT_EQ(ReadWholeFile(File("RWZ")), rwz);
  EXPECT_EQ(ReadWholeFile(File("IX")), ix);
  BTCloseFileBlock(fb);
  ASSERT_TRUE(RebuildBook(Base()));
  EXPECT_EQ(RecordsOf(Base(), true), kept);
}

TEST_F(RebuildTest, UnkeyableRecordIsLoggedAndKept) {
  // Records 1 and 3 share key 2 "same", which RebuildFixedIndex makes unique. keyed is false, so
  // the pass finds the clash.
  MakeFixed({FixedRecord(1, "A", "same"), FixedRecord(2, "B", "other"), FixedRecord(3, "C", "same")},
            false);
  bool logWritten = false;
  RebuildFixedIndex(false, logWritten);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  EXPECT_TRUE(logWritten);
  const auto log = ReadWholeFile(File("MSG"));
  // The log holds exactly one line, with CRLF ending, for ref 3 and key 2.
  EXPECT_EQ(std::string(log.begin(), log.end()), "Key:<same> KeyNr: 2 Ref: 3 not added\r\n");
  EXPECT_EQ(RecordsOf(Base(), false).size(), 3u);
  std::vector<IndexEntry> entries;
  // CheckIndex fills entries with (key, ref) pairs for the given key number.
  ASSERT_EQ(CheckIndex(File("RWZ"), File("IX"), 1, &entries), "");
  // Key 1 ("A", "B", "C") has no clash, so all three records are indexed under it.
  EXPECT_EQ(entries.size(), 3u);
  ASSERT_EQ(CheckIndex(File("RWZ"), File("IX"), 2, &entries), "");
  // Ref 3 is missing under key 2 but its record stays, since deleteUnkeyable was false.
  EXPECT_EQ(entries, (std::vector<IndexEntry>{{"other", 2}, {"same", 1}}));
}

TEST_F(RebuildTest, UnkeyableRecordIsDeletedWithItsEarlierKeysAndDumped) {
  const std::string third = FixedRecord(3, "C", "same");
  MakeFixed({FixedRecord(1, "A", "same"), FixedRecord(2, "B", "other"), third}, false);
  bool logWritten = false;
  // With deleteUnkeyable true the record that could not be keyed is deleted rather than kept.
  RebuildFixedIndex(true, logWritten);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  EXPECT_TRUE(logWritten);
  const auto log = ReadWholeFile(File("MSG"));
  // After the not-added line comes a header line, then the raw record bytes (its 4 zero bytes
  // included) and two CRLFs.
  EXPECT_EQ(std::string(log.begin(), log.end()),
            "Key:<same> KeyNr: 2 Ref: 3 not added\r\nData record deleted - Dump follows\r\n" + third +
                "\r\n\r\n");
  EXPECT_EQ(RecordsOf(Base(), false).size(), 2u);
  EXPECT_EQ(CheckDataFile(File("RWZ")), "");
  std::vector<IndexEntry> entries;
  ASSERT_EQ(CheckIndex(File("RWZ"), File("IX"), 1, &entries), "");
  // "C" is gone from key 1 too: key 1 was added for ref 3 before key 2 failed, and the delete took
  // it back out.
  EXPECT_EQ(entries, (std::vector<IndexEntry>{{"A", 1}, {"B", 2}}));
  ASSERT_EQ(CheckIndex(File("RWZ"), File("IX"), 2, &entries), "");
  EXPECT_EQ(entries, (std::vector<IndexEntry>{{"other", 2}, {"same", 1}}));
}

TEST_F(RebuildTest, UnkeyableVariableRecordGoesWithAllItsSections) {
  // Sections of 64 bytes and a single 10-character key; the test relies on that key refusing
  // duplicates.
  BTCreateFileBlock(Base(), 64, 1, Keys(1, 10, false));
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, Base(), false, false, false, true);
  BTSetVariableRecBuffer(fb);
  // 4 + 4 + 300 = 308 bytes, so this record needs several 64-byte sections, while the other two
  // fit in one each.
  const std::string longOne = std::string(4, '\0') + "dup^" + std::string(300, 'x');
  // BookKey's field 1 gives "dup" for the first two records and "solo" for the third.
  for (const std::string& r : {std::string(4, '\0') + "dup^short", longOne, std::string(4, '\0') + "solo^"}) {
    int32_t ref = 0;
    BTAddVariableRec(fb, ref, r.data(), uint16_t(r.size()));
  }
  BTCloseFileBlock(fb);
  RebuildDataFile(Base(), 64, 64, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  bool logWritten = false;
  // BookKey reads the caret-separated fields after the 4 zero bytes, so it serves these records as
  // well as the cookbook's.
  RebuildIndexFile(Base(), 1, Keys(1, 10, false), nullptr, nullptr, logWritten, true, BookKey, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  const std::vector<std::string> left = RecordsOf(Base(), true);
  ASSERT_EQ(left.size(), 2u);
  // The first "dup" record stays at index 0 and the long one, keyed second, is the one removed.
  EXPECT_EQ(left[1], std::string(4, '\0') + "solo^");
  const std::vector<uint8_t> data = ReadWholeFile(File("RWZ"));
  // Highest slot is at offset 8 and free count at 4. The two one-section records use two slots, so
  // every other slot, the long record's sections included, must be counted free.
  const int32_t highest = GetI32Of(data, 8), freeSlots = GetI32Of(data, 4);
  EXPECT_EQ(highest - freeSlots, 2);  // every section of the long record is free again
  EXPECT_EQ(CheckDataFile(File("RWZ")), "");
  const auto log = ReadWholeFile(File("MSG"));
  // The dump holds the whole 308-byte record, not just its first section.
  EXPECT_NE(std::string(log.begin(), log.end()).find(longOne + "\r\n\r\n"), std::string::npos);
}

TEST_F(RebuildTest, RebuiltIndexEqualsTheIndexBuiltByInsertingTheRecords) {
  std::vector<std::string> records;
  for (int i = 0; i < 700; ++i)
    records.push_back(FixedRecord(i, "N" + std::to_string((i * 7919) % 100000), "G" + std::to_string(i % 9)));
  MakeFixed(records, true);
  const auto inserted = ReadWholeFile(File("IX"));
  const auto data = ReadWholeFile(File("RWZ"));
  // With the index removed, the pass builds it only from the data file.
  fs::remove(File("IX"));
  bool logWritten = false;
  IsamKeyDescrArr keys = Keys(2, 20, true);
  // The table matches MakeFixed's (key 1 unique, key 2 with duplicates), so the rebuilt index must
  // equal the inserted one byte for byte.
  keys[0].AllowDupK = false;
  RebuildIndexFile(Base(), 2, keys, nullptr, nullptr, logWritten, true, FixedKey, false);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  EXPECT_EQ(ReadWholeFile(File("IX")), inserted);
  // The index pass must leave the data file's bytes unchanged.
  EXPECT_EQ(ReadWholeFile(File("RWZ")), data);
}

TEST_F(RebuildTest, RebuiltCookbookIndexEqualsOneInsertedOverTheSameData) {
  // 400 records with every i % 5 == 1 deleted, so the data pass has free slots to drop.
  MakeBook(400, 5);
  ASSERT_TRUE(RebuildBook(Base())) << IsamStatus.Error;
  // A second fileblock over a copy of the rebuilt data file, keyed record by record.
  const std::string other = dir_.File("OTHER");
  BTCreateFileBlock(other, kBookSection, kBookKeys, BookKeyTable());
  // Replaces OTHER's empty data file with the rebuilt one, so both books hold the same records in
  // the same slots.
  fs::copy_file(File("RWZ"), other + ".RWZ", fs::copy_options::overwrite_existing);
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, other, false, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  BTSetVariableRecBuffer(fb);
  std::vector<uint8_t> buffer(65535);
  int32_t ref = 0;
  for (BTNextUsedRec(fb, ref); IsamStatus.Ok; BTNextUsedRec(fb, ref)) {
    uint16_t length = 0;
    BTGetVariableRec(fb, ref, buffer.data(), uint32_t(buffer.size()), length);
    // Keys are added in slot order, the order BTNextUsedRec walks, for all four keys of each
    // record.
    for (int k = 1; k <= kBookKeys; ++k) BTAddKey(fb, k, ref, BookKey(buffer.data(), length, k));
    ASSERT_EQ(IsamStatus.Ok, 1);
  }
  BTCloseFileBlock(fb);
  // The two index files must match byte for byte: the rebuilt one and the one made by adding keys
  // over identical data.
  EXPECT_EQ(ReadWholeFile(other + ".IX"), ReadWholeFile(File("IX")));
  ExpectIndexesMatch(Base(), true, kBookKeys, BookKey);
}

struct HookCounts {
  int reads = 0, writes = 0;
};

// The argument passed to RebuildDataFile is the HookCounts; mode 1 counts a read and any other
// mode a write.
void CountingHook(void*, int32_t, int mode, void* argument) {
  auto* counts = static_cast<HookCounts*>(argument);
  (mode == 1 ? counts->reads : counts->writes) += 1;
}

TEST_F(RebuildTest, ConverterReshapesRecordsIntoANewSectionSize) {
  // No records deleted, so kept[i] is BookRecord(i, ...) in slot i + 1.
  std::vector<std::string> kept = MakeBook(30);
  // Odd records are dropped, the others grow by 100 bytes into 512-byte sections.
  const RebuildConverter grow = [](const uint8_t* oldRecord, uint8_t* newRecord, uint16_t& length,
                                   uint32_t capacity) {
    const std::string key = BookKey(oldRecord, length, 1);
    // substr(7) drops "Recipe " to leave the id. Odd ids return false and are left out, so 15 of
    // the 30 survive.
    if (std::stoi(key.substr(7)) % 2 == 1) return false;
    EXPECT_EQ(capacity, length + 100u);
    std::memcpy(newRecord, oldRecord, length);
    std::memset(newRecord + length, '+', 100);
    length = uint16_t(length + 100);
    return true;
  };
  HookCounts counts;
  // New sections of 512 bytes, old ones of 1024, growth room 100, and the hook with its counters.
  RebuildDataFile(Base(), 512, kBookSection, &counts, CountingHook, grow, 100, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  // Thirty records read from the old file, but the hook sees only the 15 kept ones written.
  EXPECT_EQ(counts.reads, 30);
  EXPECT_EQ(counts.writes, 15);
  bool logWritten = false;
  RebuildIndexFile(Base(), kBookKeys, BookKeyTable(), nullptr, nullptr, logWritten, true, BookKey, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  std::vector<std::string> expected;
  // Even positions of kept are the even ids, each with 100 '+' bytes appended by the converter.
  for (size_t i = 0; i < kept.size(); i += 2) expected.push_back(kept[i] + std::string(100, '+'));
  EXPECT_EQ(RecordsOf(Base(), true), expected);
  ExpectIndexesMatch(Base(), true, kBookKeys, BookKey);
}

TEST_F(RebuildTest, FixedRecordsWidenWithZeros) {
  MakeFixed({FixedRecord(1, "A", "x"), FixedRecord(2, "B", "y")}, true);
  // New length 48, old 40; the default conversion fills the 8 extra bytes of each record with
  // zeros.
  RebuildDataFile(Base(), kFixedLength + 8, kFixedLength, nullptr, nullptr, RebuildDefaultConvert, 0, false);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  bool logWritten = false;
  // Only key 1 is rebuilt; its table says the fileblock now has one key.
  RebuildIndexFile(Base(), 1, Keys(1, 20, false), nullptr, nullptr, logWritten, true, FixedKey, false);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  EXPECT_EQ(RecordsOf(Base(), false),
            (std::vector<std::string>{FixedRecord(1, "A", "x") + std::string(8, '\0'),
                                      FixedRecord(2, "B", "y") + std::string(8, '\0')}));
}

TEST_F(RebuildTest, ConvertedRecordLongerThanItsRoomFailsAndPutsTheOldFileBack) {
  MakeBook(5);
  const auto rwz = ReadWholeFile(File("RWZ"));
  const RebuildConverter overlong = [](const uint8_t*, uint8_t*, uint16_t& length, uint32_t capacity) {
    // One byte more than the converter was offered.
    length = uint16_t(capacity + 1);
    return true;
  };
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, overlong, 0, true);
  // The run fails with 10412 and restores the data file byte for byte, with no .SAV left behind.
  EXPECT_EQ(IsamStatus.Error, 10412);
  EXPECT_EQ(ReadWholeFile(File("RWZ")), rwz);
  EXPECT_FALSE(FileExists(File("SAV")));
  EXPECT_EQ(OpenError(Base()), 0) << "the book is back as it was, index and all";
}

TEST_F(RebuildTest, BadArgumentsAndInconsistentDataFilesTouchNothing) {
  MakeBook(3);
  const auto rwz = ReadWholeFile(File("RWZ")), ix = ReadWholeFile(File("IX"));
  struct Case {
    int32_t newLength, oldLength;
    bool variable;
    int32_t error;
  };
  // A new length of 65521 for variable records, an old length of 65536 for fixed ones, and a new
  // length of 20 for variable ones. The test expects each to be refused with the listed error
  // before any file changes.
  for (const Case& c : {Case{65521, 1024, true, 10412}, Case{1024, 65536, false, 10412},
                        Case{20, 1024, true, 10020}}) {
    RebuildDataFile(Base(), c.newLength, c.oldLength, nullptr, nullptr, RebuildDefaultConvert, 0, c.variable);
    EXPECT_EQ(IsamStatus.Error, c.error) << c.newLength << " " << c.oldLength;
  }
  EXPECT_EQ(ReadWholeFile(File("RWZ")), rwz);

  // The index pass refuses a data file whose header disagrees with it.
  struct Damage {
    const char* what;
    size_t at;
    int32_t value;
  };
  // Each case alters one header field of a sound file. The index pass must then refuse it with
  // 10215 and change neither file.
  for (const Damage& d : {Damage{"highest slot", 8, 2}, Damage{"record length", 12, 1000},
                          Damage{"free head on a record", 0, 1}, Damage{"free count", 4, 1}}) {
    std::vector<uint8_t> bad = rwz;
    std::memcpy(&bad[d.at], &d.value, 4);
    // For offset 0 the free count at 4 is set to 1 as well, so the header names slot 1, a used
    // record, as its one free slot.
    if (d.at == 0) std::memcpy(&bad[4], &d.value, 4);
    WriteWholeFile(File("RWZ"), bad);
    bool logWritten = false;
    RebuildIndexFile(Base(), kBookKeys, BookKeyTable(), nullptr, nullptr, logWritten, true, BookKey, true);
    EXPECT_EQ(IsamStatus.Error, 10215) << d.what;
    EXPECT_EQ(ReadWholeFile(File("RWZ")), bad) << d.what;
    EXPECT_EQ(ReadWholeFile(File("IX")), ix) << d.what;
  }
  std::vector<uint8_t> torn = rwz;
  // Cutting 10 bytes leaves the file short of a whole final section.
  torn.resize(torn.size() - 10);
  WriteWholeFile(File("RWZ"), torn);
  bool logWritten = false;
  RebuildIndexFile(Base(), kBookKeys, BookKeyTable(), nullptr, nullptr, logWritten, true, BookKey, true);
  EXPECT_EQ(IsamStatus.Error, 10215);
}

// Slot of the first section of the record named `name` ("Recipe 7") in a data file.
int32_t FirstSectionOf(const std::vector<uint8_t>& rwz, const std::string& name) {
  // The '^' after the name keeps "Recipe 1" from matching "Recipe 12". The 4 zero bytes match only
  // a record's first section.
  const std::string lead = std::string(4, '\0') + name + "^";
  // The scan starts at slot 1 past the header, so 0 never names a found slot.
  for (int32_t slot = 1; uint64_t(slot + 1) * kBookSection <= rwz.size(); ++slot)
    if (std::memcmp(&rwz[uint64_t(slot) * kBookSection], lead.data(), lead.size()) == 0) return slot;
  return 0;
}

// A damaged data file is rebuilt from every record that can be read; what cannot be
// read is counted and the damaged file is kept beside the book, never overwritten.
TEST_F(RebuildTest, DamagedRecordsAreLeftOutCountedAndTheOldFileKept) {
  const std::vector<std::string> kept = MakeBook(14);
  auto rwz = ReadWholeFile(File("RWZ"));
  struct Damage {
    const char* record;
    size_t at;  // within the first section
    int32_t value;
  };
  // Written into the first section of three records: a link far past the file's end, a used-bytes
  // count too large, and a value over the 4 leading zero bytes.
  const int32_t beyond = 100000, overlong = 0xFFFF, garbage = 0x7E7E7E7E;
  const Damage damages[] = {{"Recipe 3", kBookSection - 4, beyond},    // link past the end
                            {"Recipe 6", kBookSection - 6, overlong},  // bytes used too many
                            {"Recipe 9", 0, garbage}};                 // leading zeros gone
  for (const Damage& d : damages) {
    const int32_t slot = FirstSectionOf(rwz, d.record);
    ASSERT_NE(slot, 0) << d.record;
    // Only 2 bytes are copied for the used-bytes field at section end - 6; the other two damages
    // copy 4.
    std::memcpy(&rwz[uint64_t(slot) * kBookSection + d.at], &d.value, d.at == kBookSection - 6 ? 2 : 4);
  }
  WriteWholeFile(File("RWZ"), rwz);

  // The caller's check refuses one more.
  const RebuildRecordCheck readable = [](const uint8_t* record, uint16_t length) {
    // A RebuildRecordCheck can refuse a readable record; Recipe 12 is undamaged but rejected here.
    return BookKey(record, length, 1) != "Recipe 12";
  };
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true,
                  readable);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  // Four records are counted unreadable: three damaged and one refused by the check.
  EXPECT_EQ(RebuildUnreadableRecords(), 4);
  EXPECT_EQ(RebuildKeptFile(), File("DMG"));
  // The kept .DMG copy holds the damaged bytes as the test wrote them.
  EXPECT_EQ(ReadWholeFile(File("DMG")), rwz);
  EXPECT_FALSE(FileExists(File("SAV")));
  bool logWritten = false;
  RebuildIndexFile(Base(), kBookKeys, BookKeyTable(), nullptr, nullptr, logWritten, true, BookKey, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  // Matches by the leading "Recipe n^" after the 4 zeros, so "Recipe 1" records are not taken for
  // "Recipe 12".
  const auto leftOut = [](const std::string& r) {
    for (const char* gone : {"Recipe 3^", "Recipe 6^", "Recipe 9^", "Recipe 12^"})
      if (r.compare(4, std::strlen(gone), gone) == 0) return true;
    return false;
  };
  std::vector<std::string> readableOnes;
  for (const std::string& r : kept)
    if (!leftOut(r)) readableOnes.push_back(r);
  EXPECT_EQ(RecordsOf(Base(), true), readableOnes);
  ExpectIndexesMatch(Base(), true, kBookKeys, BookKey);

  // A sound file loses nothing and keeps no copy; a second damaged one takes the next name.
  ASSERT_TRUE(RebuildBook(Base()));
  EXPECT_EQ(RebuildUnreadableRecords(), 0);
  EXPECT_EQ(RebuildKeptFile(), "");
  auto again = ReadWholeFile(File("RWZ"));
  const int32_t slot = FirstSectionOf(again, "Recipe 1");
  ASSERT_NE(slot, 0);
  // Sets the link at the end of Recipe 1's first section past the end, which damages just that
  // record.
  std::memcpy(&again[uint64_t(slot) * kBookSection + kBookSection - 4], &beyond, 4);
  WriteWholeFile(File("RWZ"), again);
  ASSERT_TRUE(RebuildBook(Base()));
  EXPECT_EQ(RebuildUnreadableRecords(), 1);
  // BOOK.DMG already exists, so the second kept copy is named BOOK_1.DMG.
  EXPECT_EQ(RebuildKeptFile(), Base() + "_1.DMG");
  EXPECT_EQ(ReadWholeFile(File("DMG")), rwz) << "the first kept file stays";
  EXPECT_EQ(RecordsOf(Base(), true).size(), readableOnes.size() - 1);
}

// A data file the engine did not write (a text, an archive) handed to the data pass:
// the file is kept byte for byte, and no count said of it exceeds the slots it has.
TEST_F(RebuildTest, AFileTheEngineDidNotWriteIsKeptWhole) {
  std::string text;
  while (text.size() < 20000) text += "MMMMM----- Recipe via Meal-Master (tm) v8.02\r\n Title: Soup\r\n";
  std::vector<uint8_t> archive = {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0, 0x5c, 0x9a, 0x21, 0x4b, 0x7e, 0x55};
  // A fixed seed gives the same bytes each run, so any failure repeats.
  std::mt19937 random(83935);
  while (archive.size() < 83935) archive.push_back(uint8_t(random()));
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } files[] = {{"a text", std::vector<uint8_t>(text.begin(), text.end())}, {"an archive", archive}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    // Clears the index and any copy from the previous file so each file is judged alone.
    for (const char* extension : {"IX", "DMG"}) fs::remove(File(extension));
    WriteWholeFile(File("RWZ"), f.bytes);
    RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    EXPECT_EQ(RebuildKeptFile(), File("DMG"));
    EXPECT_EQ(ReadWholeFile(File("DMG")), f.bytes);
    // The test expects 0 from RebuildRecordsPastTheEnd and an unreadable count no greater than the
    // file's bytes divided by 1024.
    EXPECT_EQ(RebuildRecordsPastTheEnd(), 0);
    EXPECT_LE(RebuildUnreadableRecords(), int32_t(f.bytes.size() / kBookSection));
  }
}

// A file of another record length is not read as a damaged one of this length.
TEST_F(RebuildTest, FileOfAnotherRecordLengthIsRefusedUntouched) {
  // A real book with 512-byte sections and records of 900 bytes, each spanning more than one
  // section.
  BTCreateFileBlock(Base(), 512, kBookKeys, BookKeyTable());
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, Base(), false, false, false, true);
  BTSetVariableRecBuffer(fb);
  for (int i = 0; i < 6; ++i) ASSERT_NE(AddBookRecord(fb, BookRecord(i, 900)), 0);
  BTCloseFileBlock(fb);
  const auto rwz = ReadWholeFile(File("RWZ"));
  // The pass is told 1024 for both lengths, which does not match the file's own header.
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  // Refused with 10215 before anything is moved: no .SAV and no .DMG.
  EXPECT_EQ(IsamStatus.Error, 10215);
  EXPECT_EQ(ReadWholeFile(File("RWZ")), rwz);
  EXPECT_FALSE(FileExists(File("SAV")));
  EXPECT_FALSE(FileExists(File("DMG")));
}

TEST_F(RebuildTest, ProgressCountsEachPass) {
  // Twenty records with 1, 5, 9, 13 and 17 deleted leave n = 15.
  const std::vector<std::string> kept = MakeBook(20, 4);
  struct Call {
    int key;
    int32_t read, done;
    uint16_t length;
  };
  std::vector<Call> calls;
  RebuildProgress = [&](int key, int32_t read, int32_t done, uint16_t length, const void*) {
    calls.push_back({key, read, done, length});
  };
  ASSERT_TRUE(RebuildBook(Base()));
  const int32_t n = int32_t(kept.size());
  // One call per record for the data pass (key 0) and for each of the four key passes, in that
  // order.
  ASSERT_EQ(calls.size(), size_t(n) * (1 + kBookKeys));
  for (int pass = 0; pass <= kBookKeys; ++pass)
    for (int32_t i = 0; i < n; ++i) {
      const Call& c = calls[size_t(pass * n + i)];
      EXPECT_EQ(c.key, pass);
      // read and done both count from 1 within each pass; with no damage and no drops they stay
      // equal.
      EXPECT_EQ(c.read, i + 1);
      EXPECT_EQ(c.done, i + 1);
      // The length reported is the record's byte length, and records come in slot order in every
      // pass.
      EXPECT_EQ(c.length, kept[size_t(i)].size());
    }
}

TEST_F(RebuildTest, StoppedIndexPassLeavesABookThatOpensOnlyAfterARebuild) {
  const std::vector<std::string> kept = MakeBook(25);
  RebuildProgress = [](int key, int32_t read, int32_t, uint16_t, const void*) {
    // The data pass (key 0) finishes; the index pass stops while building key 2.
    if (key == 2 && read == 7) IsamStatus.Ok = 0;  // "Stop" pressed
  };
  EXPECT_FALSE(RebuildBook(Base()));
  // The book refuses to open with 10010, and the scratch files and .SAV are gone.
  EXPECT_EQ(OpenError(Base()), 10010);
  for (const char* leftover : {"BOOK_REBUILD.IX", "BOOK_REBUILD.RWZ", "BOOK.SAV"})
    EXPECT_FALSE(FileExists(dir_.File(leftover))) << leftover;
  RebuildProgress = nullptr;
  // A full rebuild after the stop restores every record.
  ASSERT_TRUE(RebuildBook(Base())) << IsamStatus.Error;
  EXPECT_EQ(RecordsOf(Base(), true), kept);
}

TEST_F(RebuildTest, StoppedDataPassPutsTheOldFileBack) {
  const std::vector<std::string> kept = MakeBook(25);
  const auto rwz = ReadWholeFile(File("RWZ"));
  // The first pass to reach a tenth record is the data pass, so that is the one stopped.
  RebuildProgress = [](int, int32_t read, int32_t, uint16_t, const void*) {
    if (read == 10) IsamStatus.Ok = 0;
  };
  EXPECT_FALSE(RebuildBook(Base()));
  EXPECT_EQ(ReadWholeFile(File("RWZ")), rwz);
  EXPECT_FALSE(FileExists(File("SAV")));
  // After a stopped data pass the old data file is restored and the book opens again with its old
  // index.
  EXPECT_EQ(OpenError(Base()), 0) << "the book is back as it was, index and all";
  RebuildProgress = nullptr;
  ASSERT_TRUE(RebuildBook(Base()));
  EXPECT_EQ(RecordsOf(Base(), true), kept);
}

TEST_F(RebuildTest, ExceptionFromTheCallersProcedureIsCleanedUpAsAFailure) {
  const std::vector<std::string> kept = MakeBook(12);
  const auto rwz = ReadWholeFile(File("RWZ"));
  // For other records it returns false, which drops them; a run that reached the end would keep
  // nothing.
  const RebuildConverter throwing = [](const uint8_t* oldRecord, uint8_t*, uint16_t& length, uint32_t) {
    if (BookKey(oldRecord, length, 1) == "Recipe 5") throw std::runtime_error("bad record");
    return false;
  };
  // The exception from the converter reaches the caller, and the old data file is restored first.
  EXPECT_THROW(RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, throwing, 0, true),
               std::runtime_error);
  EXPECT_EQ(ReadWholeFile(File("RWZ")), rwz);
  EXPECT_FALSE(FileExists(File("SAV")));

  // A normal data pass first, so the second half tests only the index pass.
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  const RebuildKeyBuilder throwingKey = [](const uint8_t* record, uint16_t length, int keyNr) {
    // Throws while building key 3 of Recipe 7, after keys 1 and 2 are already built.
    if (keyNr == 3 && BookKey(record, length, 1) == "Recipe 7") throw std::runtime_error("bad key");
    return BookKey(record, length, keyNr);
  };
  bool logWritten = false;
  EXPECT_THROW(RebuildIndexFile(Base(), kBookKeys, BookKeyTable(), nullptr, nullptr, logWritten, true,
                                throwingKey, true),
               std::runtime_error);
  // As with a stopped index pass: the book will not open and no scratch index remains, and a later
  // rebuild recovers every record.
  EXPECT_EQ(OpenError(Base()), 10010);
  EXPECT_FALSE(FileExists(dir_.File("BOOK_REBUILD.IX")));
  ASSERT_TRUE(RebuildBook(Base()));
  EXPECT_EQ(RecordsOf(Base(), true), kept);
}

TEST_F(RebuildTest, SplitNamesKeepTheIndexBesideItsOwnName) {
  const std::string data = dir_.File("DATA"), index = dir_.File("INDEXES");
  // A name of the form "data;index" puts the data and index files under separate base names.
  const std::string name = data + ";" + index;
  BTCreateFileBlock(name, kBookSection, kBookKeys, BookKeyTable());
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, name, false, false, false, true);
  BTSetVariableRecBuffer(fb);
  std::vector<std::string> records;
  for (int i = 0; i < 5; ++i) {
    records.push_back(BookRecord(i, 1500));
    AddBookRecord(fb, records.back());
  }
  BTCloseFileBlock(fb);
  ASSERT_TRUE(RebuildBook(name)) << IsamStatus.Error;
  EXPECT_TRUE(FileExists(index + ".IX"));
  // The rebuilt index must be written under the index name only, never beside the data file.
  EXPECT_FALSE(FileExists(data + ".IX"));
  EXPECT_EQ(RecordsOf(name, true), records);
}

TEST_F(RebuildTest, CookbookNamedLikeTheScratchFilesIsLeftAlone) {
  const std::vector<std::string> kept = MakeBook(8);
  // A real book whose name matches the scratch files the index pass uses (BOOK_REBUILD).
  const std::string other = dir_.File("BOOK_REBUILD");
  testing::MakeBook(other, 5);
  const auto otherData = ReadWholeFile(other + ".RWZ"), otherIndex = ReadWholeFile(other + ".IX");
  ASSERT_TRUE(RebuildBook(Base())) << IsamStatus.Error;
  EXPECT_EQ(RecordsOf(Base(), true), kept);
  EXPECT_EQ(ReadWholeFile(other + ".RWZ"), otherData);
  EXPECT_EQ(ReadWholeFile(other + ".IX"), otherIndex);
  // The pass must neither overwrite that book nor move to numbered scratch names such as
  // BOOK_REBUILD1.
  EXPECT_FALSE(FileExists(dir_.File("BOOK_REBUILD1.IX")));
  EXPECT_FALSE(FileExists(dir_.File("BOOK_REBUILD1.RWZ")));
}

}  // namespace
}  // namespace storage::testing
