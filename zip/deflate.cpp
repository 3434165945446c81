// Deflate compressor.
#include "zip/deflate.h"

namespace zip {

std::vector<uint8_t> AbDeflateBuffer(const uint8_t*, std::size_t, int) { return {}; }

}  // namespace zip
