// Fuzz target: any bytes opened as an archive, every item tested and extracted to
// nowhere. Bad input must end in a zip error, never a crash, hang or huge allocation.
#include <cstdint>
#include <vector>

#include "zip/extract.h"
#include "zip/messages.h"

namespace {

// Counts what is written and keeps nothing.
class Discard : public zip::TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    size_ += count;
    return count;
  }
  int64_t Seek(int64_t, int) override { return size_; }
  int64_t size_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  zip::TAbMemoryStream stream;
  stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.Seek(0, 0);
  zip::TAbZipArchive archive(&stream);
  archive.ExtractToStreamHelper = zip::AbUnzipToStream;
  archive.TestHelper = zip::AbTestZipItem;
  archive.Password = "secret";
  archive.PasswordRetries = 0;
  try {
    archive.Load();
  } catch (const zip::EAbException&) {
    return 0;
  }
  for (int i = 0; i < archive.Count() && i < 64; ++i) {
    Discard out;
    try {
      archive.ExtractItemToStreamAt(i, out);
    } catch (const zip::EAbException&) {
    }
    try {
      archive.TestItemAt(i);
    } catch (const zip::EAbException&) {
    }
  }
  return 0;
}
