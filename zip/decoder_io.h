// Input and output machinery shared by the zip decoders.
//
// AbBitReader pulls compressed bytes through a read callback into a 64 KiB buffer and
// hands out bits least significant first (the order of every zip method). Missing bits
// past the end of the input read as 0; a decoder that consumes more bits than exist
// raises its error (AbBitReader::Overrun).
//
// AbOutWindow collects output behind a 32 KiB history, so back-references can be
// copied, and passes it to a write callback in large pieces. It never hands on more
// than `limit` bytes: a decoder that would go past the declared size raises an error.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace zip {

using AbReadFn = std::function<std::size_t(uint8_t*, std::size_t)>;   // 0 at the end
using AbWriteFn = std::function<void(const uint8_t*, std::size_t)>;

class AbBitReader {
 public:
  explicit AbBitReader(AbReadFn read) : read_(std::move(read)), buf_(kBufSize + 8) {}

  // Tops the bit buffer up to at least 56 bits while input remains.
  inline void Refill() {
    if (end_ - pos_ >= 8) {
      uint64_t v;
      std::memcpy(&v, buf_.data() + pos_, 8);
      bits_ |= v << count_;
      pos_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    RefillSlow();
  }
  inline uint64_t Peek() const { return bits_; }
  inline int Available() const { return count_; }
  inline void Drop(int n) {
    bits_ >>= n;
    count_ -= n;
  }
  // Takes n bits (n <= 32); false when the input has run out.
  inline bool Take(int n, uint32_t& value) {
    if (count_ < n) Refill();
    if (count_ < n) return false;
    value = static_cast<uint32_t>(bits_ & ((uint64_t(1) << n) - 1));
    Drop(n);
    return true;
  }
  // Drops the bits up to the next byte boundary.
  void AlignToByte() { Drop(count_ & 7); }
  // Copies `n` whole bytes to `out` (after AlignToByte); false when input runs out.
  bool CopyBytes(uint8_t* out, std::size_t n);
  bool AtEnd();  // no bits and no bytes left

 private:
  static constexpr std::size_t kBufSize = 65536;
  void RefillSlow();
  bool FillBuffer();
  AbReadFn read_;
  std::vector<uint8_t> buf_;
  std::size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  uint64_t bits_ = 0;
  int count_ = 0;
};

class AbOutWindow {
 public:
  static constexpr std::size_t kHistory = 32768;
  static constexpr std::size_t kChunk = 65536;
  static constexpr std::size_t kSlack = 320;

  AbOutWindow(AbWriteFn write, uint64_t limit)
      : write_(std::move(write)), buf_(kHistory + kChunk + kSlack), limit_(limit) {}

  uint8_t* Data() { return buf_.data(); }
  std::size_t pos = 0;  // next output position in Data()
  // Offset in the whole output of Data()[0].
  uint64_t Base() const { return base_; }
  uint64_t Total() const { return base_ + pos; }
  uint64_t Limit() const { return limit_; }
  bool Full() const { return pos >= kHistory + kChunk; }
  // Hands on what is new and keeps the last 32 KiB; false when the limit is passed.
  bool Flush();
  // Hands on the rest; false when the limit is passed.
  bool Finish();

 private:
  AbWriteFn write_;
  std::vector<uint8_t> buf_;
  std::size_t flushed_ = 0;  // bytes of Data() already handed on
  uint64_t base_ = 0;
  uint64_t limit_;
};

// One entry of a Huffman decoding table: what the code means and how many bits it has.
struct AbHuffEntry {
  uint16_t val;  // literal, base value or sub-table offset
  uint8_t bits;  // bits the code takes (root bits for a sub-table link)
  uint8_t op;    // AbOp*
};
enum : uint8_t {
  AbOpLiteral = 0x00,
  AbOpBase = 0x10,      // | extra bits: length or distance base
  AbOpEnd = 0x20,       // end of block
  AbOpSubTable = 0x40,  // | sub-table bits
  AbOpInvalid = 0x60,
};

// How strictly code sets are checked.
enum class AbCodeKind {
  CodeLengths,  // must be complete
  Deflate,      // may be incomplete only with a single code of length 1, or empty
  Loose,        // may be incomplete (Shannon-Fano trees of imploded items)
};

// Builds a decoding table with a `rootBits` first level and sub-tables for the
// `count` code lengths (0 = unused symbol). `symbolEntry` gives each used symbol's
// meaning. False for over-full sets and for incomplete ones the kind forbids.
bool AbBuildDecodeTable(const uint8_t* lengths, int count, int rootBits, AbCodeKind kind,
                        const AbHuffEntry* symbolEntry, std::vector<AbHuffEntry>& table);

// Decodes one symbol; `invert` complements the input bits first (imploded items).
// False when the bits run out or the code is unused.
bool AbDecodeSymbol(AbBitReader& in, const std::vector<AbHuffEntry>& table, int rootBits,
                    AbHuffEntry& out, bool invert = false);

}  // namespace zip
