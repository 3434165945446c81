// Rebuilding a closed fileblock: the data pass (old data file moved aside, live records
// copied densely into a new data file) and the index pass (a new index file built from
// the data file). File layouts are in isam.h; the rebuild's own files and its safety
// rules in rebuild.h.
#include "storage/engine/rebuild.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/file_mode.h"
#include "platform/base/paths.h"
#include "storage/engine/internal.h"

namespace storage {

RebuildProgressProc RebuildProgress;

using namespace engine_detail;

namespace {

constexpr int32_t kMaxFixedLength = 65535;
constexpr int32_t kMaxSectionLength = 65520;
constexpr uint32_t kMaxRecordBytes = 65535;
constexpr uint32_t kBufferBytes = 32768;
constexpr const char* kLineBreak = "\r\n";
constexpr const char* kKeptExtension = "DMG";

// What the last data pass left out.
struct DataPassResult {
  int32_t Unreadable = 0;
  int32_t Written = 0;
  std::string KeptFile;
  int32_t Listed = -1;
  int32_t PastTheEnd = 0;
};
DataPassResult& LastRun() {
  static DataPassResult result;
  return result;
}
// The name the last index pass kept another program's file at the index's place under.
std::string& LastIndexKept() {
  static std::string kept;
  return kept;
}

// The rebuilt file `made` gets the permission bits of the file `original` it stands for.
bool KeepModeOf(const std::string& original, const std::string& made) {
  if (platform::TakeModeOf(platform::ToOsPath(original), platform::ToOsPath(made))) return true;
  Fail(kIsamOsFailure);
  return false;
}

// ---- names and status -----------------------------------------------------------------

struct RebuildNames {
  std::string fileBlock;
  std::string dataPart, indexPart;
  std::string data, index, saved, log;
};

RebuildNames RebuildNamesOf(const std::string& name) {
  RebuildNames n;
  n.fileBlock = name;
  const NameParts parts = SplitName(name);
  n.dataPart = parts.data;
  n.indexPart = parts.index;
  const FileNames files = NamesOf(name);
  n.data = files.data;
  n.index = files.index;
  n.saved = ForceExtension(n.dataPart, "SAV");
  n.log = ForceExtension(n.dataPart, "MSG");
  return n;
}

class QuietStatus {
 public:
  QuietStatus() { IsamSaveStatus(saved_); }
  ~QuietStatus() { IsamRestoreStatus(saved_); }
  QuietStatus(const QuietStatus&) = delete;
  QuietStatus& operator=(const QuietStatus&) = delete;

 private:
  IsamSavedStatus saved_;
};

bool ExistsQuietly(const std::string& name) {
  QuietStatus keep;
  return OsExists(name);
}

constexpr const char* kScratchSuffix = "_REBUILD";
constexpr const char* kScratchExtensions[] = {"RWZ", "IX", "DIA"};

// "<part without its extension>_REBUILD".
std::string ScratchStem(const std::string& part) {
  const std::string withExtension = ForceExtension(part, "X");
  return withExtension.substr(0, withExtension.size() - 2) + kScratchSuffix;
}

// Finds a name beside `part` under which the index pass builds its scratch fileblock.
// Creating a fileblock deletes whatever files stand under its name, so the name taken is
// one that no data, index or journal file uses yet: "<stem>_REBUILD", else with a number
// after it. Runs on a clear status; false (10140) when the OS cannot tell.
bool ScratchPart(const std::string& part, std::string& scratch) {
  constexpr int kTries = 1000;
  const std::string stem = ScratchStem(part);
  for (int n = 0; n < kTries; ++n) {
    scratch = n == 0 ? stem : stem + std::to_string(n);
    bool taken = false;
    for (const char* extension : kScratchExtensions) {
      IsamClearStatus();
      taken = OsExists(ForceExtension(scratch, extension));
      if (taken) break;
      if (IsamStatus.OsError != 2 && IsamStatus.OsError != 3) {
        Fail(kIsamOsFailure);
        return false;
      }
    }
    IsamClearStatus();
    if (!taken) return true;
  }
  Fail(kIsamOsFailure);
  return false;
}

// "<part>.DMG" (n = 0), else "<part>_<n>.DMG".
std::string KeptName(const std::string& part, int n) {
  if (n == 0) return ForceExtension(part, kKeptExtension);
  const std::string stem = ForceExtension(part, "X");
  return stem.substr(0, stem.size() - 2) + "_" + std::to_string(n) + "." + kKeptExtension;
}

// Moves `from` aside to "<part>.DMG" (the first free of "<part>_1.DMG", "<part>_2.DMG",
// ... when that exists), never replacing a file; `kept` gets the name taken. The kept file
// is only ever read now: no set-id bit of the book goes with it.
bool KeepAside(const std::string& from, const std::string& part, std::string& kept) {
  constexpr int kTries = 1000;
  for (int n = 0; n < kTries; ++n) {
    kept = KeptName(part, n);
    if (ExistsQuietly(kept)) continue;
    if (!OsRename(from, kept)) return false;
    platform::DropSpecialBits(platform::ToOsPath(kept));
    return true;
  }
  kept.clear();
  Fail(kIsamOsFailure);
  return false;
}

// Whether the 28 bytes at `h` read as a key header the engine writes: a page size that
// holds whole items of a key length 1..100 (`pageSize`, when not 0, the one expected),
// free-chain fields that agree with the highest page, and a root within it.
bool PlausibleKeyHeader(const uint8_t* h, int32_t pageSize) {
  const int32_t size = GetI32(h + 12), highest = GetI32(h + 8), root = GetI32(h + 16);
  const int32_t items = GetU16(h + 26) == 0 ? kIsamItemsPerPage : GetU16(h + 26);
  if (items < 4 || items > kIsamItemsPerPage || size < 6 || (size - 6) % items != 0) return false;
  const int32_t keyLength = (size - 6) / items - 9;
  return keyLength >= 1 && keyLength <= kIsamMaxKeyLength && (pageSize == 0 || size == pageSize) &&
         FreeChainFieldsSound(GetI32(h), GetI32(h + 4), highest) && root >= 0 && root <= highest &&
         GetI32(h + 22) >= 0;
}

// Whether the file `name` at an index's place is some other file (an archive, a text):
// it holds bytes other than zeros, and no key header stands where the first key's, or a
// key of `keyTable`'s, would. An empty or zeroed file, or an index with damaged headers,
// is the book's own damage.
bool ForeignIndex(const std::string& name, int keyCount, const IsamKeyDescrArr& keyTable) {
  QuietStatus keep;
  IsamFileRec file{-1, name};
  uint64_t size = 0;
  std::vector<uint8_t> head;
  if (!OsOpen(file, true, false) || !OsSize(file, size)) {
    CloseQuietly(file);
    return false;
  }
  uint32_t blockSize = 0;
  for (int k = 0; k < keyCount; ++k) blockSize += uint32_t(PageSizeFor(keyTable[k].KeyL));
  head.assign(size_t(std::min<uint64_t>(size, std::max<uint32_t>(blockSize, kKeyHeaderSize))), 0);
  const bool read = head.empty() || ReadAt(file, 0, head.data(), uint32_t(head.size()));
  CloseQuietly(file);
  if (!read || std::all_of(head.begin(), head.end(), [](uint8_t b) { return b == 0; })) return false;
  if (head.size() >= size_t(kKeyHeaderSize) && PlausibleKeyHeader(head.data(), 0)) return false;
  uint32_t offset = 0;
  for (int k = 0; k < keyCount; ++k) {
    const int32_t pageSize = PageSizeFor(keyTable[k].KeyL);
    if (offset + kKeyHeaderSize <= head.size() && PlausibleKeyHeader(head.data() + offset, pageSize))
      return false;
    offset += uint32_t(pageSize);
  }
  return true;
}

bool ReportProgress(int keyNr, int32_t read, int32_t done, uint16_t length, const void* record) {
  if (RebuildProgress) RebuildProgress(keyNr, read, done, length, record);
  return IsamStatus.Ok;
}

bool Allocate(std::vector<uint8_t>& buffer, size_t size) {
  try {
    buffer.assign(size, 0);
    return true;
  } catch (const std::bad_alloc&) {
    Fail(kIsamNoSectionBuffer);
    return false;
  }
}

// A buffer for 32,768 bytes of whole slots, one slot fewer after each failed
// allocation; empty when fewer than two slots can be had (then slots go one by one).
std::vector<uint8_t> SlotBuffer(uint32_t slotSize) {
  for (uint32_t slots = kBufferBytes / slotSize; slots >= 2; --slots) {
    try {
      return std::vector<uint8_t>(size_t(slots) * slotSize);
    } catch (const std::bad_alloc&) {
    }
  }
  return {};
}

// ---- read-ahead and write-behind ------------------------------------------------------

// Reads the slots 1..last of a data file in order through a read-ahead window.
class SlotReader {
 public:
  SlotReader(const IsamFileRec& file, uint32_t slotSize, int32_t lastSlot)
      : file_(file), size_(slotSize), last_(lastSlot), window_(SlotBuffer(slotSize)),
        single_(slotSize) {}

  // Slot `slot`, read ahead with the slots after it; null after a failure.
  const uint8_t* Next(int32_t slot) {
    if (InWindow(slot)) return window_.data() + size_t(slot - first_) * size_;
    const uint32_t room = uint32_t(window_.size() / size_);
    if (room == 0)
      return ReadAt(file_, Position(slot), single_.data(), size_) ? single_.data() : nullptr;
    count_ = 0;
    const int32_t n = int32_t(std::min<int64_t>(room, int64_t(last_) - slot + 1));
    if (!ReadAt(file_, Position(slot), window_.data(), uint32_t(n) * size_)) return nullptr;
    first_ = slot;
    count_ = n;
    return window_.data();
  }

  // Any slot into `out`, from the window when it holds it; the window stays.
  bool Read(int32_t slot, uint8_t* out) {
    if (!InWindow(slot)) return ReadAt(file_, Position(slot), out, size_);
    std::memcpy(out, window_.data() + size_t(slot - first_) * size_, size_);
    return true;
  }

  // The slot no longer holds a record: the window shows it free.
  void Forget(int32_t slot) {
    if (InWindow(slot)) PutI32(window_.data() + size_t(slot - first_) * size_, -1);
  }

 private:
  bool InWindow(int32_t slot) const {
    return count_ > 0 && slot >= first_ && slot < first_ + count_;
  }
  uint64_t Position(int32_t slot) const { return uint64_t(uint32_t(slot)) * size_; }

  const IsamFileRec& file_;
  uint32_t size_;
  int32_t last_;
  std::vector<uint8_t> window_, single_;
  int32_t first_ = 0, count_ = 0;
};

// Appends slots to an open, empty data file through a write-behind buffer; the
// header's highest slot advances by the slots written.
class SlotWriter {
 public:
  explicit SlotWriter(IsamFileBlock* fb)
      : fb_(fb), size_(uint32_t(fb->Keys[0].SlotSize)), buffer_(SlotBuffer(size_)) {}

  // The slot the next appended image lands in.
  int32_t NextSlot() const { return fb_->Keys[0].HighestSlot + count_ + 1; }

  bool Append(const uint8_t* image) {
    const uint32_t room = uint32_t(buffer_.size() / size_);
    if (room == 0) return WriteSlots(image, 1);
    std::memcpy(buffer_.data() + size_t(count_) * size_, image, size_);
    ++count_;
    return uint32_t(count_) < room || Flush();
  }

  bool Flush() {
    const int32_t n = count_;
    count_ = 0;
    return n == 0 || WriteSlots(buffer_.data(), n);
  }

 private:
  bool WriteSlots(const uint8_t* data, int32_t n) {
    IsamKeyDesc& d = fb_->Keys[0];
    if (!WriteAt(fb_->DataFile, SlotPosition(fb_, 0, d.HighestSlot + 1), data, uint32_t(n) * size_))
      return false;
    d.HighestSlot += n;
    d.HeaderDirty = 1;
    return true;
  }

  IsamFileBlock* fb_;
  uint32_t size_;
  std::vector<uint8_t> buffer_;
  int32_t count_ = 0;
};

// The most sections a variable record may chain over sections of `slotSize` bytes.
uint32_t MaxSections(uint32_t slotSize) {
  const int64_t room = int64_t(slotSize) - 6;
  return room >= 65519 ? 2 : uint32_t((65519 - room) / room + 2);
}

enum class Chain { Read, Unreadable, Failed };

// Follows the variable record whose first section is `first` through the slots of
// `reader` (sections of `s` bytes, slots 1..`lastSlot`) into `out`. A chain that is broken
// or too long makes the record unreadable (`unmarked` gets the link to a slot that lost
// its continuation marker); an OS failure is Failed.
Chain AssembleChain(SlotReader& reader, uint32_t s, int32_t lastSlot, const uint8_t* first,
                    std::vector<uint8_t>& out, std::vector<uint8_t>& section, uint16_t& length,
                    int32_t* unmarked = nullptr) {
  uint32_t total = GetU16(first + s - 6);
  if (total > s - 6) return Chain::Unreadable;
  std::memset(out.data(), 0, 4);  // a record shorter than four bytes still begins with zeros
  std::memcpy(out.data(), first, total);
  int32_t link = GetI32(first + s - 4);
  for (uint32_t sections = 1; link != 0; ++sections) {
    if (sections >= MaxSections(s) || link < 1 || link > lastSlot) return Chain::Unreadable;
    if (!reader.Read(link, section.data())) return Chain::Failed;
    const uint32_t count = GetU16(section.data() + s - 6);
    if (section[0] != kContinuationMarker) {
      if (unmarked) *unmarked = link;
      return Chain::Unreadable;
    }
    if (count > s - 7 || total + count > kMaxRecordBytes) return Chain::Unreadable;
    std::memcpy(out.data() + total, section.data() + 1, count);
    total += count;
    link = GetI32(section.data() + s - 4);
  }
  length = uint16_t(total);
  return Chain::Read;
}

// The variable records that start in slots 1..`slots` of the open file `file` (`size`
// bytes) read as whole chains of `s`-byte sections that `readable` (when given) accepts.
// -1 after an OS failure.
int32_t CountChains(const IsamFileRec& file, uint64_t size, uint32_t s,
                    const RebuildRecordCheck& readable, int32_t slots) {
  const uint64_t inFile = size / s;
  if (inFile < 2) return 0;
  const int32_t lastSlot = int32_t(std::min<uint64_t>(inFile - 1, INT32_MAX));
  const int32_t last = std::min(lastSlot, slots);
  SlotReader reader(file, s, last);
  std::vector<uint8_t> record(kMaxRecordBytes), section(s);
  int32_t count = 0;
  for (int32_t slot = 1; slot <= last; ++slot) {
    const uint8_t* image = reader.Next(slot);
    if (image == nullptr) return -1;
    if (GetI32(image) != 0) continue;
    uint16_t length = 0;
    const Chain got = AssembleChain(reader, s, lastSlot, image, record, section, length);
    if (got == Chain::Failed) return -1;
    if (got == Chain::Read && (!readable || readable(record.data(), length))) ++count;
  }
  return count;
}

// The slots a record-length probe looks at: enough to tell a file's section length.
constexpr int32_t kProbeSlots = 4096;

// ---- the data pass --------------------------------------------------------------------

class DataPass {
 public:
  DataPass(const std::string& name, int32_t newLength, int32_t oldLength, void* hookArgument,
           IsamRecordHook hook, const RebuildConverter& convert, int32_t sizeAdjust, bool variable,
           const RebuildRecordCheck& readable)
      : names_(RebuildNamesOf(name)), newLength_(newLength), oldLength_(oldLength),
        hookArgument_(hookArgument), hook_(hook), convert_(convert), sizeAdjust_(sizeAdjust),
        variable_(variable), readable_(readable) {}

  void Run() {
    LastRun() = {};
    if (!CheckArguments() || !NotInUse() || !SourceHasTheOldLength()) return;
    ReadListing();
    if (!MoveAside()) return;
    try {
      // The new data file takes the name right after the move, so that the data file is
      // missing as briefly as can be.
      if (CreateTarget() && OpenSource() && AllocateBuffers() && CopyRecords() && SaveReport() &&
          Finish()) {
        LastRun().Unreadable = report_.Unreadable;
        LastRun().Written = written_;
        LastRun().Listed = report_.Listed;
        LastRun().PastTheEnd = report_.PastTheEnd;
        LastRun().KeptFile = report_.KeptFile;
        return;
      }
    } catch (const std::bad_alloc&) {
      Fail(kIsamNoSectionBuffer);
    } catch (...) {  // thrown by the caller's converter, hook or progress procedure
      Undo();
      throw;
    }
    Undo();
  }

 private:
  bool CheckArguments() {
    const int32_t limit = variable_ ? kMaxSectionLength : kMaxFixedLength;
    if (newLength_ > limit || oldLength_ > limit) {
      Fail(kIsamRecordTooLong);
      return false;
    }
    if (newLength_ < 21 || oldLength_ < 21) {
      Fail(kIsamRecordTooShort);
      return false;
    }
    if (ExistsQuietly(names_.saved) && ExistsQuietly(names_.data)) {
      if (!UnfinishedTarget()) {
        Fail(kIsamSetAsideExists);
        return false;
      }
      staleTarget_ = true;
    }
    if (variable_ && !BTEnsureVariableRecBuffer(uint16_t(std::max(newLength_, oldLength_)))) {
      Fail(kIsamNoSectionBuffer);
      return false;
    }
    return true;
  }

  // Whether the data file beside the ".SAV" file is the new file of an earlier pass
  // with these lengths that died before the ".SAV" file went: shorter than a header, or a
  // header naming no keys, the new record length and state 1 (written in part or whole),
  // while the ".SAV" header names keys and the old record length (so it is no copy of
  // that ".SAV" file). Such a file holds nothing that the ".SAV" file lacks.
  bool UnfinishedTarget() {
    QuietStatus keep;
    uint8_t data[kDataHeaderSize] = {}, saved[kDataHeaderSize] = {};
    uint64_t dataSize = 0, savedSize = 0;
    if (!ReadHeader(names_.data, data, dataSize) || !ReadHeader(names_.saved, saved, savedSize))
      return false;
    if (savedSize < kDataHeaderSize || GetI32(saved + 12) != oldLength_ || GetI32(saved + 16) == 0)
      return false;
    if (dataSize < kDataHeaderSize) return true;
    return GetI32(data + 12) == newLength_ && GetI32(data + 16) == 0 && data[20] == 1;
  }

  static bool ReadHeader(const std::string& name, uint8_t* header, uint64_t& size) {
    IsamFileRec file{-1, name};
    const bool ok = OsOpen(file, true, false) && OsSize(file, size) &&
                    (size < kDataHeaderSize || ReadAt(file, 0, header, kDataHeaderSize));
    CloseQuietly(file);
    return ok;
  }

  // A data file that another handle holds (an open fileblock) is not moved away from
  // under it: the exclusive open fails with the sharing violation, as on Windows.
  bool NotInUse() {
    IsamFileRec probe{-1, names_.data};
    if (OsOpen(probe, false, false)) return OsClose(probe);
    if (IsamStatus.Error != kIsamFileNotFound && IsamStatus.Error != kIsamPathNotFound)
      return false;
    IsamClearStatus();
    return true;
  }

  // The data file becomes the ".SAV" file; a ".SAV" left alone by an interrupted run
  // is taken as it is.
  bool MoveAside() {
    if (staleTarget_) {  // the earlier run's unfinished file goes; its ".SAV" is the source
      earlierRun_ = true;
      return OsDelete(names_.data);
    }
    if (OsRename(names_.data, names_.saved)) return true;
    IsamSavedStatus renameFailure;
    IsamSaveStatus(renameFailure);
    IsamClearStatus();
    if (ExistsQuietly(names_.saved)) {
      if (renameFailure.Error != kIsamFileNotFound) {
        Fail(kIsamSetAsideExists);  // the data file stands after all
        return false;
      }
      earlierRun_ = true;
      return true;
    }
    // Copied aside instead; without a data file there is nothing to copy, and the index
    // beside it stays where it is.
    if (ExistsQuietly(names_.data)) {
      if (OsCopy(names_.data, names_.saved, false)) {
        if (OsDelete(names_.data)) return true;
        DeleteQuietly(names_.saved);
      }
    }
    IsamRestoreStatus(renameFailure);
    ReplaceError(renameFailure.Error == kIsamOsFailure ? kIsamMoveAsideFailed
                                                       : kIsamCannotSetAside);
    return false;
  }

  bool OpenSource() {
    source_.Name = names_.saved;
    uint64_t size = 0;
    if (!OsOpen(source_, true, false) || !OsSize(source_, size)) return false;
    const uint64_t slots = std::min<uint64_t>(size / uint32_t(oldLength_), uint64_t(INT32_MAX) + 1);
    lastSlot_ = int32_t(slots - 1);
    uint8_t keys = 1;  // an unreadable header counts as one that named keys
    if (size > 16 && !ReadAt(source_, 16, &keys, 1)) return false;
    oldHadKeys_ = keys != 0;
    return ReadHighestSlot(size);
  }

  // The header's highest slot: slots past it were never handed out, and a file that ends
  // before it has lost records that nothing else counts (a file cut short, even to its
  // header, keeps no trace of the records past the cut).
  bool ReadHighestSlot(uint64_t size) {
    std::vector<uint8_t> header(static_cast<size_t>(oldLength_));
    if (size < uint32_t(oldLength_) || !ReadAt(source_, 0, header.data(), uint32_t(header.size()))) {
      short_ = true;
      return IsamStatus.Ok;
    }
    if (!BTIsDataHeader(header.data(), header.size())) {
      // Not a header the engine wrote: the file is kept as it is, and its numbers tell
      // nothing of what it held.
      foreign_ = true;
      headerHighest_ = lastSlot_;
      short_ = listed_ && !listed_->empty() && listed_->back() > lastSlot_;
      return true;
    }
    headerHighest_ = GetI32(header.data() + 8);
    // After a crash the header may lag behind the records: the index's last reference
    // past the end counts as well.
    short_ = headerHighest_ > lastSlot_ || (listed_ && !listed_->empty() && listed_->back() > lastSlot_);
    return true;
  }

  // The records the old index lists (walked, not its headers' counts), read before the
  // data file is moved aside; none known when it has no index or none can be walked.
  void ReadListing() {
    QuietStatus keep;
    uint8_t keys = 0;
    IsamFileRec data{-1, SourceName()};
    const bool read = OsOpen(data, true, false) && ReadAt(data, 16, &keys, 1);
    CloseQuietly(data);
    if (read && keys != 0) listed_ = BTListedReferences(names_.fileBlock, keys);
  }

  bool Listed(int32_t slot) const {
    return listed_ && std::binary_search(listed_->begin(), listed_->end(), slot);
  }

  // An estimate of the records a file cut short lost past its end, from the slots its
  // header names beyond the end and the slots each record read took; 0 when the index
  // lists what stood there (its count says the loss exactly) or the file is whole.
  int32_t PastTheEnd() const {
    if (!short_ || headerHighest_ <= lastSlot_) return 0;
    // An index that lists every record read is current, and its count is the one to
    // trust (a header can be damaged); one that misses records was written before they
    // were added, and only the header tells what stood past the end.
    if (listed_ && (readUnlisted_ == 0 || (!listed_->empty() && listed_->back() > lastSlot_))) return 0;
    const int64_t missing = int64_t(headerHighest_) - std::max<int32_t>(lastSlot_, 0);
    const double perRecord = read_ > 0 ? double(slotsRead_) / read_ : 1.0;
    return int32_t(std::max<int64_t>(1, std::llround(double(missing) / std::max(perRecord, 1.0))));
  }

  // The slots a record of `length` bytes takes in the old file.
  int32_t SectionsOf(uint16_t length) const {
    const uint32_t first = uint32_t(oldLength_) - 6, continuation = uint32_t(oldLength_) - 7;
    return length <= first ? 1 : int32_t(1 + (length - first + continuation - 1) / continuation);
  }

  // The file the pass will read: the ".SAV" file of an interrupted run, else the data file.
  std::string SourceName() const {
    return staleTarget_ || !ExistsQuietly(names_.data) ? names_.saved : names_.data;
  }

  // Checked before anything is moved, so that a refusal leaves every file as it was. A
  // header that names another record length may be damaged, or the file may be one of
  // that length (read with the wrong one, every record would be lost). Fixed records: a
  // named length that fits the file's size is taken as the file's. Variable records: the
  // length under which more records read whole (and pass `readable`) is the file's; the
  // pass goes on with the old length only when that one reads more.
  bool SourceHasTheOldLength() {
    IsamFileRec file{-1, SourceName()};
    uint64_t size = 0;
    uint8_t field[4] = {};
    if (!OsOpen(file, true, false) || !OsSize(file, size) ||
        (size >= 16 && !ReadAt(file, 12, field, 4))) {
      CloseQuietly(file);
      // A missing source is MoveAside's to report.
      if (IsamStatus.Error != kIsamFileNotFound && IsamStatus.Error != kIsamPathNotFound) return false;
      IsamClearStatus();
      return true;
    }
    const int32_t named = size >= 16 ? GetI32(field) : oldLength_;
    const int32_t limit = variable_ ? kMaxSectionLength : kMaxFixedLength;
    bool theOld = named == oldLength_ || named < 21 || named > limit;
    if (!theOld && !variable_) theOld = size % uint32_t(named) != 0;
    if (!theOld) {
      const int32_t asOld = CountChains(file, size, uint32_t(oldLength_), readable_, kProbeSlots);
      const int32_t asNamed = CountChains(file, size, uint32_t(named), readable_, kProbeSlots);
      if (asOld < 0 || asNamed < 0) {
        CloseQuietly(file);
        return false;
      }
      theOld = asOld > asNamed;
    }
    CloseQuietly(file);
    if (!theOld) Fail(kIsamDataFileInconsistent);
    return theOld;
  }

  bool AllocateBuffers() {
    const size_t oldRoom = variable_ ? kMaxRecordBytes : uint32_t(oldLength_);
    const size_t newRoom = variable_ ? kMaxRecordBytes : uint32_t(newLength_);
    if (!Allocate(old_, oldRoom) || !Allocate(new_, newRoom) ||
        !Allocate(section_, uint32_t(std::max(oldLength_, newLength_))))
      return false;
    reader_ = std::make_unique<SlotReader>(source_, uint32_t(oldLength_), lastSlot_);
    writer_ = std::make_unique<SlotWriter>(target_);
    return true;
  }

  // The new data file is "in use" from its first byte on: a process that dies during
  // the pass leaves a file that no open accepts as clean.
  bool CreateTarget() {
    targetCreated_ = true;
    return CreateInUse(names_.fileBlock, newLength_, target_) &&
           KeepModeOf(names_.saved, names_.data);
  }

  bool CopyRecords() {
    for (int32_t slot = 1; slot <= lastSlot_; ++slot) {
      const uint8_t* image = reader_->Next(slot);
      if (image == nullptr) return false;
      uint16_t length = 0;
      if (variable_ && GetI32(image) != 0) {  // free slots and continuations
        if (!Listed(slot)) {
          // Neither a free slot nor a continuation: a first section's lead damaged.
          if (!FreeOrContinuation(image) && !Unallocated(slot)) leftOut_.push_back(slot);
          continue;
        }
        const Record got = ReadListedSlot(slot, image, length);
        if (got == Record::Failed) return false;
        if (got == Record::Unreadable) continue;
      } else {
        const Record got = ReadRecord(image, length);
        if (got == Record::Failed) return false;
        if (got == Record::Unreadable || (readable_ && !readable_(old_.data(), length))) {
          if (!NeverWritten(slot, image)) leftOut_.push_back(slot);
          continue;
        }
      }
      ++read_;
      slotsRead_ += sections_;
      if (listed_ && !Listed(slot)) ++readUnlisted_;
      if (!Offer(length)) return false;
    }
    CountUnreadable();
    return writer_->Flush();
  }

  // A slot past the header's highest slot that neither starts a record nor is named by an
  // index entry was never handed out: bytes that a crash, a copy or a tool left after the
  // last record. (After a crash the header can lag behind records that were written: a
  // slot there that does start a record is one.)
  bool Unallocated(int32_t slot) const { return slot > headerHighest_ && !Listed(slot); }

  // A slot of zeros that no index entry names was never written: past the header's
  // highest slot, or within it where a crash came between the header's write and the
  // record's (a record's first section always holds its length).
  bool NeverWritten(int32_t slot, const uint8_t* image) const {
    return (slot > headerHighest_ || !Listed(slot)) &&
           std::all_of(image, image + oldLength_, [](uint8_t b) { return b == 0; });
  }

  // Every slot left out is a record lost, except a continuation that lost its marker
  // (the record whose chain leads to it is the one lost, and counted once) and, behind an
  // index that lists every record read, a slot it does not list: damage, never a record.
  void CountUnreadable() {
    const bool indexCurrent = listed_ && readUnlisted_ == 0;
    unreadable_ = int32_t(std::count_if(leftOut_.begin(), leftOut_.end(), [&](int32_t slot) {
      return unmarked_.count(slot) == 0 && (!indexCurrent || Listed(slot));
    }));
  }

  // A slot that starts no record is a free slot (its link to the next one: -1 or a slot
  // of the file) or a continuation; anything else is a first section whose leading
  // zeros were damaged.
  bool FreeOrContinuation(const uint8_t* image) const {
    const int32_t link = GetI32(image);
    return image[0] == kContinuationMarker || link == -1 || (link >= 1 && link <= lastSlot_);
  }

  enum class Record { Read, Unreadable, Failed };

  // A slot the old index lists whose lead is not zero (a free slot's link, a continuation's
  // marker, or a bit of the four bytes flipped): a record whose lead lost one bit when it
  // reads whole (and passes `readable_`) with its lead taken as zeros; otherwise it was
  // freed since the index was written (it holds a link and zeros, as the engine frees a
  // slot) or reused as a continuation, or it is a record lost. Read: the record stands in
  // `old_`.
  Record ReadListedSlot(int32_t slot, const uint8_t* image, uint16_t& length) {
    if (!FreedSlot(image) && OneBitFlipped(image)) {
      const Chain got = AssembleChain(*reader_, uint32_t(oldLength_), lastSlot_, image, old_, section_, length);
      if (got == Chain::Failed) return Record::Failed;
      std::memset(old_.data(), 0, 4);  // every record begins with four zero bytes
      if (got == Chain::Read && length > 4 && (!readable_ || readable_(old_.data(), length))) {
        sections_ = SectionsOf(length);
        return Record::Read;
      }
    }
    if (FreedSlot(image) || image[0] == kContinuationMarker)
      ++listedButFree_;  // deleted after the index's headers were last written
    else
      leftOut_.push_back(slot);
    return Record::Unreadable;
  }

  // A lead that differs from zero in one bit: damage to a record's lead, where a lead of
  // more bits is what a free slot or a continuation (a slot reused since the index was
  // written) holds, and reading such a slot as a record would make one up.
  static bool OneBitFlipped(const uint8_t* image) { return std::has_single_bit(uint32_t(GetI32(image))); }

  // What the engine leaves in a slot it frees: the link to the next free slot, zeros after.
  bool FreedSlot(const uint8_t* image) const {
    const int32_t link = GetI32(image);
    return (link == -1 || (link >= 1 && link <= lastSlot_)) &&
           std::all_of(image + 4, image + oldLength_, [](uint8_t b) { return b == 0; });
  }

  Record ReadRecord(const uint8_t* image, uint16_t& length) {
    sections_ = 1;
    if (!variable_) {
      std::memcpy(old_.data(), image, uint32_t(oldLength_));
      length = uint16_t(oldLength_);
      return Record::Read;
    }
    return Assemble(image, length);
  }

  // Follows a variable record's chain in the old file into `old_`; a chain that is
  // broken or too long makes the record unreadable, an OS failure stops the pass.
  Record Assemble(const uint8_t* first, uint16_t& length) {
    int32_t unmarked = 0;
    const Chain got = AssembleChain(*reader_, uint32_t(oldLength_), lastSlot_, first, old_,
                                    section_, length, &unmarked);
    if (unmarked != 0) unmarked_.insert(unmarked);
    if (got == Chain::Read) sections_ = SectionsOf(length);
    return got == Chain::Read ? Record::Read
                              : got == Chain::Failed ? Record::Failed : Record::Unreadable;
  }

  // Room of the converted record.
  uint32_t ConversionRoom(uint16_t length) const {
    if (!variable_) return uint32_t(newLength_);
    const int64_t room = sizeAdjust_ < 0 ? -int64_t(sizeAdjust_) : int64_t(length) + sizeAdjust_;
    return uint32_t(std::min<int64_t>(room, kMaxRecordBytes));
  }

  bool Offer(uint16_t length) {
    if (hook_) hook_(old_.data(), length, 1, hookArgument_);
    const uint32_t room = ConversionRoom(length);
    std::fill(new_.begin(), new_.begin() + room, uint8_t(0));
    uint16_t newLength = length;
    const bool keep = convert_ ? convert_(old_.data(), new_.data(), newLength, room)
                               : RebuildDefaultConvert(old_.data(), new_.data(), newLength, room);
    if (keep) {
      if (newLength > room) {
        Fail(kIsamRecordTooLong);
        return false;
      }
      const uint16_t written = variable_ ? newLength : uint16_t(newLength_);
      if (hook_) hook_(new_.data(), written, 0, hookArgument_);
      if (!Append(written)) return false;
      ++written_;
    }
    return ReportProgress(0, read_, written_, length, old_.data());
  }

  bool Append(uint16_t length) {
    if (!variable_) return writer_->Append(new_.data());
    const uint32_t s = uint32_t(newLength_);
    uint32_t offset = 0;
    bool first = true;
    do {
      const uint32_t count = std::min<uint32_t>(s - 6 - (first ? 0 : 1), length - offset);
      const int32_t link = offset + count < length ? writer_->NextSlot() + 1 : 0;
      BuildSection(s, section_.data(), !first, new_.data() + offset, count, link);
      offset += count;
      if (!writer_->Append(section_.data())) return false;
      first = false;
    } while (offset < length);
    return true;
  }

  bool KeepsOldFile() const { return !leftOut_.empty() || short_ || foreign_; }

  // What this pass lost, with what a killed earlier run of the same rebuild had lost:
  // when the old index cannot be listed, the files this pass reads are that run's output
  // (its index went with it), and that run's report holds the counts. The report is
  // saved before the old data file goes, for a run killed after that to carry over; with
  // nothing to tell, a report left from before goes.
  bool SaveReport() {
    report_.Listed = listed_ ? int32_t(listed_->size()) - listedButFree_ : -1;
    report_.Unreadable = unreadable_;
    report_.PastTheEnd = PastTheEnd();
    report_.Slots = target_->Keys[0].HighestSlot;
    if (!listed_) {
      if (const auto carried = RebuildPendingReport(names_.fileBlock); carried && carried->Slots == lastSlot_) {
        report_.Listed = carried->Listed;
        report_.Unreadable += carried->Unreadable;
        report_.PastTheEnd += carried->PastTheEnd;
        report_.KeptFile = carried->KeptFile;
      }
    }
    if (KeepsOldFile() && !ChooseKeptName()) return false;
    if (report_.KeptFile.empty()) report_.KeptFile = keptName_;
    const bool tell = report_.Unreadable > 0 || report_.PastTheEnd > 0 || !report_.KeptFile.empty() ||
                      (report_.Listed >= 0 && written_ < report_.Listed);
    if (!tell) {
      RebuildForgetPendingReport(names_.fileBlock);
      return true;
    }
    return RebuildSavePendingReport(names_.fileBlock, report_);
  }

  // The name the old data file will be kept under: "<name>.DMG", or the first free
  // "<name>_<n>.DMG".
  bool ChooseKeptName() {
    constexpr int kTries = 1000;
    for (int n = 0; n < kTries; ++n) {
      keptName_ = KeptName(names_.dataPart, n);
      if (!ExistsQuietly(keptName_)) return true;
    }
    Fail(kIsamOsFailure);
    return false;
  }

  bool Finish() {
    // The old index is gone: unless the old file had none, the new data file stays
    // "in use" until the index pass has built its index.
    if (oldHadKeys_)
      CloseLeavingInUse(target_);
    else
      BTCloseFileBlock(target_);
    if (!IsamStatus.Ok) return false;
    finished_ = true;
    if (!OsClose(source_)) return false;
    if (!KeepsOldFile()) return OsDelete(names_.saved);
    return KeepOldFile();
  }

  // The old data file still holds what could not be read: it stays beside the book under
  // the name the report gives, never replacing a file.
  bool KeepOldFile() {
    if (!ExistsQuietly(keptName_) && OsRename(names_.saved, keptName_)) {
      platform::DropSpecialBits(platform::ToOsPath(keptName_));
      return true;
    }
    // Taken since it was chosen: the next free name, and the report says that one.
    std::string kept;
    IsamClearStatus();
    if (!KeepAside(names_.saved, names_.dataPart, kept)) return false;
    if (report_.KeptFile == keptName_) report_.KeptFile = kept;
    return true;
  }

  // Puts the old data file back and removes what the pass made. After a failure past
  // the close of the new file that file is complete and stays.
  void Undo() {
    QuietStatus keep;
    CloseQuietly(source_);
    if (finished_) return;
    AbandonFileBlock(target_);  // unwritten, so it stays "in use" until it is deleted
    if (targetCreated_) DeleteQuietly(names_.data);  // the old index stays beside it
    if (earlierRun_) return;
    IsamClearStatus();
    if (!OsRename(names_.saved, names_.data)) {
      IsamClearStatus();
      OsCopy(names_.saved, names_.data, true);
    }
  }

  const RebuildNames names_;
  const int32_t newLength_, oldLength_;
  void* const hookArgument_;
  const IsamRecordHook hook_;
  const RebuildConverter& convert_;
  const int32_t sizeAdjust_;
  const bool variable_;
  const RebuildRecordCheck& readable_;

  bool staleTarget_ = false, earlierRun_ = false, targetCreated_ = false, finished_ = false;
  bool oldHadKeys_ = true;
  IsamFileRec source_;
  int32_t lastSlot_ = 0, read_ = 0, written_ = 0, unreadable_ = 0;
  int32_t headerHighest_ = 0;
  bool short_ = false;  // the file ends before its header's highest slot
  bool foreign_ = false;  // its first slot is no header the engine writes
  std::optional<std::vector<int32_t>> listed_;  // what the old index lists, when known
  int64_t slotsRead_ = 0;  // slots taken by the records read
  int32_t sections_ = 1;   // slots of the record read last
  int32_t listedButFree_ = 0;  // listed slots the data file shows free or reused
  int32_t readUnlisted_ = 0;   // records read that the index does not list
  RebuildReport report_;  // what this pass (with a killed earlier run) lost
  std::string keptName_;   // where the old data file goes when it is kept
  std::vector<int32_t> leftOut_;          // slots that start no record that could be read
  std::unordered_set<int32_t> unmarked_;  // chain links to a slot without the marker
  IsamFileBlockPtr target_ = nullptr;
  std::vector<uint8_t> old_, new_, section_;
  std::unique_ptr<SlotReader> reader_;
  std::unique_ptr<SlotWriter> writer_;
};

// ---- the index pass -------------------------------------------------------------------

class IndexPass {
 public:
  IndexPass(const std::string& name, int keyCount, const IsamKeyDescrArr& keyTable,
            void* hookArgument, IsamRecordHook hook, bool deleteUnkeyable,
            const RebuildKeyBuilder& keyBuilder, bool variable)
      : names_(RebuildNamesOf(name)), keyCount_(keyCount), keyTable_(keyTable),
        hookArgument_(hookArgument), hook_(hook), deleteUnkeyable_(deleteUnkeyable),
        keyBuilder_(keyBuilder), variable_(variable) {}

  bool Run() {
    if (!CheckArguments() || !TestDataFile()) {
      CloseQuietly(data_);
      return false;
    }
    try {
      if (PrepareFiles() && Open() && BuildKeys() && CloseLog() && Close() && Install()) return true;
    } catch (const std::bad_alloc&) {
      Fail(kIsamNoSectionBuffer);
    } catch (...) {  // thrown by the caller's key builder, hook or progress procedure
      Undo();
      throw;
    }
    Undo();
    return false;
  }

  bool logWritten() const { return logWritten_; }

 private:
  bool CheckArguments() {
    if (keyCount_ < 0 || keyCount_ > kIsamMaxKeys) {
      Fail(kIsamTooManyKeys);
      return false;
    }
    for (int k = 0; k < keyCount_; ++k)
      if (keyTable_[k].KeyL < 1 || keyTable_[k].KeyL > kIsamMaxKeyLength) {
        Fail(kIsamKeyLengthOutOfRange);
        return false;
      }
    return true;
  }

  // The header must agree with the file's size and the free chain's head; the data
  // file stays open for the header's rewrite.
  bool TestDataFile() {
    data_.Name = names_.data;
    uint64_t size = 0;
    if (!OsOpen(data_, false, false) || !OsSize(data_, size)) return false;
    uint8_t h[kDataHeaderSize] = {};
    if (size < kDataHeaderSize || !ReadAt(data_, 0, h, kDataHeaderSize)) return Inconsistent();
    const int32_t firstFree = GetI32(h + 0), freeSlots = GetI32(h + 4), highest = GetI32(h + 8);
    length_ = GetI32(h + 12);
    if (length_ > kMaxFixedLength || !DataHeaderFitsSize(highest, length_, size))
      return Inconsistent();
    if (!FreeChainFieldsSound(firstFree, freeSlots, highest)) return Inconsistent();
    if (firstFree == -1) return true;
    uint8_t head[4];
    if (!ReadAt(data_, uint64_t(uint32_t(firstFree)) * uint32_t(length_), head, 4)) return false;
    return GetI32(head) != 0 || Inconsistent();
  }

  bool Inconsistent() {
    Fail(kIsamDataFileInconsistent);
    return false;
  }

  // The new, empty index goes under the scratch name; the old index is removed before
  // the data header names the new keys.
  bool PrepareFiles() {
    if (!ScratchPart(names_.dataPart, scratchData_) || !ScratchPart(names_.indexPart, scratchIndex_))
      return false;
    scratchCreated_ = true;
    BTCreateFileBlock(scratchData_ + ";" + scratchIndex_, length_, int16_t(keyCount_), keyTable_);
    if (!IsamStatus.Ok) return false;
    DeleteQuietly(ForceExtension(scratchData_, "RWZ"));
    if (keyCount_ > 0 && !KeepModeOf(ExistsQuietly(names_.index) ? names_.index : names_.data,
                                     ForceExtension(scratchIndex_, "IX")))
      return false;
    if (ForeignIndex(names_.index, keyCount_, keyTable_)) {
      // Another program's file stands where the index goes: it is kept, as a data file
      // that is no engine's is, never replaced.
      if (!KeepAside(names_.index, names_.indexPart, LastIndexKept())) return false;
    } else if (!OsDelete(names_.index)) {
      if (IsamStatus.Error != kIsamFileNotFound) return false;
      IsamClearStatus();
    }
    uint8_t header[5] = {};
    PutI32(header, keyCount_);
    return WriteAt(data_, 16, header, sizeof header) && OsFlush(data_) && OsClose(data_);
  }

  bool Open() {
    BTOpenFileBlock(fb_, names_.dataPart + ";" + scratchIndex_, false, false, false, true);
    if (!IsamStatus.Ok) return false;
    if (variable_ && !BTSetVariableRecBuffer(fb_)) {
      Fail(kIsamNoSectionBuffer);
      return false;
    }
    if (!MarkModified(fb_) ||
        !Allocate(record_, variable_ ? kIsamMaxVariableRead : uint32_t(length_)))
      return false;
    reader_ = std::make_unique<SlotReader>(fb_->DataFile, uint32_t(length_),
                                           fb_->Keys[0].HighestSlot);
    return true;
  }

  bool BuildKeys() {
    const int32_t highest = fb_->Keys[0].HighestSlot;
    for (int k = 1; k <= keyCount_; ++k) {
      int32_t read = 0, added = 0;
      for (int32_t slot = 1; slot <= highest; ++slot) {
        const uint8_t* image = reader_->Next(slot);
        if (image == nullptr) return false;
        if (GetI32(image) != 0) continue;
        uint16_t length = 0;
        if (!LoadRecord(slot, image, length)) return false;
        ++read;
        if (hook_) hook_(record_.data(), length, 1, hookArgument_);
        const std::string key = KeyOf(length, k);
        BTAddKey(fb_, k, slot, key);
        if (IsamStatus.Ok) {
          ++added;
        } else if (IsamStatus.Error != kIsamKeyEntryExists || !Unkeyable(k, slot, key, length)) {
          return false;
        }
        if (!ReportProgress(k, read, added, length, record_.data())) return false;
      }
    }
    return true;
  }

  // No key builder gives every record empty keys.
  std::string KeyOf(uint16_t length, int keyNr) const {
    return keyBuilder_ ? keyBuilder_(record_.data(), length, keyNr) : std::string();
  }

  bool LoadRecord(int32_t slot, const uint8_t* image, uint16_t& length) {
    if (!variable_) {
      std::memcpy(record_.data(), image, uint32_t(length_));
      length = uint16_t(length_);
      return true;
    }
    BTGetVariableRec(fb_, slot, record_.data(), uint32_t(record_.size()), length);
    return IsamStatus.Ok;
  }

  // The entry already stands: logged and, when asked, the record goes with its keys.
  bool Unkeyable(int keyNr, int32_t ref, const std::string& key, uint16_t length) {
    IsamClearStatus();
    if (!Log("Key:<" + key + "> KeyNr: " + std::to_string(keyNr) + " Ref: " + std::to_string(ref) +
             " not added" + kLineBreak))
      return false;
    if (!deleteUnkeyable_) return true;
    for (int j = 1; j < keyNr; ++j) {
      BTDeleteKey(fb_, j, ref, KeyOf(length, j));
      if (!IsamStatus.Ok) return false;
    }
    if (variable_)
      BTDeleteVariableRec(fb_, ref);
    else
      BTDeleteRec(fb_, ref);
    if (!IsamStatus.Ok) return false;
    reader_->Forget(ref);
    return Log(std::string("Data record deleted - Dump follows") + kLineBreak) &&
           Log(std::string(reinterpret_cast<const char*>(record_.data()), length) + kLineBreak +
               kLineBreak);
  }

  bool Log(const std::string& text) {
    if (log_.Handle < 0) {
      log_.Name = names_.log;
      if (!OsCreate(log_)) return false;
    }
    if (!OsWrite(log_, text.data(), uint32_t(text.size()))) return false;
    logWritten_ = true;
    return true;
  }

  bool CloseLog() { return log_.Handle < 0 || OsClose(log_); }

  bool Close() {
    BTCloseFileBlock(fb_);
    return IsamStatus.Ok;
  }

  // The new index takes its place; the rebuild is done, and the loss report a killed
  // run would have needed goes (its caller has the counts from the data pass).
  bool Install() {
    if (keyCount_ > 0 && !OsRename(ForceExtension(scratchIndex_, "IX"), names_.index)) return false;
    RebuildForgetPendingReport(names_.fileBlock);
    return true;
  }

  // The data file keeps state 1 and the scratch index goes, so the next open reports
  // 10010 until a rebuild succeeds.
  void Undo() {
    QuietStatus keep;
    if (fb_ != nullptr) CloseLeavingInUse(fb_);
    AbandonFileBlock(fb_);  // its close failed: the data file stays "in use" on disk
    CloseQuietly(log_);
    CloseQuietly(data_);
    if (scratchCreated_) {
      DeleteQuietly(ForceExtension(scratchIndex_, "IX"));
      DeleteQuietly(ForceExtension(scratchData_, "RWZ"));
    }
  }

  const RebuildNames names_;
  const int keyCount_;
  const IsamKeyDescrArr& keyTable_;
  void* const hookArgument_;
  const IsamRecordHook hook_;
  const bool deleteUnkeyable_;
  const RebuildKeyBuilder& keyBuilder_;
  const bool variable_;

  std::string scratchData_, scratchIndex_;
  bool scratchCreated_ = false, logWritten_ = false;
  int32_t length_ = 0;
  IsamFileRec data_, log_;
  IsamFileBlockPtr fb_ = nullptr;
  std::vector<uint8_t> record_;
  std::unique_ptr<SlotReader> reader_;
};

}  // namespace

bool RebuildDefaultConvert(const uint8_t* oldRecord, uint8_t* newRecord, uint16_t& length,
                           uint32_t capacity) {
  if (GetI32(oldRecord) != 0) return false;
  length = uint16_t(std::min<uint32_t>(length, capacity));
  std::memcpy(newRecord, oldRecord, length);
  return true;
}

void RebuildDataFile(const std::string& name, int32_t newLength, int32_t oldLength,
                     void* hookArgument, IsamRecordHook hookProcedure,
                     const RebuildConverter& convert, int32_t sizeAdjust, bool variable,
                     const RebuildRecordCheck& readable) {
  if (IsamEnter(NoFileBlock(), 0))
    DataPass(name, newLength, oldLength, hookArgument, hookProcedure, convert, sizeAdjust, variable,
             readable)
        .Run();
  IsamLeave(NoFileBlock());
}

bool IsRebuildScratchIndex(const std::string& part, const std::string& fileName) {
  const std::string stem = platform::AnsiUpperCase(platform::ExtractName(ScratchStem(part)));
  const std::string name = platform::AnsiUpperCase(fileName);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < stem.size() || name.compare(0, stem.size(), stem) != 0 ||
      name.compare(dot, std::string::npos, ".IX") != 0)
    return false;
  return std::all_of(name.begin() + long(stem.size()), name.begin() + long(dot),
                     [](char c) { return c >= '0' && c <= '9'; });
}

int32_t RebuildCountRecords(const std::string& dataFile, int32_t sectionLength,
                            const RebuildRecordCheck& readable) {
  int32_t count = -1;
  if (IsamEnter(NoFileBlock(), 0) && sectionLength >= 21 && sectionLength <= kMaxSectionLength) {
    IsamFileRec file{-1, dataFile};
    uint64_t size = 0;
    if (OsOpen(file, true, false) && OsSize(file, size))
      count = CountChains(file, size, uint32_t(sectionLength), readable, kProbeSlots);
    CloseQuietly(file);
  }
  IsamClearStatus();
  IsamLeave(NoFileBlock());
  return count;
}

int32_t RebuildUnreadableRecords() { return LastRun().Unreadable; }
int32_t RebuildRecordsWritten() { return LastRun().Written; }
std::string RebuildKeptFile() { return LastRun().KeptFile; }
int32_t RebuildListedRecords() { return LastRun().Listed; }
int32_t RebuildRecordsPastTheEnd() { return LastRun().PastTheEnd; }
std::string RebuildKeptIndexFile() { return LastIndexKept(); }

void RebuildIndexFile(const std::string& name, int keyCount, const IsamKeyDescrArr& keyTable,
                      void* hookArgument, IsamRecordHook hookProcedure, bool& logWritten,
                      bool deleteUnkeyable, const RebuildKeyBuilder& keyBuilder, bool variable) {
  LastIndexKept().clear();
  if (IsamEnter(NoFileBlock(), 0)) {
    IndexPass pass(name, keyCount, keyTable, hookArgument, hookProcedure, deleteUnkeyable,
                   keyBuilder, variable);
    pass.Run();
    if (pass.logWritten()) logWritten = true;
  }
  IsamLeave(NoFileBlock());
}

}  // namespace storage
