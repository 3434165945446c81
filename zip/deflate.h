// Deflate compressor (RFC 1951) with lazy matching.
//
// Per level (1-9, others count as 5): good length (a match at least this long cuts
// the chain search to a quarter), lazy limit (no search for a better match once the
// previous one is this long) and the longest hash chain followed:
//   1: 4 4 4   2: 4 5 8   3: 4 6 32   4: 4 4 16   5: 8 16 32   6: 8 16 128
//   7: 8 32 256   8: 32 128 1024   9: 32 258 4096
// A search stops early only at a 258-byte match. Matches reach back at most 32,506
// bytes; a 3-byte match more than 4,096 bytes back is dropped. A block ends after
// 32,767 literals or 32,768 matches, or (level 3 and up, checked every 4,096 symbols)
// when fewer than half the symbols are matches and the estimated size is under half
// the block's bytes. Each block is written stored, with fixed or with dynamic codes,
// whichever is smallest.
#pragma once

#include <cstdint>
#include <vector>

#include "zip/decoder_io.h"

namespace zip {

struct AbDeflateResult {
  uint64_t bytesIn = 0, bytesOut = 0;
  bool isText = false;  // the guess made before the first block
};

// Compresses everything `read` gives (0 at the end) into `write`.
AbDeflateResult AbDeflate(const AbReadFn& read, const AbWriteFn& write, int level);

std::vector<uint8_t> AbDeflateBuffer(const uint8_t* data, std::size_t size, int level);

}  // namespace zip
