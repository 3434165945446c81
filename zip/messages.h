// Zip message texts and the exception family of the zip subsystem.
//
// Every user-visible text of the zip code (errors, disk prompts, log words, method
// names) is looked up by number. Each exception carries as ErrorCode the number of the
// text that became its message, so a failure handler can show the text again by number.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace zip {

// Message numbers of the "AB_STRINGS_ENGLISH" table.
enum : int {
  AbZipVersion = 1, AbZipInvalidMethod = 2, AbZipNoExtraction = 3, AbZipInvalidPassword = 4,
  AbZipNoInsertion = 5, AbZipInvalidFactor = 6, AbZipDupeName = 7, AbZipUnsupported = 8,
  AbUserAbort = 9, AbArchiveBusy = 10, AbDiskRequest = 11, AbLastDiskRequest = 12,
  AbBadSpanStream = 13, AbDiskNumRequest = 14, AbNoOverwriteSpan = 15, AbNoSpannedSelfExtract = 16,
  AbBlankDisk = 17, AbStreamFull = 18, AbNoSuchDirectory = 19, AbInflateBlockError = 20,
  AbBadStreamType = 21, AbCRCError = 23, AbFileNotFound = 25, AbInvalidLFH = 26,
  AbNoArchive = 27, AbErrZipInvalid = 28, AbReadError = 29,
  AbBBSReadTooManyBytes = 40, AbBBSSeekOutsideBuffer = 41, AbBBSInvalidOrigin = 42,
  AbBBSWriteTooManyBytes = 43,
  AbMethodStored = 101, AbLogAdded = 310, AbLogLogging = 316,
  AbVMSInvalidOrigin = 201, AbVMSErrorOpenSwap = 202, AbVMSSeekFail = 203, AbVMSReadFail = 204,
  AbVMSWriteFail = 205,
  // Texts of our own for refusals the format cannot express in the table above.
  AbTooManyItems = 400, AbTooLarge = 401, AbUnsafeName = 402,
  AbDiskFull = 404, AbInvalidData = 405, AbOverlappingEntries = 406, AbLocalNameDiffers = 407,
  AbNoRoomToExtract = 408, AbDiskFullWhileExtracting = 409, AbCannotWriteIn = 410,
};

// Texts of the "ABSRMGR_STRINGS" table of the string reader itself.
enum : int { AbSrmStringNotFound = 1, AbSrmCannotLock = 2, AbSrmNotFound = 3, AbSrmCannotOpen = 4,
             AbSrmInvalid = 5 };

// A string table of the program read by number; an id the table lacks gives an empty
// string. Opening a missing or malformed table raises the reader's error.
class TAbStringResource {
 public:
  explicit TAbStringResource(std::string name);
  ~TAbStringResource();
  const std::string& Name() const { return name_; }
  std::string GetString(int id) const;
  // Copies into a caller's buffer of `size` bytes, shortening the text until it fits;
  // the result always ends with a zero byte (nothing is written when size is 0).
  void GetString(int id, char* buffer, std::size_t size) const;

 private:
  struct Reader;
  std::string name_;
  std::unique_ptr<Reader> reader_;
};

// The subsystem's two tables, alive for the whole run.
const TAbStringResource& AbStrings();        // "AB_STRINGS_ENGLISH"
const TAbStringResource& AbSrmStrings();     // "ABSRMGR_STRINGS"

// Text of message `id` of "AB_STRINGS_ENGLISH" (empty when the table lacks it).
std::string AbStrRes(int id);
// Replaces the first "%d" by `n`; the first "%s" by `s`.
std::string AbFormatInt(std::string text, long long n);
std::string AbFormatStr(std::string text, const std::string& s);
// The text of AbCannotWriteIn for `folder` (program text) and errno `systemError`.
std::string AbCannotWriteInText(const std::string& folder, int systemError);

class EAbException : public std::runtime_error {
 public:
  EAbException(int code, const std::string& message) : std::runtime_error(message), ErrorCode(code) {}
  explicit EAbException(int code) : EAbException(code, AbStrRes(code)) {}
  std::string Message() const { return what(); }
  int32_t ErrorCode;
};

class EAbZipException : public EAbException {
 public:
  using EAbException::EAbException;
};

#define ZIP_EXCEPTION(Name, Base, Id)                    \
  class Name : public Base {                             \
   public:                                               \
    Name() : Base(Id) {}                                 \
    Name(int code, const std::string& m) : Base(code, m) {} \
  };

ZIP_EXCEPTION(EAbZipVersion, EAbZipException, AbZipVersion)
ZIP_EXCEPTION(EAbZipInvalidMethod, EAbZipException, AbZipInvalidMethod)
ZIP_EXCEPTION(EAbZipNoExtraction, EAbZipException, AbZipNoExtraction)
ZIP_EXCEPTION(EAbZipInvalidPassword, EAbZipException, AbZipInvalidPassword)
ZIP_EXCEPTION(EAbZipNoInsertion, EAbZipException, AbZipNoInsertion)
ZIP_EXCEPTION(EAbZipInvalidFactor, EAbZipException, AbZipInvalidFactor)
ZIP_EXCEPTION(EAbZipUnsupported, EAbZipException, AbZipUnsupported)
ZIP_EXCEPTION(EAbUserAbort, EAbException, AbUserAbort)
ZIP_EXCEPTION(EAbZipBadSpanStream, EAbZipException, AbBadSpanStream)
ZIP_EXCEPTION(EAbZipSpanOverwrite, EAbZipException, AbNoOverwriteSpan)
ZIP_EXCEPTION(EAbZipStreamFull, EAbZipException, AbStreamFull)
ZIP_EXCEPTION(EAbNoSuchDirectory, EAbException, AbNoSuchDirectory)
ZIP_EXCEPTION(EAbZipInflateBlock, EAbZipException, AbInflateBlockError)
ZIP_EXCEPTION(EAbBadStream, EAbException, AbBadStreamType)
ZIP_EXCEPTION(EAbZipBadCRC, EAbZipException, AbCRCError)
ZIP_EXCEPTION(EAbFileNotFound, EAbException, AbFileNotFound)
ZIP_EXCEPTION(EAbZipInvalidLFH, EAbZipException, AbInvalidLFH)
ZIP_EXCEPTION(EAbNoArchive, EAbException, AbNoArchive)
ZIP_EXCEPTION(EAbZipInvalid, EAbZipException, AbErrZipInvalid)
ZIP_EXCEPTION(EAbReadError, EAbZipException, AbReadError)
ZIP_EXCEPTION(EAbBBSSeekOutsideBuffer, EAbZipException, AbBBSSeekOutsideBuffer)
ZIP_EXCEPTION(EAbBBSInvalidOrigin, EAbZipException, AbBBSInvalidOrigin)
ZIP_EXCEPTION(EAbZipTooManyItems, EAbZipException, AbTooManyItems)
ZIP_EXCEPTION(EAbZipTooLarge, EAbZipException, AbTooLarge)
ZIP_EXCEPTION(EAbZipUnsafeName, EAbZipException, AbUnsafeName)
ZIP_EXCEPTION(EAbArchiveBusy, EAbException, AbArchiveBusy)
ZIP_EXCEPTION(EAbZipDiskFull, EAbZipException, AbDiskFull)
#undef ZIP_EXCEPTION

class EAbBBSReadTooManyBytes : public EAbZipException {
 public:
  explicit EAbBBSReadTooManyBytes(long long count)
      : EAbZipException(AbBBSReadTooManyBytes, AbFormatInt(AbStrRes(AbBBSReadTooManyBytes), count)) {}
};
class EAbBBSWriteTooManyBytes : public EAbZipException {
 public:
  explicit EAbBBSWriteTooManyBytes(long long count)
      : EAbZipException(AbBBSWriteTooManyBytes, AbFormatInt(AbStrRes(AbBBSWriteTooManyBytes), count)) {}
};
// Two entries of the central directory claim the same bytes of the archive: the way of
// archives that unpack to far more than they hold. Names are program text.
class EAbZipOverlap : public EAbZipException {
 public:
  EAbZipOverlap(const std::string& first, const std::string& second)
      : EAbZipException(AbOverlappingEntries,
                        AbFormatStr(AbFormatStr(AbStrRes(AbOverlappingEntries), first), second)) {}
};
// What is to be extracted (`needed` bytes) is more than the folder's file system has
// free: refused before anything is written. Names are program text.
class EAbZipNoRoom : public EAbZipException {
 public:
  EAbZipNoRoom(const std::string& what, uint64_t needed, const std::string& folder, uint64_t free)
      : EAbZipException(AbNoRoomToExtract,
                        AbFormatStr(AbFormatStr(AbFormatStr(AbFormatStr(AbStrRes(AbNoRoomToExtract), what),
                                                            std::to_string(needed)),
                                                folder),
                                    std::to_string(free))),
        What(what), Needed(needed), Folder(folder), Free(free) {}
  std::string What;
  uint64_t Needed;
  std::string Folder;
  uint64_t Free;
};
// A write of an extracted file failed for want of room; its partial file is gone.
class EAbZipExtractDiskFull : public EAbZipException {
 public:
  explicit EAbZipExtractDiskFull(const std::string& what)
      : EAbZipException(AbDiskFullWhileExtracting, AbFormatStr(AbStrRes(AbDiskFullWhileExtracting), what)) {}
};
// The folder meant to receive an archive takes no new file (a read-only folder or file
// system, no such folder): the folder and the system's reason are named. A stream write
// error for every caller that knows no more.
class EAbZipCannotWriteIn : public EAbZipStreamFull {
 public:
  EAbZipCannotWriteIn(const std::string& folder, int systemError)
      : EAbZipStreamFull(AbStreamFull, AbCannotWriteInText(folder, systemError)) {}
};
class EAbVMSInvalidOrigin : public EAbZipException {
 public:
  explicit EAbVMSInvalidOrigin(int origin)
      : EAbZipException(AbVMSInvalidOrigin, AbFormatInt(AbStrRes(AbVMSInvalidOrigin), origin)) {}
};
class EAbVMSErrorOpenSwap : public EAbZipException {
 public:
  explicit EAbVMSErrorOpenSwap(const std::string& name)
      : EAbZipException(AbVMSErrorOpenSwap, AbFormatStr(AbStrRes(AbVMSErrorOpenSwap), name)) {}
};
class EAbVMSSeekFail : public EAbZipException {
 public:
  explicit EAbVMSSeekFail(const std::string& name)
      : EAbZipException(AbVMSSeekFail, AbFormatStr(AbStrRes(AbVMSSeekFail), name)) {}
};
class EAbVMSReadFail : public EAbZipException {
 public:
  EAbVMSReadFail(long long count, const std::string& name)
      : EAbZipException(AbVMSReadFail, AbFormatStr(AbFormatInt(AbStrRes(AbVMSReadFail), count), name)) {}
};
class EAbVMSWriteFail : public EAbZipException {
 public:
  EAbVMSWriteFail(long long count, const std::string& name)
      : EAbZipException(AbVMSWriteFail, AbFormatStr(AbFormatInt(AbStrRes(AbVMSWriteFail), count), name)) {}
};

}  // namespace zip
