// Benchmark: our inflate and deflate against zlib on the same data.
// Corpora: text from /usr/share, a binary from /usr/bin, and a generated cookbook.
// Prints throughput, the speed ratio (zlib's time over ours: above 1 we are faster) and
// compressed-size ratios.
//
// Equal work: level for level the two deflaters need not do the same work (one level 1
// may search harder and compress more than the other), so each of our levels is compared
// twice: with zlib at the same level, and with the highest zlib level whose output is no
// smaller than ours (zlib then does at most the work of reaching our size; when every zlib
// level packs smaller, its level 1, flagged). Times are the best of a few runs taken in
// turns, one side then the other, so both see the same load.
//
// Every output is checked, not just timed: each compressed stream, ours and zlib's, is
// inflated by zlib and by us and must give the input back; each inflate must give the
// input back. A mismatch is printed and the run exits with status 1.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "zip/deflate.h"
#include "zip/inflate.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes ReadUpTo(const fs::path& p, std::size_t max) {
  std::ifstream in(p, std::ios::binary);
  Bytes out(max);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(max));
  out.resize(static_cast<std::size_t>(in.gcount()));
  return out;
}

Bytes TextCorpus() {
  Bytes out;
  for (const char* dir : {"/usr/share/common-licenses", "/usr/share/doc"}) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         it != fs::recursive_directory_iterator() && out.size() < (8u << 20); it.increment(ec)) {
      if (ec) break;
      if (!it->is_regular_file(ec) || it->path().extension() == ".gz") continue;
      Bytes b = ReadUpTo(it->path(), 1 << 20);
      out.insert(out.end(), b.begin(), b.end());
    }
  }
  return out;
}

Bytes BinaryCorpus() {
  for (const char* name : {"/usr/bin/cmake", "/usr/bin/g++-12", "/usr/bin/python3", "/bin/bash"})
    if (fs::exists(name)) return ReadUpTo(name, 8u << 20);
  return {};
}

Bytes CookbookCorpus() {
  static const char* words[] = {"Chocolate", "Cake",    "flour", "sugar",   "butter",  "cup",     "cups",   "tsp",
                                "tbsp",      "salt",    "eggs",  "milk",    "vanilla", "Preheat", "oven",   "to",
                                "350",       "degrees", "Mix",   "well",    "and",     "bake",    "for",    "25",
                                "minutes",   "1/2",     "3/4",   "chopped", "onion",   "garlic",  "minced", "Serve",
                                "warm",      "Dessert", "Main",  "Dish"};
  std::mt19937 rng(42);
  std::string s;
  while (s.size() < (6u << 20)) {
    s += "RecipeName: ";
    for (int i = 0; i < 3; ++i) s += std::string(words[rng() % 36]) + " ";
    s += "\r\nCategory: Dessert\r\nServings: " + std::to_string(rng() % 12 + 1) + "\r\n";
    for (int i = 0; i < 8; ++i)
      s += std::to_string(rng() % 4 + 1) + " " + words[rng() % 36] + " " + words[rng() % 36] + "\r\n";
    for (int i = 0; i < 40; ++i) s += std::string(words[rng() % 36]) + (i % 12 == 11 ? ".\r\n" : " ");
    s += "\r\n\x1A";
  }
  return Bytes(s.begin(), s.end());
}

constexpr int kInflateRuns = 5;
constexpr int kDeflateRuns = 3;
constexpr int kWindowBits = -15;  // raw deflate, as zip items hold it
constexpr int kMemLevel = 8;

bool failed = false;

void Fail(const std::string& what) {
  std::fprintf(stderr, "MISMATCH: %s\n", what.c_str());
  failed = true;
}

Bytes ZlibDeflate(const Bytes& in, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  Bytes out(deflateBound(&z, in.size()));
  z.next_in = const_cast<uint8_t*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) out.clear();
  return out;
}

// zlib's inflate of `in` into `out` (sized to the expected length); false unless the
// stream ends exactly there.
bool ZlibInflate(const Bytes& in, Bytes& out) {
  z_stream z{};
  if (inflateInit2(&z, kWindowBits) != Z_OK) return false;
  z.next_in = const_cast<uint8_t*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const bool whole = rc == Z_STREAM_END && z.total_out == out.size();
  inflateEnd(&z);
  return whole;
}

// `packed` must inflate back to `data` through both inflaters.
void CheckStream(const std::string& what, const Bytes& packed, const Bytes& data) {
  if (packed.empty()) return Fail(what + ": no output");
  Bytes byZlib(data.size()), byUs;
  if (!ZlibInflate(packed, byZlib) || byZlib != data) Fail(what + ": zlib's inflate does not give the input back");
  if (!zip::AbInflateBuffer(packed.data(), packed.size(), byUs, data.size()) || byUs != data)
    Fail(what + ": our inflate does not give the input back");
}

double SecondsOf(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Pair {
  double zlib = 1e9, ours = 1e9;
};

// Best time of each side over `runs` turns, zlib first in each turn.
Pair BestInTurns(const std::function<void()>& zlib, const std::function<void()>& ours, int runs) {
  Pair best;
  for (int i = 0; i < runs; ++i) {
    best.zlib = std::min(best.zlib, SecondsOf(zlib));
    best.ours = std::min(best.ours, SecondsOf(ours));
  }
  return best;
}

void InflateBench(const char* name, const Bytes& data) {
  const Bytes packed = ZlibDeflate(data, 6);
  Bytes theirs(data.size()), ours;
  bool zlibOk = true, oursOk = true;
  const Pair t = BestInTurns(
      [&] { zlibOk = ZlibInflate(packed, theirs) && zlibOk; },
      [&] { oursOk = zip::AbInflateBuffer(packed.data(), packed.size(), ours, data.size()) && oursOk; }, kInflateRuns);
  if (!zlibOk || theirs != data) Fail(std::string("inflate ") + name + ": zlib's output differs from the input");
  if (!oursOk || ours != data) Fail(std::string("inflate ") + name + ": our output differs from the input");
  const double mb = data.size() / 1e6;
  std::printf("inflate  %-9s %7.1f MB  zlib %7.1f MB/s  ours %7.1f MB/s  speed ratio %.2fx\n", name, mb, mb / t.zlib,
              mb / t.ours, t.zlib / t.ours);
}

// The highest zlib level whose output is no smaller than `size`; 0 when every level packs
// smaller.
int ZlibLevelNoSmaller(const std::vector<std::size_t>& sizes, std::size_t size) {
  for (int level = 9; level >= 1; --level)
    if (sizes[std::size_t(level - 1)] >= size) return level;
  return 0;
}

void DeflateBench(const char* name, const Bytes& data) {
  std::vector<std::size_t> zlibSizes;
  for (int level = 1; level <= 9; ++level) zlibSizes.push_back(ZlibDeflate(data, level).size());
  const double mb = data.size() / 1e6;
  for (int level : {1, 6, 9}) {
    Bytes theirs, ours;
    const Pair t = BestInTurns([&] { theirs = ZlibDeflate(data, level); },
                               [&] { ours = zip::AbDeflateBuffer(data.data(), data.size(), level); }, kDeflateRuns);
    const std::string tag = std::string("deflate ") + name + " level " + std::to_string(level);
    CheckStream(tag + ", ours", ours, data);
    CheckStream(tag + ", zlib's", theirs, data);
    std::printf("deflate  %-9s level %d  size zlib %9zu ours %9zu (%.3fx)  speed zlib %6.1f ours %6.1f MB/s (%.2fx)\n",
                name, level, theirs.size(), ours.size(), double(ours.size()) / theirs.size(), mb / t.zlib, mb / t.ours,
                t.zlib / t.ours);

    const int peer = ZlibLevelNoSmaller(zlibSizes, ours.size());
    const int used = peer ? peer : 1;
    Bytes equal;
    const Pair e = BestInTurns([&] { equal = ZlibDeflate(data, used); },
                               [&] { ours = zip::AbDeflateBuffer(data.data(), data.size(), level); }, kDeflateRuns);
    CheckStream(tag + ", zlib's level " + std::to_string(used), equal, data);
    CheckStream(tag + ", ours (again)", ours, data);
    std::printf(
        "         %-9s level %d  no smaller: zlib level %d size %9zu (%.3fx)  speed zlib %6.1f ours %6.1f MB/s "
        "(%.2fx)%s\n",
        name, level, used, equal.size(), double(ours.size()) / equal.size(), mb / e.zlib, mb / e.ours, e.zlib / e.ours,
        peer ? "" : "  (every zlib level packs smaller than ours)");
  }
}

}  // namespace

int main() {
  struct Corpus {
    const char* name;
    Bytes data;
  };
  std::vector<Corpus> corpora = {{"text", TextCorpus()}, {"binary", BinaryCorpus()}, {"cookbook", CookbookCorpus()}};
  for (auto& c : corpora)
    if (!c.data.empty()) InflateBench(c.name, c.data);
  for (auto& c : corpora)
    if (!c.data.empty()) DeflateBench(c.name, c.data);
  if (failed) {
    std::fprintf(stderr, "zip_bench: outputs differ (see MISMATCH above)\n");
    return 1;
  }
  std::printf("(speed ratio: zlib's time over ours; above 1 we are faster; all outputs checked by both inflaters)\n");
  return 0;
}
