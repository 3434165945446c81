// MD5 throughput of our digest against OpenSSL's on the same buffer, as a ratio.
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "mail/md5.h"

namespace {

template <typename F>
double BestMBps(size_t bytes, F&& run) {
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    auto start = std::chrono::steady_clock::now();
    run();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::max(best, bytes / took.count() / 1e6);
  }
  return best;
}

}  // namespace

int main() {
  std::vector<unsigned char> data(64u << 20);
  std::mt19937 rng(1);
  for (auto& b : data) b = static_cast<unsigned char>(rng());

  std::string ours;
  double oursMBps = BestMBps(data.size(), [&] { ours = mail::MD5DigestHex(data.data(), data.size()); });

  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int mdLength = 0;
  double peerMBps = BestMBps(data.size(), [&] {
    EVP_Digest(data.data(), data.size(), md, &mdLength, EVP_md5(), nullptr);
  });
  char peerHex[33];
  for (int i = 0; i < 16; ++i) std::snprintf(peerHex + 2 * i, 3, "%02X", md[i]);
  if (ours != peerHex) {
    std::printf("digests differ: %s vs %s\n", ours.c_str(), peerHex);
    return 1;
  }
  std::printf("MD5 64 MiB: ours %.0f MB/s, OpenSSL %.0f MB/s, ratio %.2fx (goal 0.80x)\n",
              oursMBps, peerMBps, oursMBps / peerMBps);
  return 0;
}
