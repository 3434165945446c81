// Extraction of zip items: to a stream, to a file, or nowhere (test).
//
// Item data are read from the archive (crossing disks in a spanned set), decrypted
// when the item is encrypted, decoded by method (0 stored, 1 shrunk, 2-5 reduced,
// 6 imploded, 8 deflated) and checked against the item's size and CRC-32.
// A file target is written to a temporary file in its folder and renamed over the
// target only after the check passed; names never leave the base folder and no
// symbolic link on the way is followed. Its permission bits are the item's less the
// umask, without set-id bits or group and other write.
#pragma once

#include <string>

#include "zip/ziparchive.h"

namespace zip {

// Decodes the item into `stream`; raises the decoder's, CRC or password errors.
void AbUnzipToStream(TAbArchive& archive, TAbArchiveItem& item, TStream& stream);
// Extracts the item under its stored name (or `newName`) below the base folder.
void AbUnzipToFile(TAbArchive& archive, TAbArchiveItem& item, const std::string& newName);
// Compares the local header with the central one, then decodes into a bit bucket.
void AbTestZipItem(TAbArchive& archive, TAbArchiveItem& item);

// The relative path an item is extracted to (folders with "/"), or EAbZipUnsafeName
// when the stored name would leave the base folder. Empty for folder items.
std::string AbSafeRelativeName(const std::string& storedUtf8, bool restorePath, bool& isFolder);

}  // namespace zip
