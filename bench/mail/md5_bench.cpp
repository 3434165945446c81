// MD5 throughput of our digest against OpenSSL's on the same 64 MiB buffer, as a ratio.
// The two sides take turns, run by run (ours first in every other pair), so that a busier
// second on the machine falls on one run of one side, not on all of a side's runs; each
// side's figure is the median of its runs. Both digests must agree.
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "mail/md5.h"

namespace {

constexpr int kPairs = 9;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <typename F>
double MBps(size_t bytes, F&& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return bytes / took.count() / 1e6;
}

}  // namespace

int main() {
  std::vector<unsigned char> data(64u << 20);
  std::mt19937 rng(1);
  for (auto& b : data) b = static_cast<unsigned char>(rng());

  std::string ours;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int mdLength = 0;
  auto runOurs = [&] { ours = mail::MD5DigestHex(data.data(), data.size()); };
  auto runPeer = [&] { EVP_Digest(data.data(), data.size(), md, &mdLength, EVP_md5(), nullptr); };
  std::vector<double> oursMBps, peerMBps;
  for (int pair = 0; pair < kPairs; ++pair) {
    if (pair % 2 == 0) {
      oursMBps.push_back(MBps(data.size(), runOurs));
      peerMBps.push_back(MBps(data.size(), runPeer));
    } else {
      peerMBps.push_back(MBps(data.size(), runPeer));
      oursMBps.push_back(MBps(data.size(), runOurs));
    }
  }
  char peerHex[33];
  for (int i = 0; i < 16; ++i) std::snprintf(peerHex + 2 * i, 3, "%02X", md[i]);
  if (ours != peerHex) {
    std::printf("digests differ: %s vs %s\n", ours.c_str(), peerHex);
    return 1;
  }
  const double oursMedian = Median(oursMBps), peerMedian = Median(peerMBps);
  std::printf("MD5 64 MiB, medians of %d runs each, taking turns: ours %.0f MB/s, OpenSSL %.0f MB/s, "
              "ratio %.2fx (goal 0.80x)\n",
              kPairs, oursMedian, peerMedian, oursMedian / peerMedian);
  return 0;
}
