// The engine's floor: its status, the call frame, engine start and end, and the OS file
// layer with the fixed mapping of OS failures to engine errors.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <thread>

#include "platform/base/winfile.h"
#include "storage/engine/internal.h"
#include "storage/engine/osfiles.h"

namespace storage {

// Shared by every engine call and the OS layer below: `Fail` keeps the first engine error, and
// `BeginOs` and `RecordOsError` keep the first OS failure until the next `IsamClearStatus`.
IsamStatusRec IsamStatus;

using namespace engine_detail;

namespace engine_detail {

// A function-local static, built on its first call, so the state exists whenever it is first used,
// whatever order other statics are built in.
EngineState& Engine() {
  static EngineState state;
  return state;
}

namespace {

// Null selects `Engine().RealLayer` in `IsamOsFileApi`; set through `IsamSetOsFileApi`.
OsFileApi* gOsApi = nullptr;

// The OS error of a byte-range lock held by another process.
constexpr uint32_t kOsLockViolation = 33;

// OS function codes.
constexpr uint16_t kFnCreate = 0x3C00;
constexpr uint16_t kFnClose = 0x3E00;
constexpr uint16_t kFnRead = 0x3F00;
constexpr uint16_t kFnWrite = 0x4000;
constexpr uint16_t kFnDelete = 0x4100;
constexpr uint16_t kFnSeek = 0x4200;
constexpr uint16_t kFnSize = 0x4202;
constexpr uint16_t kFnExists = 0x4300;
constexpr uint16_t kFnRename = 0x5600;
constexpr uint16_t kFnFlush = 0x6800;

// Names the function only while no OS error is recorded, so after a failure `OsFunction` keeps
// naming the call that failed and not later calls such as cleanup closes.
void BeginOs(uint16_t function) {
  if (IsamStatus.OsError == 0) IsamStatus.OsFunction = function;
}

// Keeps only the first OS error; the value is narrowed to the 16-bit status field.
void RecordOsError(uint32_t osError) {
  if (IsamStatus.OsError == 0) IsamStatus.OsError = static_cast<uint16_t>(osError);
}

// Maps an OS failure through a small table; anything unlisted is 10140.
struct OsMapping {
  uint32_t os;
  int32_t engine;
};
// Records the OS error, then reports the first engine code whose table entry matches, else
// `kIsamOsFailure`. It always returns false so callers can `return FailOs(...)`. Example: an open
// that fails with file-not-found gives `kIsamFileNotFound`, but a close that fails the same way
// gives `kIsamOsFailure`, since `kHandleOnly` lists only the invalid handle.
template <size_t N>
bool FailOs(uint32_t osError, const OsMapping (&table)[N]) {
  RecordOsError(osError);
  for (const auto& m : table)
    if (m.os == osError) {
      Fail(m.engine);
      return false;
    }
  Fail(kIsamOsFailure);
  return false;
}
using platform::kErrorFileNotFound, platform::kErrorPathNotFound, platform::kErrorTooManyOpenFiles,
    platform::kErrorInvalidAccess, platform::kErrorNotSameDevice;
constexpr OsMapping kHandleOnly[] = {{platform::kErrorInvalidHandle, kIsamInvalidHandle}};
constexpr OsMapping kCreateErrors[] = {{kErrorPathNotFound, kIsamPathNotFound},
                                       {kErrorTooManyOpenFiles, kIsamTooManyOpenFiles}};
constexpr OsMapping kOpenErrors[] = {{kErrorFileNotFound, kIsamFileNotFound},
                                     {kErrorPathNotFound, kIsamPathNotFound},
                                     {kErrorTooManyOpenFiles, kIsamTooManyOpenFiles},
                                     {kErrorInvalidAccess, kIsamInvalidAccess}};
constexpr OsMapping kDeleteErrors[] = {{kErrorFileNotFound, kIsamFileNotFound},
                                       {kErrorPathNotFound, kIsamPathNotFound}};
// A rename across devices reaches the caller as the same error as a missing path.
constexpr OsMapping kRenameErrors[] = {{kErrorFileNotFound, kIsamFileNotFound},
                                       {kErrorPathNotFound, kIsamPathNotFound},
                                       {kErrorNotSameDevice, kIsamPathNotFound}};

}  // namespace

// Clears the status, then checks in order: engine initialised, a live fileblock (or the
// `NoFileBlock()` sentinel, which skips the fileblock checks), writes refused on a read-only
// fileblock, and the key number. Example: `checks = kCheckKey | 3` on a fileblock with 2 keys
// fails with `kIsamKeyNumberOutOfRange`. The result is `IsamStatus.Ok`.
bool IsamEnter(IsamFileBlock* fb, uint16_t checks) {
  IsamClearStatus();
  if (!Engine().Initialised) {
    Fail(kIsamNotInitialised);
  } else if (fb == nullptr || (fb != NoFileBlock() && fb->Signature != kIsamSignature)) {
    Fail(kIsamNotAFileBlock);
  } else if (fb != NoFileBlock()) {
    if ((checks & kCheckWrites) && fb->ReadOnly) {
      Fail(kIsamReadOnly);
    } else if (checks & kCheckKey) {
      // The key number travels in the low byte of `checks`; it must be 1..`NumberOfKeys`.
      const int keyNr = checks & 0xFF;
      if (keyNr == 0 || keyNr > fb->NumberOfKeys) Fail(kIsamKeyNumberOutOfRange);
    }
  }
  return IsamStatus.Ok;
}

void IsamLeave(IsamFileBlock* fb) {
  // After `kIsamNotAFileBlock` the pointer may not be a fileblock at all, so nothing is read
  // through it.
  if (!Engine().Initialised || IsamStatus.Error == kIsamNotAFileBlock) return;
  // Assigns directly instead of calling `Fail`, because `Fail` would keep the generic OS failure
  // already set.
  if (fb != nullptr && fb != NoFileBlock() && fb->ReadOnly && IsamStatus.Error == kIsamOsFailure)
    IsamStatus.Error = kIsamReadOnlyOsFailure;
}

void IsamLeaveChange(IsamFileBlock* fb) {
  // The signature is checked before `JournalMode` is read, so a stale pointer is not treated as a
  // journalled fileblock.
  if (fb != nullptr && fb != NoFileBlock() && fb->Signature == kIsamSignature && fb->JournalMode) {
    JournalEndChange(fb);  // a failed change is undone, not left for a rebuild
    return IsamLeave(fb);
  }
  // Short reads and writes count as OS failures here although they set no `OsError`.
  const bool osFailure = IsamStatus.OsError != 0 || IsamStatus.Error == kIsamShortRead ||
                         IsamStatus.Error == kIsamShortWrite;
  const bool real = fb != nullptr && fb != NoFileBlock() && fb->Signature == kIsamSignature;
  // Only a failed change that hit the disk, on a fileblock already holding changes, and that did
  // not give back what it took leaves the fileblock defective.
  if (!IsamStatus.Ok && osFailure && real && fb->Modified && !fb->ChangeUndone) fb->Defective = 1;
  // `ChangeUndone` is reset on every call, so it excuses only the call that set it.
  if (real) fb->ChangeUndone = 0;
  IsamLeave(fb);
}

void Fail(int32_t error) {
  // The first error wins; later failures during cleanup do not overwrite it.
  if (IsamStatus.Ok) {
    IsamStatus.Ok = 0;
    IsamStatus.Error = error;
  }
}

// Unlike `Fail`, this overwrites an error already set.
void ReplaceError(int32_t error) {
  IsamStatus.Ok = 0;
  IsamStatus.Error = error;
}

bool OsCreate(IsamFileRec& file) {
  BeginOs(kFnCreate);
  int32_t handle = -1;
  if (uint32_t e = IsamOsFileApi().Create(file.Name, handle)) return FailOs(e, kCreateErrors);
  file.Handle = handle;
  file.Position = 0;
  return true;
}

bool OsOpen(IsamFileRec& file, bool readOnly, bool shared) {
  // The recorded code carries the open's mode: for example, a shared read-write open records
  // 0x3D42 and an exclusive read-only open records 0x3D10.
  BeginOs(static_cast<uint16_t>(0x3D00 | (shared ? 0x40 : 0x10) | (readOnly ? 0 : 2)));
  int32_t handle = -1;
  if (uint32_t e = IsamOsFileApi().Open(file.Name, readOnly, shared, handle))
    return FailOs(e, kOpenErrors);
  file.Handle = handle;
  file.Position = 0;
  return true;
}

bool OsClose(IsamFileRec& file) {
  BeginOs(kFnClose);
  // The position is marked unknown before the call, so a failed close leaves no stale position;
  // the handle is cleared only on success.
  file.Position = -1;
  if (uint32_t e = IsamOsFileApi().Close(file.Handle)) return FailOs(e, kHandleOnly);
  file.Handle = -1;
  return true;
}

bool OsDelete(const std::string& name) {
  BeginOs(kFnDelete);
  if (uint32_t e = IsamOsFileApi().Delete(name)) return FailOs(e, kDeleteErrors);
  return true;
}

bool OsRename(const std::string& from, const std::string& to) {
  BeginOs(kFnRename);
  if (uint32_t e = IsamOsFileApi().Rename(from, to)) return FailOs(e, kRenameErrors);
  return true;
}

bool OsSeek(const IsamFileRec& file, uint64_t position) {
  BeginOs(kFnSeek);
  // Set to unknown first: if the seek fails, the next transfer cannot rely on a position the file
  // may not hold.
  file.Position = -1;
  if (uint32_t e = IsamOsFileApi().Seek(file.Handle, position)) return FailOs(e, kHandleOnly);
  file.Position = int64_t(position);
  return true;
}

bool OsSize(const IsamFileRec& file, uint64_t& size) {
  BeginOs(kFnSize);
  // After a size query the position counts as unknown, so the next `ReadAt` or `WriteAt` goes
  // through the positioned call.
  file.Position = -1;
  if (uint32_t e = IsamOsFileApi().Size(file.Handle, size)) return FailOs(e, kHandleOnly);
  return true;
}

bool OsRead(const IsamFileRec& file, void* buffer, uint32_t count, uint32_t& done) {
  BeginOs(kFnRead);
  done = 0;
  // The position is advanced only when it was known before. Example: at 100, a request for 50 that
  // returns 30 leaves `Position` at 130. After an error it stays -1.
  const int64_t at = file.Position;
  file.Position = -1;
  if (uint32_t e = IsamOsFileApi().Read(file.Handle, buffer, count, done))
    return FailOs(e, kHandleOnly);
  if (at >= 0) file.Position = at + done;
  return true;
}

bool OsReadExact(const IsamFileRec& file, void* buffer, uint32_t count) {
  uint32_t done = 0;
  if (!OsRead(file, buffer, count, done)) return false;
  // A short read is an engine error with no `OsError`; `IsamLeaveChange` still counts it as an OS
  // failure.
  if (done < count) Fail(kIsamShortRead);
  return IsamStatus.Ok;
}

bool OsWrite(const IsamFileRec& file, const void* data, uint32_t count) {
  BeginOs(kFnWrite);
  uint32_t done = 0;
  const int64_t at = file.Position;
  file.Position = -1;
  if (uint32_t e = IsamOsFileApi().Write(file.Handle, data, count, done))
    return FailOs(e, kHandleOnly);
  // The position is not advanced after a short write, so it stays unknown.
  if (done < count) {
    Fail(kIsamShortWrite);
    return false;
  }
  if (at >= 0) file.Position = at + count;
  return true;
}

bool OsFlush(const IsamFileRec& file) {
  BeginOs(kFnFlush);
  if (uint32_t e = IsamOsFileApi().Flush(file.Handle)) return FailOs(e, kHandleOnly);
  return true;
}

bool OsTruncate(const IsamFileRec& file, uint64_t size) {
  BeginOs(kFnWrite);  // a write of no bytes cuts the file at the position
  file.Position = -1;
  if (uint32_t e = IsamOsFileApi().Truncate(file.Handle, size)) return FailOs(e, kHandleOnly);
  return true;
}

bool OsExists(const std::string& name) {
  BeginOs(kFnExists);
  // Any error means "does not exist". It is recorded as the OS error, but `Fail` is not called, so
  // `Ok` stays 1.
  if (uint32_t e = IsamOsFileApi().Attributes(name)) {
    RecordOsError(e);
    return false;
  }
  return true;
}

bool OsCopy(const std::string& from, const std::string& to, bool deleteSource) {
  // Any copy failure is reported as a short write, with no OS error or function recorded; the
  // source is deleted only after the copy succeeded.
  if (IsamOsFileApi().Copy(from, to) != 0) {
    Fail(kIsamShortWrite);
    return false;
  }
  return !deleteSource || OsDelete(from);
}

namespace {
// A positioned transfer reports as the seek and the read or write it stands for: the
// function code and error of whichever part failed, the transfer's code on success.
bool FailPositioned(uint32_t osError, bool seekFailed, uint16_t transfer) {
  BeginOs(seekFailed ? kFnSeek : transfer);
  return FailOs(osError, kHandleOnly);
}
}  // namespace

bool ReadAt(const IsamFileRec& file, uint64_t position, void* buffer, uint32_t count) {
  // When the position already stands at `position`, a plain read follows on without a seek. A
  // position of -1 never matches, because the requested position is unsigned.
  if (file.Position == int64_t(position)) return OsReadExact(file, buffer, count);
  // The positioned call leaves the OS position unknown, so the next transfer takes this path too.
  file.Position = -1;
  uint32_t done = 0;
  bool seekFailed = false;
  if (uint32_t e = IsamOsFileApi().ReadAt(file.Handle, position, buffer, count, done, seekFailed))
    return FailPositioned(e, seekFailed, kFnRead);
  // Reached only on success: it names the read as the last function, unless an earlier OS failure
  // is already recorded.
  BeginOs(kFnRead);
  if (done < count) Fail(kIsamShortRead);
  return IsamStatus.Ok;
}

bool WriteAt(const IsamFileRec& file, uint64_t position, const void* data, uint32_t count) {
  // The before-image is taken before any byte is written: if the journal step fails, the file is
  // left untouched.
  if (!JournalBeforeWrite(file, position, count)) return false;
  if (file.Position == int64_t(position)) return OsWrite(file, data, count);
  file.Position = -1;
  uint32_t done = 0;
  bool seekFailed = false;
  if (uint32_t e = IsamOsFileApi().WriteAt(file.Handle, position, data, count, done, seekFailed))
    return FailPositioned(e, seekFailed, kFnWrite);
  BeginOs(kFnWrite);
  if (done < count) {
    Fail(kIsamShortWrite);
    return false;
  }
  return true;
}

// Goes through `WriteAt`, so the zeros are journalled like any other write; a count of 0 writes
// nothing.
bool ExtendWithZeros(const IsamFileRec& file, uint64_t position, uint32_t count) {
  const std::vector<uint8_t> zeros(count, 0);
  return WriteAt(file, position, zeros.data(), count);
}

bool GrowWithZeros(const IsamFileRec& file, uint64_t position, uint32_t count) {
  uint64_t size = 0;
  if (!OsSize(file, size)) return false;
  // A range that starts inside the file overwrites existing bytes and goes through the journal. A
  // range at or past the end is only reserved, with no before-image. Example: with a size of 4096,
  // position 2048 writes zeros and position 4096 reserves.
  if (size > position) return ExtendWithZeros(file, position, count);
  file.Position = -1;
  bool seekFailed = false;
  if (uint32_t e = IsamOsFileApi().Reserve(file.Handle, position, count, seekFailed))
    return FailPositioned(e, seekFailed, kFnWrite);
  BeginOs(kFnWrite);
  return true;
}

void Delay(int32_t milliseconds) {
  // Zero or negative waits return at once.
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace engine_detail

// ---- status -----------------------------------------------------------------------------

void IsamClearStatus() { IsamStatus = IsamStatusRec{}; }
void IsamSaveStatus(IsamSavedStatus& saved) { saved = IsamStatus; }
void IsamRestoreStatus(const IsamSavedStatus& saved) { IsamStatus = saved; }

// Order matters: not-found codes are tested before the lock class. Example: `kIsamPathNotFound`
// gives 2, a code within `kIsamNotUndoneFirst`..`kIsamNotUndoneLast` gives 3, and an unlisted code
// gives 4.
int IsamErrorClass() {
  const int32_t e = IsamStatus.Error;
  if (e == 0) return 0;
  if (e == kIsamFileNotFound || IsamNotFoundCode(e) || e == kIsamCannotSetAside) return 1;
  static constexpr int32_t kLockClass[] = {kIsamPathNotFound,      kIsamReadOnly,
                                           kIsamNetOpenRefused,    kIsamScanReadFailed,
                                           kIsamReadOnlyOsFailure, kIsamMoveAsideFailed};
  if (std::find(std::begin(kLockClass), std::end(kLockClass), e) != std::end(kLockClass) ||
      std::find(std::begin(kIsamNetLockCodes), std::end(kIsamNetLockCodes), e) !=
          std::end(kIsamNetLockCodes))
    return 2;
  if (e >= kIsamNotUndoneFirst && e <= kIsamNotUndoneLast) return 3;
  return 4;
}

bool IsamLockConflict() {
  // Reads the first OS error kept since the clear, so a conflict still counts when later failures
  // followed it.
  return !IsamStatus.Ok && (IsamStatus.OsError == platform::kErrorSharingViolation ||
                            IsamStatus.OsError == kOsLockViolation);
}

// ---- engine life --------------------------------------------------------------------------

namespace {
void CloseAllOpen() {
  int32_t firstError = 0;
  // The loop walks a copy, so it is unaffected if a close changes `OpenList`.
  const std::vector<IsamFileBlock*> open = Engine().OpenList;
  for (IsamFileBlock* fb : open) {
    IsamFileBlockPtr p = fb;
    BTCloseFileBlock(p);
    // Each close clears the status on entry, so the first error is kept here and restored after
    // the loop.
    if (!IsamStatus.Ok && firstError == 0) firstError = IsamStatus.Error;
  }
  IsamClearStatus();
  if (firstError != 0) Fail(firstError);
}

// Runs at process exit; any error from the closes is discarded.
void ExitProcedure() {
  if (Engine().Initialised) {
    CloseAllOpen();
    IsamClearStatus();
  }
}
}  // namespace

void IsamUnitInit() {
  static bool chained = false;
  Engine().Initialised = false;  // made here, before the exit procedure is registered
  // Registered only once however often the unit is initialised. Because `Engine()` was first
  // called above, the C++ atexit ordering destroys `EngineState` only after `ExitProcedure` has
  // run.
  if (!chained) {
    chained = true;
    std::atexit(ExitProcedure);
  }
}

// The first argument is not used. Fewer than 8 page buffers are refused. `Initialised` is set only
// after the pool exists, so a failed init can be retried.
void IsamInit(int32_t, int32_t pageBuffers) {
  IsamClearStatus();
  if (Engine().Initialised) {
    Fail(kIsamAlreadyInitialised);
    return;
  }
  if (pageBuffers < 8) {
    Fail(kIsamTooFewPageBuffers);
    return;
  }
  Engine().OpenList.clear();
  if (!PoolCreate(pageBuffers)) {
    Fail(kIsamNoPageBuffers);
    return;
  }
  Engine().Initialised = true;
}

void IsamExit() {
  IsamClearStatus();
  if (!Engine().Initialised) {
    Fail(kIsamNotInitialised);
    return;
  }
  CloseAllOpen();
  // If a fileblock could not be closed, the engine stays initialised and keeps its pool for it,
  // and the status reports the first close error.
  if (Engine().OpenList.empty()) {
    Engine().Initialised = false;
    PoolDestroy();
  }
}

// Returns true even when `IsamEnter` failed; the failure, such as not initialised, shows only in
// `IsamStatus`.
bool IsamNetInit() {
  IsamEnter(NoFileBlock(), 0);
  IsamLeave(NoFileBlock());
  return true;
}

bool IsamNetActive() { return false; }

void IsamSetOsFileApi(OsFileApi* api) { engine_detail::gOsApi = api; }

OsFileApi& IsamOsFileApi() {
  return engine_detail::gOsApi ? *engine_detail::gOsApi : engine_detail::Engine().RealLayer;
}

// A dot counts only after the last slash or backslash. Examples: "a.dat" with "ix" gives "a.ix";
// "dir.v/file" gives "dir.v/file.ix"; "name." gives "name.ix".
std::string ForceExtension(const std::string& name, const std::string& extension) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("\\/");
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || slash < dot);
  if (hasExtension) return name.substr(0, dot + 1) + extension;
  return name + "." + extension;
}

// ---- the real OS layer ------------------------------------------------------------------

namespace {
// A failed call never reports 0, which callers read as success: the fallback stands in when the
// platform kept no error.
uint32_t LastErrorOr(uint32_t fallback) {
  const uint32_t e = platform::GetLastError();
  return e ? e : fallback;
}
}  // namespace

uint32_t RealOsFiles::Create(const std::string& name, int32_t& handle) {
  handle = platform::FileCreate(name);
  return handle < 0 ? LastErrorOr(platform::kErrorAccessDenied) : 0;
}

uint32_t RealOsFiles::Open(const std::string& name, bool readOnly, bool shared, int32_t& handle) {
  handle = platform::FileOpen(name,
                              readOnly ? platform::FileAccess::ReadOnly : platform::FileAccess::ReadWrite,
                              shared ? platform::FileShare::Shared : platform::FileShare::Exclusive);
  return handle < 0 ? LastErrorOr(platform::kErrorFileNotFound) : 0;
}

uint32_t RealOsFiles::Close(int32_t handle) {
  return platform::FileClose(handle) ? 0 : LastErrorOr(platform::kErrorInvalidHandle);
}

uint32_t RealOsFiles::Delete(const std::string& name) {
  return platform::FileDelete(name) ? 0 : LastErrorOr(platform::kErrorFileNotFound);
}

uint32_t RealOsFiles::Rename(const std::string& from, const std::string& to) {
  return platform::FileMove(from, to) ? 0 : LastErrorOr(platform::kErrorAccessDenied);
}

uint32_t RealOsFiles::Seek(int32_t handle, uint64_t position) {
  return platform::FileSeek(handle, static_cast<int64_t>(position), platform::SeekOrigin::Begin,
                            nullptr)
             ? 0
             : LastErrorOr(platform::kErrorInvalidHandle);
}

// The base layer gives no hint; the real layer's advice is a hint whose result is not checked.
void OsFileApi::WillNeed(int32_t, uint64_t, uint32_t) {}

void RealOsFiles::WillNeed(int32_t handle, uint64_t position, uint32_t count) {
  ::posix_fadvise(handle, static_cast<off_t>(position), static_cast<off_t>(count),
                  POSIX_FADV_WILLNEED);
}

// Maps only a bad descriptor exactly; every other truncate failure is reported as a write fault.
uint32_t OsFileApi::Truncate(int32_t handle, uint64_t size) {
  if (::ftruncate(handle, static_cast<off_t>(size)) == 0) return 0;
  return errno == EBADF ? platform::kErrorInvalidHandle : platform::kErrorWriteFault;
}

// Goes through the virtual `WriteAt`, so an injected layer's failures apply; bytes not written
// count as a full disk.
uint32_t OsFileApi::Reserve(int32_t handle, uint64_t position, uint32_t count, bool& seekFailed) {
  const std::vector<uint8_t> zeros(count, 0);
  uint32_t done = 0;
  if (uint32_t e = WriteAt(handle, position, zeros.data(), count, done, seekFailed)) return e;
  return done < count ? platform::kErrorDiskFull : 0;
}

uint32_t RealOsFiles::Reserve(int32_t handle, uint64_t position, uint32_t count, bool& seekFailed) {
  seekFailed = false;
  // Mode 0 allocates the range and extends the file size when it ends past the old end.
  if (::fallocate(handle, 0, static_cast<off_t>(position), static_cast<off_t>(count)) == 0) return 0;
  // A file system that cannot reserve gets the zeros written.
  if (errno == EOPNOTSUPP || errno == ENOSYS) return OsFileApi::Reserve(handle, position, count, seekFailed);
  if (errno == EBADF) return platform::kErrorInvalidHandle;
  return platform::WindowsErrorFromErrno(errno);
}

uint32_t OsFileApi::ReadAt(int32_t handle, uint64_t position, void* buffer, uint32_t count,
                          uint32_t& done, bool& seekFailed) {
  done = 0;
  // Stays true until the seek succeeds, so an error from `Seek` is attributed to the seek and not
  // to the transfer.
  seekFailed = true;
  if (uint32_t e = Seek(handle, position)) return e;
  seekFailed = false;
  return Read(handle, buffer, count, done);
}

uint32_t OsFileApi::WriteAt(int32_t handle, uint64_t position, const void* data, uint32_t count,
                           uint32_t& done, bool& seekFailed) {
  done = 0;
  seekFailed = true;
  if (uint32_t e = Seek(handle, position)) return e;
  seekFailed = false;
  return Write(handle, data, count, done);
}

namespace {
// A bad handle or position fails the seek that a positioned call stands for.
bool IsSeekFailure(uint32_t error) {
  return error == platform::kErrorInvalidHandle || error == platform::kErrorNegativeSeek;
}
}  // namespace

// The real layer reads at a position in one call, so whether the seek part failed is inferred from
// the error code alone.
uint32_t RealOsFiles::ReadAt(int32_t handle, uint64_t position, void* buffer, uint32_t count,
                             uint32_t& done, bool& seekFailed) {
  size_t n = 0;
  const bool ok = platform::FileReadAt(handle, static_cast<int64_t>(position), buffer, count, &n);
  done = static_cast<uint32_t>(n);
  if (ok) return 0;
  const uint32_t e = LastErrorOr(platform::kErrorReadFault);
  seekFailed = IsSeekFailure(e);
  return e;
}

// Writes at a position in one call like `ReadAt`, so whether the seek part failed is inferred from
// the error code.
uint32_t RealOsFiles::WriteAt(int32_t handle, uint64_t position, const void* data, uint32_t count,
                              uint32_t& done, bool& seekFailed) {
  size_t n = 0;
  const bool ok = platform::FileWriteAt(handle, static_cast<int64_t>(position), data, count, &n);
  done = static_cast<uint32_t>(n);
  if (ok) return 0;
  const uint32_t e = LastErrorOr(platform::kErrorWriteFault);
  seekFailed = IsSeekFailure(e);
  return e;
}

uint32_t RealOsFiles::Size(int32_t handle, uint64_t& size) {
  const int64_t s = platform::FileSize(handle);
  // A negative size is the platform's failure signal.
  if (s < 0) return LastErrorOr(platform::kErrorInvalidHandle);
  size = static_cast<uint64_t>(s);
  return 0;
}

uint32_t RealOsFiles::Read(int32_t handle, void* buffer, uint32_t count, uint32_t& done) {
  size_t n = 0;
  const bool ok = platform::FileRead(handle, buffer, count, &n);
  done = static_cast<uint32_t>(n);
  return ok ? 0 : LastErrorOr(platform::kErrorReadFault);
}

uint32_t RealOsFiles::Write(int32_t handle, const void* data, uint32_t count, uint32_t& done) {
  size_t n = 0;
  const bool ok = platform::FileWrite(handle, data, count, &n);
  done = static_cast<uint32_t>(n);
  return ok ? 0 : LastErrorOr(platform::kErrorWriteFault);
}

uint32_t RealOsFiles::Flush(int32_t handle) {
  return platform::FileFlush(handle) ? 0 : LastErrorOr(platform::kErrorInvalidHandle);
}

uint32_t RealOsFiles::Attributes(const std::string& name) {
  // The invalid-attributes value is the platform's failure signal; a name with readable attributes
  // counts as existing.
  return platform::FileGetAttributes(name) == platform::kInvalidFileAttributes
             ? LastErrorOr(platform::kErrorFileNotFound)
             : 0;
}

uint32_t RealOsFiles::Copy(const std::string& from, const std::string& to) {
  return platform::FileCopy(from, to) ? 0 : LastErrorOr(platform::kErrorFileExists);
}

}  // namespace storage
