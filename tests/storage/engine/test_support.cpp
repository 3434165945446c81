/*
 * Shared helpers for the engine tests: a scoped file-size limit, a temporary directory removed
 * with everything in it, per-test engine setup and teardown, whole-file reads and writes, key
 * descriptors, and two checkers. The checkers parse the data and index files directly, without the
 * engine. Each returns "" when the file is sound, or a message naming the first problem it met.
 * CheckIndex finds the key's part of every page block by summing the page sizes in the key
 * headers. It then walks the tree with Walker and checks key order, the stored entry count and the
 * free chain, so that each page is met exactly once.
 */
#include "tests/storage/engine/test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace storage::testing {

// SIGXFSZ is ignored before the limit is lowered, so a write past the limit fails with an error
// instead of ending the process. Only the soft limit changes; the old limit and handler are kept
// for Lift.
FileSizeLimit::FileSizeLimit(rlim_t bytes) : oldSignal_(::signal(SIGXFSZ, SIG_IGN)) {
  ::getrlimit(RLIMIT_FSIZE, &old_);
  rlimit limited = old_;
  limited.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limited);
}

void FileSizeLimit::Lift() {
  // Lift may be called more than once; only the first call restores anything.
  if (lifted_) return;
  lifted_ = true;
  ::setrlimit(RLIMIT_FSIZE, &old_);
  ::signal(SIGXFSZ, oldSignal_);
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brimvale-engine-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable buffer. Without a
  // directory no test can run, hence the abort.
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) std::abort();
  path_ = made;
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void EngineTest::SetUp() {
  // Clears any OS file hook a previous test left installed before the engine starts.
  IsamSetOsFileApi(nullptr);
  IsamUnitInit();
  IsamInit(0, 16);
  ASSERT_EQ(IsamStatus.Ok, 1);
}

void EngineTest::TearDown() {
  IsamSetOsFileApi(nullptr);
  IsamExit();
  BTFreeVariableRecBuffer();
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file gives an empty vector, because the failed stream yields no characters.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // trunc makes shorter content replace the whole old file, not just its start.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

IsamKeyDescrArr Keys(int count, int keyLength, bool dups) {
  IsamKeyDescrArr keys{};
  // Entries from count on stay zero-initialised.
  for (int k = 0; k < count; ++k) keys[k] = {uint8_t(keyLength), dups};
  return keys;
}

// Little-endian: the bytes 01 02 00 00 give 513.
int32_t GetI32Of(const std::vector<uint8_t>& f, uint64_t at) {
  return int32_t(uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
                 uint32_t(f[at + 3]) << 24);
}

namespace {

uint16_t U16(const std::vector<uint8_t>& f, uint64_t at) { return uint16_t(f[at] | f[at + 1] << 8); }

struct IndexGeometry {
  uint64_t block = 0, offset = 0, pageSize = 0;
  // 62 is used when the key header stores 0 items per page.
  int keyLength = 0, itemsPerPage = 62;
};

struct Walker {
  const std::vector<uint8_t>& file;
  IndexGeometry g;
  bool dups;
  int32_t highest;
  // Indexed by page number 0..highest; tree visits and free-chain visits both add to it, so 1
  // means the page was met exactly once.
  std::vector<int> seen;  // times each page was met
  std::vector<IndexEntry>* out;
  std::vector<IndexEntry> all;
  std::ostringstream problem;
  int leafDepth = -1;

  // Appends items in key order: the left subtree first, then each item followed by its child's
  // subtree. Non-root pages need at least half of itemsPerPage (31 of 62), and all leaves must
  // share one depth.
  void Walk(int32_t page, int depth, bool isRoot) {
    if (!problem.str().empty()) return;
    if (page < 1 || page > highest) {
      problem << "child " << page << " out of range";
      return;
    }
    if (++seen[page] > 1) {
      problem << "page " << page << " reached twice";
      return;
    }
    // A block holds one page of every key, so page p of this key starts at p*block + offset. Block
    // 0 holds the key headers.
    const uint64_t at = page * g.block + g.offset;
    const int n = U16(file, at);
    const int32_t left = GetI32Of(file, at + 2);
    const int half = g.itemsPerPage / 2;
    if (n < 1 || n > g.itemsPerPage || (!isRoot && n < half)) {
      problem << "page " << page << " holds " << n << " items";
      return;
    }
    if (left == 0) {
      if (leafDepth < 0) leafDepth = depth;
      if (leafDepth != depth) problem << "leaves at depths " << leafDepth << " and " << depth;
    } else {
      Walk(left, depth + 1, false);
    }
    for (int i = 0; i < n; ++i) {
      // After the 6-byte page header (count, left link), each item is a 4-byte ref, a 4-byte child
      // link, a length byte and keyLength key bytes.
      const uint64_t item = at + 6 + uint64_t(i) * (g.keyLength + 9);
      const int len = file[item + 8];
      all.push_back({std::string(reinterpret_cast<const char*>(&file[item + 9]), size_t(len)), GetI32Of(file, item)});
      for (int b = len; b < g.keyLength; ++b)
        if (file[item + 9 + b] != 0) problem << "unused key byte not zero in page " << page;
      const int32_t child = GetI32Of(file, item + 4);
      // A page's links must be all zero (leaf) or all non-zero.
      if ((child == 0) != (left == 0)) problem << "mixed leaf and inner links in page " << page;
      if (child != 0) Walk(child, depth + 1, false);
    }
  }
};

}  // namespace

std::string CheckIndex(const std::string& dataPath, const std::string& indexPath, int keyNr,
                       std::vector<IndexEntry>* entries) {
  const std::vector<uint8_t> data = ReadWholeFile(dataPath);
  const std::vector<uint8_t> index = ReadWholeFile(indexPath);
  // The check reads byte 20, the state byte, so 21 bytes is the minimum.
  if (data.size() < 21) return "data file too short";
  if (data[20] != 0) return "data file not closed cleanly";
  const int keys = data[16];
  if (keyNr < 1 || keyNr > keys) return "no such key";
  IndexGeometry g;
  // block becomes the sum of all keys' page sizes. With page sizes 1000 and 800, block is 1800 and
  // key 2's header sits at 1000.
  for (int k = 1; k <= keys; ++k) {
    const uint64_t pageSize = uint64_t(GetI32Of(index, g.block + 12));
    if (k == keyNr) {
      g.offset = g.block;
      g.pageSize = pageSize;
    }
    g.block += pageSize;
  }
  const uint64_t h = g.offset;
  const int32_t firstFree = GetI32Of(index, h), freeCount = GetI32Of(index, h + 4), highest = GetI32Of(index, h + 8);
  const int32_t root = GetI32Of(index, h + 16), stored = GetI32Of(index, h + 22);
  g.itemsPerPage = U16(index, h + 26) ? U16(index, h + 26) : 62;
  // With a page size of 1804 and 62 items: (1804-6)/62 = 29 bytes per item, minus 9, gives a key
  // length of 20.
  g.keyLength = int((g.pageSize - 6) / uint64_t(g.itemsPerPage)) - 9;
  if (index.size() < (uint64_t(highest) + 1) * g.block) return "index file shorter than its pages";
  Walker w{index, g, index[h + 20] != 0, highest, std::vector<int>(size_t(highest) + 1, 0), entries, {}, {}};
  if (root != 0) w.Walk(root, 0, true);
  if (!w.problem.str().empty()) return w.problem.str();
  for (size_t i = 1; i < w.all.size(); ++i) {
    // With duplicates, whole entries must increase strictly under IndexEntry's operator<; without
    // them the keys alone must, so a repeated key fails.
    const bool ordered = w.dups ? (w.all[i - 1] < w.all[i]) : (w.all[i - 1].key < w.all[i].key);
    if (!ordered) return "keys out of order at entry " + std::to_string(i);
  }
  if (int32_t(w.all.size()) != stored) return "header counts " + std::to_string(stored) + " entries, tree holds " + std::to_string(w.all.size());
  int32_t chain = 0;
  // The free chain ends at -1; each free page's next link is in its first 4 bytes.
  for (int32_t p = firstFree; p != -1; p = GetI32Of(index, uint64_t(p) * g.block + g.offset)) {
    if (p < 1 || p > highest) return "free page link out of range";
    if (++w.seen[p] > 1) return "free page " + std::to_string(p) + " also in use or listed twice";
    if (++chain > highest) return "free chain loops";
  }
  if (chain != freeCount) return "free count " + std::to_string(freeCount) + " but chain of " + std::to_string(chain);
  // Every page from 1 to highest must be in the tree or in the free chain.
  for (int32_t p = 1; p <= highest; ++p)
    if (w.seen[p] != 1) return "page " + std::to_string(p) + " neither in the tree nor free";
  // entries is filled only when the index passed every check.
  if (entries) *entries = w.all;
  return "";
}

std::string CheckDataFile(const std::string& dataPath) {
  const std::vector<uint8_t> data = ReadWholeFile(dataPath);
  if (data.size() < 21) return "data file too short";
  const int32_t firstFree = GetI32Of(data, 0), freeCount = GetI32Of(data, 4), highest = GetI32Of(data, 8), L = GetI32Of(data, 12);
  if (data[20] != 0) return "state byte not 0";
  // Slot 0 holds the header, so highest 80 with L 64 requires 81*64 = 5184 bytes.
  if (data.size() != (uint64_t(highest) + 1) * uint64_t(L)) return "file size does not match the highest slot";
  std::set<int32_t> seen;
  for (int32_t s = firstFree; s != -1; s = GetI32Of(data, uint64_t(s) * L)) {
    if (s < 1 || s > highest) return "free link out of range";
    if (!seen.insert(s).second) return "free chain loops";
    // A free slot keeps its link in bytes 0..3; every later byte must be zero.
    for (int32_t b = 4; b < L; ++b)
      if (data[uint64_t(s) * L + b] != 0) return "free slot not zero-filled";
  }
  if (int32_t(seen.size()) != freeCount) return "free count does not match the chain";
  return "";
}

}  // namespace storage::testing
