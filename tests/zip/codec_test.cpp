// Inflate against zlib, hostile deflate streams, and the older methods on real data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/zip/test_support.h"
#include "zip/deflate.h"
#include "zip/inflate.h"
#include "zip/legacy.h"
#include "zip/messages.h"
#include "zip/utils.h"

using namespace zip;
using Bytes = std::vector<uint8_t>;

namespace {

// A read function that hands out a copy of `data` from its start, then 0 at the end.
template <class Buffer>
AbReadFn ReadFrom(Buffer data) {
  auto at = std::make_shared<std::size_t>(0);
  return [data = std::move(data), at](uint8_t* b, std::size_t n) {
    n = std::min(n, data.size() - *at);
    if (n > 0) std::memcpy(b, data.data() + *at, n);
    *at += n;
    return n;
  };
}

// Compresses `in` as raw deflate with zlib: window bits of -15 mean no zlib header or trailer. The
// output buffer is deflateBound plus 16 bytes so that the single Z_FINISH call can finish the
// stream, and it is then trimmed to total_out.
Bytes ZlibRawDeflate(const Bytes& in, int level, int strategy = Z_DEFAULT_STRATEGY) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy);
  Bytes out(deflateBound(&z, in.size()) + 16);
  z.next_in = const_cast<uint8_t*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Builds deterministic text-like input from a fixed seed of 7, with many repeated words and CRLF
// endings. The result is cut to exactly n bytes, so the last word may be partial.
Bytes TextSample(std::size_t n) {
  static const char* words[] = {"flour ", "sugar ", "butter ", "2 cups ", "1/2 tsp ", "salt ", "bake ",
                                "at 350 degrees ", "until golden.\r\n", "Stir ", "eggs "};
  std::mt19937 rng(7);
  Bytes out;
  while (out.size() < n) {
    const char* w = words[rng() % 11];
    out.insert(out.end(), w, w + std::strlen(w));
  }
  out.resize(n);
  return out;
}

// Deterministic incompressible bytes: each byte is the low 8 bits of one generator output, and
// equal seeds give equal data.
Bytes RandomBytes(std::size_t n, unsigned seed = 1) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// Bits least significant first, as deflate packs them; Huffman codes go most
// significant bit first.
struct BitWriter {
  // `used` counts the bits already filled in the last byte of `out`; zero means the next bit
  // starts a new byte.
  Bytes out;
  int used = 0;
  // Writes `value` low bit first. For example, Put(5, 3) then Put(1, 1) fills bits 0 to 3 of one
  // byte with 1,0,1,1, giving 0x0D.
  void Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (used == 0) out.push_back(0);
      out.back() |= ((value >> i) & 1) << used;
      used = (used + 1) & 7;
    }
  }
  // Emits the top bit of `code` first, one bit at a time. Code(6, 3) writes the bits 1,1,0.
  void Code(uint32_t code, int len) {
    for (int i = len - 1; i >= 0; --i) Put((code >> i) & 1, 1);
  }
};

// The default limit is 1 << 24 (16 MiB). Partial output is copied out even when inflation fails,
// so callers can check how much was written.
bool Inflates(const Bytes& in, Bytes* out = nullptr, uint64_t limit = 1 << 24) {
  Bytes o;
  bool ok = AbInflateBuffer(in.data(), in.size(), o, limit);
  if (out) *out = o;
  return ok;
}

}  // namespace

// Six inputs, four levels and four strategies give 96 zlib streams. Level 0 yields stored blocks,
// Z_FIXED yields fixed Huffman codes, and the other levels and strategies yield dynamic codes.
TEST(Inflate, MatchesZlibAcrossLevelsStrategiesAndData) {
  std::vector<Bytes> inputs = {Bytes{}, Bytes{'x'}, Bytes(258, 'a'), Bytes(100000, 0), TextSample(300000),
                               RandomBytes(70000)};
  for (const Bytes& in : inputs)
    for (int level : {0, 1, 6, 9})
      for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE}) {
        Bytes packed = ZlibRawDeflate(in, level, strategy), out;
        ASSERT_TRUE(Inflates(packed, &out)) << "size " << in.size() << " level " << level;
        EXPECT_EQ(out, in);
      }
}

TEST(Inflate, StopsAtTheDeclaredSize) {
  // 4 MiB of zeros compresses to a small stream that expands far past the 1000-byte limit.
  Bytes bomb = ZlibRawDeflate(Bytes(1 << 22, 0), 9);
  Bytes out;
  EXPECT_FALSE(Inflates(bomb, &out, 1000));
  EXPECT_LE(out.size(), 1000u);
  // A limit equal to the real size succeeds, so the limit is inclusive.
  EXPECT_TRUE(Inflates(bomb, &out, 1 << 22));
}

TEST(Inflate, RejectsEveryMalformedStream) {
  struct Case {
    const char* what;
    Bytes data;
  };
  std::vector<Case> cases;
  {
    BitWriter w;  // stored block whose NLEN is not the complement of LEN
    // BFINAL=1 and BTYPE=0 (stored). Resetting `used` skips the rest of the byte, because stored
    // headers start on a byte boundary.
    w.Put(1, 1); w.Put(0, 2); w.used = 0;
    // LEN is 5 and NLEN is 0; NLEN should be 0xFFFA. The five payload bytes follow.
    for (uint8_t b : {5, 0, 0, 0, 1, 2, 3, 4, 5}) w.out.push_back(b);
    cases.push_back({"stored LEN/NLEN", w.out});
  }
  {
    BitWriter w;
    // BTYPE 3 is the reserved block type.
    w.Put(1, 1); w.Put(3, 2); w.Put(0, 8);
    cases.push_back({"block type 3", w.out});
  }
  // Writes BFINAL=1, BTYPE=2 (dynamic), and HLIT=0 and HDIST=0, which means 257 literal/length
  // codes and 1 distance code. Then it writes HCLEN and the 3-bit code-length-code lengths, in the
  // stream's permuted order 16,17,18,0,8,...
  auto dynamicHeader = [](BitWriter& w, int hclen, std::vector<int> clLens) {
    w.Put(1, 1); w.Put(2, 2); w.Put(0, 5); w.Put(0, 5); w.Put(hclen - 4, 4);
    for (int l : clLens) w.Put(l, 3);
  };
  {
    BitWriter w;
    // Nineteen codes of length 1 cannot fit, because only two one-bit codes exist.
    dynamicHeader(w, 19, std::vector<int>(19, 1));
    cases.push_back({"over-full code-length code", w.out});
  }
  {
    BitWriter w;
    // In the order 16,17,18,0 only symbol 0 gets a length, so half of the one-bit code space is
    // left unused.
    dynamicHeader(w, 4, {0, 0, 0, 1});
    w.Put(0, 16);
    cases.push_back({"incomplete code-length code", w.out});
  }
  {
    BitWriter w;  // symbols 16 and 0, one bit each: 0 -> code 0, 16 -> code 1
    dynamicHeader(w, 4, {1, 0, 0, 1});
    // Symbol 16 with two zero extra bits asks to repeat the previous length 3 times, but no length
    // has been read yet.
    w.Code(1, 1); w.Put(0, 2);
    w.Put(0, 16);
    cases.push_back({"repeat without a previous length", w.out});
  }
  {
    BitWriter w;  // symbols 18 and 0: 0 -> code 0, 18 -> code 1
    // Symbol 18 with 7 extra bits of 127 means 11 + 127 = 138 zeros. Two of these give 276
    // lengths, which is more than the 258 that HLIT+HDIST declare.
    dynamicHeader(w, 4, {0, 0, 1, 1});
    w.Code(1, 1); w.Put(127, 7);
    w.Code(1, 1); w.Put(127, 7);
    w.Put(0, 16);
    cases.push_back({"repeat past HLIT+HDIST", w.out});
  }
  {
    BitWriter w;
    dynamicHeader(w, 4, {0, 0, 1, 1});
    w.Code(1, 1); w.Put(127, 7);  // 138 zeros
    // 138 + (11 + 109) = 258 lengths fill the table exactly. Because every length is 0, symbol 256
    // has no code.
    w.Code(1, 1); w.Put(109, 7);  // 120 zeros: 258 lengths, all 0
    w.Put(0, 16);
    cases.push_back({"no end-of-block code", w.out});
  }
  {
    BitWriter w;
    // BFINAL=1 and BTYPE=1 (fixed Huffman codes).
    w.Put(1, 1); w.Put(1, 2);
    // Fixed codes 0xC0 to 0xC7 are symbols 280 to 287. 286 has a code but is not a valid symbol.
    w.Code(0xC6, 8);  // fixed literal/length symbol 286
    w.Put(0, 16);
    cases.push_back({"literal/length symbol 286", w.out});
  }
  {
    BitWriter w;
    w.Put(1, 1); w.Put(1, 2);
    // Fixed literals 0 to 143 use the 8-bit codes 0x30 + value.
    w.Code(0x30 + 'a', 8);
    w.Code(0x30 + 'a', 8);
    // Seven-bit code 1 is symbol 257, length 3; code 0 is symbol 256, end of block.
    w.Code(1, 7);     // length 3
    w.Code(30, 5);    // distance symbol 30
    w.Put(0, 16);
    cases.push_back({"distance symbol 30", w.out});
  }
  {
    BitWriter w;
    w.Put(1, 1); w.Put(1, 2);
    w.Code(0x30 + 'a', 8);
    w.Code(1, 7);  // length 3
    w.Code(1, 5);  // distance 2, one byte written so far
    w.Code(0, 7);  // end of block
    cases.push_back({"distance before the start", w.out});
  }
  {
    Bytes good = ZlibRawDeflate(TextSample(5000), 6);
    // Keeps only the first half of a valid stream, so the data ends mid-block.
    good.resize(good.size() / 2);
    cases.push_back({"input running out", good});
    cases.push_back({"empty input", Bytes{}});
  }
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_FALSE(Inflates(c.data, &out)) << c.what;
    // zlib agrees that none of these is a deflate stream.
    z_stream z{};
    // -15 makes zlib expect a raw deflate stream, the same format Inflates reads.
    inflateInit2(&z, -15);
    Bytes sink(1 << 16);
    z.next_in = const_cast<uint8_t*>(c.data.data());
    z.avail_in = static_cast<uInt>(c.data.size());
    z.next_out = sink.data();
    z.avail_out = static_cast<uInt>(sink.size());
    // The check is only that the stream never reaches its end. A buffer error from input running
    // out also counts as a rejection.
    EXPECT_NE(inflate(&z, Z_FINISH), Z_STREAM_END) << c.what;
    inflateEnd(&z);
  }
}

TEST(Inflate, RaisesTheInflateErrorThroughTheStreamingForm) {
  // Byte 0x07 carries the bits 1,1,1: a final block of reserved type 3.
  AbReadFn read = ReadFrom(Bytes{0x07, 0x00});
  try {
    AbInflate(read, [](const uint8_t*, std::size_t) {}, 100);
    FAIL() << "no error";
  } catch (const EAbZipInflateBlock& e) {
    EXPECT_EQ(e.ErrorCode, 20);
    EXPECT_STREQ(e.what(), "Cannot inflate block");
  }
}

// Each kind of damage is caught by its own named check.
TEST(Inflate, DamageIsCaughtByItsNamedCheck) {
  struct Case {
    Bytes data;
    uint64_t limit;
    AbInflateCheck check;
  } const cases[] = {
      {{}, 100, AbInflateCheck::BlockHeaderCut},
      {{0x07, 0x00}, 100, AbInflateCheck::ReservedBlockType},
      {{0x01, 0x05, 0x00, 0x00, 0x00}, 100, AbInflateCheck::StoredLengthMismatch},
      {{0x01, 0x05, 0x00, 0xFA, 0xFF, 'a'}, 100, AbInflateCheck::StoredDataCut},
      {{0x01, 0x05, 0x00, 0xFA, 0xFF, 'a', 'b', 'c', 'd', 'e'}, 2, AbInflateCheck::OutputPastLimit},
      {{0xFD, 0x00, 0x00}, 100, AbInflateCheck::TooManyCodes},
      {{0x05}, 100, AbInflateCheck::CodeCountsCut},
  };
  for (const Case& c : cases) {
    // Tags any failure in this iteration with the numeric value of the expected check.
    SCOPED_TRACE(int(c.check));
    try {
      AbInflate(ReadFrom(c.data), [](const uint8_t*, std::size_t) {}, c.limit);
      ADD_FAILURE() << "no error";
    } catch (const EAbInflateCheckFailed& e) {
      EXPECT_EQ(e.Check, c.check);
      EXPECT_EQ(e.ErrorCode, 20);
    }
  }
}

namespace {

// Feeds a file's bytes to a decoder through `run`, collects everything it writes, and expects no
// more than `size` bytes of output.
Bytes RunLegacy(const std::string& file, uint64_t size, const std::function<void(const AbReadFn&, const AbWriteFn&)>& run) {
  AbReadFn read = ReadFrom(ziptest::ReadFile(file));
  Bytes out;
  run(read, [&](const uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); });
  EXPECT_LE(out.size(), size);
  return out;
}

Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST(OlderMethods, RawStreamsFromRealArchivesDecodeByteExact) {
  if (!ziptest::HaveSharedData()) GTEST_SKIP() << "shared test data absent";
  Bytes hamlet256 = AsBytes(ziptest::ReadFile(ziptest::SharedZip("zip2/legacy/implode_hamlet_256.out")));
  Bytes out = RunLegacy(ziptest::SharedZip("zip2/legacy/implode_hamlet_256.bin"), hamlet256.size(),
                        [&](const AbReadFn& r, const AbWriteFn& w) { AbExplode(r, w, hamlet256.size(), false, false); });
  EXPECT_EQ(out, hamlet256);

  Bytes hamlet2048 = AsBytes(ziptest::ReadFile(ziptest::SharedZip("zip2/legacy/implode_hamlet_2048.out")));
  out = RunLegacy(ziptest::SharedZip("zip2/legacy/reduce_hamlet_2048.bin"), hamlet2048.size(),
                  [&](const AbReadFn& r, const AbWriteFn& w) { AbUnreduce(r, w, hamlet2048.size(), 4); });
  EXPECT_EQ(out, hamlet2048);
}

TEST(OlderMethods, TruncatedOrBrokenStreamsRaiseTheDecoderError) {
  if (!ziptest::HaveSharedData()) GTEST_SKIP() << "shared test data absent";
  std::string implode = ziptest::ReadFile(ziptest::SharedZip("zip2/legacy/implode_hamlet_256.bin"));
  std::string reduce = ziptest::ReadFile(ziptest::SharedZip("zip2/legacy/reduce_hamlet_2048.bin"));
  auto feed = [](const std::string& data) { return ReadFrom(data); };
  AbWriteFn drop = [](const uint8_t*, std::size_t) {};
  // Both streams are cut in half, so the decoders run out of input before producing the declared
  // output.
  EXPECT_THROW(AbExplode(feed(implode.substr(0, implode.size() / 2)), drop, 100000, false, false), EAbZipException);
  EXPECT_THROW(AbUnreduce(feed(reduce.substr(0, reduce.size() / 2)), drop, 100000, 4), EAbZipException);
  // A factor of 5 is rejected with its own exception type, before any data counts.
  EXPECT_THROW(AbUnreduce(feed(reduce), drop, 10, 5), EAbZipInvalidFactor);
  // Shrunk data whose first code is no byte, and a width increase past 13 bits.
  BitWriter w;
  // A 9-bit first code of 300 is above 255.
  w.Put(300, 9);
  EXPECT_THROW(AbUnshrink(feed(std::string(w.out.begin(), w.out.end())), drop, 10), EAbZipException);
  BitWriter w2;
  w2.Put('a', 9);
  // After 'a', one pair is written at each width from 9 to 13. There are five pairs, so the last
  // one asks for a width above 13.
  for (int width = 9; width <= 13; ++width) {
    w2.Put(256, width);
    w2.Put(1, width);
  }
  EXPECT_THROW(AbUnshrink(feed(std::string(w2.out.begin(), w2.out.end())), drop, 10), EAbZipException);
  // Reduced data: empty follower sets, then "ab" and a copy reaching 6 bytes back, before
  // the start of the output; the same copy 2 bytes back repeats "ab".
  auto reduced = [](uint32_t distanceByte) {
    BitWriter r;
    // 256 six-bit zero counts.
    for (int j = 0; j < 256; ++j) r.Put(0, 6);
    for (uint32_t c : {uint32_t('a'), uint32_t('b'), 144u, 1u, distanceByte}) r.Put(c, 8);
    // Four zero bytes of padding keep the reader from running out before the copy completes.
    for (int pad = 0; pad < 4; ++pad) r.Put(0, 8);
    return std::string(r.out.begin(), r.out.end());
  };
  // At factor 1, a distance byte of 5 reaches 6 bytes back, but only 2 bytes have been written.
  EXPECT_THROW(AbUnreduce(feed(reduced(5)), drop, 6, 1), EAbZipException);
  std::string repeated;
  // "ab" plus a 4-byte copy from 2 back fills the 6-byte size. The copy overlaps its own output,
  // so it repeats "ab".
  AbUnreduce(feed(reduced(1)), [&](const uint8_t* p, std::size_t n) { repeated.append(reinterpret_cast<const char*>(p), n); }, 6, 1);
  EXPECT_EQ(repeated, "ababab");
  // Random bytes never crash any decoder and never write past the size.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    Bytes noise = RandomBytes(600, seed);
    std::string s(noise.begin(), noise.end());
    uint64_t produced = 0;
    AbWriteFn count = [&](const uint8_t*, std::size_t n) { produced += n; };
    // Method 1 runs unshrink, methods 2 to 5 run unreduce with factors 1 to 4, and method 6 runs
    // explode with flags taken from the seed's low bits. Decoder exceptions are swallowed; only
    // the output bound is checked.
    for (int method = 1; method <= 6; ++method) {
      produced = 0;
      try {
        if (method == 1) AbUnshrink(feed(s), count, 5000);
        else if (method <= 5) AbUnreduce(feed(s), count, 5000, method - 1);
        else AbExplode(feed(s), count, 5000, seed & 1, seed & 2);
      } catch (const EAbException&) {
      }
      EXPECT_LE(produced, 5000u);
    }
  }
}

// ---------------- deflate ----------------

namespace {

// The buffer is one byte larger than expected, so any extra output shows up as a mismatch. The
// function succeeds only if the stream also reaches its end.
bool ZlibInflatesTo(const Bytes& packed, const Bytes& expected) {
  z_stream z{};
  inflateInit2(&z, -15);
  Bytes out(expected.size() + 1);
  z.next_in = const_cast<uint8_t*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return rc == Z_STREAM_END && out == expected;
}

}  // namespace

TEST(Deflate, RoundTripsThroughOurInflateAndZlibAtEveryLevel) {
  Bytes slide = TextSample(200000);  // matches must be found after the window slides past 64K
  // Copies the 5000 bytes from 30000 back into 70000..74999. These bytes lie past 64K, at a
  // distance within the 32K window.
  for (std::size_t i = 70000; i < 70000 + 5000; ++i) slide[i] = slide[i - 30000];
  std::vector<std::pair<const char*, Bytes>> inputs = {
      {"empty", {}},
      {"one byte", {'x'}},
      {"258-byte runs", Bytes(258 * 40 + 7, 'a')},
      {"window slide", slide},
      {"literal-block limit", RandomBytes(40000, 9)},  // > 32,767 literals in a row
      {"random", RandomBytes(100000, 5)},
      {"text", TextSample(120000)},
  };
  for (auto& [name, in] : inputs)
    for (int level = 1; level <= 9; ++level) {
      Bytes packed = AbDeflateBuffer(in.data(), in.size(), level), back;
      // The limit is the input size plus one, so any extra output fails.
      ASSERT_TRUE(Inflates(packed, &back, in.size() + 1)) << name << " level " << level;
      EXPECT_EQ(back, in) << name << " level " << level;
      EXPECT_TRUE(ZlibInflatesTo(packed, in)) << name << " level " << level;
      if (std::string(name) == "random") {
        // Incompressible input may grow by at most 0.1% plus 16 bytes: 100000 bytes may pack to at
        // most 100116.
        EXPECT_LE(packed.size(), in.size() + in.size() / 1000 + 16);
      }
    }
}

TEST(Deflate, SuperFastStillFindsLongMatchesAndGuessesText) {
  Bytes runs;
  for (int i = 0; i < 200; ++i) {
    // Seed 77 makes every chunk identical, so after the first chunk each one matches the previous
    // one.
    Bytes chunk = RandomBytes(300, 77);
    runs.insert(runs.end(), chunk.begin(), chunk.end());
  }
  Bytes packed = AbDeflateBuffer(runs.data(), runs.size(), 1);
  EXPECT_LT(packed.size(), 1500u);  // 200 copies of 300 bytes: long matches at level 1
  Bytes text = TextSample(10000), bin = RandomBytes(10000);
  auto guess = [](const Bytes& b) {
    // The guess is read from the result's isText field after compressing at level 5; the output is
    // discarded.
    return AbDeflate(ReadFrom(b), [](const uint8_t*, std::size_t) {}, 5).isText;
  };
  EXPECT_TRUE(guess(text));
  EXPECT_FALSE(guess(bin));
}
