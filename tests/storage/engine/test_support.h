// Helpers of the engine tests: a scratch folder, an engine started per test, an OS layer
// that fails a chosen call, and checkers that read the engine's files on their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "storage/engine/isam.h"
#include "storage/engine/osfiles.h"

namespace storage::testing {

// A fresh folder removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Starts the engine for a test and ends it afterwards (closing what is still open).
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ScratchDir dir_;
};

std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// An OS layer that passes calls to the real one and fails call number `failAt`
// (counted from 1 after Arm) with the Windows error `osError`.
class FaultyOsFiles final : public OsFileApi {
 public:
  // `sticky`: every call after `failAt` fails as well (a disk gone away).
  void Arm(long failAt, uint32_t osError, bool sticky = false) {
    calls_ = 0;
    failAt_ = failAt;
    osError_ = osError;
    failed_ = false;
    sticky_ = sticky;
  }
  void Disarm() { failAt_ = -1; }
  long calls() const { return calls_; }
  bool failed() const { return failed_; }

  // The engine's code of the operation that was made to fail.
  uint16_t failedFunction() const { return failedFunction_; }

  uint32_t Create(const std::string& n, int32_t& h) override { return Call(0x3C00) ? real_.Create(n, h) : osError_; }
  uint32_t Open(const std::string& n, bool ro, bool sh, int32_t& h) override {
    return Call(uint16_t(0x3D00 | (sh ? 0x40 : 0x10) | (ro ? 0 : 2))) ? real_.Open(n, ro, sh, h) : osError_;
  }
  // A failed close still lets the handle go, as a failing close does on the OS.
  uint32_t Close(int32_t h) override {
    const bool pass = Call(0x3E00);
    const uint32_t result = real_.Close(h);
    return pass ? result : osError_;
  }
  uint32_t Delete(const std::string& n) override { return Call(0x4100) ? real_.Delete(n) : osError_; }
  uint32_t Rename(const std::string& a, const std::string& b) override {
    return Call(0x5600) ? real_.Rename(a, b) : osError_;
  }
  uint32_t Seek(int32_t h, uint64_t p) override { return Call(0x4200) ? real_.Seek(h, p) : osError_; }
  uint32_t Size(int32_t h, uint64_t& s) override { return Call(0x4202) ? real_.Size(h, s) : osError_; }
  uint32_t Read(int32_t h, void* b, uint32_t n, uint32_t& d) override {
    return Call(0x3F00) ? real_.Read(h, b, n, d) : osError_;
  }
  uint32_t Write(int32_t h, const void* b, uint32_t n, uint32_t& d) override {
    return Call(0x4000) ? real_.Write(h, b, n, d) : osError_;
  }
  uint32_t Flush(int32_t h) override { return Call(0x6800) ? real_.Flush(h) : osError_; }
  uint32_t Truncate(int32_t h, uint64_t s) override { return Call(0x4000) ? real_.Truncate(h, s) : osError_; }
  uint32_t Attributes(const std::string& n) override { return Call(0x4300) ? real_.Attributes(n) : osError_; }
  uint32_t Copy(const std::string& a, const std::string& b) override { return Call(0) ? real_.Copy(a, b) : osError_; }

 private:
  bool Call(uint16_t function) {
    ++calls_;
    if (calls_ == failAt_ || (sticky_ && failAt_ > 0 && calls_ > failAt_)) {
      if (!failed_) failedFunction_ = function;
      failed_ = true;
      return false;
    }
    return true;
  }
  RealOsFiles real_;
  long calls_ = 0;
  long failAt_ = -1;
  uint32_t osError_ = 0;
  bool failed_ = false;
  bool sticky_ = false;
  uint16_t failedFunction_ = 0;
};

// The entries of one index, read from a closed index file without the engine.
struct IndexEntry {
  std::string key;
  int32_t ref;
  bool operator<(const IndexEntry& o) const { return key != o.key ? key < o.key : ref < o.ref; }
  bool operator==(const IndexEntry& o) const { return key == o.key && ref == o.ref; }
};

// Checks a closed fileblock's index `keyNr` (fill, order, reachability, free chain,
// counts); returns "" when sound, else what is wrong. `entries` gets the keys in order.
std::string CheckIndex(const std::string& dataPath, const std::string& indexPath, int keyNr,
                       std::vector<IndexEntry>* entries = nullptr);
// Checks a closed data file's header and free chain.
std::string CheckDataFile(const std::string& dataPath);

// Key table with every key of length `keyLength`, duplicates as given.
IsamKeyDescrArr Keys(int count, int keyLength, bool dups);

}  // namespace storage::testing
