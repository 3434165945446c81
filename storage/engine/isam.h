// The record-file engine: fileblocks of fixed-length records in a data file, up to 100
// B-tree indexes over them in one index file, and variable-length records chained over
// several slots.
//
// The engine raises no exceptions. Every public call clears `IsamStatus` on entry and
// leaves it behind: `Ok` is 1 after success; after a failure `Ok` is 0, `Error` holds
// the engine error code and, when the operating system failed, `OsError` / `OsFunction`
// name the first OS failure since the status was cleared.
//
// File layouts (all numbers little-endian):
//
// Data file, slots of the record length L (L >= 21); slot R starts at byte R*L.
//   slot 0, the header (rest of the slot zero):
//     0  int32  first free slot, -1 when the chain is empty
//     4  int32  number of free slots
//     8  int32  highest slot ever allocated
//     12 int32  record length L
//     16 int32  number of keys (low byte; the other bytes 0)
//     20 uint8  state: 0 after a clean close, 1 while changes may be unwritten
//     24 uint32 generation, in a slot of at least 28 bytes (else none): how many sessions
//               changed the file, counted at the first change of each and written back
//               with the index's copy (below); 0 in a file no session changed since
//   a record in use begins with four zero bytes; a free slot holds the next free slot
//   (-1 at the end) in its first four bytes and zeros after them.
//   the file holds exactly the slots 0..highest slot: an open refuses a file whose size
//   disagrees with its header (10010), as the index rebuild does (10215).
//
// Index file, blocks of B bytes (B = sum of the keys' page sizes P(k) = 6 + 62*(KL+9));
//   key k owns bytes O(k)..O(k)+P(k)-1 of every block (O(k) = P(1)+...+P(k-1)); its page
//   p lives at p*B + O(k). Block 0 holds the key headers, 28 bytes at O(k):
//     0 int32 first free page (-1 none)   4 int32 free pages   8 int32 highest page
//     12 int32 page size P   16 int32 root page (0 empty)   20 uint8 duplicates allowed
//     21 uint8 0   22 int32 entries   26 uint16 items per page (62; 0 is read as 62)
//   then, after key 1's header, 28 uint32: the data file's generation at the write-back
//   that wrote this index. Both copies go out at every write-back of a changed
//   fileblock, the data header's last: an index whose copy differs from its data file's
//   was written with another state of that file (a copy put back from an earlier time).
//   page: 0 uint16 item count n (1..62), 2 int32 leftmost child (0 in a leaf), then n
//   items of KL+9 bytes: int32 reference, int32 right child, uint8 key length, KL key
//   bytes (unused key bytes and the rest of the slot zero).
//
// Variable-length records over section size S = L:
//   first section: bytes 0..S-7 data, S-6 uint16 bytes used, S-4 int32 next section (0)
//   continuation:  byte 0 = 1, bytes 1..S-7 data, S-6 uint16 used, S-4 int32 next (0)
//
// Journal file (journal mode only; its layout and protocol are in journal.cpp): one zero
// byte, then the before-images of what the running change overwrites. A fileblock opened
// in journal mode writes back every change before the call returns, and a failed change
// is undone from the images; a journal left by a crash is replayed at the next open.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "storage/engine/isam_errors.h"

namespace storage {

class OsFileApi;

// ---- status -------------------------------------------------------------------------

struct IsamStatusRec {
  uint8_t Ok = 1;
  int32_t Error = 0;
  uint16_t OsError = 0;
  uint16_t OsFunction = 0;
};

// The engine-wide status of the last call.
extern IsamStatusRec IsamStatus;

// A saved copy of the status: Ok, Error, OsError, OsFunction in this order.
using IsamSavedStatus = IsamStatusRec;

void IsamClearStatus();
void IsamSaveStatus(IsamSavedStatus& saved);
void IsamRestoreStatus(const IsamSavedStatus& saved);
// 0 no error, 1 not found / end, 2 lock and access, 3 failed undo, 4 everything else.
int IsamErrorClass();
// True only when the last failure was a real conflict with another holder of the file
// (sharing or lock violation): the one case a retry can cure.
bool IsamLockConflict();

// ---- engine life --------------------------------------------------------------------

void IsamUnitInit();
void IsamInit(int32_t ignored, int32_t pageBuffers);
void IsamExit();
bool IsamNetInit();
bool IsamNetActive();

// Replaces the OS file layer (tests inject failures with it); null restores the real one.
void IsamSetOsFileApi(OsFileApi* api);
OsFileApi& IsamOsFileApi();

// ---- fileblocks ---------------------------------------------------------------------

inline constexpr int kIsamMaxKeys = 100;
inline constexpr int kIsamMaxKeyLength = 100;
inline constexpr int kIsamItemsPerPage = 62;
inline constexpr int32_t kIsamSignature = 0x11195851;

struct IsamFileRec {
  int32_t Handle = -1;
  std::string Name;
  // Where the OS file position stands after the engine's last call (-1: unknown), so a
  // read or write that follows on needs no seek.
  mutable int64_t Position = -1;
};

struct IsamKeyDesc {
  int32_t KeysStored = 0;
  int32_t FirstFree = -1;
  int32_t FreeSlots = 0;
  int32_t HighestSlot = 0;
  int32_t SlotSize = 0;
  int32_t RootPage = 0;
  uint16_t ItemsPerPage = kIsamItemsPerPage;
  uint8_t AllowDups = 0;
  uint8_t HeaderDirty = 0;
  uint8_t HeaderWritten = 0;
  uint8_t SlotFromFreeChain = 0;
  uint8_t PositionRefindable = 1;
  uint8_t PositionValid = 0;
  uint8_t KeyLength = 0;
  int32_t PageOffset = 0;
  struct PathLevel {
    int32_t Page = 0;
    uint8_t Item = 0;
  };
  std::array<PathLevel, 8> Path{};
  uint8_t PathDepth = 0;
  // A walk over every entry from the start (+1) or the end (-1) after BTClearKey: the
  // entries it met so far, -1 when the position was set otherwise or the index changed.
  int32_t WalkMet = -1;
  int8_t WalkDirection = 0;
};

using IsamRecordHook = void (*)(void* buffer, int32_t length, int mode, void* argument);

struct IsamFileBlock {
  int32_t Signature = 0;
  IsamFileRec DataFile, IndexFile, JournalFile;
  uint8_t NumberOfKeys = 0;
  int32_t IndexBlockSize = 0;
  int32_t IndexBlocks = 0;
  IsamKeyDesc* Keys = nullptr;  // NumberOfKeys + 1 entries; 0 is the data file
  uint8_t Modified = 0;
  uint8_t ReadOnly = 0;
  uint8_t JournalMode = 0;
  int32_t LockWord = 0;
  IsamRecordHook Hook = nullptr;
  void* HookArgument = nullptr;
  uint8_t KeepHook = 0;
  // A structure found damaged while open: the close leaves the state "in use" so the
  // next open reports the defect and the fileblock gets rebuilt.
  uint8_t Defective = 0;
  // Journal mode: a failed change could not be undone. The journal keeps it for the next
  // open to undo, so this session changes and writes nothing more.
  uint8_t JournalPending = 0;
  // A failed change gave back all it took (a record add whose slots could not be
  // written): the file stands as before it, so the failure leaves no defect behind.
  uint8_t ChangeUndone = 0;
  uint32_t Serial = 0;  // tells fileblocks apart in the page pool
  // The generation (layout above) this session writes back, bumped by the first change of
  // a record slot since the open or the last write-back (DataChanged).
  uint32_t Generation = 0;
  uint8_t DataChanged = 0;
  // The index file's copy of the generation differed from the data file's at the open.
  uint8_t IndexGenerationDiffers = 0;
  // The data slots this session took from the free chain and has not freed again: a
  // chain that leads to one of them loops, and the slot is not handed out twice.
  std::unordered_set<int32_t> TakenFromFreeChain;
  // Data slots that a variable record no longer uses (the old continuations of a record
  // rewritten, those of a record deleted), given to the free chain only after the data
  // file's next sync: until then a power cut may still show the record as it was, with
  // these slots as its chain (see varrec.cpp). Not in journal mode.
  std::vector<int32_t> SlotsToFree;
  // Data slots that left `SlotsToFree` for the free chain at the data file's last sync:
  // their free images are written but not synced, so a cut may still show the
  // continuations they held. An add that would chain a record into one syncs first.
  std::unordered_set<int32_t> FreedSinceSync;
  // A batch of rewrites is running (BTBeginBatch): the first sections it holds back, each
  // with the continuations its record's old version used.
  struct HeldSection {
    int32_t Ref = 0;
    std::vector<uint8_t> Image;
    std::vector<int32_t> OldSlots;
  };
  uint8_t Batching = 0;
  std::vector<HeldSection> HeldSections;
  std::chrono::steady_clock::time_point HeldSince;  // when the first of them was held
};

using IsamFileBlockPtr = IsamFileBlock*;

struct IsamKeyDescr {
  uint8_t KeyL = 0;
  bool AllowDupK = false;
};
using IsamKeyDescrArr = std::array<IsamKeyDescr, kIsamMaxKeys>;

// "DATA;INDEX" names the two files apart; a plain name serves both.
std::string ForceExtension(const std::string& name, const std::string& extension);

void BTCreateFileBlock(const std::string& name, int32_t recordLength, int16_t numberOfKeys,
                       const IsamKeyDescrArr& keys);
void BTOpenFileBlock(IsamFileBlockPtr& fileBlock, const std::string& name, bool readOnly,
                     bool allReadOnly, bool journalMode, bool shared);
void BTCloseFileBlock(IsamFileBlockPtr& fileBlock);
// Writes back everything the fileblock holds changed (pages, key headers, the data header
// with state 0) and syncs both files, as a close does, but keeps it open with its pages in
// the pool; the next change marks the data file "in use" again. Nothing to do for a
// read-only fileblock or one in journal mode (its changes are written as they are made).
void BTFlushFileBlock(IsamFileBlockPtr fileBlock);
// Lets go of an open fileblock whose close failed, writing nothing more: its files are
// closed, its pages dropped, it leaves the open list and the variable becomes null. A
// data file the session had marked "in use" stays so, and its next open reports 10010
// (rebuild). The status of the failed close is left as it was.
void BTAbandonFileBlock(IsamFileBlockPtr& fileBlock);
// Marks an open fileblock defective for damage its user found in what it read (an index
// entry that leads to the record of another key): the close leaves its files "in use", so
// that the next open reports 10010 (rebuild). Nothing is written now.
void BTMarkDefective(IsamFileBlockPtr fileBlock);
void BTDeleteFileBlock(const std::string& name);
bool BTIsOpen(IsamFileBlockPtr fileBlock);
// The number of index keys the open fileblock was made with (0 when it is not one).
int BTNumberOfKeys(IsamFileBlockPtr fileBlock);

void BTLockFileBlock(IsamFileBlockPtr fileBlock);
void BTUnlockFileBlock(IsamFileBlockPtr fileBlock);
void BTLockRec(IsamFileBlockPtr fileBlock, int32_t ref);
void BTUnlockRec(IsamFileBlockPtr fileBlock, int32_t ref);
void BTUnlockAllRecs(IsamFileBlockPtr fileBlock);
void BTReadLockFileBlock(IsamFileBlockPtr fileBlock);
bool BTIsLockedFileBlock(IsamFileBlockPtr fileBlock);
bool BTIsLockedRec(IsamFileBlockPtr fileBlock, int32_t ref);

// ---- records ------------------------------------------------------------------------

void BTAddRec(IsamFileBlockPtr fileBlock, int32_t& ref, const void* buffer);
void BTPutRec(IsamFileBlockPtr fileBlock, int32_t ref, const void* buffer, bool isolated = false);
void BTGetRec(IsamFileBlockPtr fileBlock, int32_t ref, void* buffer, bool isolated = false);
void BTDeleteRec(IsamFileBlockPtr fileBlock, int32_t ref);
int32_t BTSlotCount(IsamFileBlockPtr fileBlock);
int32_t BTRecordsInUse(IsamFileBlockPtr fileBlock);
int32_t BTRecordLength(IsamFileBlockPtr fileBlock);

// A hint that the records at `refs` will be read soon: the OS may start reading their
// slots, all at once (the slot and the three below it, where a variable-length record's
// continuations usually lie). It reads, changes and reports nothing.
void BTPrefetchRecs(IsamFileBlockPtr fileBlock, const int32_t* refs, int count);

void BTScanUsedRec(IsamFileBlockPtr fileBlock, int32_t& ref, int direction);
void BTNextUsedRec(IsamFileBlockPtr fileBlock, int32_t& ref);
void BTPrevUsedRec(IsamFileBlockPtr fileBlock, int32_t& ref);

void BTRefToScale(IsamFileBlockPtr fileBlock, uint16_t& position, uint16_t scale, int32_t ref);
void BTScaleToRef(IsamFileBlockPtr fileBlock, uint16_t position, uint16_t scale, int32_t& ref);

// ---- indexes ------------------------------------------------------------------------

void BTAddKey(IsamFileBlockPtr fileBlock, int keyNr, int32_t ref, const std::string& key);
void BTDeleteKey(IsamFileBlockPtr fileBlock, int keyNr, int32_t ref, const std::string& key);
void BTFindKey(IsamFileBlockPtr fileBlock, int keyNr, int32_t& ref, const std::string& key);
void BTSearchKey(IsamFileBlockPtr fileBlock, int keyNr, int32_t& ref, std::string& key);
void BTLocateKey(IsamFileBlockPtr fileBlock, int keyNr, int32_t& ref, int32_t step,
                 std::string& key);
void BTClearKey(IsamFileBlockPtr fileBlock, int keyNr);
void BTNextKey(IsamFileBlockPtr fileBlock, int keyNr, int32_t& ref, std::string& key);
void BTPrevKey(IsamFileBlockPtr fileBlock, int keyNr, int32_t& ref, std::string& key);
int32_t BTUsedKeys(IsamFileBlockPtr fileBlock, int keyNr);
void BTEmptyIndex(IsamFileBlockPtr fileBlock, int keyNr);
void BTKeyToScale(IsamFileBlockPtr fileBlock, int keyNr, uint16_t& position, int32_t ref,
                  const std::string& key, uint16_t scale);
void BTScaleToKey(IsamFileBlockPtr fileBlock, int keyNr, uint16_t position, int32_t& ref,
                  std::string& key, uint16_t scale);

// The bytes of a data file's header, at the start of its first slot.
inline constexpr size_t kBTDataHeaderSize = 21;

// Whether `bytes` (the first `size` bytes of a file, at least the 21 of a header, at most
// its first slot) begin as the engine writes every data file: a slot size that holds the
// header, the key count in the low byte of its field, the state 0 or 1, and zeros after
// the header but for its generation. A file of another program (an archive, a text, a
// file of zeros) under a data file's name does not.
bool BTIsDataHeader(const uint8_t* bytes, size_t size);

// Checks that the head of the data file's free chain is a free slot (a record in use holds
// 0 where a free slot holds its link): one read, whatever the chain's length. Fails with
// 10010 and marks the fileblock defective when it is not. The rest of the chain is checked
// as adds take its slots, in the link each add reads anyway: the next slot must lie
// within the highest slot, hold a link (not 0, a record in use), and be none of the
// slots the session took from the chain and still holds; the chain may run no longer
// than the header's count of free slots. Else the add that would take a slot twice fails
// with 10170 and takes nothing, and the fileblock is marked defective (a loop or a record
// in the chain would have adds write a record over another).
void BTCheckFreeChainHead(IsamFileBlockPtr fileBlock);
// Whether the index file of the open fileblock was written back with the data file as it
// is: false when their generations (layout above) differed at the open, as when an index
// file of an earlier time was put back beside a data file changed since (the recipes
// added since, or freed, would be missing from it or listed where others now stand).
bool BTIndexMatchesData(IsamFileBlockPtr fileBlock);
// The entries the key headers of the closed fileblock `name` count, for keys 1..`keys`,
// read without opening it (it may be damaged): fewer when the index file ends or a header
// names a page size no key has.
std::vector<int32_t> BTStoredKeyCounts(const std::string& name, int keys);
// The record references the index of the closed fileblock `name` (keys 1..`keys`) lists,
// sorted, each once: its pages walked from each key's root, so the pages count, not the
// headers' entry counts, which a process that died can leave stale. With more than one
// key a reference counts when two keys list it (one damaged key's strays do not); a key
// whose walk meets damage is passed over. None when no key could be walked.
std::optional<std::vector<int32_t>> BTListedReferences(const std::string& name, int keys);
// Checks what the tree of key `keyNr` shows near its root, without a walk: the root is a
// leaf exactly when it holds every entry the header counts; the leftmost and rightmost
// paths are as deep; in a tree of two levels every leaf lies between the root's items
// around it, and the root's and the leaves' items add up to the header's count. Fails
// with 10010 and marks the fileblock defective when it is not so. (Deeper damage is found
// by the walks: an entry out of order, or a walk over every entry that meets another
// number than the count.)
void BTCheckIndexShape(IsamFileBlockPtr fileBlock, int keyNr);

// ---- variable-length records -------------------------------------------------------

inline constexpr uint32_t kIsamMaxVariableRead = 65520;

bool BTSetVariableRecBuffer(IsamFileBlockPtr fileBlock);
bool BTEnsureVariableRecBuffer(uint16_t size);
void BTFreeVariableRecBuffer();
void BTAddVariableRec(IsamFileBlockPtr fileBlock, int32_t& ref, const void* data, uint16_t length);
void BTPutVariableRec(IsamFileBlockPtr fileBlock, int32_t ref, const void* data, uint16_t length);
void BTDeleteVariableRec(IsamFileBlockPtr fileBlock, int32_t ref);
// A batch gathers the syncs of many rewrites (a command that rewrites every record):
// between BTBeginBatch and BTEndBatch, BTPutVariableRec writes a record's new
// continuations but holds its first section back in memory, where reads find it. Once at
// least kIsamBatchRecords records are held for at least kIsamBatchMilliseconds (so that
// a disk's slow syncs take a small share of the time), or kIsamBatchMostRecords are held,
// at BTEndBatch, and before a call that changes or reads one of them by slot, a flush or
// a close, the data file is synced once and the held first sections are written: a cut
// leaves each record old or new, as without a batch. A failure to write them is the
// status of the call that sent them, and marks the fileblock defective (its keys may name
// the new versions). Nothing in journal mode.
inline constexpr int kIsamBatchRecords = 64;
inline constexpr int kIsamBatchMilliseconds = 100;
inline constexpr int kIsamBatchMostRecords = 1024;
void BTBeginBatch(IsamFileBlockPtr fileBlock);
void BTEndBatch(IsamFileBlockPtr fileBlock);
// Reads at most min(65,520, destinationSize) bytes; `length` gets the count read.
void BTGetVariableRec(IsamFileBlockPtr fileBlock, int32_t ref, void* destination,
                      uint32_t destinationSize, uint16_t& length);
// The same with the caller's `length` (its buffer size) as the limit.
void BTGetVariableRecPart(IsamFileBlockPtr fileBlock, int32_t ref, void* destination,
                          uint16_t& length);

}  // namespace storage
