// MD5 message digest (RFC 1321).
//
// The classic three-call interface plus helpers that give the digest of a buffer or
// a string as 32 upper-case hexadecimal characters. The POP3 client builds its APOP
// log-in digest with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mail {

struct TMD5Context {
  uint32_t State[4];   // A, B, C, D
  uint32_t Count[2];   // bits processed, low word first
  uint8_t Buffer[64];  // pending input of the current block
};

struct TMD5Digest {
  uint8_t Bytes[16];
};

void MD5Init(TMD5Context& ctx);
void MD5Update(TMD5Context& ctx, const void* data, size_t length);
// Pads, finishes and writes the digest; the context is zeroed afterwards.
void MD5Final(TMD5Digest& digest, TMD5Context& ctx);

// Size of the pieces MD5UpdateBuffer hands to MD5Update.
inline constexpr size_t kMD5WorkBufferSize = 16384;
// Feeds a buffer of any length in pieces of at most kMD5WorkBufferSize bytes.
void MD5UpdateBuffer(TMD5Context& ctx, const void* data, size_t length);

std::string MD5DigestHex(const void* data, size_t length);
std::string StrMD5(std::string_view text);

}  // namespace mail
