// The ChaCha20 stream cipher (RFC 8439): a 256-bit key and a 96-bit nonce give a key
// stream of 64-byte blocks, each the 20-round permutation of the state
//
//   words 0-3    "expa" "nd 3" "2-by" "te k"   (the constants)
//   words 4-11   the key, little-endian words
//   word  12     the block counter
//   words 13-15  the nonce, little-endian words
//
// added word by word to the state it started from, written little-endian. Encrypting
// and decrypting are the same: the bytes are XORed with the stream.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr size_t kChaChaKeyBytes = 32;
inline constexpr size_t kChaChaNonceBytes = 12;

using ChaChaKey = std::array<uint8_t, kChaChaKeyBytes>;
using ChaChaNonce = std::array<uint8_t, kChaChaNonceBytes>;

// `data` XORed with the key stream that starts at block `counter`.
std::string ChaCha20(const ChaChaKey& key, const ChaChaNonce& nonce, uint32_t counter, std::string_view data);

}  // namespace platform
