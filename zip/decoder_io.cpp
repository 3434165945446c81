// Bit reader, output window and Huffman table builder of the zip decoders.
#include "zip/decoder_io.h"

#include <algorithm>

#include "zip/utils.h"

namespace zip {

// Moves unread bytes to the front, then reads into the free space; once the callback returns 0 the
// end is sticky and later calls return false without reading.
bool AbBitReader::FillBuffer() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  std::size_t room = kBufSize - end_;
  if (room == 0) return true;
  std::size_t n = read_(buf_.data() + end_, room);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

void AbBitReader::RefillSlow() {
  // Bits above count_ may hold bytes loaded ahead; clear them so a short input reads 0s.
  bits_ &= count_ == 0 ? 0 : (~uint64_t(0) >> (64 - count_));
  // Near the end of the buffer bytes are loaded one at a time; when the input runs out, count_
  // stays below 56 and the missing bits read as 0.
  while (count_ <= 56) {
    if (pos_ == end_ && !FillBuffer()) return;
    if (end_ - pos_ >= 8 && count_ < 56) {
      // Fast path example: with count_ 10 it advances (63 - 10) >> 3 = 6 bytes, 48 bits, and
      // count_ becomes 10 | 56 = 58; bytes loaded past count_ stay in bits_ and are ORed in again
      // unchanged by the next Refill.
      Refill();
      return;
    }
    bits_ |= uint64_t(buf_[pos_++]) << count_;
    count_ += 8;
  }
}

bool AbBitReader::CopyBytes(uint8_t* out, std::size_t n) {
  // Whole bytes still in the bit buffer come first; this relies on AlignToByte having left count_
  // a multiple of 8.
  while (n > 0 && count_ >= 8) {
    *out++ = static_cast<uint8_t>(bits_);
    Drop(8);
    --n;
  }
  // Bytes loaded ahead still sit in bits_ above count_; once pos_ moves past them they would be
  // ORed into the next refill at the wrong place.
  if (count_ == 0) bits_ = 0;
  while (n > 0) {
    if (pos_ == end_ && !FillBuffer()) return false;
    std::size_t k = std::min(n, end_ - pos_);
    std::memcpy(out, buf_.data() + pos_, k);
    pos_ += k;
    out += k;
    n -= k;
  }
  return true;
}

// FillBuffer is tried only when both the bit and byte buffers are empty, so buffered input is
// never taken for the end.
bool AbBitReader::AtEnd() { return count_ == 0 && pos_ == end_ && !FillBuffer(); }

bool AbOutWindow::Flush() {
  if (!Finish()) return false;
  // Keeps the last kHistory bytes at the front so back-references still reach them, and base_
  // grows by what was dropped; e.g. pos 98304 drops 65536 bytes and pos becomes 32768.
  if (pos > kHistory) {
    std::size_t drop = pos - kHistory;
    std::memmove(buf_.data(), buf_.data() + drop, kHistory);
    base_ += drop;
    pos = kHistory;
    flushed_ = pos;
  }
  return true;
}

bool AbOutWindow::Finish() {
  // The limit is checked before writing; e.g. limit 100 with Total 101 hands on nothing and
  // returns false.
  if (Total() > limit_) return false;
  if (pos > flushed_) write_(buf_.data() + flushed_, pos - flushed_);
  flushed_ = pos;
  return true;
}

bool AbBuildDecodeTable(const uint8_t* lengths, int count, int rootBits, AbCodeKind kind,
                        const AbHuffEntry* symbolEntry, std::vector<AbHuffEntry>& table) {
  constexpr int kMaxBits = 16;
  int lenCount[kMaxBits + 1] = {};
  int maxLen = 0;
  for (int s = 0; s < count; ++s) {
    if (lengths[s] > kMaxBits) return false;
    ++lenCount[lengths[s]];
    maxLen = std::max<int>(maxLen, lengths[s]);
  }
  lenCount[0] = 0;
  const AbHuffEntry invalid{0, 1, AbOpInvalid};
  table.assign(std::size_t(1) << rootBits, invalid);
  // An all-zero set is accepted except for code-length codes; its table holds only invalid
  // entries.
  if (maxLen == 0) return kind != AbCodeKind::CodeLengths;
  // Kraft check: left counts the free codes at each length; e.g. lengths {1,1} leave 0 (complete)
  // and {1} leaves 1, which Deflate accepts only because maxLen is 1.
  int left = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    left = (left << 1) - lenCount[len];
    if (left < 0) return false;  // over-full
  }
  if (left > 0) {
    if (kind == AbCodeKind::CodeLengths) return false;
    if (kind == AbCodeKind::Deflate && maxLen != 1) return false;
  }
  // Canonical codes, first code of each length.
  unsigned next[kMaxBits + 2] = {};
  unsigned code = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    // Canonical first codes: lengths {2,1,3,3} give 0 for length 1, 2 for length 2 and 6 for
    // length 3, then handed out in symbol order.
    code = (code + lenCount[len - 1]) << 1;
    next[len] = code;
  }
  const unsigned rootMask = (1u << rootBits) - 1;
  // Longest code under each root prefix, to size the sub-tables.
  std::vector<uint8_t> subMax(std::size_t(1) << rootBits, 0);
  std::vector<unsigned> rev(count, 0);
  for (int s = 0; s < count; ++s) {
    int len = lengths[s];
    if (!len) continue;
    // Codes are bit-reversed because the reader hands out bits least significant first, so a
    // code's first bits land in the table index's low bits.
    rev[s] = AbReverseBits(next[len]++, len);
    if (len > rootBits) {
      uint8_t& m = subMax[rev[s] & rootMask];
      m = std::max<uint8_t>(m, static_cast<uint8_t>(len));
    }
  }
  for (unsigned prefix = 0; prefix <= rootMask; ++prefix) {
    if (!subMax[prefix]) continue;
    int subBits = subMax[prefix] - rootBits;
    std::size_t offset = table.size();
    // Sub-table offsets must fit the 16-bit val field.
    if (offset > 0xFFFF) return false;
    table.resize(offset + (std::size_t(1) << subBits), invalid);
    table[prefix] = {static_cast<uint16_t>(offset), static_cast<uint8_t>(rootBits),
                     static_cast<uint8_t>(AbOpSubTable | subBits)};
  }
  for (int s = 0; s < count; ++s) {
    int len = lengths[s];
    if (!len) continue;
    AbHuffEntry e = symbolEntry[s];
    if (len <= rootBits) {
      e.bits = static_cast<uint8_t>(len);
      // A short code fills every root entry whose low len bits match it; e.g. a 2-bit code with
      // rootBits 4 fills four entries, 4 apart.
      for (unsigned i = rev[s]; i <= rootMask; i += 1u << len) table[i] = e;
    } else {
      const AbHuffEntry link = table[rev[s] & rootMask];
      int subBits = link.op & 15;
      int len2 = len - rootBits;
      e.bits = static_cast<uint8_t>(len2);
      // Long codes go into their root prefix's sub-table, indexed by the remaining bits and
      // repeated for codes shorter than the sub-table width.
      for (unsigned i = rev[s] >> rootBits; i < (1u << subBits); i += 1u << len2) table[link.val + i] = e;
    }
  }
  return true;
}

bool AbDecodeSymbol(AbBitReader& in, const std::vector<AbHuffEntry>& table, int rootBits,
                    AbHuffEntry& out, bool invert) {
  // Refilling below 32 bits leaves room for any code of up to 16 bits.
  if (in.Available() < 32) in.Refill();
  uint64_t bits = invert ? ~in.Peek() : in.Peek();
  AbHuffEntry e = table[bits & ((1u << rootBits) - 1)];
  if ((e.op & 0xF0) == AbOpSubTable) {
    if (in.Available() < rootBits) return false;
    in.Drop(rootBits);
    bits >>= rootBits;
    e = table[e.val + (bits & ((1u << (e.op & 15)) - 1))];
  }
  // Rejects unused codes and codes longer than the bits actually left, so zero padding past the
  // end is not decoded.
  if (e.op == AbOpInvalid || e.bits > in.Available()) return false;
  in.Drop(e.bits);
  out = e;
  return true;
}

}  // namespace zip
