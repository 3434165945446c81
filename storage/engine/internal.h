// Engine internals shared by its source files: the call frame, the OS layer with its
// error mapping, slot allocation, the page pool and the in-memory page.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "storage/engine/isam.h"
#include "storage/engine/osfiles.h"

namespace storage::engine_detail {

// ---- engine-wide state ----------------------------------------------------------------

// Everything the exit procedure may touch lives here. The state is made by IsamUnitInit
// before it registers the exit procedure, so it is destroyed only after that procedure
// has run; a function-local static made later would be gone by then.
struct EngineState {
  bool Initialised = false;
  std::vector<IsamFileBlock*> OpenList;  // in the order of opening
  uint32_t NextSerial = 1;
  RealOsFiles RealLayer;                 // the OS layer when no test layer is set
  std::vector<uint8_t> PageImage;        // one index page on its way to or from the disk
  std::vector<uint8_t> SectionBuffer;    // the variable-length record buffer
};
EngineState& Engine();

// ---- call frame ---------------------------------------------------------------------

inline constexpr uint16_t kCheckWrites = 0x800;
inline constexpr uint16_t kCheckKey = 0x400;
inline constexpr uint16_t kCheckReads = 0x200;
inline constexpr uint16_t kCheckChanges = 0x100;

// Stands for "no fileblock" in calls that need none (open, create, delete).
inline IsamFileBlock* NoFileBlock() { return reinterpret_cast<IsamFileBlock*>(intptr_t(-1)); }

// Clears the status and runs the entry checks; true when the call may go on.
bool IsamEnter(IsamFileBlock* fb, uint16_t checks);
void IsamLeave(IsamFileBlock* fb);
// Leaves a changing call. An OS failure in the middle of a change may leave the files
// half changed, so the fileblock is kept marked unclean for the next open.
void IsamLeaveChange(IsamFileBlock* fb);

// Records a failure; the first failure since the status was cleared wins.
void Fail(int32_t error);
// Replaces the error of a failure already recorded (the engine's documented translations).
void ReplaceError(int32_t error);

// ---- OS layer (each returns IsamStatus.Ok) --------------------------------------------

bool OsCreate(IsamFileRec& file);
bool OsOpen(IsamFileRec& file, bool readOnly, bool shared);
bool OsClose(IsamFileRec& file);
bool OsDelete(const std::string& name);
bool OsRename(const std::string& from, const std::string& to);
bool OsSeek(const IsamFileRec& file, uint64_t position);
bool OsSize(const IsamFileRec& file, uint64_t& size);
bool OsRead(const IsamFileRec& file, void* buffer, uint32_t count, uint32_t& done);
bool OsReadExact(const IsamFileRec& file, void* buffer, uint32_t count);
bool OsWrite(const IsamFileRec& file, const void* data, uint32_t count);
bool OsFlush(const IsamFileRec& file);
bool OsTruncate(const IsamFileRec& file, uint64_t size);
bool OsExists(const std::string& name);
bool OsCopy(const std::string& from, const std::string& to, bool deleteSource);
bool ReadAt(const IsamFileRec& file, uint64_t position, void* buffer, uint32_t count);
bool WriteAt(const IsamFileRec& file, uint64_t position, const void* data, uint32_t count);
bool ExtendWithZeros(const IsamFileRec& file, uint64_t position, uint32_t count);
// The same for a file that ends at or before `position`: it is lengthened, the new bytes
// reading as zeros, without writing them but with their room reserved on the disk, so a
// full disk fails the call that grows the file (outside journal mode, which journals
// writes).
bool GrowWithZeros(const IsamFileRec& file, uint64_t position, uint32_t count);
void Delay(int32_t milliseconds);

// ---- little-endian fields -------------------------------------------------------------

inline int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void PutI32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
  p[2] = uint8_t(u >> 16);
  p[3] = uint8_t(u >> 24);
}
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// ---- fileblock internals -------------------------------------------------------------

inline constexpr int kDataHeaderSize = int(kBTDataHeaderSize);
inline constexpr int kKeyHeaderSize = 28;
// Where the generation stands (layouts in isam.h): in the data header when its slot
// holds it, and after key 1's header in the index file.
inline constexpr int kDataGenerationOffset = 24;
inline constexpr int kDataHeaderWithGeneration = kDataGenerationOffset + 4;
inline constexpr int kIndexGenerationOffset = kKeyHeaderSize;
inline constexpr int32_t kPathLevels = 8;

inline int32_t PageSizeFor(int keyLength, int itemsPerPage = kIsamItemsPerPage) {
  return 6 + itemsPerPage * (keyLength + 9);
}

// Byte position of slot `slot` of file part `keyNr` (0 = data file).
uint64_t SlotPosition(const IsamFileBlock* fb, int keyNr, int32_t slot);
const IsamFileRec& PartFile(const IsamFileBlock* fb, int keyNr);

// The parts of a fileblock name: "DATA;INDEX" names the two files apart, a plain name
// serves both.
struct NameParts {
  std::string data, index;
};
NameParts SplitName(const std::string& name);

// The file names of a fileblock name; the journal goes beside the data file.
struct FileNames {
  std::string data, index, journal;
};
FileNames NamesOf(const std::string& name);

// The free-chain fields of a data or key header agree with its highest slot.
bool FreeChainFieldsSound(int32_t firstFree, int32_t freeSlots, int32_t highest);
// A data file of `size` bytes holds exactly the header slot and slots 1..`highest` of
// `length` bytes: a highest slot that disagrees would hide records past it, or name
// slots the file lacks.
bool DataHeaderFitsSize(int32_t highest, int32_t length, uint64_t size);

// Cleanup steps that keep the status the caller will see.
void DeleteQuietly(const std::string& name);
void CloseQuietly(IsamFileRec& file);

// Creates the data file of a keyless fileblock `name` (a journal under its name is deleted
// first; an index stays, for its owner to replace) with its header in state 1, flushed,
// and keeps it open as a fileblock with changes under way: a process that dies before the
// fileblock is closed leaves a file the next open refuses with 10010. Runs inside a call
// frame.
bool CreateInUse(const std::string& name, int32_t recordLength, IsamFileBlockPtr& fileBlock);

// Closes a fileblock whose files must not open as clean afterwards: everything is written
// back but the data header keeps state 1, so the next open reports 10010.
void CloseLeavingInUse(IsamFileBlockPtr& fileBlock);
// Drops an open fileblock without writing anything (a close whose write-back failed
// leaves it open): its handles are closed, its pages forgotten, and the variable becomes
// null. A file already marked "in use" on disk stays so.
void AbandonFileBlock(IsamFileBlockPtr& fileBlock);

// First change of a session: the "in use" state reaches the disk before anything else.
bool MarkModified(IsamFileBlock* fb);
// A record slot of the data file is about to change: the first time since the open (or
// the last write-back), the session takes the next generation (layouts in isam.h).
void MarkDataChanged(IsamFileBlock* fb);
// A damaged structure was found: fail with `error` and keep the file marked unclean.
void MarkDefective(IsamFileBlock* fb, int32_t error = kIsamFileBlockDefective);

// The record hook every fileblock gets at open: it does nothing.
void NoRecordHook(void* buffer, int32_t length, int mode, void* argument);

bool AllocateSlot(IsamFileBlock* fb, int keyNr, int32_t& slot);
// Grows the index, where its free pages and blocks fall short, so that key `keyNr` can
// take `pages` new pages without the file growing again: a change that may need them
// finds a full disk before it touches a page.
bool ReserveIndexPages(IsamFileBlock* fb, int keyNr, int pages);
// A data slot taken from the free chain goes back to it (freed, or its add undone).
void ForgetTakenSlot(IsamFileBlock* fb, int32_t slot);
bool ReleaseSlot(IsamFileBlock* fb, int keyNr, int32_t slot);

// Record operations without the call frame.
bool AddRecord(IsamFileBlock* fb, int32_t& ref, const void* buffer);
bool PutRecord(IsamFileBlock* fb, int32_t ref, const void* buffer);
bool GetRecord(IsamFileBlock* fb, int32_t ref, void* buffer);
bool DeleteRecord(IsamFileBlock* fb, int32_t ref);

// ---- variable-length record sections -------------------------------------------------

// Byte 0 of a continuation section.
inline constexpr uint8_t kContinuationMarker = 1;

// Writes one section image of `slotSize` bytes: marker (continuations), `count` data
// bytes, zero tail, the count at slotSize - 6 and the next section's slot at slotSize - 4.
void BuildSection(uint32_t slotSize, uint8_t* out, bool continuation, const uint8_t* data,
                  uint32_t count, int32_t link);

// Hands raw data-file slots (the record hook applied) to a walk along a variable-length
// record's chain; null on failure, the status set. `ref` is in range. `wanted` is how many
// sections the walk may still read, a hint for how much to read at once. `Head` is asked
// for the record's first section, `Continuation` for the sections it links to.
class SlotSource {
 public:
  virtual ~SlotSource() = default;
  virtual const uint8_t* Head(int32_t ref, uint32_t wanted) = 0;
  virtual const uint8_t* Continuation(int32_t ref, uint32_t wanted) = 0;
};

// Reads the continuations of one chain. The sections of a record usually stand in
// neighbouring slots below the first one, so a few slots ending at the wanted one are
// read at once and the following links are served from them when they fall inside.
class ChainReader : public SlotSource {
 public:
  // `bytes` holds the slots last read; by default one buffer the engine's chain readers
  // share, as only one of them is alive at a time.
  explicit ChainReader(IsamFileBlock* fb);
  ChainReader(IsamFileBlock* fb, std::vector<uint8_t>& bytes);
  // A first section held in a running batch is served from memory.
  const uint8_t* Head(int32_t ref, uint32_t wanted) override;
  const uint8_t* Continuation(int32_t ref, uint32_t wanted) override { return Slot(ref, wanted); }

 private:
  const uint8_t* Slot(int32_t ref, uint32_t wanted);
  static constexpr uint32_t kBatchSlots = 4;
  IsamFileBlock* fb_;
  uint32_t slotSize_;
  int32_t low_ = 1, high_ = 0;
  std::vector<uint8_t>& bytes_;
};

// Syncs the data file, then gives the slots waiting in `SlotsToFree` to the free chain
// (their release reaches the disk at a later sync). False when the sync or a write failed.
bool SyncAndFreeWaitingSlots(IsamFileBlock* fb);
// Syncs the data file: the slots freed before it (FreedSinceSync) are free on the disk.
bool SyncDataFile(IsamFileBlock* fb);

// ---- batches of rewrites (batch.cpp) ----------------------------------------------------

// The first section of `ref` held in the running batch, null when there is none.
const uint8_t* HeldFirstSection(const IsamFileBlock* fb, int32_t ref);
// Holds the new first section of `ref` (S bytes, its continuations written), whose old
// version's continuations are `oldSlots`; the batch is sent when it is full.
bool HoldFirstSection(IsamFileBlock* fb, int32_t ref, const uint8_t* image, std::vector<int32_t> oldSlots);
// Syncs the data file and writes the held first sections; their old continuations then
// wait in `SlotsToFree`. False, the fileblock defective, when that failed.
bool SendHeldSections(IsamFileBlock* fb);
// Sends the batch when it holds `ref`, so that a call on that record meets it on disk.
bool SendWhenHeld(IsamFileBlock* fb, int32_t ref);
// The slots the session no longer uses but has not freed yet.
int32_t SlotsWaitingToBeFreed(const IsamFileBlock* fb);

// Reads `count` neighbouring data slots from `first` into `out` and runs the record hook
// over each.
bool ReadSlotRun(IsamFileBlock* fb, int32_t first, int32_t count, uint8_t* out);

// Reads at most `limit` bytes of the variable-length record at `ref` through `slots`,
// checking the chain as it goes; `length` gets the count read, of which only the first
// `keep` bytes are stored. Runs inside a call frame.
bool ReadVariableRecord(IsamFileBlock* fb, int32_t ref, uint8_t* destination, uint32_t limit,
                        uint16_t& length, SlotSource& slots, uint32_t keep = UINT32_MAX);

// ---- index pages -----------------------------------------------------------------------

struct KeyItem {
  int32_t Ref = 0;
  int32_t Child = 0;
  uint8_t Length = 0;
  uint8_t Key[kIsamMaxKeyLength] = {};
};

// Key order: unsigned bytes, a prefix before the longer key.
inline int CompareKeys(const uint8_t* a, int la, const uint8_t* b, int lb) {
  const int c = std::memcmp(a, b, size_t(la < lb ? la : lb));
  if (c != 0) return c;
  return la - lb;
}

// `after` follows `before` in an index: a greater key, or with duplicates allowed an equal
// key of a greater reference (a run of zeroed entries breaks this).
inline bool InKeyOrder(const KeyItem& before, const KeyItem& after, bool dups) {
  const int c = CompareKeys(before.Key, before.Length, after.Key, after.Length);
  return c < 0 || (c == 0 && dups && before.Ref < after.Ref);
}

struct Page {
  uint16_t Count = 0;
  int32_t Left = 0;
  KeyItem Items[kIsamItemsPerPage];  // item i (1-based) is Items[i - 1]
  int32_t ChildOf(int i) const { return i == 0 ? Left : Items[i - 1].Child; }
};

// Page pool, least recently used first out.
bool PoolCreate(int32_t buffers);
void PoolDestroy();
// The page as the pool holds it; null on failure (status set). The pointer stays valid
// until the next pool call.
const Page* PoolFetch(IsamFileBlock* fb, int keyNr, int32_t page);
// The page as the pool holds it, marked dirty for a change made in place; valid until
// the next pool call.
Page* PoolFetchForChange(IsamFileBlock* fb, int keyNr, int32_t page);
// Puts a changed page into the pool, marked dirty.
bool PoolStore(IsamFileBlock* fb, int keyNr, int32_t page, const Page& content);
// Forgets a page without writing it (freed pages).
void PoolForget(IsamFileBlock* fb, int keyNr, int32_t page);
// Forgets every page of one index, or of the whole fileblock (keyNr 0).
void PoolForgetAll(IsamFileBlock* fb, int keyNr);
// Writes every dirty page of the fileblock.
bool PoolWriteBack(IsamFileBlock* fb);

// Key headers of the index file.
bool WriteKeyHeader(IsamFileBlock* fb, int keyNr);
void EncodeKeyHeader(const IsamKeyDesc& desc, uint8_t* out);

// Writes the data header as it stands, "in use", without a flush: a data file that grows
// names its new highest slot at once, so that a process that dies after an add leaves a
// header that tells how far the records reach (a cut of the file's end is then seen).
// False when the write failed.
bool WriteGrownDataHeader(IsamFileBlock* fb);

// Writes back a change: dirty pages, key headers and the data header (state 0 when
// clean), then flushes the index and data files.
bool FlushChange(IsamFileBlock* fb);
// Reads the header counts back from the files (after a change was undone).
bool ReloadHeaders(IsamFileBlock* fb);

// ---- journal (journal mode) ----------------------------------------------------------------

// Starts a change of a fileblock in journal mode (nothing happens otherwise). `undoError`
// is the error reported when the change fails and cannot be undone either.
bool JournalBeginChange(IsamFileBlock* fb, int32_t undoError);
// Called before every write: the before-image of what the write will cover reaches the
// journal (flushed) first.
bool JournalBeforeWrite(const IsamFileRec& file, uint64_t position, uint64_t count);
// Ends the change: on success writes it back and empties the journal; on failure puts
// every journaled byte back.
void JournalEndChange(IsamFileBlock* fb);
// At open: an existing journal holding an unfinished change is replayed onto the data and
// index files named in `fb` (which are not open yet); false with 10180 (10430 read-only).
bool JournalReplayAtOpen(IsamFileBlock* fb, bool readOnly);

}  // namespace storage::engine_detail
