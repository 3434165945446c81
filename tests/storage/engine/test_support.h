// Helpers of the engine tests: a scratch folder, an engine started per test, an OS layer
// that fails a chosen call, and checkers that read the engine's files on their own.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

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

// While it lives, the process may write no file past `bytes` (a full disk as programs
// meet it: writes past the limit fail with EFBIG, the signal for them ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // Gives the room back before the end of the scope.
  void Lift();

 private:
  rlimit old_{};
  sighandler_t oldSignal_;
  bool lifted_ = false;
};

std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The little-endian int32 at byte `at` of a file's bytes.
int32_t GetI32Of(const std::vector<uint8_t>& f, uint64_t at);

// An OS layer that passes every call to the real one. `Before` sees each call first, with
// the engine's code of its function (0 for a copy); a nonzero result fails the call with
// that error instead of passing it on. ReadAt and WriteAt keep their default: a Seek and
// a Read or Write of this layer.
class PassingOsFiles : public OsFileApi {
 public:
  uint32_t Create(const std::string& n, int32_t& h) override {
    return Pass(0x3C00, [&] { return real_.Create(n, h); });
  }
  uint32_t Open(const std::string& n, bool ro, bool sh, int32_t& h) override {
    return Pass(uint16_t(0x3D00 | (sh ? 0x40 : 0x10) | (ro ? 0 : 2)),
                [&] { return real_.Open(n, ro, sh, h); });
  }
  uint32_t Close(int32_t h) override { return Pass(0x3E00, [&] { return real_.Close(h); }); }
  uint32_t Delete(const std::string& n) override { return Pass(0x4100, [&] { return real_.Delete(n); }); }
  uint32_t Rename(const std::string& a, const std::string& b) override {
    return Pass(0x5600, [&] { return real_.Rename(a, b); });
  }
  uint32_t Seek(int32_t h, uint64_t p) override { return Pass(0x4200, [&] { return real_.Seek(h, p); }); }
  uint32_t Size(int32_t h, uint64_t& s) override { return Pass(0x4202, [&] { return real_.Size(h, s); }); }
  uint32_t Read(int32_t h, void* b, uint32_t n, uint32_t& d) override {
    return Pass(0x3F00, [&] { return real_.Read(h, b, n, d); });
  }
  uint32_t Write(int32_t h, const void* b, uint32_t n, uint32_t& d) override {
    return Pass(0x4000, [&] { return real_.Write(h, b, n, d); });
  }
  uint32_t Flush(int32_t h) override { return Pass(0x6800, [&] { return real_.Flush(h); }); }
  uint32_t Truncate(int32_t h, uint64_t s) override {
    return Pass(0x4000, [&] { return real_.Truncate(h, s); });
  }
  uint32_t Attributes(const std::string& n) override {
    return Pass(0x4300, [&] { return real_.Attributes(n); });
  }
  uint32_t Copy(const std::string& a, const std::string& b) override {
    return Pass(0, [&] { return real_.Copy(a, b); });
  }

 protected:
  virtual uint32_t Before(uint16_t /*function*/) { return 0; }
  RealOsFiles real_;

 private:
  template <class Call>
  uint32_t Pass(uint16_t function, Call call) {
    const uint32_t error = Before(function);
    return error ? error : call();
  }
};

// Passes every call on and counts them by the engine's function code (0x3F00 reads,
// 0x6800 syncs).
class CountingOsFiles final : public PassingOsFiles {
 public:
  long Count(uint16_t function) const {
    const auto found = calls_.find(function);
    return found == calls_.end() ? 0 : found->second;
  }

 private:
  uint32_t Before(uint16_t function) override {
    ++calls_[function];
    return 0;
  }
  std::map<uint16_t, long> calls_;
};

// An OS layer that passes calls to the real one and fails call number `failAt`
// (counted from 1 after Arm) with the Windows error `osError`.
class FaultyOsFiles final : public PassingOsFiles {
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

  // A failed close still lets the handle go, as a failing close does on the OS.
  uint32_t Close(int32_t h) override {
    const bool pass = Call(0x3E00);
    const uint32_t result = real_.Close(h);
    return pass ? result : osError_;
  }

 private:
  uint32_t Before(uint16_t function) override { return Call(function) ? 0 : osError_; }
  bool Call(uint16_t function) {
    ++calls_;
    if (calls_ == failAt_ || (sticky_ && failAt_ > 0 && calls_ > failAt_)) {
      if (!failed_) failedFunction_ = function;
      failed_ = true;
      return false;
    }
    return true;
  }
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
