// Fuzz target: our inflate and zlib's raw inflate must agree on every input: both
// accept with the same output, or both reject.
#include <zlib.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "zip/inflate.h"

namespace {

constexpr std::size_t kLimit = 1 << 20;

// 1: stream end, `produced` bytes in `out`; 0: rejected; -1: output past the limit.
int ZlibInflate(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out, std::size_t& produced) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) abort();
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  produced = z.total_out;
  inflateEnd(&z);
  if (rc == Z_STREAM_END) return produced > kLimit ? -1 : 1;
  if (rc == Z_BUF_ERROR && z.avail_out == 0) return -1;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static std::vector<uint8_t> theirs(kLimit + 1);
  std::vector<uint8_t> ours;
  std::size_t produced = 0;
  int zrc = ZlibInflate(data, size, theirs, produced);
  if (zrc < 0) return 0;
  bool ok = zip::AbInflateBuffer(data, size, ours, kLimit);
  if (ok != (zrc == 1)) abort();
  if (ok && (ours.size() != produced || !std::equal(ours.begin(), ours.end(), theirs.begin()))) abort();
  return 0;
}
