// Deflate compressor (RFC 1951).
#pragma once

#include <cstdint>
#include <vector>

namespace zip {

std::vector<uint8_t> AbDeflateBuffer(const uint8_t* data, std::size_t size, int level);

}  // namespace zip
