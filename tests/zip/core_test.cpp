// Messages, utilities, work streams and the cipher.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

#include "tests/zip/test_support.h"
#include "zip/crypt.h"
#include "zip/messages.h"
#include "zip/streams.h"
#include "zip/utils.h"

using namespace zip;

// Each row pairs an exception with the resource number in ErrorCode and its message; the rows with
// arguments check that 99, 7, 512 and the path are formatted into the text.
TEST(ZipMessages, EveryExceptionCarriesItsTextNumber) {
  struct Case {
    EAbException e;
    int id;
    const char* text;
  };
  const Case cases[] = {
      {EAbZipVersion(), 1, "Cannot extract file - newer version required"},
      {EAbZipInvalidPassword(), 4, "Cannot extract file - invalid password"},
      {EAbUserAbort(), 9, "Process aborted by user"},
      {EAbZipSpanOverwrite(), 15, "Cannot update an existing spanned disk set"},
      {EAbZipInflateBlock(), 20, "Cannot inflate block"},
      {EAbZipBadCRC(), 23, "Failed CRC Check"},
      {EAbNoArchive(), 27, "Archive does not exist - FileName is blank"},
      {EAbZipInvalid(), 28, "Invalid file - not a PKZip file"},
      {EAbBBSReadTooManyBytes(99), 40, "BBS: request to read too many bytes [99]"},
      {EAbVMSInvalidOrigin(7), 201, "VMS: invalid origin 7, should be 0, 1, 2"},
      {EAbVMSReadFail(512, "/tmp/VMS1"), 204, "VMS: Failed to read 512 bytes from swap file /tmp/VMS1"},
      {EAbArchiveBusy(), 10, "Archive is busy - cannot process new requests"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.e.ErrorCode, c.id);
    EXPECT_EQ(c.e.Message(), c.text);
  }
  // EAbReadError must be caught by handlers of EAbZipException when thrown through an EAbException
  // reference.
  EXPECT_TRUE(dynamic_cast<const EAbZipException*>(&static_cast<const EAbException&>(EAbReadError())));
  EXPECT_EQ(AbStrRes(7), "Cannot insert file - duplicates stored name");
  // Number 22 has no text: the lookup gives an empty string rather than failing.
  EXPECT_EQ(AbStrRes(22), "");
  char small[8];
  // An 8-byte buffer holds at most 7 characters and the terminator, so text 28 is cut to
  // "Invalid".
  AbStrings().GetString(28, small, sizeof small);
  EXPECT_STREQ(small, "Invalid");
  EXPECT_EQ(AbSrmStrings().GetString(5), "Invalid string resource");
}

TEST(ZipUtils, WildcardsPercentCrcAndNames) {
  // Matching ignores letter case, '?' is exactly one character so "B?" fails on "BOOK1", and a
  // name with a folder is matched on its last part against a bare mask, while a mask naming
  // another folder fails.
  EXPECT_TRUE(AbFileMatch("BOOK1.RWZ", "*.RWZ"));
  EXPECT_TRUE(AbFileMatch("book1.rwz", "*.*"));
  EXPECT_FALSE(AbFileMatch("BOOK1.RWZ", "B?.RWZ"));
  EXPECT_TRUE(AbFileMatch("recipes/book1.rwz", "BOOK?.RWZ"));
  EXPECT_FALSE(AbFileMatch("recipes/book1.rwz", "other\\*.rwz"));
  // '*' spans "BC" and '?' takes "Y"; an empty text fails "*A" because the literal A still needs a
  // character.
  EXPECT_TRUE(AbPatternMatch("ABCXYZ", "A*X?Z"));
  EXPECT_FALSE(AbPatternMatch("", "*A"));
  EXPECT_EQ(AbPercent(20000000, 40000000), 50);
  // A total of zero gives 0 instead of dividing by zero; equal parts give 100.
  EXPECT_EQ(AbPercent(5, 0), 0);
  EXPECT_EQ(AbPercent(7, 7), 100);
  // 0xCBF43926 is the standard CRC-32 check value for "123456789".
  EXPECT_EQ(AbCRC32Of("123456789", 9), 0xCBF43926u);
  std::string big(100003, 'q');
  uint32_t bytewise = 0xFFFFFFFFu;
  // Feeding bytes one by one from all ones and inverting the end result must match the block
  // routine, so AbCRC32Of starts from all ones and inverts; 100003 is not a multiple of 4 or 8.
  for (char c : big) bytewise = AbUpdateCRC32(static_cast<uint8_t>(c), bytewise);
  EXPECT_EQ(~bytewise, AbCRC32Of(big.data(), big.size()));
  // The low 3 bits 001 reversed give 100, that is 4.
  EXPECT_EQ(AbReverseBits(0x1, 3), 0x4u);
  // The extension becomes Z plus a two-digit disk number; only the last two digits are kept, so
  // 100 gives Z00.
  EXPECT_EQ(AbImageName("BOOK.ZIP", 3), "BOOK.Z03");
  EXPECT_EQ(AbImageName("BOOK.ZIP", 100), "BOOK.Z00");
  // A dot in a folder name is not an extension: "BOOK" gets ".02" appended, and an extension not
  // starting with Z, as "7Z", becomes the bare number.
  EXPECT_EQ(AbImageName("dir.x/BOOK", 2), "dir.x/BOOK.02");
  EXPECT_EQ(AbImageName("BOOK.7Z", 1), "BOOK.01");
  EXPECT_EQ(AbAltImageName("book.zip", 1), "book.z01");
  EXPECT_EQ(AbVolumeLabelText("PKBACK# 001"), "PKBACK# 001");
  // The label is cut to 11 characters, dropping the final "2".
  EXPECT_EQ(AbVolumeLabelText("PKBACK# 0012"), "PKBACK# 001");
  EXPECT_EQ(AbStripDots("..\\..\\a\\b"), "a\\b");
  EXPECT_EQ(AbStripDrive("C:\\x\\y"), "\\x\\y");
  // For a UNC name both the server and the share are stripped, leaving "\y".
  EXPECT_EQ(AbStripDrive("\\\\server\\share\\y"), "\\y");
  EXPECT_EQ(AbGetPathType("a.txt"), 0);
  EXPECT_EQ(AbGetPathType("sub/a.txt"), 1);
  EXPECT_EQ(AbGetPathType("C:a.txt"), 2);
  AbPathParts p = AbParseFileName("C:/dir/sub/name.txt");
  EXPECT_EQ(p.drive, "C:");
  // Forward slashes come back as backslashes, with a leading and trailing separator on the folder
  // part.
  EXPECT_EQ(p.dir, "\\dir\\sub\\");
  EXPECT_EQ(p.name, "name.txt");
  uint16_t date, time;
  AbUnixToDos(AbDosToUnix(0x5A21, 0x6C43), date, time);
  EXPECT_EQ(date, 0x5A21);
  EXPECT_EQ(time, 0x6C43);
}

TEST(ZipUtils, FoldersTempFilesAndSearchWithoutChangingTheCurrentFolder) {
  ziptest::ScratchDir d;
  AbCreateDirs(d / "a/b/c");
  EXPECT_TRUE(AbDirectoryExists(d / "a/b/c"));
  // A wildcard path is not a directory even though its folder part exists.
  EXPECT_FALSE(AbDirectoryExists(d / "a/*"));
  ziptest::WriteFile(d / "a/x.rwz", "1");
  ziptest::WriteFile(d / "a/b/y.RWZ", "2");
  ziptest::WriteFile(d / "a/b/z.txt", "3");
  std::vector<std::string> found;
  // With recursion on, the lower-case mask finds "y.RWZ" in a subfolder and skips z.txt; results
  // are sorted because listing order is not fixed.
  AbFindFiles(d / "a/*.rwz", true, found);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{d / "a/b/y.RWZ", d / "a/x.rwz"}));
  std::string temp = AbCreateTempFile(d.path());
  EXPECT_EQ(temp.rfind(d / "VMS", 0), 0u);
  EXPECT_TRUE(ziptest::Exists(temp));
  // A folder that does not exist still yields a temporary file elsewhere; it is unlinked by hand
  // because it lies outside the scratch folder.
  std::string fallback = AbCreateTempFile(d / "missing");
  EXPECT_FALSE(fallback.empty());
  ::unlink(fallback.c_str());
}

TEST(ZipStreams, VirtualMemoryStreamSwapsAndCleansUp) {
  ziptest::ScratchDir d;
  std::string swap;
  std::vector<uint8_t> data(1 << 20);
  std::mt19937 rng(3);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  {
    TAbVirtualMemoryStream s;
    s.SetSwapFileDirectory(d.path());
    // 102400 bytes of memory in 4096-byte pages is 25 pages, the bound checked below once 1 MiB
    // forces pages out to the swap file.
    EXPECT_EQ(s.MemorySize(), 102400);
    s.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    swap = s.SwapFileName();
    EXPECT_FALSE(swap.empty());
    EXPECT_TRUE(ziptest::Exists(swap));
    EXPECT_LE(s.PagesInMemory(), 25);
    std::vector<uint8_t> back(data.size());
    s.Seek(0, 0);
    s.ReadBuffer(back.data(), static_cast<int64_t>(back.size()));
    EXPECT_EQ(back, data);
    uint8_t byte;
    // At the end of the stream Read returns 0 instead of throwing.
    EXPECT_EQ(s.Read(&byte, 1), 0);
    s.Seek(12345, 0);
    s.WriteBuffer("zz", 2);
    // Reading from one byte before the two-byte write shows the neighbour is untouched and the
    // write landed.
    s.Seek(12344, 0);
    uint8_t three[3];
    s.ReadBuffer(three, 3);
    EXPECT_EQ(three[0], data[12344]);
    EXPECT_EQ(three[1], 'z');
    // Origin 3 lies outside 0, 1 and 2.
    EXPECT_THROW(s.Seek(0, 3), EAbVMSInvalidOrigin);
  }
  // Destroying the stream at the end of the block deletes its swap file.
  EXPECT_FALSE(ziptest::Exists(swap));
}

TEST(ZipStreams, VirtualMemorySetSizeKeepsTheBytesOfASwappedOutPage) {
  ziptest::ScratchDir d;
  std::vector<uint8_t> data(300000);
  std::mt19937 rng(5);
  // OR-ing with 1 makes every data byte nonzero, so a zero read back can only come from the
  // growth.
  for (auto& b : data) b = static_cast<uint8_t>(rng() | 1);  // no zero byte
  TAbVirtualMemoryStream s;
  s.SetSwapFileDirectory(d.path());
  s.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  // The first pages are swapped out by now; cut inside one of them, then grow again.
  const int64_t cut = 4096 * 3 + 1000;
  // 4096 * 3 + 1000 = 13288, which is 1000 bytes into the fourth page.
  s.SetSize(cut);
  EXPECT_EQ(s.Size(), cut);
  s.Seek(0, 2);
  const std::vector<uint8_t> zeros(5000, 0);
  s.WriteBuffer(zeros.data(), 5000);
  std::vector<uint8_t> back(size_t(cut) + 5000);
  s.Seek(0, 0);
  s.ReadBuffer(back.data(), static_cast<int64_t>(back.size()));
  EXPECT_TRUE(std::equal(back.begin(), back.begin() + cut, data.begin()));
  EXPECT_TRUE(std::all_of(back.begin() + cut, back.end(), [](uint8_t b) { return b == 0; }));
  // Shrunk and grown by seeking past the end: the bytes past the cut read as zeros.
  s.SetSize(cut - 10);
  s.Seek(cut + 10, 0);
  s.WriteBuffer("x", 1);
  std::vector<uint8_t> tail(21);
  s.Seek(cut - 10, 0);
  s.ReadBuffer(tail.data(), 21);
  EXPECT_TRUE(std::all_of(tail.begin(), tail.end() - 1, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(tail.back(), 'x');
}

TEST(ZipStreams, SlidingWindowTakesOneWriteLargerThanItsWindow) {
  TAbMemoryStream out;
  std::vector<uint8_t> data(100000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 251);
  {
    TabSlidingWindowStream w(out);
    w.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    w.Seek(-32768, 2);
    std::vector<uint8_t> tail(32768);
    w.ReadBuffer(tail.data(), 32768);
    // Seeking back 32768 bytes from the end (origin 2) still reaches data kept in the window after
    // one oversized write.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.end() - 32768));
  }
  // The destination is checked only after the window is destroyed, which must leave every written
  // byte in it.
  EXPECT_EQ(out.Data(), data);
}

TEST(ZipStreams, SlidingWindowAndBitBucket) {
  TAbMemoryStream out;
  std::vector<uint8_t> data(100000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  {
    TabSlidingWindowStream w(out);
    for (std::size_t i = 0; i < data.size(); i += 1000) w.WriteBuffer(data.data() + i, 1000);
    // The last 32 KiB can be read back.
    w.Seek(-32768, 2);
    std::vector<uint8_t> tail(32768);
    w.ReadBuffer(tail.data(), 32768);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.end() - 32768));
    // Position 0 is far outside the kept window, so the seek throws.
    EXPECT_THROW(w.Seek(0, 0), std::runtime_error);
    w.Seek(-10, 2);
    // Writing anywhere but the end is refused; the seek that follows puts the window back at its
    // end before it is destroyed.
    EXPECT_THROW(w.Write("x", 1), std::runtime_error);
    w.Seek(0, 2);
  }
  EXPECT_EQ(out.Data(), data);

  TAbBitBucketStream bucket(0);
  // 33792 = 32768 + 1024 and 5120 = 4096 + 1024: zero picks 32768 and 1024 bytes are added to the
  // size asked for.
  EXPECT_EQ(bucket.Capacity(), 33792);
  EXPECT_EQ(TAbBitBucketStream(4096).Capacity(), 5120);
  std::vector<uint8_t> chunk(30000, 1);
  bucket.WriteBuffer(chunk.data(), 30000);
  bucket.WriteBuffer(data.data(), 30000);
  // Size counts every byte written, not just what the bucket still holds.
  EXPECT_EQ(bucket.Size(), 60000);
  bucket.Seek(-10, 2);
  uint8_t ten[10];
  bucket.ReadBuffer(ten, 10);
  // The last 10 bytes are data[29990..29999] from the second write.
  EXPECT_TRUE(std::equal(ten, ten + 10, data.begin() + 29990));
  EXPECT_THROW(bucket.Seek(0, 0), EAbBBSSeekOutsideBuffer);
  EXPECT_THROW(bucket.Seek(0, 5), EAbBBSInvalidOrigin);
  std::vector<uint8_t> huge(40000);
  // 40000 bytes exceed the 33792-byte capacity in a single call, in either direction.
  EXPECT_THROW(bucket.Write(huge.data(), 40000), EAbBBSWriteTooManyBytes);
  EXPECT_THROW(bucket.Read(huge.data(), 40000), EAbBBSReadTooManyBytes);
}

TEST(ZipCrypt, HeadersRoundTripAndRetriesAskForNewPasswords) {
  const std::string plain = "A recipe that nobody else should read.";
  // One check byte lets a wrong password through once in 256 headers; the header is
  // random, so pick one that every wrong password below fails, or the retry counts
  // would depend on chance.
  auto rejects = [](TAbMemoryStream& stream, const std::string& pw) {
    stream.Seek(0, 0);
    // With Retries at 0 the probe decodes once and never prompts.
    TAbZDecoder probe(pw, &stream, 0xA1B2C3D4u, true);
    probe.Retries = 0;
    try {
      probe.DecodeHeader();
    } catch (const EAbZipInvalidPassword&) {
      return true;
    }
    return false;
  };
  std::unique_ptr<TAbMemoryStream> holder;
  uint8_t firstHeader[12] = {};
  for (int tries = 0; tries < 100; ++tries) {
    holder = std::make_unique<TAbMemoryStream>();
    TAbZDecoder enc("pw", holder.get(), 0xA1B2C3D4u, true);
    enc.EncodeHeader();
    // The first header is kept to compare with a header made later from the same password.
    std::memcpy(firstHeader, enc.Header(), sizeof firstHeader);
    std::string data = plain;
    enc.EncryptBuffer(reinterpret_cast<uint8_t*>(data.data()), data.size());
    holder->WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    bool all = true;
    for (const char* pw : {"bad", "still bad", "nope1", "nope2", "nope3"}) all = all && rejects(*holder, pw);
    if (all) break;
  }
  TAbMemoryStream& s = *holder;
  // Encryption keeps the data length and adds the 12-byte header in front.
  EXPECT_EQ(s.Size(), static_cast<int64_t>(plain.size() + 12));

  s.Seek(0, 0);
  TAbZDecoder dec("pw", &s, 0xA1B2C3D4u, true);
  // Decoding consumes the 12 header bytes, leaving the stream at the encrypted data that
  // ReadBuffer takes next.
  dec.DecodeHeader();
  std::string back(plain.size(), '\0');
  s.ReadBuffer(back.data(), static_cast<int64_t>(back.size()));
  dec.DecryptBuffer(reinterpret_cast<uint8_t*>(back.data()), back.size());
  EXPECT_EQ(back, plain);

  // Three retries: the handler is asked three times and each answer is tried.
  s.Seek(0, 0);
  TAbZDecoder wrong("bad", &s, 0xA1B2C3D4u, true);
  int asked = 0;
  // The handler answers "still bad" twice and "pw" on the third call, which succeeds.
  wrong.OnNeedPassword = [&](TAbZDecoder&, std::string& pw) { pw = ++asked == 3 ? "pw" : "still bad"; };
  EXPECT_NO_THROW(wrong.DecodeHeader());
  EXPECT_EQ(asked, 3);
  s.Seek(0, 0);
  TAbZDecoder never("bad", &s, 0xA1B2C3D4u, true);
  asked = 0;
  never.OnNeedPassword = [&](TAbZDecoder&, std::string& pw) {
    ++asked;
    pw = "nope" + std::to_string(asked);
  };
  // All three answers fail, so after the third the decoder throws.
  EXPECT_THROW(never.DecodeHeader(), EAbZipInvalidPassword);
  EXPECT_EQ(asked, 3);
  // Zero retries: one attempt and no prompt.
  s.Seek(0, 0);
  TAbZDecoder once("bad", &s, 0xA1B2C3D4u, true);
  once.Retries = 0;
  asked = 0;
  once.OnNeedPassword = [&](TAbZDecoder&, std::string&) { ++asked; };
  EXPECT_THROW(once.DecodeHeader(), EAbZipInvalidPassword);
  EXPECT_EQ(asked, 0);
  // Two headers never share their random bytes.
  TAbMemoryStream s2;
  TAbZDecoder enc2("pw", &s2, 0xA1B2C3D4u, true);
  enc2.EncodeHeader();
  // Only the first 10 bytes are compared; they lie in the random part before the check byte.
  EXPECT_NE(std::memcmp(firstHeader, enc2.Header(), 10), 0);
}
