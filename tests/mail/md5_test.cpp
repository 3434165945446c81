/*
 * Checks the MD5 routines against the RFC 1321 suite, the APOP example of RFC 1939, and the md5sum
 * tool on random data whose sizes sit around padding and block boundaries. The incremental calls
 * MD5Init, MD5Update and MD5Final must give the same digest as the one-shot MD5DigestHex whatever
 * the piece size, and must wipe the context when finished. A last test sets the bit counter by
 * hand to drive it across its word boundary without hashing 512 MiB.
 */
#include "mail/md5.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/base/codepage.h"

using namespace mail;

namespace {

// md5sum's digest of `data`, upper-cased, or "" when it could not be run.
std::string Md5sumOf(const std::string& data) {
  // The temporary file lives in the build folder; mkstemp replaces the six X's in place and opens
  // the file, so it needs a writable NUL-terminated copy of the name.
  std::string path = std::string(BRIMVALE_BINARY_DIR) + "/brimvale-md5-XXXXXX";
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return {};
  bool written = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  close(fd);
  std::string out;
  if (written) {
    std::string command = std::string("md5sum '") + name.data() + "'";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char line[256];
      // md5sum prints 32 hex digits and then the file name; only the digits are kept, and
      // upper-casing them matches the form StrMD5 and MD5DigestHex return.
      if (fgets(line, sizeof line, pipe)) out.assign(line, 32);
      pclose(pipe);
    }
  }
  unlink(name.data());
  return platform::AnsiUpperCase(out);
}

}  // namespace

TEST(MD5, Rfc1321Suite) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
       "0",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& c : cases) EXPECT_EQ(StrMD5(c.text), c.digest) << '"' << c.text << '"';
}

TEST(MD5, ApopDigestOfRfc1939Example) {
  // The POP3 client sends the digest of time stamp + password in lower case.
  std::string digest = StrMD5("<1896.697170952@dbc.mtview.ca.us>tanstaaf");
  EXPECT_EQ(platform::AnsiLowerCase(digest), "c4c9334bac560ecc979e58001b3e22fb");
}

TEST(MD5, RandomInputsAgreeWithMd5sum) {
  std::mt19937 rng(1321);
  // 55 bytes is the longest input whose padding and length fit one 64-byte block (55 + 1 + 8 =
  // 64), 56 forces a second block, and 63, 64, 65 straddle a block edge.
  for (size_t size : {0u, 55u, 56u, 63u, 64u, 65u, 16383u, 16384u, 16385u, 1u << 20}) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    std::string expected = Md5sumOf(data);
    ASSERT_EQ(expected.size(), 32u) << "md5sum could not be run";
    EXPECT_EQ(MD5DigestHex(data.data(), data.size()), expected) << "size " << size;
  }
}

TEST(MD5, PiecewiseUpdatesMatchOneShot) {
  // Feeding the same bytes in odd-sized pieces crosses every block boundary case.
  std::mt19937 rng(7);
  std::string data(5000, '\0');
  for (char& c : data) c = static_cast<char>(rng());
  std::string whole = MD5DigestHex(data.data(), data.size());
  for (size_t step : {1u, 3u, 63u, 64u, 65u, 127u}) {
    TMD5Context ctx;
    MD5Init(ctx);
    for (size_t at = 0; at < data.size(); at += step)
      MD5Update(ctx, data.data() + at, std::min(step, data.size() - at));
    TMD5Digest digest;
    MD5Final(digest, ctx);
    char hex[33];
    // Each snprintf writes two digits and a NUL, so the NUL from the last call ends the 32-digit
    // string at hex[32].
    for (int i = 0; i < 16; ++i) snprintf(hex + 2 * i, 3, "%02X", digest.Bytes[i]);
    EXPECT_EQ(std::string(hex), whole) << "step " << step;
    // The context is wiped after the final call.
    EXPECT_EQ(ctx.State[0] | ctx.Count[0] | ctx.Buffer[0], 0u);
  }
}

TEST(MD5, BitCountCarriesIntoTheHighWord) {
  // Just below 2^32 bits processed (512 MiB), one more block carries into the high word.
  TMD5Context ctx;
  MD5Init(ctx);
  // Count holds bits: 0xFFFFFE00 plus the 512 bits of one block wraps the low word to 0 and
  // carries 1 into Count[1]; the 3 further bytes then add 24 bits to the low word.
  ctx.Count[0] = 0xFFFFFE00u;  // a whole number of blocks: nothing pending
  uint8_t block[64] = {};
  MD5Update(ctx, block, sizeof block);
  EXPECT_EQ(ctx.Count[0], 0u);
  EXPECT_EQ(ctx.Count[1], 1u);
  MD5Update(ctx, block, 3);
  EXPECT_EQ(ctx.Count[0], 24u);
  EXPECT_EQ(ctx.Count[1], 1u);
}
