/*
 * Tests TStSorter, which takes fixed-length records through Put, orders them with the routine
 * given to SetCompare, and returns them through Get. When the budget is smaller than the input, it
 * spills runs to files in a private folder. Tests sort in a ScratchFolder, compare the output with
 * std::sort or the C-locale sort command, and check that no file remains. Others cover how runs
 * merge, errors reported as EStSortError codes, the call order among SetCompare, Put, Get and
 * Reset, and memory refused through the options' second member.
 */
#include "storage/util/sorter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace storage;
namespace fs = std::filesystem;

namespace {

// Budgets are given as a count of record slots times this length.
constexpr std::int32_t kRecLen = 12;
using Record = std::array<unsigned char, kRecLen>;

// The whole record is the key, so the sorted order is unique and equal to std::sort's.
int CompareBytes(const void* a, const void* b) { return std::memcmp(a, b, kRecLen); }
// Only the first byte: many records compare equal.
int CompareFirstByte(const void* a, const void* b) {
  // The first bytes are subtracted as unsigned values, so the sign agrees with memcmp.
  return int(*static_cast<const unsigned char*>(a)) - int(*static_cast<const unsigned char*>(b));
}

// A fixed seed makes each case repeatable. The first byte is narrowed to distinctFirstBytes values
// to create many equal keys under CompareFirstByte.
std::vector<Record> RandomRecords(std::size_t count, unsigned seed, int distinctFirstBytes = 256) {
  std::mt19937 rng(seed);
  std::vector<Record> records(count);
  for (Record& r : records) {
    for (auto& b : r) b = static_cast<unsigned char>(rng());
    r[0] = static_cast<unsigned char>(rng() % distinctFirstBytes);
  }
  return records;
}

// A private scratch folder, removed with everything in it.
class ScratchFolder {
 public:
  // mkdtemp fills in the XXXXXX in place and creates the folder with owner-only permissions.
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "brimvale-sorter-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  // Removes the folder and everything left in it, even when a test stops partway.
  ~ScratchFolder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::size_t Entries() const {
    std::size_t n = 0;
    // Counts every file and subfolder below the folder, not the folder itself. Zero means no run
    // file or run folder remains.
    for (const auto& e : fs::recursive_directory_iterator(path_)) { (void)e; ++n; }
    return n;
  }

 private:
  std::string path_;
};

// Puts every record, then reads until Get returns false. The first Get ends the input phase.
std::vector<Record> SortThrough(TStSorter& sorter, const std::vector<Record>& input) {
  for (const Record& r : input) sorter.Put(r.data());
  std::vector<Record> out;
  Record r;
  while (sorter.Get(r.data())) out.push_back(r);
  return out;
}

// Returns the code of any EStSortError the action throws, or 0 if it returns normally, and checks
// that the message equals StMessage of that code. Other exceptions pass through.
std::int32_t CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EStSortError& e) {
    EXPECT_EQ(e.Message(), StMessage(e.ErrorCode));
    return e.ErrorCode;
  }
  return 0;
}

}  // namespace

// Per the case comments, a run holds two slots fewer than the budget. For example, 5000 records at
// 23 slots make ceil(5000 / 21) = 239 runs.
TEST(Sorter, EqualsStdSortAcrossBudgets) {
  struct Case { std::size_t records; std::int64_t slots; } cases[] = {
      {10, 100},     // fits the buffer: no run file
      {0, 6},        // nothing to sort
      {1, 6},
      {4, 6},        // exactly one run capacity
      {5, 6},        // one run file plus the buffer
      {1000, 6},     // 250 runs of 4: several merge levels
      {5000, 23},    // 239 runs
      {3001, 64},
      {20000, 1000},
  };
  for (const Case& c : cases) {
    ScratchFolder work;
    // The seed comes from the case, so each case gets its own repeatable input.
    const auto input = RandomRecords(c.records, static_cast<unsigned>(c.records + c.slots));
    // The options give the work folder and leave the second member empty.
    TStSorter sorter(c.slots * kRecLen, kRecLen, {work.path(), {}});
    sorter.SetCompare(CompareBytes);
    auto expected = input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortThrough(sorter, input), expected) << c.records << " records, " << c.slots << " slots";
    // Count reports every record that was put.
    EXPECT_EQ(sorter.Count(), static_cast<std::int32_t>(c.records));
    // The run files and run folder are gone once Get has returned everything.
    EXPECT_EQ(work.Entries(), 0u) << "run files left behind";
    Record r;
    // Get keeps returning false once the records are used up.
    EXPECT_FALSE(sorter.Get(r.data()));
  }
}

TEST(Sorter, SmallSortWritesNoRunFile) {
  ScratchFolder work;
  // A budget from SortMemoryNeeded for 100 records holds all ten records in memory.
  TStSorter sorter(SortMemoryNeeded(kRecLen, 100), kRecLen, {work.path(), {}});
  sorter.SetCompare(CompareBytes);
  for (const Record& r : RandomRecords(10, 7)) sorter.Put(r.data());
  Record r;
  ASSERT_TRUE(sorter.Get(r.data()));
  // RunFolder stays empty when nothing was spilled.
  EXPECT_EQ(sorter.RunFolder(), "");
  EXPECT_EQ(work.Entries(), 0u);
  // The budget is two slots beyond the record count: 93 bytes times 9999 + 2.
  EXPECT_EQ(SortMemoryNeeded(93, 9999), 93 * 10001);
}

// Only five keys exist, so many records compare equal. Equal records may come back in any order,
// so the check compares the records after sorting both copies.
TEST(Sorter, EqualKeysComeBackSortedAndComplete) {
  ScratchFolder work;
  const auto input = RandomRecords(3000, 11, 5);  // only five distinct keys
  TStSorter sorter(10 * kRecLen, kRecLen, {work.path(), {}});
  sorter.SetCompare(CompareFirstByte);
  auto out = SortThrough(sorter, input);
  ASSERT_EQ(out.size(), input.size());
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end(),
                             [](const Record& a, const Record& b) { return a[0] < b[0]; }));
  auto a = input, b = out;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);  // the same records, none lost or doubled
}

TEST(Sorter, TwelveRunsMergeFiveAndFiveThenFour) {
  ScratchFolder work;
  // Six slots give runs of four, so 48 records make 12 runs.
  TStSorter sorter(6 * kRecLen, kRecLen, {work.path(), {}});  // runs of 4 records
  sorter.SetCompare(CompareBytes);
  const auto input = RandomRecords(12 * 4, 3);
  for (const Record& r : input) sorter.Put(r.data());
  std::vector<std::string> before;
  for (const auto& e : fs::directory_iterator(sorter.RunFolder())) before.push_back(e.path().filename());
  EXPECT_EQ(before.size(), 11u);  // the twelfth run is still in the buffer
  Record r;
  // The first Get starts the merge. The file names that remain fit runs one to five and six to ten
  // being merged into SOR13 and SOR14, which leaves four files for the final merge that feeds Get.
  ASSERT_TRUE(sorter.Get(r.data()));
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(sorter.RunFolder())) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"SOR11.TMP", "SOR12.TMP", "SOR13.TMP", "SOR14.TMP"}));
  std::size_t n = 1;
  while (sorter.Get(r.data())) ++n;
  EXPECT_EQ(n, input.size());
  EXPECT_EQ(work.Entries(), 0u);
}

// Text lines in fixed 40-byte records against `LC_ALL=C sort`.
TEST(Sorter, TextLinesEqualCLocaleSort) {
  ScratchFolder work;
  constexpr std::int32_t kLine = 40;
  std::mt19937 rng(42);
  // Bytes above 0x7F sort after ASCII only under an unsigned compare, which memcmp and the C
  // locale both use.
  const std::string alphabet = "aAbBzZ 09-_.~\x80\xE9\xFC\xC9xyz";
  std::vector<std::string> lines;
  for (int i = 0; i < 4000; ++i) {
    // Lines are 0 to 38 bytes long, so each fits a 40-byte record with at least one zero after it.
    std::string line(rng() % 39, ' ');
    for (char& c : line) c = alphabet[rng() % alphabet.size()];
    lines.push_back(line);
    if (i % 10 == 0) lines.push_back(line);  // duplicates
  }
  const std::string inPath = work.path() + "/in.txt", outPath = work.path() + "/out.txt";
  {
    std::ofstream f(inPath, std::ios::binary);
    for (const auto& l : lines) f << l << '\n';
  }
  const std::string command = "LC_ALL=C sort '" + inPath + "' > '" + outPath + "'";
  // Needs a POSIX sort on the PATH. A nonzero status stops the test.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> expected;
  {
    std::ifstream f(outPath, std::ios::binary);
    for (std::string l; std::getline(f, l);) expected.push_back(l);
  }
  fs::remove(inPath);
  fs::remove(outPath);

  // Fifty slots against 4400 lines forces many run files.
  TStSorter sorter(50 * kLine, kLine, {work.path(), {}});
  // Zero-padded lines compare as C strings of unsigned bytes.
  sorter.SetCompare([](const void* a, const void* b) {
    // Zero padding puts a line before any longer line it is a prefix of, as sort does.
    return std::memcmp(a, b, kLine);
  });
  for (const auto& l : lines) {
    char rec[kLine] = {};
    std::memcpy(rec, l.data(), l.size());
    sorter.Put(rec);
  }
  std::vector<std::string> got;
  char rec[kLine];
  while (sorter.Get(rec)) got.emplace_back(rec, strnlen(rec, kLine));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(work.Entries(), 0u);
}

// Run files live in a folder under the work folder with owner-only permissions. A failed Get
// leaves them until Reset or destruction removes them.
TEST(Sorter, RunFilesLeaveWithFailuresResetAndDestruction) {
  ScratchFolder work;
  const auto input = RandomRecords(100, 5);
  {
    TStSorter sorter(6 * kRecLen, kRecLen, {work.path(), {}});
    sorter.SetCompare(CompareBytes);
    for (const Record& r : input) sorter.Put(r.data());
    const std::string folder = sorter.RunFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::path(folder).parent_path(), fs::path(work.path()));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::remove(folder + "/SOR3.TMP");  // a run vanishes: reading fails
    Record r;
    EXPECT_EQ(CodeOf([&] { sorter.Get(r.data()); }), stscOpenFileErr);
    EXPECT_GT(work.Entries(), 0u);  // kept until Reset or destruction
  }
  EXPECT_EQ(work.Entries(), 0u);

  TStSorter sorter(6 * kRecLen, kRecLen, {work.path(), {}});
  sorter.SetCompare(CompareBytes);
  for (const Record& r : input) sorter.Put(r.data());
  EXPECT_GT(work.Entries(), 0u);
  sorter.Reset();
  EXPECT_EQ(work.Entries(), 0u);
  // Reset also sets the record count back to zero.
  EXPECT_EQ(sorter.Count(), 0);
  auto expected = input;  // usable again after Reset
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortThrough(sorter, input), expected);

  {
    TStSorter cut(6 * kRecLen, kRecLen, {work.path(), {}});
    cut.SetCompare(CompareBytes);
    for (const Record& r : input) cut.Put(r.data());
    // A run that ends mid-record makes Get fail with stscReadFileErr.
    fs::resize_file(cut.RunFolder() + "/SOR2.TMP", kRecLen + 5);  // a run cut mid-record
    Record r;
    EXPECT_EQ(CodeOf([&] { cut.Get(r.data()); }), stscReadFileErr);
  }
  EXPECT_EQ(work.Entries(), 0u);

  // A work folder that does not exist makes the first spill fail with stscCreateFileErr.
  TStSorter nowhere(6 * kRecLen, kRecLen, {work.path() + "/missing", {}});
  nowhere.SetCompare(CompareBytes);
  EXPECT_EQ(CodeOf([&] { for (const Record& r : input) nowhere.Put(r.data()); }), stscCreateFileErr);
}

// With no options, the run folder goes under XDG_RUNTIME_DIR/brimvale. The variable is restored at
// the end.
TEST(Sorter, DefaultRunFolderIsInTheWorkFolder) {
  ScratchFolder runtime;
  const char* old = getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  {
    TStSorter sorter(6 * kRecLen, kRecLen);
    sorter.SetCompare(CompareBytes);
    for (const Record& r : RandomRecords(30, 9)) sorter.Put(r.data());
    EXPECT_EQ(fs::path(sorter.RunFolder()).parent_path(), fs::path(runtime.path()) / "brimvale");
  }
  // The brimvale folder itself stays, but is empty once the sorter is gone.
  EXPECT_TRUE(fs::is_empty(fs::path(runtime.path()) / "brimvale"));
  if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

// Two threads Put into one sorter at the same time, with runs of six records. The output must
// still equal std::sort of both inputs together.
TEST(Sorter, ThreadsShareOneSorter) {
  ScratchFolder work;
  TStSorter sorter(8 * kRecLen, kRecLen, {work.path(), {}});
  sorter.SetCompare(CompareBytes);
  const auto a = RandomRecords(2000, 21), b = RandomRecords(2000, 22);
  std::thread ta([&] { for (const Record& r : a) sorter.Put(r.data()); });
  std::thread tb([&] { for (const Record& r : b) sorter.Put(r.data()); });
  ta.join();
  tb.join();
  auto expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  std::sort(expected.begin(), expected.end());
  std::vector<Record> got;
  Record r;
  while (sorter.Get(r.data())) got.push_back(r);
  EXPECT_EQ(got, expected);
}

TEST(Sorter, SizesStatesAndCompareErrors) {
  // A budget below six slots, or a zero or negative size, fails at construction with stscBadSize.
  EXPECT_EQ(CodeOf([] { TStSorter s(5 * kRecLen, kRecLen); }), stscBadSize);
  EXPECT_EQ(CodeOf([] { TStSorter s(0, kRecLen); }), stscBadSize);
  EXPECT_EQ(CodeOf([] { TStSorter s(1000, 0); }), stscBadSize);
  EXPECT_EQ(CodeOf([] { TStSorter s(-1000, -4); }), stscBadSize);
  EXPECT_EQ(StMessage(stscBadSize), "Bad size parameter");

  ScratchFolder work;
  TStSorter sorter(100 * kRecLen, kRecLen, {work.path(), {}});
  Record r{};
  sorter.Put(r.data());
  // Get without a compare routine fails with stscNoCompare.
  EXPECT_EQ(CodeOf([&] { sorter.Get(r.data()); }), stscNoCompare);
  // Once records are in, the routine they are sorted by cannot change.
  EXPECT_EQ(CodeOf([&] { sorter.SetCompare(CompareBytes); }), stscBadCompare);
  sorter.Reset();
  sorter.SetCompare(CompareBytes);
  sorter.Put(r.data());
  EXPECT_EQ(CodeOf([&] { sorter.SetCompare(CompareFirstByte); }), stscBadCompare);
  // Setting the same routine again is allowed after records are in.
  EXPECT_EQ(CodeOf([&] { sorter.SetCompare(CompareBytes); }), 0);
  EXPECT_TRUE(sorter.Get(r.data()));
  // Put after Get is refused until Reset.
  EXPECT_EQ(CodeOf([&] { sorter.Put(r.data()); }), stscBadState);
  sorter.Reset();
  EXPECT_EQ(CodeOf([&] { sorter.SetCompare(CompareFirstByte); }), 0);
  sorter.Put(r.data());
}

TEST(Sorter, OutOfMemoryIsInjected) {
  const auto never = [](std::size_t) { return false; };
  // The second option is asked whether a buffer of the given size can be had. Refusing every size
  // makes construction fail with stscOutOfMemory.
  EXPECT_EQ(CodeOf([&] { TStSorter s(1 << 20, kRecLen, {"", never}); }), stscOutOfMemory);
  EXPECT_EQ(StMessage(stscOutOfMemory), "Out of memory");

  // Short of memory: the budget halves until the buffer can be had, and still sorts.
  ScratchFolder work;
  std::size_t granted = 0;
  const auto small = [&](std::size_t bytes) {
    if (bytes > 40 * kRecLen) return false;
    granted = bytes;
    return true;
  };
  TStSorter sorter(1000 * kRecLen, kRecLen, {work.path(), small});
  // The record count halves with integer division: 125 / 2 = 62, then 31. Thirty-one slots is the
  // first budget within the 40-slot limit.
  EXPECT_EQ(granted, 31u * kRecLen);  // 1000 -> 500 -> 250 -> 125 -> 62 -> 31 records
  sorter.SetCompare(CompareBytes);
  const auto input = RandomRecords(500, 1);
  auto expected = input;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortThrough(sorter, input), expected);
}
