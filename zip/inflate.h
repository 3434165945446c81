// Inflate: the decoder of deflated data (RFC 1951).
//
// A deflate stream is a series of blocks, each starting with 3 bits: BFINAL, then
// BTYPE (0 stored, 1 fixed Huffman codes, 2 dynamic codes, 3 reserved = error).
//  - stored: skip to a byte boundary; LEN (16 bits) and NLEN (its complement); LEN bytes.
//  - dynamic: HLIT-257 (5 bits, at most 286 codes), HDIST-1 (5 bits, at most 30),
//    HCLEN-4 (4 bits); 3-bit code-length code lengths in the order 16 17 18 0 8 7 9 6 10
//    5 11 4 12 3 13 2 14 1 15; then the literal/length and distance code lengths
//    coded with it (16 repeats the previous length 3-6 times, 17 and 18 repeat a zero
//    3-10 and 11-138 times; repeats may not pass HLIT+HDIST).
//  - symbols: 0-255 literals, 256 end of block, 257-285 lengths 3-258 with extra bits,
//    then a distance code 0-29 (1-32768 with extra bits). 286/287 and 30/31 are errors,
//    as is a distance before the start of the output.
// Every violation raises EAbZipInflateBlock (as EAbInflateCheckFailed, naming the check);
// so does output past the declared size.
#pragma once

#include <cstdint>
#include <vector>

#include "zip/decoder_io.h"
#include "zip/messages.h"

namespace zip {

// The checks inflate makes on its input, one name each.
enum class AbInflateCheck : uint8_t {
  BlockHeaderCut,          // the input ends inside a block header
  ReservedBlockType,       // BTYPE 3
  StoredLengthMismatch,    // a stored block's LEN and NLEN disagree (or are cut)
  StoredDataCut,           // the input ends inside a stored block's bytes
  OutputPastLimit,         // more output than the declared size
  CodeCountsCut,           // the input ends inside HLIT, HDIST or HCLEN
  TooManyCodes,            // more than 286 literal/length or 30 distance codes
  CodeLengthLengthsCut,    // the input ends inside the code-length code's lengths
  BadCodeLengthCode,       // the code-length code is over-subscribed or incomplete
  CodeLengthSymbolBad,     // a code-length symbol cannot be decoded
  RepeatWithoutPrevious,   // symbol 16 as the first length
  RepeatCountCut,          // the input ends inside a repeat count
  RepeatPastEnd,           // a repeat runs past HLIT + HDIST lengths
  NoEndOfBlockCode,        // the end-of-block symbol 256 has no code
  BadLiteralLengthCode,    // the literal/length code is over-subscribed or incomplete
  BadDistanceCode,         // the distance code is over-subscribed or incomplete
  LiteralLengthSymbolBad,  // a literal/length symbol cannot be decoded, or is 286/287
  LengthBitsCut,           // the input ends inside a length's extra bits
  DistanceSymbolBad,       // a distance symbol cannot be decoded, or is 30/31
  DistanceBitsCut,         // the input ends inside a distance's extra bits
  DistanceBeforeStart,     // a distance reaching before the start of the output
};

// EAbZipInflateBlock with the check that failed.
class EAbInflateCheckFailed : public EAbZipInflateBlock {
 public:
  explicit EAbInflateCheckFailed(AbInflateCheck check) : Check(check) {}
  AbInflateCheck Check;
};

// Inflates everything `read` gives into `write`, producing at most `limit` bytes.
// Returns the number of bytes produced. Raises EAbZipInflateBlock on bad data.
uint64_t AbInflate(const AbReadFn& read, const AbWriteFn& write, uint64_t limit);

// One-shot form for whole buffers: false when the data are not a valid deflate stream
// or would inflate past `limit` bytes.
bool AbInflateBuffer(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out,
                     uint64_t limit);

}  // namespace zip
