// Decoders of the older zip methods.
//  - Unshrink (method 1): LZW with codes of 9 to 13 bits, least significant bit first.
//    Code 256 is a control code: followed by 1 it widens the codes by a bit, followed by
//    2 it frees every code that is no other code's prefix (partial clear). New codes
//    take the lowest free number above 256.
//  - Unreduce (methods 2-5, factor 1-4): 256 follower sets (from the last byte down,
//    6-bit count then 8-bit bytes), then per byte a flag bit and either 8 literal bits
//    or an index into the last byte's set; byte 144 (DLE) starts a length/distance pair.
//  - Explode (method 6): 4 KB or 8 KB dictionary, two or three Shannon-Fano trees
//    (literal, length, distance) sent as runs of (count-1, bits-1) nibbles; their codes
//    are canonical codes with every bit complemented.
// Output goes through a TabSlidingWindowStream, from which copies read earlier bytes.
// Each decoder stops at the declared size. Bad data (input running out, unknown codes,
// over-full trees, references before the start of the output) raise EAbZipException
// with ErrorCode AbInvalidData.
#pragma once

#include <cstdint>

#include "zip/decoder_io.h"

namespace zip {

void AbUnshrink(const AbReadFn& read, const AbWriteFn& write, uint64_t size);
void AbUnreduce(const AbReadFn& read, const AbWriteFn& write, uint64_t size, int factor);
void AbExplode(const AbReadFn& read, const AbWriteFn& write, uint64_t size, bool dict8K, bool threeTrees);

}  // namespace zip
