// Positioned reads and writes: data lands at the offset, the file position stays put,
// and failures carry the same Windows numbers as the seek or transfer they replace.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/winfile.h"
#include "scratch_folder.h"

namespace platform {
namespace {

TEST(WinFilePositioned, ReadAndWriteAtLeaveThePositionAlone) {
  ScratchFolder dir;
  const int h = FileCreate(dir / "Book.ix");
  ASSERT_GE(h, 0);
  size_t done = 0;
  ASSERT_TRUE(FileWrite(h, "abcdef", 6, &done));
  // 2^32 + 3 needs 64-bit offsets; the gap in between is left unwritten.
  const int64_t far = (int64_t{1} << 32) + 3;  // 64-bit offsets, sparse
  ASSERT_TRUE(FileWriteAt(h, far, "XYZ", 3, &done));
  EXPECT_EQ(done, 3u);
  // The write at offset 1 overwrites bytes 1 and 2 of "abcdef".
  ASSERT_TRUE(FileWriteAt(h, 1, "BC", 2, &done));
  int64_t at = -1;
  // A seek of 0 from the current position reports where the handle stands; only FileWrite moved
  // it, to 6.
  ASSERT_TRUE(FileSeek(h, 0, SeekOrigin::Current, &at));
  EXPECT_EQ(at, 6) << "positioned calls must not move the file position";
  EXPECT_EQ(FileSize(h), far + 3);

  char buffer[8] = {};
  ASSERT_TRUE(FileReadAt(h, 0, buffer, 6, &done));
  EXPECT_EQ(std::string(buffer, done), "aBCdef");
  // Past the end: a short read, not a failure.
  ASSERT_TRUE(FileReadAt(h, far + 1, buffer, 8, &done));
  EXPECT_EQ(std::string(buffer, done), "YZ");
  EXPECT_EQ(GetLastError(), kErrorSuccess);
  // A read wholly past the end succeeds with nothing read.
  ASSERT_TRUE(FileReadAt(h, far + 10, buffer, 8, &done));
  EXPECT_EQ(done, 0u);
  ASSERT_TRUE(FileSeek(h, 0, SeekOrigin::Current, &at));
  EXPECT_EQ(at, 6);
  EXPECT_TRUE(FileClose(h));
}

TEST(WinFilePositioned, FailuresMapAsTheSeekOrTransferWould) {
  ScratchFolder dir;
  const std::string name = dir / "Book.rwz";
  ASSERT_TRUE(FileClose(FileCreate(name)));
  const int ro = FileOpen(name, FileAccess::ReadOnly, FileShare::Shared);
  ASSERT_GE(ro, 0);
  const int h = FileCreate(dir / "Closed.rwz");  // closed after `ro` took its number
  ASSERT_GE(h, 0);
  ASSERT_TRUE(FileClose(h));
  char byte = 'x';
  struct Case {
    const char* what;
    int handle;
    int64_t offset;
    bool write;
    uint32_t error;
  };
  const Case cases[] = {
      {"read, no handle", kInvalidFileHandle, 0, false, kErrorInvalidHandle},
      {"write, no handle", kInvalidFileHandle, 0, true, kErrorInvalidHandle},
      {"read, closed handle", h, 0, false, kErrorInvalidHandle},
      {"write, closed handle", h, 0, true, kErrorInvalidHandle},
      {"read, negative offset", ro, -1, false, kErrorNegativeSeek},
      {"write, negative offset", ro, -1, true, kErrorNegativeSeek},
      {"write on a read-only handle", ro, 0, true, kErrorAccessDenied},
  };
  for (const Case& c : cases) {
    // done starts nonzero and the last error is cleared, so the checks show each failure sets
    // both.
    size_t done = 99;
    SetLastError(0);
    const bool ok = c.write ? FileWriteAt(c.handle, c.offset, &byte, 1, &done)
                            : FileReadAt(c.handle, c.offset, &byte, 1, &done);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(done, 0u) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_TRUE(FileClose(ro));
}

}  // namespace
}  // namespace platform
