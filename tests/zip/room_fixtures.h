// Fixtures of the tests of room on the disk, shared by the zip and import tests: a small
// archive that unpacks to far more than it holds (one entry of zero bytes, deflated by
// the program's own writer, with honest sizes and CRC), and a fixed free-space figure.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "zip/compress.h"
#include "zip/utils.h"
#include "zip/ziparchive.h"

namespace ziptest {

// What the zero archive unpacks to, and the free space the tests claim. A refusal rests
// only on the sizes the archive declares, so 8 MB against 1 MB shows it as well as a
// gigabyte would; the small size keeps the sanitizer build's deflating to seconds.
inline constexpr int64_t kZeroArchiveSize = int64_t(8) << 20;
inline constexpr int64_t kRoomGiven = int64_t(1) << 20;

// `size` zero bytes, made as they are read.
class ZeroStream : public zip::TStream {
 public:
  explicit ZeroStream(int64_t size) : size_(size) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = std::max<int64_t>(0, std::min(count, size_ - at_));
    std::memset(buffer, 0, static_cast<size_t>(n));
    at_ += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, int origin) override {
    at_ = origin == 0 ? offset : origin == 1 ? at_ + offset : size_ + offset;
    return at_;
  }

 private:
  const int64_t size_;
  int64_t at_ = 0;
};

// Writes the archive to the OS path `path` with the entry named `entry`.
inline void MakeZeroArchive(const std::string& path, const std::string& entry, int64_t size) {
  zip::TAbFileStream image(path, zip::fmCreate);
  zip::TAbZipArchive archive(&image);
  archive.DeflationOption = zip::doSuperFast;
  archive.InsertFromStreamHelper = zip::AbZipFromStream;
  archive.Add(archive.CreateStreamItem(entry, std::make_unique<ZeroStream>(size)));
  archive.Save();
}

// Every free-space question of the zip code gets `bytes` while this lives.
class FreeSpaceFigure {
 public:
  explicit FreeSpaceFigure(int64_t bytes)
      : before_(zip::AbSetFreeSpaceSource([bytes](const std::string&) { return bytes; })) {}
  ~FreeSpaceFigure() { zip::AbSetFreeSpaceSource(std::move(before_)); }
  FreeSpaceFigure(const FreeSpaceFigure&) = delete;
  FreeSpaceFigure& operator=(const FreeSpaceFigure&) = delete;

 private:
  zip::AbFreeSpaceSource before_;
};

}  // namespace ziptest
