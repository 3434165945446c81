// One block of the socket's send queue: a fixed-size data block with a write position
// (bytes stored) and a read position (bytes sent).
#pragma once

#include <cstddef>
#include <vector>

namespace mail {

class TBuffer {
 public:
  // Blocks of 1514 bytes when `size` is 0 or less.
  explicit TBuffer(int size);
  // Copies as much as fits; answers the count.
  size_t Write(const char* data, size_t count);
  // The part not yet sent.
  const char* Peek(size_t& count) const;
  // Marks `count` bytes sent; both positions return to 0 once everything was sent.
  void Remove(size_t count);
  bool Empty() const { return rd_ == wr_; }
  size_t Free() const { return data_.size() - wr_; }

 private:
  std::vector<char> data_;
  size_t wr_ = 0;
  size_t rd_ = 0;
};

}  // namespace mail
