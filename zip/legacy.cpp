// Unshrink, unreduce and explode.
#include "zip/legacy.h"

#include <algorithm>
#include <vector>

#include "zip/messages.h"
#include "zip/streams.h"

namespace zip {
namespace {

// Every decoding error in these decoders raises this same exception.
[[noreturn]] void Fail() { throw EAbZipException(AbInvalidData, AbStrRes(AbInvalidData)); }

// Input that runs out before `n` bits raises, as any other bad data does.
uint32_t Bits(AbBitReader& in, int n) {
  uint32_t v;
  if (!in.Take(n, v)) Fail();
  return v;
}

// The decoders' output: a sliding window stream over the caller's sink, so earlier
// output is read back from the window for copies. Output ends at the declared size; a
// back-reference before the start of the output is an error.
class Output {
 public:
  // sink_ is declared before win_, so it is constructed first and can be handed to the window.
  Output(const AbWriteFn& write, uint64_t size) : sink_(write), win_(sink_), size_(size) {
    pending_.reserve(kPending);
  }
  // After a failure the window's final flush must not reach the caller's sink.
  ~Output() { sink_.discard = true; }
  // Counts bytes still pending as well as those already written to the window.
  uint64_t Total() const { return written_ + pending_.size(); }
  bool Done() const { return Total() >= size_; }
  void Put(uint8_t b) {
    pending_.push_back(b);
    // Bytes are batched, 4096 at a time, before they reach the window.
    if (pending_.size() == kPending) Drain();
  }
  // Pending bytes are drained first, so the window holds every byte the copy reads back. The copy
  // is cut at the declared size; for example, with size 100, 98 written and length 10, only 2
  // bytes are copied.
  void Copy(uint32_t distance, uint32_t length) {
    if (distance == 0 || distance > Total()) Fail();
    Drain();
    uint8_t piece[kPending];
    uint64_t left = std::min<uint64_t>(length, size_ - std::min(size_, written_));
    while (left > 0) {
      // Overlapping copies repeat the last `distance` bytes: take at most that many.
      int64_t n = static_cast<int64_t>(std::min<uint64_t>({left, distance, kPending}));
      // Reads from `distance` bytes before the end of the window stream, then returns to the end
      // to append.
      win_.Seek(-static_cast<int64_t>(distance), 2);
      win_.ReadBuffer(piece, n);
      win_.Seek(0, 2);
      win_.WriteBuffer(piece, n);
      written_ += static_cast<uint64_t>(n);
      left -= static_cast<uint64_t>(n);
    }
  }
  // Remaining bytes reach the caller only through this call; once the destructor sets discard,
  // nothing more is passed on.
  void Finish() {
    Drain();
    win_.Flush();
  }

 private:
  static constexpr std::size_t kPending = 4096;
  // Hands the window's bytes to the caller, in order.
  class Sink : public TStream {
   public:
    explicit Sink(const AbWriteFn& write) : write_(write) {}
    bool discard = false;
    // Reads are served by the window, never by the sink. Seek succeeds only when it lands on the
    // current position and returns -1 otherwise.
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* p, int64_t n) override {
      if (!discard) write_(static_cast<const uint8_t*>(p), static_cast<std::size_t>(n));
      pos_ += n;
      return n;
    }
    int64_t Seek(int64_t offset, int origin) override {
      int64_t to = origin == 0 ? offset : origin == 1 ? pos_ + offset : -1;
      return to == pos_ ? pos_ : -1;
    }

   private:
    const AbWriteFn& write_;
    int64_t pos_ = 0;
  };
  void Drain() {
    if (pending_.empty()) return;
    win_.Seek(0, 2);
    win_.WriteBuffer(pending_.data(), static_cast<int64_t>(pending_.size()));
    written_ += pending_.size();
    pending_.clear();
  }

  Sink sink_;
  TabSlidingWindowStream win_;
  std::vector<uint8_t> pending_;
  uint64_t written_ = 0;  // bytes in the window stream
  uint64_t size_;
};

}  // namespace

// prefix -1 marks a code with no string. Codes 0-255 are literals, 256 is the control code, and
// new codes start at 257.
void AbUnshrink(const AbReadFn& read, const AbWriteFn& write, uint64_t size) {
  constexpr int kMaxCode = 8192;
  AbBitReader in(read);
  Output out(write, size);
  std::vector<int16_t> prefix(kMaxCode, -1);
  std::vector<uint8_t> suffix(kMaxCode, 0), isFree(kMaxCode, 1), stack(kMaxCode + 1);
  for (int c = 0; c < 256; ++c) {
    suffix[c] = static_cast<uint8_t>(c);
    isFree[c] = 0;
  }
  int codeSize = 9, nextFree = 257, prev = -1;
  auto advanceFree = [&] {
    while (nextFree < kMaxCode && !isFree[nextFree]) ++nextFree;
  };
  // Walks the prefix chain and writes bytes from the stack's end backwards. The step limit stops a
  // cyclic chain, and prefix < 0 on a code of 256 or more means the code is undefined.
  auto expand = [&](int code, int& first) {  // fills stack from the end; returns its start
    int top = kMaxCode + 1;
    int steps = 0;
    while (code >= 256) {
      if (++steps > kMaxCode || prefix[code] < 0) Fail();
      stack[--top] = suffix[code];
      code = prefix[code];
    }
    stack[--top] = static_cast<uint8_t>(code);
    first = code;
    return top;
  };
  while (!out.Done()) {
    int code = static_cast<int>(Bits(in, codeSize));
    if (code == 256) {
      int sub = static_cast<int>(Bits(in, codeSize));
      if (sub == 1) {
        // Widths grow from 9 to at most 13 bits, which matches the 8192 codes.
        if (codeSize >= 13) Fail();
        ++codeSize;
      } else if (sub == 2) {
        // Marks every code used as a defined code's prefix, then frees every other code above 256.
        std::vector<uint8_t> isPrefix(kMaxCode, 0);
        for (int c = 257; c < kMaxCode; ++c)
          if (!isFree[c] && prefix[c] >= 0) isPrefix[prefix[c]] = 1;
        for (int c = 257; c < kMaxCode; ++c)
          if (!isPrefix[c]) isFree[c] = 1;
        nextFree = 257;
        advanceFree();
      } else {
        Fail();
      }
      continue;
    }
    bool kwkwk = code > 256 && isFree[code];
    // A code still free can only be the one being defined right now: the previous
    // string plus its own first byte.
    if (kwkwk && (prev < 0 || code != nextFree)) Fail();
    // The first code after the start must be a literal.
    if (!kwkwk && prev < 0 && code > 255) Fail();
    int first = 0;
    int top = expand(kwkwk ? prev : code, first);
    for (int i = top; i <= kMaxCode && !out.Done(); ++i) out.Put(stack[i]);
    if (kwkwk && !out.Done()) out.Put(static_cast<uint8_t>(first));
    // The new entry is the previous string plus this string's first byte; for example, previous
    // "ab" and current "cd" add "abc". Once the table is full, nothing is added.
    if (prev >= 0 && nextFree < kMaxCode) {
      prefix[nextFree] = static_cast<int16_t>(prev);
      suffix[nextFree] = static_cast<uint8_t>(first);
      isFree[nextFree] = 0;
      advanceFree();
    }
    prev = code;
  }
  out.Finish();
}

void AbUnreduce(const AbReadFn& read, const AbWriteFn& write, uint64_t size, int factor) {
  if (factor < 1 || factor > 4) throw EAbZipInvalidFactor();
  AbBitReader in(read);
  Output out(write, size);
  uint8_t followers[256][64];
  uint8_t counts[256];
  // The sets come in order from byte 255 down to byte 0.
  for (int j = 255; j >= 0; --j) {
    counts[j] = static_cast<uint8_t>(Bits(in, 6));
    for (int i = 0; i < counts[j]; ++i) followers[j][i] = static_cast<uint8_t>(Bits(in, 8));
  }
  // For example, n = 5 gives 3 bits and n = 1 gives 1.
  auto bitsFor = [](int n) {  // bits to index a set of n followers
    int b = 1;
    while ((1 << b) < n) ++b;
    return b;
  };
  // Factor 1 gives 0x7F, 2 gives 0x3F, 3 gives 0x1F and 4 gives 0x0F.
  const uint32_t lenMask = 0x7Fu >> (factor - 1);
  int last = 0, state = 0;
  uint32_t v = 0, length = 0;
  while (!out.Done()) {
    int c;
    if (counts[last] == 0) {
      c = static_cast<int>(Bits(in, 8));
    } else if (Bits(in, 1)) {
      c = static_cast<int>(Bits(in, 8));
    } else {
      uint32_t i = Bits(in, bitsFor(counts[last]));
      if (i >= counts[last]) Fail();
      c = followers[last][i];
    }
    // The next byte's follower set is chosen by this decoded byte, even inside a length/distance
    // sequence.
    last = c;
    // State 0 is plain bytes, 1 follows a 144, 2 reads an extra length byte and 3 reads the
    // distance's low byte.
    switch (state) {
      case 0:
        if (c == 144) state = 1;
        else out.Put(static_cast<uint8_t>(c));
        break;
      case 1:
        if (c == 0) {
          out.Put(144);
          state = 0;
        } else {
          v = static_cast<uint32_t>(c);
          length = v & lenMask;
          state = length == lenMask ? 2 : 3;
        }
        break;
      case 2:
        length += static_cast<uint32_t>(c);
        state = 3;
        break;
      default: {
        // For example, with factor 2, v = 0xC5 and c = 0x10: length 5 is copied as 8, and the
        // distance is (3 << 8) + 16 + 1 = 785.
        uint32_t distance = ((v >> (8 - factor)) << 8) + static_cast<uint32_t>(c) + 1;
        out.Copy(distance, length + 3);
        state = 0;
      }
    }
  }
  out.Finish();
}

namespace {

// The first byte is the number of run bytes minus 1. Each run byte's high nibble is count - 1 and
// its low nibble is length - 1; for example, 0x23 gives 3 symbols of length 4. The runs must cover
// exactly `symbols`.
void ReadTree(AbBitReader& in, int symbols, std::vector<AbHuffEntry>& table) {
  std::vector<uint8_t> lengths(symbols, 0);
  int bytes = static_cast<int>(Bits(in, 8)) + 1;
  int n = 0;
  for (int b = 0; b < bytes; ++b) {
    uint32_t v = Bits(in, 8);
    int count = static_cast<int>(v >> 4) + 1, len = static_cast<int>(v & 15) + 1;
    if (n + count > symbols) Fail();
    for (int i = 0; i < count; ++i) lengths[n++] = static_cast<uint8_t>(len);
  }
  if (n != symbols) Fail();
  std::vector<AbHuffEntry> meaning(symbols);
  for (int s = 0; s < symbols; ++s) meaning[s] = {static_cast<uint16_t>(s), 0, AbOpLiteral};
  if (!AbBuildDecodeTable(lengths.data(), symbols, 8, AbCodeKind::Loose, meaning.data(), table)) Fail();
}

uint32_t Decode(AbBitReader& in, const std::vector<AbHuffEntry>& table) {
  AbHuffEntry e;
  if (!AbDecodeSymbol(in, table, 8, e, true)) Fail();
  return e.val;
}

}  // namespace

void AbExplode(const AbReadFn& read, const AbWriteFn& write, uint64_t size, bool dict8K, bool threeTrees) {
  AbBitReader in(read);
  Output out(write, size);
  std::vector<AbHuffEntry> litTable, lenTable, distTable;
  if (threeTrees) ReadTree(in, 256, litTable);
  ReadTree(in, 64, lenTable);
  ReadTree(in, 64, distTable);
  // The 8 KB dictionary sends 7 low distance bits raw and the 4 KB one sends 6.
  const int lowBits = dict8K ? 7 : 6;
  const uint32_t minMatch = threeTrees ? 3 : 2;
  while (!out.Done()) {
    if (Bits(in, 1)) {
      out.Put(static_cast<uint8_t>(threeTrees ? Decode(in, litTable) : Bits(in, 8)));
      continue;
    }
    uint32_t low = Bits(in, lowBits);
    // For example, with 8 KB, low = 5 and distance symbol 2 give (2 << 7 | 5) + 1 = 262.
    uint32_t distance = ((Decode(in, distTable) << lowBits) | low) + 1;
    uint32_t length = Decode(in, lenTable);
    // Length symbol 63 takes 8 more bits. minMatch is added on top; for example, symbol 4 copies 7
    // bytes when there are three trees.
    if (length == 63) length += Bits(in, 8);
    out.Copy(distance, length + minMatch);
  }
  out.Finish();
}

}  // namespace zip
