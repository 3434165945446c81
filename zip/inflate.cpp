// Inflate (RFC 1951) with two-level table decoding.
#include "zip/inflate.h"

#include <algorithm>
#include <cstring>

#include "zip/messages.h"

namespace zip {
namespace {

// Root widths of the two-level decode tables. A root entry whose op is AbOpSubTable points at a
// second-level table (see Lookup), so codes longer than the root take two lookups.
constexpr int kLitRoot = 10;
constexpr int kDistRoot = 8;
constexpr int kCodeLenRoot = 7;

// Base length and extra-bit count for symbols 257-285, indexed by symbol - 257. For example,
// symbol 266 is index 9: base 13 with 1 extra bit, giving lengths 13-14.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Base and extra-bit count for distance codes 0-29. For example, code 4 is base 5 with 1 extra
// bit, giving distances 5-6.
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                    33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLenOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The entry the table builder stores for each symbol. The op is a literal, the end of block,
// invalid, or AbOpBase with the extra-bit count in its low 4 bits, which Codes reads back as `op &
// 15`. Symbols 286/287 and distances 30/31 get AbOpInvalid, so decoding them fails.
struct SymbolMeanings {
  AbHuffEntry lit[288], dist[32], codeLen[19];
  SymbolMeanings() {
    for (int s = 0; s < 288; ++s) {
      if (s < 256) lit[s] = {static_cast<uint16_t>(s), 0, AbOpLiteral};
      else if (s == 256) lit[s] = {0, 0, AbOpEnd};
      else if (s < 286) lit[s] = {kLengthBase[s - 257], 0, static_cast<uint8_t>(AbOpBase | kLengthExtra[s - 257])};
      else lit[s] = {0, 0, AbOpInvalid};
    }
    for (int s = 0; s < 32; ++s)
      dist[s] = s < 30 ? AbHuffEntry{kDistBase[s], 0, static_cast<uint8_t>(AbOpBase | kDistExtra[s])}
                       : AbHuffEntry{0, 0, AbOpInvalid};
    for (int s = 0; s < 19; ++s) codeLen[s] = {static_cast<uint16_t>(s), 0, AbOpLiteral};
  }
};
// Built once, on first use, and shared by every Inflater.
const SymbolMeanings& Meanings() {
  static const SymbolMeanings m;
  return m;
}

struct FixedTables {
  std::vector<AbHuffEntry> lit, dist;
  FixedTables() {
    uint8_t l[288], d[32];
    // The fixed code's lengths: 0-143 take 8 bits, 144-255 take 9, 256-279 take 7 and 280-287 take
    // 8. All 32 distance codes take 5 bits. Symbols 286/287 and 30/31 are part of the code but
    // decode to AbOpInvalid.
    for (int s = 0; s < 288; ++s) l[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::fill(std::begin(d), std::end(d), 5);
    AbBuildDecodeTable(l, 288, kLitRoot, AbCodeKind::Deflate, Meanings().lit, lit);
    AbBuildDecodeTable(d, 32, kDistRoot, AbCodeKind::Deflate, Meanings().dist, dist);
  }
};
const FixedTables& Fixed() {
  static const FixedTables t;
  return t;
}

using enum AbInflateCheck;

[[noreturn]] void Fail(AbInflateCheck check) { throw EAbInflateCheckFailed(check); }

class Inflater {
 public:
  Inflater(const AbReadFn& read, const AbWriteFn& write, uint64_t limit) : in_(read), out_(write, limit) {}

  // Decodes blocks until one has BFINAL set. Bit 0 of the 3-bit header is BFINAL and bits 1-2 are
  // BTYPE. Each block appends to the same output window, so later matches can reach into earlier
  // blocks.
  uint64_t Run() {
    bool last = false;
    while (!last) {
      uint32_t header;
      if (!in_.Take(3, header)) Fail(BlockHeaderCut);
      last = header & 1;
      switch (header >> 1) {
        case 0: Stored(); break;
        case 1: Codes(Fixed().lit, Fixed().dist); break;
        case 2: {
          std::vector<AbHuffEntry> lit, dist;
          ReadDynamic(lit, dist);
          Codes(lit, dist);
          break;
        }
        default: Fail(ReservedBlockType);
      }
    }
    if (!out_.Finish()) Fail(OutputPastLimit);
    return out_.Total();
  }

 private:
  // Stored bytes are copied straight into the window, in pieces no larger than the room left
  // before the flush point, and the window is flushed whenever it fills. For example, LEN 0x0005
  // must be paired with NLEN 0xFFFA.
  void Stored() {
    in_.AlignToByte();
    uint32_t len, nlen;
    if (!in_.Take(16, len) || !in_.Take(16, nlen) || (len ^ 0xFFFF) != nlen)
      Fail(StoredLengthMismatch);
    while (len > 0) {
      std::size_t room = AbOutWindow::kHistory + AbOutWindow::kChunk - out_.pos;
      std::size_t n = std::min<std::size_t>(len, room);
      if (!in_.CopyBytes(out_.Data() + out_.pos, n)) Fail(StoredDataCut);
      out_.pos += n;
      len -= static_cast<uint32_t>(n);
      if (out_.Full() && !out_.Flush()) Fail(OutputPastLimit);
    }
  }

  void ReadDynamic(std::vector<AbHuffEntry>& lit, std::vector<AbHuffEntry>& dist) {
    uint32_t hlit, hdist, hclen;
    if (!in_.Take(5, hlit) || !in_.Take(5, hdist) || !in_.Take(4, hclen)) Fail(CodeCountsCut);
    hlit += 257;
    hdist += 1;
    hclen += 4;
    // Five bits allow up to 288 literal/length and 32 distance codes, so the values past 286 and
    // 30 are rejected here.
    if (hlit > 286 || hdist > 30) Fail(TooManyCodes);
    uint8_t clLens[19] = {};
    for (uint32_t i = 0; i < hclen; ++i) {
      uint32_t v;
      if (!in_.Take(3, v)) Fail(CodeLengthLengthsCut);
      // Code-length symbols whose lengths are not sent keep length 0.
      clLens[kCodeLenOrder[i]] = static_cast<uint8_t>(v);
    }
    std::vector<AbHuffEntry> clTable;
    if (!AbBuildDecodeTable(clLens, 19, kCodeLenRoot, AbCodeKind::CodeLengths, Meanings().codeLen, clTable))
      Fail(BadCodeLengthCode);
    // Literal/length and distance lengths are decoded into one array, because a repeat may cross
    // from one into the other.
    uint8_t lens[286 + 30] = {};
    uint32_t n = 0, total = hlit + hdist;
    while (n < total) {
      AbHuffEntry e;
      if (!AbDecodeSymbol(in_, clTable, kCodeLenRoot, e)) Fail(CodeLengthSymbolBad);
      uint32_t sym = e.val, repeat, value = 0;
      if (sym < 16) {
        lens[n++] = static_cast<uint8_t>(sym);
        continue;
      }
      // Symbol 16 repeats the previous length 3-6 times. Symbols 17 and 18 leave `value` at 0 and
      // repeat zero 3-10 or 11-138 times.
      if (sym == 16) {
        if (n == 0) Fail(RepeatWithoutPrevious);
        if (!in_.Take(2, repeat)) Fail(RepeatCountCut);
        value = lens[n - 1];
        repeat += 3;
      } else if (sym == 17) {
        if (!in_.Take(3, repeat)) Fail(RepeatCountCut);
        repeat += 3;
      } else {
        if (!in_.Take(7, repeat)) Fail(RepeatCountCut);
        repeat += 11;
      }
      // For example, with n = 310 and total = 316, symbol 18 with count bits 0 repeats 11 times;
      // 321 > 316, so it fails.
      if (n + repeat > total) Fail(RepeatPastEnd);
      std::memset(lens + n, static_cast<int>(value), repeat);
      n += repeat;
    }
    // The check is in range because hlit is at least 257.
    if (lens[256] == 0) Fail(NoEndOfBlockCode);
    if (!AbBuildDecodeTable(lens, static_cast<int>(hlit), kLitRoot, AbCodeKind::Deflate, Meanings().lit, lit))
      Fail(BadLiteralLengthCode);
    if (!AbBuildDecodeTable(lens + hlit, static_cast<int>(hdist), kDistRoot, AbCodeKind::Deflate, Meanings().dist, dist))
      Fail(BadDistanceCode);
  }

  // Decodes one entry from `table` without refilling; the caller made sure of the bits.
  static inline bool Lookup(uint64_t& bits, int& avail, const AbHuffEntry* table, int root, AbHuffEntry& e) {
    // Indexes by the low `root` bits. For a sub-table entry, val is the sub-table's offset and
    // op's low 4 bits are its width. The call returns false when the code needs more bits than are
    // available; the caller then fails.
    e = table[bits & ((1u << root) - 1)];
    if ((e.op & 0xF0) == AbOpSubTable) {
      if (avail < root) return false;
      bits >>= root;
      avail -= root;
      e = table[e.val + (bits & ((1u << (e.op & 15)) - 1))];
    }
    if (e.bits > avail) return false;
    bits >>= e.bits;
    avail -= e.bits;
    return true;
  }

  // Decodes from a local copy of the bit buffer and counts consumed bits as before - avail, then
  // drops them from the reader. A refill is asked for below 48 bits: at most 15 + 5 + 15 + 13 bits
  // for a length code, its extra bits, a distance code and its extra bits. If the input ends, the
  // availability checks below fail with the matching check.
  void Codes(const std::vector<AbHuffEntry>& litTable, const std::vector<AbHuffEntry>& distTable) {
    const AbHuffEntry* lit = litTable.data();
    const AbHuffEntry* dist = distTable.data();
    uint8_t* out = out_.Data();
    std::size_t pos = out_.pos;
    const std::size_t flushAt = AbOutWindow::kHistory + AbOutWindow::kChunk;
    for (;;) {
      if (in_.Available() < 48) in_.Refill();
      uint64_t bits = in_.Peek();
      int avail = in_.Available();
      const int before = avail;
      AbHuffEntry e;
      if (!Lookup(bits, avail, lit, kLitRoot, e)) Fail(LiteralLengthSymbolBad);
      if (e.op == AbOpLiteral) {
        out[pos++] = static_cast<uint8_t>(e.val);
        in_.Drop(before - avail);
        // A second literal from the same refill when it is one.
        if (avail >= 15) {
          AbHuffEntry e2 = lit[bits & ((1u << kLitRoot) - 1)];
          if (e2.op == AbOpLiteral && e2.bits <= avail) {
            out[pos++] = static_cast<uint8_t>(e2.val);
            in_.Drop(e2.bits);
          }
        }
        // Flush may move the window's position, so the local pos is written back before the call
        // and reloaded after it.
        if (pos >= flushAt) {
          out_.pos = pos;
          if (!out_.Flush()) Fail(OutputPastLimit);
          pos = out_.pos;
        }
        continue;
      }
      if (e.op == AbOpEnd) {
        in_.Drop(before - avail);
        break;
      }
      if (e.op == AbOpInvalid) Fail(LiteralLengthSymbolBad);
      int extra = e.op & 15;
      if (extra > avail) Fail(LengthBitsCut);
      // For example, symbol 266 (base 13, 1 extra bit) with extra bit 1 gives length 14.
      uint32_t length = e.val + static_cast<uint32_t>(bits & ((1u << extra) - 1));
      bits >>= extra;
      avail -= extra;
      AbHuffEntry d;
      if (!Lookup(bits, avail, dist, kDistRoot, d) || d.op == AbOpInvalid) Fail(DistanceSymbolBad);
      extra = d.op & 15;
      if (extra > avail) Fail(DistanceBitsCut);
      uint32_t distance = d.val + static_cast<uint32_t>(bits & ((1u << extra) - 1));
      // The bits are not shifted here because nothing reads them afterwards; only the count
      // matters for Drop.
      avail -= extra;
      in_.Drop(before - avail);
      // A distance greater than Base() + pos fails, so a copy never starts before what the window
      // counts as the start of the output.
      if (distance > out_.Base() + pos) Fail(DistanceBeforeStart);
      CopyMatch(out + pos, distance, length);
      pos += length;
      if (pos >= flushAt) {
        out_.pos = pos;
        if (!out_.Flush()) Fail(OutputPastLimit);
        pos = out_.pos;
      }
    }
    out_.pos = pos;
  }

  // The window keeps slack past the flush point, so 8-byte steps may run over by up to 7.
  static inline void CopyMatch(uint8_t* dst, uint32_t distance, uint32_t length) {
    // With distance 8 or more, each 8-byte step reads bytes that earlier steps already wrote, so
    // overlapping matches still repeat correctly. Distance 1 is a run of one byte. Shorter
    // distances copy forward byte by byte; for example, distance 3 and length 7 over "abc" give
    // "abcabca".
    const uint8_t* src = dst - distance;
    if (distance >= 8) {
      uint8_t* end = dst + length;
      do {
        uint64_t v;
        std::memcpy(&v, src, 8);
        std::memcpy(dst, &v, 8);
        src += 8;
        dst += 8;
      } while (dst < end);
    } else if (distance == 1) {
      std::memset(dst, *src, length);
    } else {
      for (uint32_t i = 0; i < length; ++i) dst[i] = src[i];
    }
  }

  AbBitReader in_;
  AbOutWindow out_;
};

}  // namespace

uint64_t AbInflate(const AbReadFn& read, const AbWriteFn& write, uint64_t limit) {
  return Inflater(read, write, limit).Run();
}

// Hands out bytes from `data` until they run out, then 0. Every Fail raises a type derived from
// EAbZipInflateBlock, so all decoding errors end up as false. Other exceptions propagate.
bool AbInflateBuffer(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out, uint64_t limit) {
  out.clear();
  std::size_t at = 0;
  AbReadFn read = [&](uint8_t* buf, std::size_t max) {
    std::size_t n = std::min(max, size - at);
    if (n) std::memcpy(buf, data + at, n);
    at += n;
    return n;
  };
  AbWriteFn write = [&](const uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); };
  try {
    AbInflate(read, write, limit);
    return true;
  } catch (const EAbZipInflateBlock&) {
    return false;
  }
}

}  // namespace zip
