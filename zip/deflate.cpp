// Deflate: hash chains, lazy matching, Huffman trees limited to 15 bits.
#include "zip/deflate.h"

#include <algorithm>
#include <cstring>

#include "zip/utils.h"

namespace zip {
namespace {

// Size of one window half; the buffer holds two halves, and positions are kept below 65,536 so
// they fit the 16-bit hash tables.
constexpr int kWSize = 32768;
constexpr int kWMask = kWSize - 1;
constexpr int kHashBits = 15;
constexpr int kHashSize = 1 << kHashBits;
constexpr int kHashMask = kHashSize - 1;
// With a 15-bit hash, three 5-bit shifts push a byte out of the mask, so each hash depends only on
// the last three bytes inserted.
constexpr int kHashShift = 5;
constexpr int kMinMatch = 3, kMaxMatch = 258;
// Look-ahead kept before searching, so a full-length match and the bytes hashed after it are in
// the window.
constexpr int kMinLookahead = kMaxMatch + kMinMatch + 1;  // 262
constexpr int kMaxDist = kWSize - kMinLookahead;          // 32,506
constexpr int kTooFar = 4096;
constexpr int kLitBufSize = 32768;
constexpr int kLCodes = 286, kDCodes = 30, kBLCodes = 19;
constexpr int kMaxBits = 15, kMaxBLBits = 7;
constexpr int kEndBlock = 256;

struct Config {
  int good, lazy, chain;
};
// Indexed by level; the constructor maps level 0 and any other out-of-range level to 5, so entry 0
// is never selected.
constexpr Config kConfig[10] = {{8, 16, 32}, {4, 4, 4},   {4, 5, 8},    {4, 6, 32},     {4, 4, 16},
                                {8, 16, 32}, {8, 16, 128}, {8, 32, 256}, {32, 128, 1024}, {32, 258, 4096}};

// Extra bits for length codes 257 to 285; the last code stands for length 258 alone and has none.
constexpr int kExtraLBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kExtraDBits[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kExtraBLBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
// Order in which the bit-length code lengths are sent; trailing zeros in this order can be left
// out.
constexpr uint8_t kBLOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct Tables {
  // Indexed by match length minus 3 (0..255), giving a length code index 0..28.
  uint8_t lengthCode[256];  // match length - 3 -> code - 257
  // Entries 0..255 are looked up by distance-1 directly; entries 256..511 by (distance-1) >> 7 for
  // larger distances.
  uint8_t distCode[512];
  int baseLength[29];
  int baseDist[30];
  uint16_t staticLCode[288], staticDCode[30];
  uint8_t staticLLen[288], staticDLen[30];
  Tables() {
    int length = 0;
    // Codes 0..27 hold 8, 4×2, 4×4, 4×8, 4×16 and 4×32 lengths, 256 entries in all, so the loop
    // ends with length == 256.
    for (int code = 0; code < 28; ++code) {
      baseLength[code] = length;
      for (int n = 0; n < (1 << kExtraLBits[code]); ++n) lengthCode[length++] = static_cast<uint8_t>(code);
    }
    // The last slot, length 258, belongs to code 28 and not to code 27, which would give it extra
    // bits.
    lengthCode[length - 1] = 28;
    baseLength[28] = 255;
    int dist = 0;
    // Codes 0..15 cover distances-1 0..255 exactly, leaving dist at 256.
    for (int code = 0; code < 16; ++code) {
      baseDist[code] = dist;
      for (int n = 0; n < (1 << kExtraDBits[code]); ++n) distCode[dist++] = static_cast<uint8_t>(code);
    }
    // From here dist counts in units of 128: 256 >> 7 = 2, so codes 16..29 fill entries 258..511
    // (254 entries).
    dist >>= 7;
    for (int code = 16; code < kDCodes; ++code) {
      // Example: code 16 gets base 2 << 7 = 256 and one entry with 7 extra bits, covering
      // distances-1 256..383.
      baseDist[code] = dist << 7;
      for (int n = 0; n < (1 << (kExtraDBits[code] - 7)); ++n) distCode[256 + dist++] = static_cast<uint8_t>(code);
    }
    // The fixed literal/length code lengths of deflate: 8, 9, 7 and 8 bits by symbol range.
    for (int n = 0; n < 288; ++n) staticLLen[n] = n < 144 ? 8 : n < 256 ? 9 : n < 280 ? 7 : 8;
    Codes(staticLLen, 288, staticLCode);
    for (int n = 0; n < 30; ++n) staticDLen[n] = 5;
    Codes(staticDLen, 30, staticDCode);
  }
  // Canonical codes, bit-reversed for sending least significant bit first.
  static void Codes(const uint8_t* len, int n, uint16_t* code) {
    // Unused symbols (length 0) are counted and then zeroed so they do not shift the first code of
    // length 1.
    int count[kMaxBits + 1] = {};
    for (int i = 0; i < n; ++i) count[len[i]]++;
    count[0] = 0;
    uint16_t next[kMaxBits + 2] = {};
    int c = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
      // First code of each length is (previous first code + previous count) doubled, the canonical
      // rule.
      c = (c + count[bits - 1]) << 1;
      next[bits] = static_cast<uint16_t>(c);
    }
    for (int i = 0; i < n; ++i) {
      int l = len[i];
      if (!l) continue;
      // Symbols of equal length get consecutive codes in symbol order; reversing makes PutBits,
      // which fills bits from the low end, send the code's top bit first.
      code[i] = static_cast<uint16_t>(AbReverseBits(next[l]++, l));
    }
  }
  // Takes distance minus 1. Example: 1000 is not below 256, so 1000 >> 7 = 7 looks up entry 263,
  // code 19 (distances-1 768..1023).
  int DCode(int dist) const { return dist < 256 ? distCode[dist] : distCode[256 + (dist >> 7)]; }
};
const Tables& T() {
  // Built once on first use; C++ runs this initialisation once even across threads.
  static const Tables t;
  return t;
}

// A Huffman tree under construction: frequencies in, lengths and codes out.
struct Tree {
  int elems;        // number of symbols
  int maxLength;    // 15, or 7 for the bit-length tree
  std::vector<uint16_t> freq, code;
  std::vector<uint8_t> len;
  // Highest symbol with a non-zero frequency after BuildTree; it bounds how many lengths are sent.
  int maxCode = 0;
  Tree(int n, int maxLen) : elems(n), maxLength(maxLen), freq(n), code(n), len(n) {}
};

class Deflater {
 public:
  // Two window halves plus slack for the 8-byte comparisons in LongestMatch; prev_ is indexed by
  // position within one window, head_ by hash.
  Deflater(const AbReadFn& read, const AbWriteFn& write, int level)
      : read_(read), write_(write),
        window_(2 * kWSize + kMaxMatch + 8, 0), prev_(kWSize, 0), head_(kHashSize, 0),
        dist_(kLitBufSize), lit_(kLitBufSize),
        ltree_(kLCodes + 2, kMaxBits), dtree_(kDCodes, kMaxBits), bltree_(kBLCodes, kMaxBLBits) {
    if (level < 1 || level > 9) level = 5;
    level_ = level;
    cfg_ = kConfig[level];
    // Matches the 64 KiB threshold at which PutBits and WriteStored hand output to write_.
    out_.reserve(1 << 16);
  }

  // The last block is flushed even when empty, then padded to a byte boundary and written out;
  // bytesOut is summed in FlushOut.
  AbDeflateResult Run() {
    FillWindow();
    Compress();
    FlushBlock(true);
    AlignToByte();
    FlushOut();
    result_.bytesIn = totalIn_;
    return result_;
  }

 private:
  // ---------- input ----------
  void FillWindow() {
    // Reads until the look-ahead is full or a read returns 0; more is the room left in the two
    // window halves.
    while (lookahead_ < kMinLookahead && !eof_) {
      int more = 2 * kWSize - lookahead_ - strstart_;
      // Once strstart_ reaches 32,768 + 32,506, no match can reach the lower half, so the upper
      // half is moved down.
      if (strstart_ >= kWSize + kMaxDist) {
        std::memmove(window_.data(), window_.data() + kWSize, kWSize);
        matchStart_ -= kWSize;
        strstart_ -= kWSize;
        // blockStart_ may go negative here; FlushBlock then cannot store the block raw, as its
        // start has left the window.
        blockStart_ -= kWSize;
        // Chain entries pointing into the discarded half become 0, which Compress and LongestMatch
        // treat as no earlier string.
        for (auto& h : head_) h = static_cast<uint16_t>(h >= kWSize ? h - kWSize : 0);
        for (auto& p : prev_) p = static_cast<uint16_t>(p >= kWSize ? p - kWSize : 0);
        more += kWSize;
      }
      std::size_t n = read_(window_.data() + strstart_ + lookahead_, static_cast<std::size_t>(more));
      // A read of 0 ends input for good; later calls do not read again.
      if (n == 0) {
        eof_ = true;
        break;
      }
      totalIn_ += n;
      lookahead_ += static_cast<int>(n);
    }
    // Primes the rolling hash with two bytes so that the first InsertString, adding the third,
    // hashes a full three bytes.
    if (lookahead_ >= kMinMatch && !hashPrimed_) {
      insH_ = window_[strstart_];
      insH_ = ((insH_ << kHashShift) ^ window_[strstart_ + 1]) & kHashMask;
      hashPrimed_ = true;
    }
  }

  // Updates the rolling hash with the byte at pos+2, links pos to the string previously under that
  // hash and returns it; 0 means none, so position 0 is never offered as a match.
  inline unsigned InsertString(int pos) {
    insH_ = ((insH_ << kHashShift) ^ window_[pos + kMinMatch - 1]) & kHashMask;
    unsigned head = head_[insH_];
    prev_[pos & kWMask] = static_cast<uint16_t>(head);
    head_[insH_] = static_cast<uint16_t>(pos);
    return head;
  }

  int LongestMatch(unsigned cur) {
    int chain = cfg_.chain;
    const uint8_t* scan = window_.data() + strstart_;
    // Starting from the previous match length means only longer matches replace matchStart_.
    int best = prevLength_;
    // Chain positions at or below limit are farther back than 32,506 bytes and end the walk.
    int limit = strstart_ > kMaxDist ? strstart_ - kMaxDist : 0;
    // When the previous match is already good, only a quarter of the chain is searched.
    if (prevLength_ >= cfg_.good) chain >>= 2;
    int maxLen = std::min(kMaxMatch, lookahead_);
    // The two bytes at the end of the best match so far reject most candidates before any full
    // comparison.
    uint8_t scanEnd1 = scan[best - 1], scanEnd = scan[best];
    do {
      const uint8_t* m = window_.data() + cur;
      // Candidates that cannot beat best, or whose first two bytes differ, are skipped; continue
      // still runs the loop condition and moves to the next chain entry.
      if (m[best] != scanEnd || m[best - 1] != scanEnd1 || m[0] != scan[0] || m[1] != scan[1]) continue;
      int len = 2;
      // Compare 8 bytes at a time; the window has slack past the look-ahead.
      while (len < kMaxMatch) {
        uint64_t a, b;
        std::memcpy(&a, scan + len, 8);
        std::memcpy(&b, m + len, 8);
        uint64_t x = a ^ b;
        if (x) {
          // With the little-endian load, the lowest set bit of the XOR lies in the first differing
          // byte; ctz / 8 is that byte's index.
          len += __builtin_ctzll(x) >> 3;
          break;
        }
        len += 8;
      }
      // The 8-byte steps can run past 258.
      len = std::min(len, kMaxMatch);
      if (len > best) {
        matchStart_ = static_cast<int>(cur);
        best = len;
        // A match as long as allowed or as the look-ahead cannot be beaten; the search stops.
        if (len >= maxLen) break;
        scanEnd1 = scan[best - 1];
        scanEnd = scan[best];
      }
    } while ((cur = prev_[cur & kWMask]) > static_cast<unsigned>(limit) && --chain != 0);
    // Bytes past the look-ahead can have matched by chance, so the result never exceeds it.
    return std::min(best, lookahead_);
  }

  // ---------- the lazy loop ----------
  void Compress() {
    unsigned hashHead = 0;
    for (;;) {
      if (lookahead_ < kMinLookahead) {
        FillWindow();
        if (lookahead_ == 0) break;
      }
      hashHead = 0;
      // Hashing needs three bytes, so near the end of input no strings are inserted or searched.
      if (lookahead_ >= kMinMatch) hashHead = InsertString(strstart_);
      prevLength_ = matchLength_;
      prevMatch_ = matchStart_;
      matchLength_ = kMinMatch - 1;
      // No search when there is no candidate, when the held match already reaches the lazy limit,
      // or when the candidate is too far back.
      if (hashHead != 0 && prevLength_ < cfg_.lazy && strstart_ - static_cast<int>(hashHead) <= kMaxDist) {
        matchLength_ = LongestMatch(hashHead);
        if (matchLength_ == kMinMatch && strstart_ - matchStart_ > kTooFar) matchLength_ = kMinMatch - 1;
      }
      // The held match, starting at strstart_-1, is at least as good as the new one and is
      // emitted.
      if (prevLength_ >= kMinMatch && matchLength_ <= prevLength_) {
        // Last position whose three hashed bytes all lie in the look-ahead; later positions are
        // skipped, not inserted.
        int maxInsert = strstart_ + lookahead_ - kMinMatch;
        bool flush = TallyMatch(strstart_ - 1 - prevMatch_, prevLength_ - kMinMatch);
        // The first byte of the match was already taken from the look-ahead when the match was
        // held.
        lookahead_ -= prevLength_ - 1;
        // Example: prevLength_ 5 found at s-1 with strstart_ s: the loop inserts s+1..s+3, then
        // strstart_ becomes s+4, just past the match.
        prevLength_ -= 2;
        do {
          if (++strstart_ <= maxInsert) InsertString(strstart_);
        } while (--prevLength_ != 0);
        matchAvailable_ = false;
        matchLength_ = kMinMatch - 1;
        ++strstart_;
        // Flushed only after strstart_ has passed the match, so the block covers all its bytes.
        if (flush) FlushBlock(false);
      } else if (matchAvailable_) {
        // The held byte goes out as a literal; the current byte becomes the held one and
        // matchAvailable_ stays true.
        if (TallyLiteral(window_[strstart_ - 1])) FlushBlock(false);
        ++strstart_;
        --lookahead_;
      } else {
        // Nothing is emitted yet: the byte waits to see whether the next position matches better.
        matchAvailable_ = true;
        ++strstart_;
        --lookahead_;
      }
    }
    if (matchAvailable_) {
      // The held last byte is tallied without a flush check; Run's final FlushBlock writes it.
      TallyLiteral(window_[strstart_ - 1]);
      matchAvailable_ = false;
    }
  }

  bool TallyLiteral(uint8_t c) {
    // A distance of 0 marks a literal in dist_.
    dist_[lastLit_] = 0;
    lit_[lastLit_++] = c;
    ltree_.freq[c]++;
    return BlockFull();
  }

  // dist is the true distance (1..32,506); lit_ stores the length less 3 so it fits a byte.
  bool TallyMatch(int dist, int lenMinus3) {
    dist_[lastLit_] = static_cast<uint16_t>(dist);
    lit_[lastLit_++] = static_cast<uint8_t>(lenMinus3);
    ++matches_;
    ltree_.freq[T().lengthCode[lenMinus3] + 257]++;
    dtree_.freq[T().DCode(dist - 1)]++;
    return BlockFull();
  }

  bool BlockFull() {
    // Every 4,096 symbols, estimates the compressed size as 8 bits per symbol plus 5 bits and the
    // extra bits for each distance.
    if (level_ >= 3 && (lastLit_ & 0xFFF) == 0) {
      // Cut a block early when it is mostly literals and already compresses well.
      uint64_t bits = uint64_t(lastLit_) * 8;
      for (int d = 0; d < kDCodes; ++d) bits += uint64_t(dtree_.freq[d]) * (5 + kExtraDBits[d]);
      uint64_t inLength = static_cast<uint64_t>(strstart_ - blockStart_);
      // Example: 4,096 symbols with 1,000 matches over 10,000 input bytes give at least 4,096
      // bytes of estimate; the block is cut only if that stays under 5,000.
      if (matches_ < lastLit_ / 2 && bits / 8 < inLength / 2) return true;
    }
    // Otherwise the block ends only when the symbol buffer is one short of full.
    return lastLit_ == kLitBufSize - 1 || matches_ == kLitBufSize;
  }

  // ---------- trees ----------
  // Builds the tree: lengths at most t.maxLength (heap-built, overflow repaired by
  // moving leaves down), then codes; sets maxCode.
  void BuildTree(Tree& t) {
    int elems = t.elems;
    // Heap is 1-based; slots 0..elems-1 are leaves and internal nodes are numbered from elems
    // upward.
    std::vector<int> heap(2 * elems + 2);
    std::vector<uint8_t> depth(2 * elems + 2, 0);
    std::vector<uint32_t> freq(2 * elems + 2, 0);
    std::vector<int> dad(2 * elems + 2, 0);
    int heapLen = 0, maxCode = -1;
    for (int n = 0; n < elems; ++n) {
      freq[n] = t.freq[n];
      if (t.freq[n]) {
        heap[++heapLen] = maxCode = n;
      } else {
        t.len[n] = 0;
      }
    }
    // At least two codes of non-zero frequency.
    while (heapLen < 2) {
      int node = heap[++heapLen] = (maxCode < 2 ? ++maxCode : 0);
      freq[node] = 1;
    }
    t.maxCode = maxCode;
    // Equal frequencies are ordered by depth so the shallower subtree merges first, keeping the
    // tree shorter.
    auto smaller = [&](int n, int m) { return freq[n] < freq[m] || (freq[n] == freq[m] && depth[n] <= depth[m]); };
    auto down = [&](int k) {
      int v = heap[k];
      int j = k << 1;
      while (j <= heapLen) {
        if (j < heapLen && smaller(heap[j + 1], heap[j])) j++;
        if (smaller(v, heap[j])) break;
        heap[k] = heap[j];
        k = j;
        j <<= 1;
      }
      heap[k] = v;
    };
    // Sifts every non-leaf slot down, turning the filled array into a min-heap.
    for (int n = heapLen / 2; n >= 1; --n) down(n);
    int node = elems;
    std::vector<int> order;  // nodes from the root down (reverse of creation)
    // Takes the two least frequent nodes, joins them under a new node and pushes that back, until
    // one node remains.
    do {
      int n = heap[1];
      heap[1] = heap[heapLen--];
      down(1);
      int m = heap[1];
      // Each pair is recorded when its parent is made, so read backwards every node comes before
      // its children.
      order.push_back(n);
      order.push_back(m);
      freq[node] = freq[n] + freq[m];
      depth[node] = static_cast<uint8_t>(std::max(depth[n], depth[m]) + 1);
      dad[n] = dad[m] = node;
      heap[1] = node++;
      down(1);
    } while (heapLen >= 2);
    int root = heap[1];
    // Lengths from the root, counting overflow past the limit.
    std::vector<int> bits(node, 0);
    int blCount[kMaxBits + 1] = {};
    int overflow = 0;
    bits[root] = 0;
    // Walking from the root, each node's length is its parent's plus one; nodes deeper than the
    // limit are clamped and counted.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      int n = *it;
      int b = bits[dad[n]] + 1;
      if (b > t.maxLength) {
        b = t.maxLength;
        ++overflow;
      }
      bits[n] = b;
      if (n < elems) blCount[b]++;
    }
    if (overflow) {
      // Move leaves down until the lengths form a valid code again.
      do {
        int b = t.maxLength - 1;
        while (blCount[b] == 0) --b;
        blCount[b]--;
        blCount[b + 1] += 2;
        blCount[t.maxLength]--;
        overflow -= 2;
      } while (overflow > 0);
      // Hand the lengths out again, longest to the least frequent leaves.
      std::vector<int> leaves;
      for (int n = 0; n < elems; ++n)
        if (freq[n] && (n <= maxCode)) leaves.push_back(n);
      // Least frequent leaves come first and take the longest lengths; stable_sort keeps symbol
      // order among ties.
      std::stable_sort(leaves.begin(), leaves.end(), [&](int a, int b2) { return freq[a] < freq[b2]; });
      std::size_t at = 0;
      for (int b = t.maxLength; b >= 1; --b)
        for (int k = 0; k < blCount[b] && at < leaves.size(); ++k) bits[leaves[at++]] = b;
    }
    // Symbols outside maxCode or without frequency get length 0 and no code.
    for (int n = 0; n < elems; ++n) t.len[n] = (n <= maxCode && freq[n]) ? static_cast<uint8_t>(bits[n]) : 0;
    Tables::Codes(t.len.data(), elems, t.code.data());
  }

  // Run-length coding of a tree's lengths with the bit-length codes 16, 17, 18.
  template <class Emit>
  void ScanLengths(const Tree& t, int maxCode, Emit emit) {
    // prevLen -1 means the first non-zero run always sends its length once before any 16.
    int prevLen = -1, nextLen = t.len[0], count = 0, maxCount = 7, minCount = 4;
    if (nextLen == 0) {
      maxCount = 138;
      minCount = 3;
    }
    for (int n = 0; n <= maxCode; ++n) {
      int curLen = nextLen;
      // -1 past the last symbol never equals a length, so the final run is always closed.
      nextLen = n + 1 <= maxCode ? t.len[n + 1] : -1;
      if (++count < maxCount && curLen == nextLen) continue;
      // Runs too short for a repeat code are sent length by length.
      if (count < minCount) {
        for (int k = 0; k < count; ++k) emit(curLen, 0);
      } else if (curLen != 0) {
        if (curLen != prevLen) {
          emit(curLen, 0);
          // Example: five 8s after a 7 send 8 once, then 16 with extra 4-3 = 1 for the other four.
          --count;
        }
        emit(16, count - 3);
      } else if (count <= 10) {
        emit(17, count - 3);
      } else {
        emit(18, count - 11);
      }
      count = 0;
      prevLen = curLen;
      if (nextLen == 0) {
        maxCount = 138;
        minCount = 3;
      } else if (curLen == nextLen) {
        // A run following a 16 of the same length may repeat at most 6 times, the most one code 16
        // can cover.
        maxCount = 6;
        minCount = 3;
      } else {
        maxCount = 7;
        minCount = 4;
      }
    }
  }

  // ---------- output ----------
  inline void PutBits(uint32_t value, int n) {
    // Bits fill from the low end; n must be at most 32 so the 64-bit buffer cannot overflow.
    bitBuf_ |= uint64_t(value) << bitCount_;
    bitCount_ += n;
    if (bitCount_ >= 32) {
      uint32_t w = static_cast<uint32_t>(bitBuf_);
      // The low 32 bits go out as four bytes, least significant first.
      uint8_t b[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
      out_.insert(out_.end(), b, b + 4);
      bitBuf_ >>= 32;
      bitCount_ -= 32;
      if (out_.size() >= (1 << 16)) FlushOut();
    }
  }
  void AlignToByte() {
    while (bitCount_ > 0) {
      // Flushes whole and partial bytes; the unused high bits of the last byte are zero.
      out_.push_back(static_cast<uint8_t>(bitBuf_));
      bitBuf_ >>= 8;
      bitCount_ = std::max(0, bitCount_ - 8);
    }
    bitBuf_ = 0;
  }
  void FlushOut() {
    if (!out_.empty()) write_(out_.data(), out_.size());
    result_.bytesOut += out_.size();
    out_.clear();
  }

  void GuessText() {
    uint64_t binary = 0, text = 0;
    // Counts only the first block's literal frequencies: bytes 0..6 and 128..255 as binary, 7..127
    // as text.
    for (int n = 0; n < 7; ++n) binary += ltree_.freq[n];
    for (int n = 7; n < 128; ++n) text += ltree_.freq[n];
    for (int n = 128; n < 256; ++n) binary += ltree_.freq[n];
    // Example: 100 text and 25 binary bytes give 25 > 25 false, so the data counts as text.
    result_.isText = !(binary > text / 4);
  }

  void FlushBlock(bool last) {
    if (!firstBlockDone_) {
      GuessText();
      firstBlockDone_ = true;
    }
    // The end-of-block symbol is sent exactly once per block, so it gets frequency 1 and a code.
    ltree_.freq[kEndBlock] = 1;
    BuildTree(ltree_);
    BuildTree(dtree_);
    // Bit-length tree over both trees' lengths.
    std::fill(bltree_.freq.begin(), bltree_.freq.end(), 0);
    auto count = [&](int sym, int) { bltree_.freq[sym]++; };
    ScanLengths(ltree_, ltree_.maxCode, count);
    ScanLengths(dtree_, dtree_.maxCode, count);
    BuildTree(bltree_);
    int maxBlIndex = kBLCodes - 1;
    while (maxBlIndex >= 3 && bltree_.len[kBLOrder[maxBlIndex]] == 0) --maxBlIndex;

    // Block header 3 bits, the HLIT, HDIST and HCLEN counts 5+5+4 bits, and 3 bits per bit-length
    // code length.
    uint64_t dynBits = 3 + 5 + 5 + 4 + uint64_t(maxBlIndex + 1) * 3;
    for (int s = 0; s < kBLCodes; ++s) dynBits += uint64_t(bltree_.freq[s]) * (bltree_.len[s] + kExtraBLBits[s]);
    uint64_t fixBits = 3;
    for (int s = 0; s < kLCodes; ++s) {
      int extra = s >= 257 ? kExtraLBits[s - 257] : 0;
      dynBits += uint64_t(ltree_.freq[s]) * (ltree_.len[s] + extra);
      fixBits += uint64_t(ltree_.freq[s]) * (T().staticLLen[s] + extra);
    }
    for (int s = 0; s < kDCodes; ++s) {
      dynBits += uint64_t(dtree_.freq[s]) * (dtree_.len[s] + kExtraDBits[s]);
      fixBits += uint64_t(dtree_.freq[s]) * (5 + kExtraDBits[s]);
    }
    // Example: 100 bits become (100+10)/8 = 13 bytes.
    uint64_t dynBytes = (dynBits + 3 + 7) / 8, fixBytes = (fixBits + 3 + 7) / 8;
    uint64_t storedLen = static_cast<uint64_t>(strstart_ - blockStart_);
    uint64_t best = std::min(dynBytes, fixBytes);
    // Stored only when the raw bytes plus the 4-byte LEN/NLEN header are no larger and the block's
    // start is still in the window.
    if (storedLen + 4 <= best && blockStart_ >= 0) {
      WriteStored(window_.data() + blockStart_, storedLen, last);
    } else if (fixBytes <= dynBytes) {
      // Header bits: BFINAL in bit 0, block type 1 (fixed codes) in bits 1..2.
      PutBits((1 << 1) | (last ? 1 : 0), 3);
      WriteSymbols(T().staticLCode, T().staticLLen, T().staticDCode, T().staticDLen);
    } else {
      PutBits((2 << 1) | (last ? 1 : 0), 3);
      // HLIT, HDIST and HCLEN are sent as counts less 257, 1 and 4.
      PutBits(static_cast<uint32_t>(ltree_.maxCode + 1 - 257), 5);
      PutBits(static_cast<uint32_t>(dtree_.maxCode + 1 - 1), 5);
      PutBits(static_cast<uint32_t>(maxBlIndex + 1 - 4), 4);
      // Code lengths for the bit-length alphabet, 3 bits each, in kBLOrder.
      for (int i = 0; i <= maxBlIndex; ++i) PutBits(bltree_.len[kBLOrder[i]], 3);
      auto send = [&](int sym, int extra) {
        PutBits(bltree_.code[sym], bltree_.len[sym]);
        if (sym >= 16) PutBits(static_cast<uint32_t>(extra), kExtraBLBits[sym]);
      };
      ScanLengths(ltree_, ltree_.maxCode, send);
      ScanLengths(dtree_, dtree_.maxCode, send);
      WriteSymbols(ltree_.code.data(), ltree_.len.data(), dtree_.code.data(), dtree_.len.data());
    }
    // Next block.
    std::fill(ltree_.freq.begin(), ltree_.freq.end(), 0);
    std::fill(dtree_.freq.begin(), dtree_.freq.end(), 0);
    lastLit_ = 0;
    matches_ = 0;
    // The next block starts where this one ended; the bit-length tree's frequencies are cleared at
    // the next flush.
    blockStart_ = strstart_;
  }

  void WriteStored(const uint8_t* data, uint64_t len, bool last) {
    do {
      // A stored block holds at most 65,535 bytes, so longer data is split; an empty block still
      // writes one header.
      uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(len, 65535));
      len -= n;
      // Only the final chunk of the last block carries BFINAL; block type 0 follows in bits 1..2.
      PutBits((last && len == 0) ? 1 : 0, 3);
      AlignToByte();
      // LEN then its ones' complement NLEN, both little-endian, after the byte alignment.
      uint8_t hdr[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)};
      out_.insert(out_.end(), hdr, hdr + 4);
      out_.insert(out_.end(), data, data + n);
      data += n;
      if (out_.size() >= (1 << 16)) FlushOut();
    } while (len > 0);
  }

  void WriteSymbols(const uint16_t* lcode, const uint8_t* llen, const uint16_t* dcode, const uint8_t* dlen) {
    const Tables& t = T();
    for (int i = 0; i < lastLit_; ++i) {
      int dist = dist_[i];
      int lc = lit_[i];
      if (dist == 0) {
        PutBits(lcode[lc], llen[lc]);
        continue;
      }
      int code = t.lengthCode[lc];
      PutBits(lcode[code + 257], llen[code + 257]);
      // The extra bits give the length's offset from its code's base (length-3 units).
      if (kExtraLBits[code]) PutBits(static_cast<uint32_t>(lc - t.baseLength[code]), kExtraLBits[code]);
      // Codes and bases are indexed by distance minus 1.
      --dist;
      code = t.DCode(dist);
      PutBits(dcode[code], dlen[code]);
      if (kExtraDBits[code]) PutBits(static_cast<uint32_t>(dist - t.baseDist[code]), kExtraDBits[code]);
    }
    PutBits(lcode[kEndBlock], llen[kEndBlock]);
  }

  // Held by reference: the caller's functions must outlive the Deflater.
  const AbReadFn& read_;
  const AbWriteFn& write_;
  int level_;
  Config cfg_;
  std::vector<uint8_t> window_;
  std::vector<uint16_t> prev_, head_;
  // Per symbol: 0 for a literal, else the match distance; lit_ holds the byte or the length less
  // 3.
  std::vector<uint16_t> dist_;
  std::vector<uint8_t> lit_;
  Tree ltree_, dtree_, bltree_;
  int lastLit_ = 0, matches_ = 0;
  // blockStart_ can be negative after a window slide; see FlushBlock.
  int strstart_ = 0, lookahead_ = 0, blockStart_ = 0, matchStart_ = 0, prevMatch_ = 0;
  int matchLength_ = kMinMatch - 1, prevLength_ = kMinMatch - 1;
  bool matchAvailable_ = false, eof_ = false, hashPrimed_ = false, firstBlockDone_ = false;
  // Rolling hash state carried from one InsertString call to the next.
  unsigned insH_ = 0;
  uint64_t totalIn_ = 0;
  uint64_t bitBuf_ = 0;
  int bitCount_ = 0;
  std::vector<uint8_t> out_;
  AbDeflateResult result_;
};

}  // namespace

AbDeflateResult AbDeflate(const AbReadFn& read, const AbWriteFn& write, int level) {
  // A fresh compressor per call; no state is kept between streams.
  return Deflater(read, write, level).Run();
}

std::vector<uint8_t> AbDeflateBuffer(const uint8_t* data, std::size_t size, int level) {
  std::vector<uint8_t> out;
  std::size_t at = 0;
  // Serves the buffer in pieces and returns 0 once all size bytes are consumed.
  AbReadFn read = [&](uint8_t* b, std::size_t n) {
    n = std::min(n, size - at);
    if (n) std::memcpy(b, data + at, n);
    at += n;
    return n;
  };
  AbWriteFn write = [&](const uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); };
  // Only the compressed bytes are returned; the counts and the text guess are discarded.
  AbDeflate(read, write, level);
  return out;
}

}  // namespace zip
