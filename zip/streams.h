// Streams of the zip code.
//
// TStream is the small stream interface every zip routine reads and writes through
// (seek origins 0 start, 1 current, 2 end). TAbFileStream and TAbMemoryStream are the
// plain ones. The three work streams:
//  - TAbVirtualMemoryStream: a new archive image in at most 256 pages of 4,096 bytes
//    in memory (25 by default), the rest paged out to a "VMS" swap file that is
//    deleted when the stream goes; the least recently used page leaves first. The
//    swap file stays locked while it exists (platform/base/scratch.h), so one that a
//    killed process left is told from one in use and cleaned by a later copy.
//  - TabSlidingWindowStream: writes only at its end through five 8,192-byte chunks,
//    so the last 32,768 bytes (at least) can be read back; older chunks go to the
//    underlying stream.
//  - TAbBitBucketStream: swallows output, keeping the last bytes in a ring of the
//    requested size (4,096, 8,192 or 32,768) plus 1,024.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/scratch.h"

namespace zip {

class TStream {
 public:
  virtual ~TStream() = default;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Size();
  virtual void SetSize(int64_t size);
  virtual bool IsFileStream() const { return false; }
  virtual bool IsMemoryStream() const { return false; }
  int64_t Position() { return Seek(0, 1); }
  void SetPosition(int64_t p) { Seek(p, 0); }
  // Reads exactly `count` bytes or raises EAbReadError.
  void ReadBuffer(void* buffer, int64_t count);
  // Writes exactly `count` bytes or raises EAbZipStreamFull.
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies `count` bytes (all that remain when count < 0); returns the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// File modes of TAbFileStream.
enum TAbFileMode { fmOpenRead, fmOpenReadWrite, fmCreate };

class TAbFileStream : public TStream {
 public:
  // Raises EAbFileNotFound (open) or EAbZipStreamFull (create) when the file cannot be had.
  TAbFileStream(const std::string& name, TAbFileMode mode);
  ~TAbFileStream() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;
  bool IsFileStream() const override { return true; }
  const std::string& FileName() const { return name_; }
  // Flushes the file's data to the disk; raises EAbZipStreamFull when that fails.
  void Sync();
  int Handle() const { return fd_; }

 private:
  std::string name_;
  int fd_ = -1;
};

class TAbMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t size) override;
  bool IsMemoryStream() const override { return true; }
  std::vector<uint8_t>& Data() { return data_; }

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};

class TAbVirtualMemoryStream : public TStream {
 public:
  static constexpr int kPageSize = 4096;
  static constexpr int kMaxPages = 256;
  TAbVirtualMemoryStream();
  ~TAbVirtualMemoryStream() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override { return size_; }
  void SetSize(int64_t size) override;
  void SetSwapFileDirectory(const std::string& dir) { swapDir_ = dir; }
  const std::string& SwapFileName() const { return swapName_; }
  int64_t MemorySize() const { return int64_t(maxPages_) * kPageSize; }
  void SetMemorySize(int64_t bytes);
  int PagesInMemory() const { return static_cast<int>(pages_.size()); }

 private:
  struct Page {
    int64_t start;
    uint32_t stamp;
    bool dirty;
    uint8_t data[kPageSize];
  };
  Page* PageFor(int64_t pos);
  Page* FindPage(int64_t start);
  void Stamp(Page* p);
  void EvictOldest();
  void SwapWrite(Page* p);
  void SwapRead(Page* p);
  void OpenSwap();

  std::vector<std::unique_ptr<Page>> pages_;  // sorted by start
  Page* lastPage_ = nullptr;
  uint32_t counter_ = 0;
  int maxPages_ = 25;
  int64_t pos_ = 0, size_ = 0;
  std::string swapDir_, swapName_;
  platform::ScratchLock swapLock_;  // holds the swap file's descriptor
  int64_t swapSize_ = 0;
};

class TabSlidingWindowStream : public TStream {
 public:
  static constexpr int kChunkSize = 8192;
  static constexpr int kChunks = 5;
  explicit TabSlidingWindowStream(TStream& output);
  ~TabSlidingWindowStream() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override { return end_; }
  // Writes every chunk that holds written data to the output.
  void Flush();

 private:
  void WriteChunk(int index);
  TStream& out_;
  std::vector<uint8_t> chunks_;     // kChunks * kChunkSize
  int64_t windowStart_ = -32768;    // stream offset of chunk 0
  int64_t pos_ = 0, end_ = 0;
  int64_t flushedTo_ = 0;           // bytes already written to the output
};

class TAbBitBucketStream : public TStream {
 public:
  explicit TAbBitBucketStream(int size);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override { return total_; }
  int64_t Capacity() const { return static_cast<int64_t>(ring_.size()); }

 private:
  std::vector<uint8_t> ring_;
  int64_t total_ = 0;  // bytes written so far
  int64_t pos_ = 0;
};

}  // namespace zip
