// The files' byte layout, checked by a reader written on its own from the layout tables
// (layout_reader.py) rather than by the engine that wrote them.
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "tests/storage/engine/test_support.h"

namespace storage::testing {
namespace {

// Turns each byte into two lowercase hex digits, high nibble first, so "N001\xE9" becomes
// "4e303031e9". The unsigned char keeps bytes above 0x7F from indexing digits with a negative
// value.
std::string Hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// exitCode receives pclose's raw wait status, which is 0 only when the reader exited with 0. If
// popen fails, "" is returned and exitCode keeps the caller's -1.
std::string RunReader(const std::string& data, const std::string& index, int& exitCode) {
  const std::string command = "python3 " BRIMVALE_SOURCE_DIR "/tests/storage/engine/layout_reader.py '" +
                              data + "' '" + index + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  exitCode = pclose(pipe);
  return out;
}

class LayoutTest : public EngineTest {};

TEST_F(LayoutTest, IndependentReaderSeesWhatTheEngineWrote) {
  const std::string name = dir_.File("LAY");
  IsamKeyDescrArr keys{};
  keys[0] = {10, false};
  keys[1] = {5, true};
  BTCreateFileBlock(name, 64, 2, keys);
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, name, false, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  std::set<IndexEntry> key1, key2;
  std::vector<uint8_t> rec(64, 0);
  for (int i = 1; i <= 80; ++i) {
    int32_t ref = 0;
    std::snprintf(reinterpret_cast<char*>(rec.data()) + 4, 20, "record %d", i);
    BTAddRec(fb, ref, rec.data());
    // A fresh file hands out slots 1..80 in order; the expected records line depends on this.
    ASSERT_EQ(ref, i);
    char k1[16];
    // The trailing 0xE9 byte puts a non-ASCII byte into every key 1.
    std::snprintf(k1, sizeof k1, "N%03d\xE9", i);
    // Only C0, C1 and C2 occur, so key 2, which allows duplicates, holds many equal keys.
    const std::string k2 = "C" + std::to_string(i % 3);
    BTAddKey(fb, 1, ref, k1);
    BTAddKey(fb, 2, ref, k2);
    key1.insert({k1, ref});
    key2.insert({k2, ref});
  }
  // Slot 9, freed last, heads the free chain, so the expected chain is 9,5.
  for (int victim : {5, 9}) {
    char k1[16];
    std::snprintf(k1, sizeof k1, "N%03d\xE9", victim);
    const std::string k2 = "C" + std::to_string(victim % 3);
    BTDeleteKey(fb, 1, victim, k1);
    BTDeleteKey(fb, 2, victim, k2);
    BTDeleteRec(fb, victim);
    ASSERT_EQ(IsamStatus.Ok, 1);
    key1.erase({k1, victim});
    key2.erase({k2, victim});
  }
  BTCloseFileBlock(fb);
  ASSERT_EQ(IsamStatus.Ok, 1);

  int exitCode = -1;
  const std::string out = RunReader(name + ".RWZ", name + ".IX", exitCode);
  ASSERT_EQ(exitCode, 0) << out;
  std::ostringstream expected;
  expected << "data first_free=9 free=2 highest=80 reclen=64 keys=2 state=0\n"
           << "free_chain=9,5\nrecords=";
  for (int r = 1; r <= 80; ++r)
    if (r != 5 && r != 9) expected << r << (r == 80 ? "\n" : ",");
  std::istringstream lines(out);
  std::string line, dataPart, keyLines, entries;
  while (std::getline(lines, line)) {
    // Only the part of a key line before " root=" is compared.
    if (line.rfind("key ", 0) == 0) keyLines += line.substr(0, line.find(" root=")) + "\n";
    else if (line.rfind("entry ", 0) == 0) entries += line + "\n";
    else dataPart += line + "\n";
  }
  EXPECT_EQ(dataPart, expected.str());
  // 78 entries is 80 keys minus the two deleted.
  EXPECT_EQ(keyLines, "key 1 keylen=10 dups=0 entries=78\nkey 2 keylen=5 dups=1 entries=78\n");
  std::ostringstream expectedEntries;
  // std::set yields the entries in IndexEntry's order, so the reader must list them in that same
  // order.
  for (const auto& e : key1) expectedEntries << "entry 1 " << Hex(e.key) << " " << e.ref << "\n";
  for (const auto& e : key2) expectedEntries << "entry 2 " << Hex(e.key) << " " << e.ref << "\n";
  EXPECT_EQ(entries, expectedEntries.str());
}

}  // namespace
}  // namespace storage::testing
