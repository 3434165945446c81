// Benchmark: our inflate and deflate against zlib on the same data.
// Corpora: text from /usr/share, a binary from /usr/bin, and a generated cookbook.
// Prints throughput and the ratio ours / zlib (speed) and compressed-size ratios.
//
// Equal work: level for level the two deflaters need not do the same work (one level 1
// may search harder and compress more than the other), so each of our levels is compared
// twice: with zlib at the same level, and with zlib at the level whose output comes
// closest to ours in size (the smallest zlib level that compresses at least as well, else
// the best zlib level) - equal output for the time each takes. Times are the best of a
// few runs.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator() && out.size() < (8u << 20);
         it.increment(ec)) {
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
  static const char* words[] = {"Chocolate", "Cake", "flour", "sugar", "butter", "cup", "cups", "tsp", "tbsp",
                                "salt", "eggs", "milk", "vanilla", "Preheat", "oven", "to", "350", "degrees",
                                "Mix", "well", "and", "bake", "for", "25", "minutes", "1/2", "3/4", "chopped",
                                "onion", "garlic", "minced", "Serve", "warm", "Dessert", "Main", "Dish"};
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

Bytes ZlibDeflate(const Bytes& in, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, in.size()));
  z.next_in = const_cast<uint8_t*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void ZlibInflate(const Bytes& in, Bytes& out) {
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<uint8_t*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_FINISH);
  inflateEnd(&z);
}

template <class F>
double BestSeconds(F&& f, int runs = 5) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void InflateBench(const char* name, const Bytes& data) {
  Bytes packed = ZlibDeflate(data, 6);
  Bytes out(data.size()), ours;
  double tz = BestSeconds([&] { ZlibInflate(packed, out); });
  double to = BestSeconds([&] { zip::AbInflateBuffer(packed.data(), packed.size(), ours, data.size()); });
  if (ours != data || out != data) std::printf("  %s: OUTPUT MISMATCH\n", name);
  double mb = data.size() / 1e6;
  std::printf("inflate  %-9s %7.1f MB  zlib %7.1f MB/s  ours %7.1f MB/s  speed ratio %.2fx\n", name, mb, mb / tz,
              mb / to, tz / to);
}

// The smallest zlib level whose output is no larger than `size`, else 9.
int ZlibLevelForSize(const Bytes& data, std::size_t size, std::vector<std::size_t>& sizes) {
  if (sizes.empty())
    for (int level = 1; level <= 9; ++level) sizes.push_back(ZlibDeflate(data, level).size());
  for (int level = 1; level <= 9; ++level)
    if (sizes[std::size_t(level - 1)] <= size) return level;
  return 9;
}

void DeflateBench(const char* name, const Bytes& data) {
  std::vector<std::size_t> zlibSizes;
  for (int level : {1, 6, 9}) {
    Bytes theirs, ours;
    double tz = BestSeconds([&] { theirs = ZlibDeflate(data, level); }, 3);
    double to = BestSeconds([&] { ours = zip::AbDeflateBuffer(data.data(), data.size(), level); }, 3);
    Bytes back;
    bool ok = zip::AbInflateBuffer(ours.data(), ours.size(), back, data.size()) && back == data;
    double mb = data.size() / 1e6;
    std::printf("deflate  %-9s level %d  size zlib %9zu ours %9zu (%.3fx)  speed zlib %6.1f ours %6.1f MB/s (%.2fx)%s\n",
                name, level, theirs.size(), ours.size(), double(ours.size()) / theirs.size(), mb / tz, mb / to,
                tz / to, ok ? "" : "  ROUND TRIP FAILED");
    const int same = ZlibLevelForSize(data, ours.size(), zlibSizes);
    Bytes equal;
    const double te = BestSeconds([&] { equal = ZlibDeflate(data, same); }, 3);
    std::printf("         %-9s level %d  equal size: zlib level %d size %9zu (%.3fx)  speed zlib %6.1f MB/s (%.2fx)\n",
                name, level, same, equal.size(), double(ours.size()) / equal.size(), mb / te, te / to);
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
  return 0;
}
