// Fuzz target: opens a fileblock made of mutated data and index files and walks it
// (every index both ways, searches, the record scan, variable records, a few changes
// and the close). The input is split into the data file and the index file at a
// position given by its first two bytes. When the first byte is odd, the input's last
// 32 x (1 + bits 1..3 of the first byte) bytes become a journal and the fileblock is
// opened in journal mode (the journal is replayed at open; every change is journaled).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/engine/isam.h"

namespace {

std::string& ScratchDir() {
  static std::string dir;
  return dir;
}

void RemoveScratch() {
  std::error_code ec;
  std::filesystem::remove_all(ScratchDir(), ec);
}

std::string ScratchName() {
  if (ScratchDir().empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "brimvale-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    ScratchDir() = pattern;
    std::atexit(RemoveScratch);
  }
  return ScratchDir() + "/F";
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void WalkIndex(storage::IsamFileBlockPtr fb, int k) {
  using namespace storage;
  int32_t ref = 0;
  std::string key;
  BTClearKey(fb, k);
  for (int n = 0; n < 5000; ++n) {
    BTNextKey(fb, k, ref, key);
    if (!IsamStatus.Ok) break;
  }
  BTClearKey(fb, k);
  for (int n = 0; n < 200; ++n) {
    BTPrevKey(fb, k, ref, key);
    if (!IsamStatus.Ok) break;
  }
  key = "m";
  BTSearchKey(fb, k, ref, key);
  BTFindKey(fb, k, ref, "a");
  uint16_t pos = 0;
  BTKeyToScale(fb, k, pos, 1, "k", 100);
  BTScaleToKey(fb, k, 37, ref, key, 100);
  BTAddKey(fb, k, 3, "fuzz");
  BTDeleteKey(fb, k, 3, "fuzz");
  BTDeleteKey(fb, k, ref, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace storage;
  static bool started = false;
  if (!started) {
    IsamUnitInit();
    IsamInit(0, 8);
    started = true;
  }
  if (size < 2) return 0;
  const size_t journalAsked = (data[0] & 1) ? 32u * (1 + (data[0] >> 1 & 7)) : 0;
  const size_t journal = std::min<size_t>(size - 2, journalAsked);
  const size_t files = size - 2 - journal;
  const size_t split = std::min<size_t>(files, size_t((data[0] & ~1) | data[1] << 8) * 4);
  const std::string name = ScratchName();
  Write(name + ".RWZ", data + 2, split);
  Write(name + ".IX", data + 2 + split, files - split);
  if (journal > 0) Write(name + ".DIA", data + 2 + files, journal);
  else std::remove((name + ".DIA").c_str());
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, name, false, false, journal > 0, true);
  if (!IsamStatus.Ok) return 0;
  BTSetVariableRecBuffer(fb);
  static std::vector<uint8_t> buffer(70000);
  int32_t ref = 0;
  for (int n = 0; n < 2000; ++n) {
    BTNextUsedRec(fb, ref);
    if (!IsamStatus.Ok) break;
    uint16_t len = 0;
    BTGetVariableRec(fb, ref, buffer.data(), 3000, len);
  }
  for (int k = 1; k <= fb->NumberOfKeys && k <= 4; ++k) WalkIndex(fb, k);
  if (BTRecordLength(fb) <= 4096) {
    BTAddVariableRec(fb, ref, buffer.data(), 2500);
    BTPutVariableRec(fb, 1, buffer.data(), 1200);
    BTDeleteVariableRec(fb, 2);
  }
  BTCloseFileBlock(fb);
  if (fb != nullptr) {  // a close that failed leaves the fileblock open: end it for good
    IsamExit();
    IsamInit(0, 8);
  }
  return 0;
}
