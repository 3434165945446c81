// Plain and work streams of the zip code.
#include "zip/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "zip/messages.h"
#include "zip/utils.h"

namespace zip {

// ---------------- TStream ----------------

int64_t TStream::Size() {
  // Learns the size by seeking to the end, since that seek returns the end offset, then seeks back
  // to the saved position. It works for any stream whose Seek reports positions, at the cost of
  // two extra seeks.
  int64_t here = Position();
  int64_t end = Seek(0, 2);
  Seek(here, 0);
  return end;
}

// Streams that cannot change their length keep this default, so a SetSize on them raises
// EAbBadStream instead of doing nothing.
void TStream::SetSize(int64_t) { throw EAbBadStream(); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  auto p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    int64_t n = Read(p, count);
    // Read may return fewer bytes than asked, so the loop keeps reading. A return of zero or less
    // before `count` is reached ends it with EAbReadError. For example, asking for 10 bytes and
    // getting 6 and then 0 raises the error.
    if (n <= 0) throw EAbReadError();
    p += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  // A single Write call must take every byte; a short count raises EAbZipStreamFull. A count of
  // zero or less writes nothing and never raises.
  if (count > 0 && Write(buffer, count) != count) throw EAbZipStreamFull();
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // Copies in pieces of at most 32,768 bytes: for count 40,000, one read of 32,768 and then one of
  // 7,232.
  std::vector<uint8_t> buf(32768);
  int64_t copied = 0;
  while (count < 0 || copied < count) {
    int64_t want = static_cast<int64_t>(buf.size());
    if (count >= 0) want = std::min(want, count - copied);
    int64_t n = source.Read(buf.data(), want);
    if (n <= 0) {
      // With a fixed count, a source that ends early is an error. With a negative count, the first
      // empty read is the normal end of the copy.
      if (count >= 0) throw EAbReadError();
      break;
    }
    WriteBuffer(buf.data(), n);
    copied += n;
  }
  return copied;
}

// ---------------- TAbFileStream ----------------

TAbFileStream::TAbFileStream(const std::string& name, TAbFileMode mode) : name_(name) {
  std::string native = AbNativePath(name);
  // fmCreate creates the file or cuts an existing one to zero length. O_CLOEXEC keeps the
  // descriptor out of any program this process starts.
  int flags = mode == fmOpenRead ? O_RDONLY : mode == fmOpenReadWrite ? O_RDWR : (O_RDWR | O_CREAT | O_TRUNC);
  fd_ = ::open(native.c_str(), flags | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    // Any failure to create is reported as a stream write error. Any failure to open is reported
    // as file-not-found, whatever errno says.
    if (mode == fmCreate) throw EAbZipStreamFull();
    throw EAbFileNotFound();
  }
  struct stat st;
  // A folder can be opened read-only, so it is caught here. The descriptor is closed by hand
  // because a destructor does not run when its constructor throws.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EAbFileNotFound();
  }
}

TAbFileStream::~TAbFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TAbFileStream::Read(void* buffer, int64_t count) {
  int64_t total = 0;
  auto p = static_cast<uint8_t*>(buffer);
  while (total < count) {
    ssize_t n = ::read(fd_, p + total, static_cast<size_t>(count - total));
    // A read cut short by a signal is retried. End of file or any other error ends the loop and
    // returns what was read, possibly zero.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += n;
  }
  return total;
}

int64_t TAbFileStream::Write(const void* buffer, int64_t count) {
  int64_t total = 0;
  auto p = static_cast<const uint8_t*>(buffer);
  while (total < count) {
    ssize_t n = ::write(fd_, p + total, static_cast<size_t>(count - total));
    // Retries on a signal like Read does. Any other failure yields a short count, which
    // WriteBuffer turns into EAbZipStreamFull.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += n;
  }
  return total;
}

int64_t TAbFileStream::Seek(int64_t offset, int origin) {
  // Every origin other than 0 and 1 is taken as the end. A failed lseek gives -1 and leaves the
  // position unchanged.
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t TAbFileStream::Size() {
  struct stat st;
  // Asks fstat for the length, so unlike the base Size this moves no position. It gives -1 when
  // fstat fails.
  return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

void TAbFileStream::SetSize(int64_t size) {
  // ftruncate can lengthen the file (the new bytes read as zeros) or shorten it. A position past
  // the new end is pulled back to it.
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw EAbZipStreamFull();
  if (Position() > size) Seek(size, 0);
}

void TAbFileStream::Sync() {
  if (::fsync(fd_) != 0) throw EAbZipStreamFull();
}

// ---------------- TAbMemoryStream ----------------

int64_t TAbMemoryStream::Read(void* buffer, int64_t count) {
  // Seek may leave pos_ past the end, so n is held at zero or more. With size 100, pos_ 120 and
  // count 10, min gives -20 and n becomes 0.
  int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, Size() - pos_));
  if (n > 0) std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t TAbMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Writing past the end grows the buffer, and resize zero-fills any gap. With size 100, pos_ 120
  // and count 10, the buffer grows to 130 and bytes 100 to 119 are zeros.
  if (pos_ + count > Size()) data_.resize(static_cast<size_t>(pos_ + count));
  std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
  pos_ += count;
  return count;
}

int64_t TAbMemoryStream::Seek(int64_t offset, int origin) {
  // Any origin other than 0 or 1 counts from the end. A target below zero returns -1 and keeps the
  // position.
  int64_t base = origin == 0 ? 0 : origin == 1 ? pos_ : Size();
  if (base + offset < 0) return -1;
  pos_ = base + offset;
  return pos_;
}

void TAbMemoryStream::SetSize(int64_t size) {
  // Growing zero-fills the new bytes, and a position past the new end is clamped to it.
  data_.resize(static_cast<size_t>(size));
  pos_ = std::min(pos_, size);
}

// ---------------- TAbVirtualMemoryStream ----------------

TAbVirtualMemoryStream::TAbVirtualMemoryStream() { SetMemorySize(102400); }

TAbVirtualMemoryStream::~TAbVirtualMemoryStream() {
  // Pages are dropped without being written, because the swap file is deleted right after.
  pages_.clear();
  if (!swapName_.empty()) ::unlink(swapName_.c_str());  // while still locked
  swapLock_.Release();
}

void TAbVirtualMemoryStream::SetMemorySize(int64_t bytes) {
  int64_t pages = (bytes + kPageSize - 1) / kPageSize;
  // Rounds up to whole pages and keeps 1 to 256 of them: 102,400 bytes give 25 pages, and 10 bytes
  // give 1. A smaller limit evicts pages at once, writing dirty ones to the swap file.
  maxPages_ = static_cast<int>(std::clamp<int64_t>(pages, 1, kMaxPages));
  while (static_cast<int>(pages_.size()) > maxPages_) EvictOldest();
}

void TAbVirtualMemoryStream::Stamp(Page* p) {
  // Before the counter overflows, every stamp is reset to 0. The other resident pages then tie as
  // least recent, and EvictOldest takes the lowest start among them.
  if (counter_ == 2147483647u) {
    for (auto& page : pages_) page->stamp = 0;
    counter_ = 0;
  }
  p->stamp = ++counter_;
  lastPage_ = p;
}

TAbVirtualMemoryStream::Page* TAbVirtualMemoryStream::FindPage(int64_t start) {
  // lastPage_ makes repeated access to one page a single comparison. Otherwise the vector is
  // binary-searched from 4 pages up and scanned below that. Both rely on pages_ staying sorted by
  // start.
  if (lastPage_ && lastPage_->start == start) return lastPage_;
  if (pages_.size() >= 4) {
    auto it = std::lower_bound(pages_.begin(), pages_.end(), start,
                               [](const std::unique_ptr<Page>& p, int64_t s) { return p->start < s; });
    return it != pages_.end() && (*it)->start == start ? it->get() : nullptr;
  }
  for (auto& p : pages_)
    if (p->start == start) return p.get();
  return nullptr;
}

void TAbVirtualMemoryStream::EvictOldest() {
  auto oldest = std::min_element(pages_.begin(), pages_.end(),
                                 [](const auto& a, const auto& b) { return a->stamp < b->stamp; });
  if (oldest == pages_.end()) return;
  // Only dirty pages need writing. A clean page either matches the swap file or was never written
  // and is rebuilt from zeros.
  if ((*oldest)->dirty) SwapWrite(oldest->get());
  // Cleared so the fast path of FindPage never points at a freed page.
  if (lastPage_ == oldest->get()) lastPage_ = nullptr;
  pages_.erase(oldest);
}

TAbVirtualMemoryStream::Page* TAbVirtualMemoryStream::PageFor(int64_t pos) {
  // Rounds down to a page boundary: pos 10,000 gives 10,000 - 1,808 = 8,192.
  int64_t start = pos - pos % kPageSize;
  Page* p = FindPage(start);
  if (!p) {
    if (static_cast<int>(pages_.size()) >= maxPages_) EvictOldest();
    auto page = std::make_unique<Page>();
    page->start = start;
    page->dirty = false;
    page->stamp = 0;
    // Pages starting below swapSize_ lie inside the swap file and are read from it. Pages beyond
    // that were never swapped out, so they start as zeros.
    if (start < swapSize_) SwapRead(page.get());
    else std::memset(page->data, 0, kPageSize);
    auto it = std::lower_bound(pages_.begin(), pages_.end(), start,
                               [](const std::unique_ptr<Page>& q, int64_t s) { return q->start < s; });
    // Inserting at lower_bound keeps pages_ sorted for FindPage.
    p = pages_.insert(it, std::move(page))->get();
  }
  Stamp(p);
  return p;
}

void TAbVirtualMemoryStream::OpenSwap() {
  // The swap file is made lazily, on the first eviction of a dirty page, and only once. An empty
  // name back means no file could be made.
  if (swapLock_.Held()) return;
  const std::string folder = AbTempFolderFor(swapDir_);
  swapName_ = platform::MakeLockedScratchFile(folder, platform::kSwapScratchPrefix, swapLock_);
  if (swapName_.empty()) throw EAbVMSErrorOpenSwap(folder + "/" + std::string(platform::kSwapScratchPrefix));
}

void TAbVirtualMemoryStream::SwapWrite(Page* p) {
  OpenSwap();
  const int fd = swapLock_.Descriptor();
  // Each page goes to its own stream offset, so the swap file mirrors the stream: the page at
  // 8,192 lives at byte 8,192 of the file.
  if (::lseek(fd, p->start, SEEK_SET) < 0) throw EAbVMSSeekFail(swapName_);
  if (::write(fd, p->data, kPageSize) != kPageSize) throw EAbVMSWriteFail(kPageSize, swapName_);
  // The swap file now covers this page, so a later PageFor reads it back. The page is clean again.
  swapSize_ = std::max<int64_t>(swapSize_, p->start + kPageSize);
  p->dirty = false;
}

void TAbVirtualMemoryStream::SwapRead(Page* p) {
  // Reached only for starts below swapSize_, which is above zero only after SwapWrite has opened
  // the file.
  const int fd = swapLock_.Descriptor();
  if (::lseek(fd, p->start, SEEK_SET) < 0) throw EAbVMSSeekFail(swapName_);
  if (::read(fd, p->data, kPageSize) != kPageSize) throw EAbVMSReadFail(kPageSize, swapName_);
}

int64_t TAbVirtualMemoryStream::Read(void* buffer, int64_t count) {
  auto out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  // A position past size_ makes count negative. The loop is then skipped and the read returns 0.
  count = std::min(count, size_ - pos_);
  while (done < count) {
    Page* p = PageFor(pos_);
    int64_t off = pos_ - p->start;
    // Copies at most to the page's end per pass. Pos 4,000 with count 200 takes 96 bytes from page
    // 0 and 104 from page 4,096.
    int64_t n = std::min<int64_t>(kPageSize - off, count - done);
    std::memcpy(out + done, p->data + off, static_cast<size_t>(n));
    done += n;
    pos_ += n;
  }
  return std::max<int64_t>(done, 0);
}

int64_t TAbVirtualMemoryStream::Write(const void* buffer, int64_t count) {
  auto in = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    Page* p = PageFor(pos_);
    int64_t off = pos_ - p->start;
    int64_t n = std::min<int64_t>(kPageSize - off, count - done);
    std::memcpy(p->data + off, in + done, static_cast<size_t>(n));
    // Marked dirty so that eviction saves the change to the swap file.
    p->dirty = true;
    done += n;
    pos_ += n;
  }
  size_ = std::max(size_, pos_);
  return done;
}

int64_t TAbVirtualMemoryStream::Seek(int64_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = pos_; break;
    case 2: base = size_; break;
    // Unlike TAbMemoryStream, an unknown origin raises instead of counting from the end.
    default: throw EAbVMSInvalidOrigin(origin);
  }
  if (base + offset < 0) return -1;
  pos_ = base + offset;
  return pos_;
}

void TAbVirtualMemoryStream::SetSize(int64_t size) {
  // Bytes past a shrunk end read back as zeros when the stream grows again.
  if (size < size_) {
    // The page holding the new end is brought into memory (from the swap file when it was
    // swapped out): the swap file is cut at its start, and its kept bytes live on in it.
    if (size % kPageSize != 0) PageFor(size);
    // Zeros the tail of each resident page between the new and old ends and marks it dirty, so the
    // zeros also reach the swap file. For size 10,000, page 8,192 is zeroed from offset 1,808 and
    // page 12,288 entirely.
    for (auto& p : pages_)
      if (p->start + kPageSize > size && p->start < size_) {
        int64_t from = std::max<int64_t>(0, size - p->start);
        std::memset(p->data + from, 0, static_cast<size_t>(kPageSize - from));
        p->dirty = true;
      }
    if (swapLock_.Held() && swapSize_ > size) {
      // The swap file is cut at the start of the page holding the new end: 10,000 keeps 8,192. If
      // ftruncate fails, swapSize_ stays as it was.
      int64_t keep = size - size % kPageSize;
      if (::ftruncate(swapLock_.Descriptor(), keep) == 0) swapSize_ = keep;
    }
  }
  size_ = size;
  pos_ = std::min(pos_, size_);
}

// ---------------- TabSlidingWindowStream ----------------

TabSlidingWindowStream::TabSlidingWindowStream(TStream& output)
    : out_(output), chunks_(static_cast<size_t>(kChunks) * kChunkSize) {}

TabSlidingWindowStream::~TabSlidingWindowStream() {
  // Errors are swallowed because a destructor must not throw. A caller that needs them calls Flush
  // first.
  try {
    Flush();
  } catch (...) {
  }
}

void TabSlidingWindowStream::WriteChunk(int index) {
  // Chunk `index` covers 8,192 stream bytes from chunkStart. Only the part past flushedTo_ and
  // before end_ is written. windowStart_ starts at -32,768, so the first bytes land in chunk 4 and
  // chunks 0 to 3 cover negative offsets.
  int64_t chunkStart = windowStart_ + int64_t(index) * kChunkSize;
  int64_t from = std::max(chunkStart, flushedTo_);
  int64_t to = std::min(chunkStart + kChunkSize, end_);
  if (to <= from) return;
  // The output is seeked on every write, so its position before the call does not matter.
  if (out_.Seek(from, 0) != from) throw std::runtime_error("TabSlidingWindowStream.bsWriteChunk: seek failed");
  int64_t n = to - from;
  if (out_.Write(chunks_.data() + (from - windowStart_), n) != n)
    throw std::runtime_error("TabSlidingWindowStream.bsWriteChunk: write failed");
  // Flushed bytes can never change later, because Write only appends. Each byte therefore reaches
  // the output once, in order.
  flushedTo_ = to;
}

void TabSlidingWindowStream::Flush() {
  for (int i = 0; i < kChunks; ++i) WriteChunk(i);
}

int64_t TabSlidingWindowStream::Write(const void* buffer, int64_t count) {
  // A reader that seeked back must seek to the end (origin 2, offset 0) before writing again.
  if (pos_ != end_) throw std::runtime_error("TabSlidingWindowStream.Write: Not at end of stream");
  auto in = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    int64_t windowEnd = windowStart_ + int64_t(kChunks) * kChunkSize;
    // A full window sends chunk 0 out, shifts the rest down and moves one chunk on. The first real
    // output happens when chunk 0 covers 0 to 8,192, which is after 40,960 bytes have been
    // written.
    if (pos_ == windowEnd) {
      WriteChunk(0);
      std::memmove(chunks_.data(), chunks_.data() + kChunkSize, static_cast<size_t>(kChunks - 1) * kChunkSize);
      windowStart_ += kChunkSize;
      windowEnd += kChunkSize;
    }
    int64_t n = std::min(count - done, windowEnd - pos_);
    std::memcpy(chunks_.data() + (pos_ - windowStart_), in + done, static_cast<size_t>(n));
    pos_ += n;
    done += n;
    end_ = pos_;  // a chunk written out as the window slides holds everything copied so far
  }
  return done;
}

int64_t TabSlidingWindowStream::Read(void* buffer, int64_t count) {
  // Seek keeps pos_ at or after windowStart_, so the bytes asked for are still in the window.
  int64_t n = std::max<int64_t>(0, std::min(count, end_ - pos_));
  if (n > 0) std::memcpy(buffer, chunks_.data() + (pos_ - windowStart_), static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t TabSlidingWindowStream::Seek(int64_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = pos_; break;
    case 2: base = end_; break;
    default: throw std::runtime_error("TabSlidingWindowStream.Seek: invalid origin");
  }
  int64_t target = base + offset;
  // Only offsets still held in the window, up to end_, are reachable. The max with 0 keeps
  // negative offsets out while windowStart_ is below zero.
  if (target < std::max<int64_t>(0, windowStart_) || target > end_)
    throw std::runtime_error("TabSlidingWindowStream.Seek: invalid new position");
  pos_ = target;
  return pos_;
}

// ---------------- TAbBitBucketStream ----------------

TAbBitBucketStream::TAbBitBucketStream(int size) {
  // Any other size falls back to 32,768. The extra 1,024 makes 4,096 a ring of 5,120.
  if (size != 4096 && size != 8192 && size != 32768) size = 32768;
  ring_.resize(static_cast<size_t>(size) + 1024);
}

int64_t TAbBitBucketStream::Write(const void* buffer, int64_t count) {
  // A single write may not exceed the ring. Byte k goes to slot k modulo the capacity, overwriting
  // the oldest, and the read position jumps to the end.
  if (count > Capacity()) throw EAbBBSWriteTooManyBytes(count);
  auto in = static_cast<const uint8_t*>(buffer);
  for (int64_t i = 0; i < count; ++i) ring_[static_cast<size_t>((total_ + i) % Capacity())] = in[i];
  total_ += count;
  pos_ = total_;
  return count;
}

int64_t TAbBitBucketStream::Read(void* buffer, int64_t count) {
  if (count > Capacity()) throw EAbBBSReadTooManyBytes(count);
  int64_t n = std::max<int64_t>(0, std::min(count, total_ - pos_));
  auto out = static_cast<uint8_t*>(buffer);
  for (int64_t i = 0; i < n; ++i) out[i] = ring_[static_cast<size_t>((pos_ + i) % Capacity())];
  pos_ += n;
  return n;
}

int64_t TAbBitBucketStream::Seek(int64_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = pos_; break;
    case 2: base = total_; break;
    default: throw EAbBBSInvalidOrigin();
  }
  int64_t target = base + offset;
  // Only the last Capacity bytes are kept. With capacity 5,120 and 8,000 bytes written, positions
  // 2,880 to 8,000 are allowed.
  if (target > total_ || target < std::max<int64_t>(0, total_ - Capacity())) throw EAbBBSSeekOutsideBuffer();
  pos_ = target;
  return pos_;
}

}  // namespace zip
