// The send queue's blocks.
#include "mail/wsocket_buffer.h"

#include <algorithm>
#include <cstring>

namespace mail {

namespace {
// A size of 0 or less falls back to this block size, so every block has room for at least one
// byte.
constexpr int kDefaultBlockSize = 1514;
}

TBuffer::TBuffer(int size) : data_(static_cast<size_t>(size <= 0 ? kDefaultBlockSize : size)) {}

size_t TBuffer::Write(const char* data, size_t count) {
  // Copies at most the room left after the write position; a full block stores nothing and answers
  // 0.
  size_t n = std::min(count, Free());
  if (n > 0) std::memcpy(data_.data() + wr_, data, n);
  wr_ += n;
  return n;
}

const char* TBuffer::Peek(size_t& count) const {
  count = wr_ - rd_;
  return data_.data() + rd_;
}

void TBuffer::Remove(size_t count) {
  // Removing more than is stored just empties the block; once empty, both positions go back to 0
  // so Write can fill the whole block again.
  rd_ = std::min(wr_, rd_ + count);
  if (rd_ == wr_) rd_ = wr_ = 0;
}

}  // namespace mail
