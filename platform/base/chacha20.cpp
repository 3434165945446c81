/*
 * XORs data with the ChaCha20 key stream. ChaCha20 builds the 16-word start state once, then for
 * each 64-byte chunk of its copy asks Block for one stream block and increments the counter word.
 * Only as many stream bytes as the final chunk holds are used, and empty data computes no block.
 */
#include "platform/base/chacha20.h"

namespace platform {
namespace {

constexpr size_t kBlockBytes = 64;
constexpr size_t kStateWords = 16;
constexpr int kDoubleRounds = 10;
constexpr uint32_t kConstants[4] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};

using State = std::array<uint32_t, kStateWords>;

// The calls pass only 7, 8, 12 and 16, so both shifts stay below 32.
uint32_t Rotate(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Little-endian: bytes 01 02 03 04 give 0x04030201.
uint32_t LoadWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void QuarterRound(State& s, int a, int b, int c, int d) {
  s[a] += s[b], s[d] = Rotate(s[d] ^ s[a], 16);
  s[c] += s[d], s[b] = Rotate(s[b] ^ s[c], 12);
  s[a] += s[b], s[d] = Rotate(s[d] ^ s[a], 8);
  s[c] += s[d], s[b] = Rotate(s[b] ^ s[c], 7);
}

// The key stream block for the state (its counter word set by the caller).
std::array<uint8_t, kBlockBytes> Block(const State& start) {
  State s = start;
  // Ten double rounds make the 20 rounds: four quarter rounds on the state's columns, then four on
  // its diagonals.
  for (int round = 0; round < kDoubleRounds; ++round) {
    QuarterRound(s, 0, 4, 8, 12);
    QuarterRound(s, 1, 5, 9, 13);
    QuarterRound(s, 2, 6, 10, 14);
    QuarterRound(s, 3, 7, 11, 15);
    QuarterRound(s, 0, 5, 10, 15);
    QuarterRound(s, 1, 6, 11, 12);
    QuarterRound(s, 2, 7, 8, 13);
    QuarterRound(s, 3, 4, 9, 14);
  }
  std::array<uint8_t, kBlockBytes> out{};
  for (size_t i = 0; i < kStateWords; ++i) {
    const uint32_t v = s[i] + start[i];
    for (size_t b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
  }
  return out;
}

}  // namespace

std::string ChaCha20(const ChaChaKey& key, const ChaChaNonce& nonce, uint32_t counter, std::string_view data) {
  State state{};
  for (size_t i = 0; i < 4; ++i) state[i] = kConstants[i];
  for (size_t i = 0; i < 8; ++i) state[4 + i] = LoadWord(key.data() + 4 * i);
  state[12] = counter;
  for (size_t i = 0; i < 3; ++i) state[13 + i] = LoadWord(nonce.data() + 4 * i);
  std::string out(data);
  for (size_t at = 0; at < out.size(); at += kBlockBytes) {
    const auto stream = Block(state);
    // The counter is a uint32_t, so after 0xFFFFFFFF the next block uses counter 0.
    ++state[12];
    for (size_t i = 0; i < kBlockBytes && at + i < out.size(); ++i)
      out[at + i] = static_cast<char>(static_cast<uint8_t>(out[at + i]) ^ stream[i]);
  }
  return out;
}

}  // namespace platform
