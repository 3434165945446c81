// Compressing one item: stored or deflated (best method falls back to stored when
// deflate does not help), with traditional encryption when a password is set.
#pragma once

#include <cstdint>
#include <functional>

#include "zip/crypt.h"
#include "zip/ziparchive.h"

namespace zip {

class TAbZipHelper {
 public:
  TAbZipHelper(TStream& input, TStream& output) : input_(input), output_(output) {}
  // Compresses the whole input into the output by CompressionMethod (0, 8 or 11);
  // afterwards CompressionMethod holds the method used (0 or 8).
  void Execute();

  uint8_t CompressionMethod = 11;
  TAbZipDeflationOption DeflationOption = doNormal;
  TAbZDecoder* Decoder = nullptr;  // encrypts what is written when set
  uint32_t CRC32 = 0;
  uint32_t UncompressedSize = 0, CompressedSize = 0;
  bool IsText = false;
  std::function<void(uint8_t percent, bool& abort)> OnProgress;

 private:
  void Store(int64_t start);
  void Deflate(int64_t start);
  TStream& input_;
  TStream& output_;
};

int AbDeflateLevel(TAbZipDeflationOption option);

// The OS path of the disk file an item is made from: its disk name, taken from the
// base folder when relative.
std::string AbItemDiskPath(const TAbArchive& archive, const TAbArchiveItem& item);

// Insertion routines the zipper components connect to an archive: they fill the
// item's header and write its (encrypted) compressed data to `out`.
void AbZipFromFile(TAbArchive& archive, TAbArchiveItem& item, TStream& out);
void AbZipFromStream(TAbArchive& archive, TAbArchiveItem& item, TStream* source, TStream& out);

}  // namespace zip
