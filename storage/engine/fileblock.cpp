// Fileblocks: their headers, creating, opening (with the validation of every header
// read), flushing, closing and deleting them. Slots are in slots.cpp, fixed-length
// records in records.cpp, the record scan and approximate positions in scans.cpp, the
// lock calls in locks.cpp. The file layouts are in isam.h.
//
// Durability: the first change of a session writes state 1 into the data header and
// flushes it before anything else reaches the files; the close writes every page, key
// header and record, flushes, and only then writes state 0. A session that ends any
// other way leaves state 1, and the next open refuses the files with 10010. A data file
// that is filled before its first clean close (the rebuild's new file) is created in
// state 1 already. Data slots a variable record gave up join the free chain only after a
// sync (varrec.cpp); the close syncs the data file before it frees them.
//
// Journal mode (journal.cpp) makes every change whole on its own: the change is journaled,
// written back and flushed before the call returns, and undone when it fails; a journal
// left by an unfinished change is replayed at the next open before anything is read.
#include <algorithm>
#include <memory>
#include <utility>

#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

namespace engine_detail {

namespace {

void EncodeDataHeader(const IsamKeyDesc& d, int numberOfKeys, uint8_t state, uint8_t* out) {
  std::memset(out, 0, kDataHeaderSize);
  PutI32(out + 0, d.FirstFree);
  PutI32(out + 4, d.FreeSlots);
  PutI32(out + 8, d.HighestSlot);
  PutI32(out + 12, d.SlotSize);
  out[16] = uint8_t(numberOfKeys);
  out[20] = state;
}

// Whether the fileblock's files carry its generation: a data slot with room for it, and
// not in journal mode, whose changes the journal alone makes whole.
bool CarriesGeneration(const IsamFileBlock* fb) {
  return fb->Keys[0].SlotSize >= kDataHeaderWithGeneration && !fb->JournalMode;
}

bool WriteDataHeader(IsamFileBlock* fb, uint8_t state) {
  uint8_t header[kDataHeaderWithGeneration] = {};
  EncodeDataHeader(fb->Keys[0], fb->NumberOfKeys, state, header);
  if (!CarriesGeneration(fb)) return WriteAt(fb->DataFile, 0, header, kDataHeaderSize);
  PutI32(header + kDataGenerationOffset, int32_t(fb->Generation));
  return WriteAt(fb->DataFile, 0, header, kDataHeaderWithGeneration);
}

// Writes the state byte 1 ("in use") into the data header and flushes it.
bool WriteInUseState(IsamFileBlock* fb) {
  const uint8_t inUse = 1;
  return WriteAt(fb->DataFile, 20, &inUse, 1) && OsFlush(fb->DataFile);
}

}  // namespace

bool WriteGrownDataHeader(IsamFileBlock* fb) { return WriteDataHeader(fb, 1); }

bool FreeChainFieldsSound(int32_t firstFree, int32_t freeSlots, int32_t highest) {
  if (highest < 0 || freeSlots < 0 || freeSlots > highest) return false;
  if (freeSlots == 0) return firstFree == -1;
  return firstFree >= 1 && firstFree <= highest;
}

bool DataHeaderFitsSize(int32_t highest, int32_t length, uint64_t size) {
  return highest >= 0 && length >= 21 && size % uint32_t(length) == 0 &&
         size / uint32_t(length) - 1 == uint64_t(highest);
}

void EncodeKeyHeader(const IsamKeyDesc& d, uint8_t* out) {
  std::memset(out, 0, kKeyHeaderSize);
  PutI32(out + 0, d.FirstFree);
  PutI32(out + 4, d.FreeSlots);
  PutI32(out + 8, d.HighestSlot);
  PutI32(out + 12, d.SlotSize);
  PutI32(out + 16, d.RootPage);
  out[20] = d.AllowDups;
  PutI32(out + 22, d.KeysStored);
  PutU16(out + 26, d.ItemsPerPage);
}

bool WriteKeyHeader(IsamFileBlock* fb, int keyNr) {
  uint8_t header[kKeyHeaderSize];
  IsamKeyDesc& d = fb->Keys[keyNr];
  EncodeKeyHeader(d, header);
  if (!WriteAt(fb->IndexFile, uint32_t(d.PageOffset), header, kKeyHeaderSize)) return false;
  d.HeaderDirty = 0;
  d.HeaderWritten = 1;
  return true;
}

void NoRecordHook(void*, int32_t, int, void*) {}

bool MarkModified(IsamFileBlock* fb) {
  if (fb->Modified) return true;
  if (!WriteInUseState(fb)) return false;
  fb->Modified = 1;
  return true;
}

void MarkDataChanged(IsamFileBlock* fb) {
  if (fb->DataChanged) return;
  fb->DataChanged = 1;
  fb->Generation += 1;  // written back with both files, the data header last
}

void MarkDefective(IsamFileBlock* fb, int32_t error) {
  fb->Defective = 1;
  Fail(error);
}

}  // namespace engine_detail

// ---- names ----------------------------------------------------------------------------------

NameParts engine_detail::SplitName(const std::string& name) {
  const size_t semicolon = name.find(';');
  if (semicolon == std::string::npos) return {name, name};
  return {name.substr(0, semicolon), name.substr(semicolon + 1)};
}

FileNames engine_detail::NamesOf(const std::string& name) {
  const NameParts parts = SplitName(name);
  return {ForceExtension(parts.data, "RWZ"), ForceExtension(parts.index, "IX"),
          ForceExtension(parts.data, "DIA")};
}

void engine_detail::DeleteQuietly(const std::string& name) {
  IsamSavedStatus saved;
  IsamSaveStatus(saved);
  OsDelete(name);
  IsamRestoreStatus(saved);
}

void engine_detail::CloseQuietly(IsamFileRec& file) {
  if (file.Handle < 0) return;
  IsamSavedStatus saved;
  IsamSaveStatus(saved);
  OsClose(file);
  file.Handle = -1;
  IsamRestoreStatus(saved);
}

namespace {

// ---- create -----------------------------------------------------------------------------------

bool WriteNewDataFile(IsamFileRec& file, int32_t recordLength, int numberOfKeys) {
  std::vector<uint8_t> slot0(uint32_t(recordLength), 0);
  IsamKeyDesc empty;  // no slots, an empty free chain
  empty.SlotSize = recordLength;
  EncodeDataHeader(empty, numberOfKeys, 0, slot0.data());
  return OsCreate(file) && OsWrite(file, slot0.data(), uint32_t(slot0.size())) && OsClose(file);
}

bool WriteNewIndexFile(IsamFileRec& file, int numberOfKeys, const IsamKeyDescrArr& keys) {
  uint32_t blockSize = 0;
  for (int k = 0; k < numberOfKeys; ++k) blockSize += uint32_t(PageSizeFor(keys[k].KeyL));
  std::vector<uint8_t> block0(blockSize, 0);
  uint32_t offset = 0;
  for (int k = 0; k < numberOfKeys; ++k) {
    IsamKeyDesc d;
    d.SlotSize = PageSizeFor(keys[k].KeyL);
    d.AllowDups = keys[k].AllowDupK ? 1 : 0;
    EncodeKeyHeader(d, block0.data() + offset);
    offset += uint32_t(d.SlotSize);
  }
  return OsCreate(file) && OsWrite(file, block0.data(), blockSize) && OsClose(file);
}

}  // namespace

void BTCreateFileBlock(const std::string& name, int32_t recordLength, int16_t numberOfKeys,
                       const IsamKeyDescrArr& keys) {
  if (!IsamEnter(NoFileBlock(), 0)) return IsamLeave(NoFileBlock());
  int32_t error = 0;
  if (recordLength < 21) error = kIsamRecordTooShort;
  if (numberOfKeys < 0 || numberOfKeys > kIsamMaxKeys) error = kIsamTooManyKeys;
  if (error == 0)
    for (int k = 0; k < numberOfKeys; ++k)
      if (keys[k].KeyL < 1 || keys[k].KeyL > kIsamMaxKeyLength) error = kIsamKeyLengthOutOfRange;
  if (error != 0) {
    Fail(error);
    return IsamLeave(NoFileBlock());
  }
  const FileNames names = NamesOf(name);
  DeleteQuietly(names.index);
  DeleteQuietly(names.journal);
  DeleteQuietly(names.data);
  IsamFileRec data{-1, names.data}, index{-1, names.index};
  bool ok = WriteNewDataFile(data, recordLength, numberOfKeys);
  if (ok && numberOfKeys > 0) ok = WriteNewIndexFile(index, numberOfKeys, keys);
  if (!ok) {
    CloseQuietly(data);
    CloseQuietly(index);
    DeleteQuietly(names.data);
    if (numberOfKeys > 0) DeleteQuietly(names.index);
  }
  IsamLeave(NoFileBlock());
}

// ---- open -------------------------------------------------------------------------------------

namespace {

struct FileBlockDeleter {
  void operator()(IsamFileBlock* fb) const {
    delete[] fb->Keys;
    delete fb;
  }
};
using OwnedFileBlock = std::unique_ptr<IsamFileBlock, FileBlockDeleter>;

// Reads and checks the data header; the state byte is returned for a later test.
bool ReadDataHeader(IsamFileBlock* fb, uint8_t& state) {
  uint8_t h[kDataHeaderWithGeneration] = {};
  uint64_t size = 0;
  // The generation comes in the same read when the file is long enough to hold it.
  if (!OsSize(fb->DataFile, size) ||
      !ReadAt(fb->DataFile, 0, h, size >= sizeof h ? uint32_t(sizeof h) : uint32_t(kDataHeaderSize)))
    return false;
  const int32_t keys = GetI32(h + 16);
  if (keys < 0 || keys > kIsamMaxKeys) {
    Fail(kIsamHeaderTooManyKeys);
    return false;
  }
  IsamKeyDesc d;
  d.FirstFree = GetI32(h + 0);
  d.FreeSlots = GetI32(h + 4);
  d.HighestSlot = GetI32(h + 8);
  d.SlotSize = GetI32(h + 12);
  state = h[20];
  const bool sound = FreeChainFieldsSound(d.FirstFree, d.FreeSlots, d.HighestSlot) &&
                     DataHeaderFitsSize(d.HighestSlot, d.SlotSize, size);
  if (!sound) {
    Fail(kIsamFileBlockDefective);
    return false;
  }
  fb->NumberOfKeys = uint8_t(keys);
  fb->Keys = new IsamKeyDesc[keys + 1];
  fb->Keys[0] = d;
  fb->Generation = d.SlotSize >= kDataHeaderWithGeneration ? uint32_t(GetI32(h + kDataGenerationOffset)) : 0;
  return true;
}

// Decodes and checks one key header read from block 0.
bool DecodeKeyHeader(const uint8_t* h, int32_t offset, IsamKeyDesc& d) {
  d.FirstFree = GetI32(h + 0);
  d.FreeSlots = GetI32(h + 4);
  d.HighestSlot = GetI32(h + 8);
  d.SlotSize = GetI32(h + 12);
  d.RootPage = GetI32(h + 16);
  d.AllowDups = h[20] ? 1 : 0;
  d.KeysStored = GetI32(h + 22);
  d.ItemsPerPage = GetU16(h + 26) == 0 ? kIsamItemsPerPage : GetU16(h + 26);
  d.PageOffset = offset;
  if (d.ItemsPerPage > kIsamItemsPerPage) {
    Fail(kIsamTooManyItemsPerPage);
    return false;
  }
  if (d.SlotSize < 6 || (d.SlotSize - 6) % d.ItemsPerPage != 0) {
    Fail(kIsamPageSizeNotWhole);
    return false;
  }
  const int32_t keyLength = (d.SlotSize - 6) / d.ItemsPerPage - 9;
  if (keyLength < 1 || keyLength > kIsamMaxKeyLength) {
    Fail(kIsamStoredKeyLengthBad);
    return false;
  }
  d.KeyLength = uint8_t(keyLength);
  const bool sound = d.ItemsPerPage >= 4 && d.KeysStored >= 0 &&
                     FreeChainFieldsSound(d.FirstFree, d.FreeSlots, d.HighestSlot) &&
                     d.RootPage >= 0 && d.RootPage <= d.HighestSlot;
  if (!sound) Fail(kIsamFileBlockDefective);
  return sound;
}

bool ReadKeyHeaders(IsamFileBlock* fb) {
  int32_t offset = 0;
  int32_t blocks = 0;
  for (int k = 1; k <= fb->NumberOfKeys; ++k) {
    // Key 1's header comes with the index's generation after it.
    uint8_t h[kIndexGenerationOffset + 4];
    const uint32_t count = k == 1 ? uint32_t(sizeof h) : uint32_t(kKeyHeaderSize);
    if (!ReadAt(fb->IndexFile, uint32_t(offset), h, count)) {
      ReplaceError(kIsamFileBlockDefective);
      return false;
    }
    if (k == 1)
      fb->IndexGenerationDiffers =
          CarriesGeneration(fb) && uint32_t(GetI32(h + kIndexGenerationOffset)) != fb->Generation;
    IsamKeyDesc& d = fb->Keys[k];
    if (!DecodeKeyHeader(h, offset, d)) return false;
    offset += d.SlotSize;
    blocks = std::max(blocks, d.HighestSlot);
    d.PathDepth = 0;
    d.PositionValid = 0;
  }
  fb->IndexBlockSize = offset;
  fb->IndexBlocks = blocks;
  uint64_t size = 0;
  if (!OsSize(fb->IndexFile, size)) return false;
  if ((uint64_t(uint32_t(blocks)) + 1) * uint32_t(offset) > size) {
    Fail(kIsamFileBlockDefective);
    return false;
  }
  return true;
}

// Opens the journal when there is one; `present` tells whether it exists. Journal mode
// creates a missing journal holding one zero byte (`created`).
bool OpenJournal(IsamFileBlock* fb, bool readOnly, bool journalMode, bool& present,
                 bool& created) {
  present = false;
  if (OsOpen(fb->JournalFile, readOnly, false)) {
    present = true;
    return true;
  }
  if (IsamStatus.Error != kIsamFileNotFound) return false;
  if (!journalMode) {
    IsamClearStatus();
    return true;
  }
  if (readOnly) {
    ReplaceError(kIsamJournalMissing);
    return false;
  }
  IsamClearStatus();
  const uint8_t empty = 0;
  created = OsCreate(fb->JournalFile);
  if (!created || !OsWrite(fb->JournalFile, &empty, 1)) return false;
  present = true;
  return true;
}

// Makes a fileblock whose files are open known to the engine.
IsamFileBlock* Enlist(OwnedFileBlock fb, bool modified) {
  fb->Hook = NoRecordHook;
  fb->KeepHook = 1;
  fb->Modified = modified ? 1 : 0;
  fb->Serial = Engine().NextSerial++;
  fb->Signature = kIsamSignature;
  Engine().OpenList.push_back(fb.get());
  return fb.release();
}

void ReleaseOpenFiles(IsamFileBlock* fb) {
  CloseQuietly(fb->JournalFile);
  CloseQuietly(fb->IndexFile);
  CloseQuietly(fb->DataFile);
}

bool OpenFiles(IsamFileBlock* fb, bool readOnly, bool journalMode, bool& createdJournal) {
  bool journal = false;
  if (!OpenJournal(fb, readOnly, journalMode, journal, createdJournal)) return false;
  if (journal && !JournalReplayAtOpen(fb, readOnly)) return false;
  uint8_t state = 0;
  if (!OsOpen(fb->DataFile, readOnly, false) || !ReadDataHeader(fb, state)) return false;
  if (fb->NumberOfKeys > 0) {
    if (!OsOpen(fb->IndexFile, readOnly, false)) {
      if (IsamStatus.Error != kIsamTooManyOpenFiles && IsamStatus.Error != kIsamNetOpenRefused)
        ReplaceError(kIsamFileBlockDefective);
      return false;
    }
    if (!ReadKeyHeaders(fb)) return false;
  }
  if (state != 0) {
    Fail(kIsamFileBlockDefective);
    return false;
  }
  if (journal && !fb->JournalMode) {
    if (!OsClose(fb->JournalFile)) return false;
    if (!readOnly && !OsDelete(fb->JournalFile.Name)) return false;
  }
  return true;
}

}  // namespace

void BTOpenFileBlock(IsamFileBlockPtr& fileBlock, const std::string& name, bool readOnly,
                     bool allReadOnly, bool journalMode, bool /*shared*/) {
  if (!IsamEnter(NoFileBlock(), 0)) return IsamLeave(NoFileBlock());
  const FileNames names = NamesOf(name);
  OwnedFileBlock fb(new IsamFileBlock);
  fb->ReadOnly = (readOnly || allReadOnly) ? 1 : 0;
  fb->JournalMode = (journalMode && !fb->ReadOnly) ? 1 : 0;
  fb->DataFile.Name = names.data;
  fb->IndexFile.Name = names.index;
  fb->JournalFile.Name = names.journal;
  bool createdJournal = false;
  if (!OpenFiles(fb.get(), fb->ReadOnly, journalMode, createdJournal)) {
    ReleaseOpenFiles(fb.get());
    if (createdJournal) DeleteQuietly(names.journal);  // a failed open leaves nothing behind
    return IsamLeave(NoFileBlock());
  }
  fileBlock = Enlist(std::move(fb), false);
  IsamLeave(NoFileBlock());
}

bool engine_detail::CreateInUse(const std::string& name, int32_t recordLength,
                                IsamFileBlockPtr& fileBlock) {
  if (recordLength < 21) {
    Fail(kIsamRecordTooShort);
    return false;
  }
  const FileNames names = NamesOf(name);
  DeleteQuietly(names.journal);
  OwnedFileBlock fb(new IsamFileBlock);
  fb->DataFile.Name = names.data;
  fb->IndexFile.Name = names.index;
  fb->JournalFile.Name = names.journal;
  fb->NumberOfKeys = 0;
  fb->Keys = new IsamKeyDesc[1];
  fb->Keys[0].FirstFree = -1;
  fb->Keys[0].FreeSlots = 0;
  fb->Keys[0].HighestSlot = 0;
  fb->Keys[0].SlotSize = recordLength;
  std::vector<uint8_t> slot0(uint32_t(recordLength), 0);
  EncodeDataHeader(fb->Keys[0], fb->NumberOfKeys, 1, slot0.data());
  if (!OsCreate(fb->DataFile) || !OsWrite(fb->DataFile, slot0.data(), uint32_t(slot0.size())) ||
      !OsFlush(fb->DataFile)) {
    CloseQuietly(fb->DataFile);
    DeleteQuietly(names.data);
    return false;
  }
  fileBlock = Enlist(std::move(fb), true);
  return true;
}

// ---- close ------------------------------------------------------------------------------------

namespace {

// Writes every dirty page and key header of the fileblock, and the generation of a
// changed one after key 1's header (the data header's copy goes out after it).
bool WritePagesAndKeyHeaders(IsamFileBlock* fb) {
  if (!PoolWriteBack(fb)) return false;
  for (int k = 1; k <= fb->NumberOfKeys; ++k)
    if (fb->Keys[k].HeaderDirty && !WriteKeyHeader(fb, k)) return false;
  if (!fb->Modified || fb->NumberOfKeys == 0 || !CarriesGeneration(fb)) return true;
  uint8_t generation[4];
  PutI32(generation, int32_t(fb->Generation));
  return WriteAt(fb->IndexFile, kIndexGenerationOffset, generation, sizeof generation);
}

bool WriteBack(IsamFileBlock* fb) {
  // First sections a batch holds go out; slots given up since the last sync go to the
  // free chain once what replaced them stands on the disk; the header written below
  // counts them.
  if (!SendHeldSections(fb)) return false;
  if (!fb->SlotsToFree.empty() && !SyncAndFreeWaitingSlots(fb)) return false;
  if (!WritePagesAndKeyHeaders(fb)) return false;
  const bool changed = fb->Modified || fb->Defective;
  if (changed && fb->NumberOfKeys > 0 && !OsFlush(fb->IndexFile)) return false;
  if (changed && !SyncDataFile(fb)) return false;
  if (!WriteDataHeader(fb, fb->Defective ? 1 : 0)) return false;
  return !changed || SyncDataFile(fb);
}

}  // namespace

bool engine_detail::FlushChange(IsamFileBlock* fb) {
  if (!WritePagesAndKeyHeaders(fb)) return false;
  if (!fb->Modified) return true;
  if (!WriteDataHeader(fb, 0)) return false;
  fb->Keys[0].HeaderDirty = 0;
  if (fb->NumberOfKeys > 0 && !OsFlush(fb->IndexFile)) return false;
  return OsFlush(fb->DataFile);
}

bool engine_detail::ReloadHeaders(IsamFileBlock* fb) {
  uint8_t h[kKeyHeaderSize];
  if (!ReadAt(fb->DataFile, 0, h, kDataHeaderSize)) return false;
  IsamKeyDesc& data = fb->Keys[0];
  data.FirstFree = GetI32(h + 0);
  data.FreeSlots = GetI32(h + 4);
  data.HighestSlot = GetI32(h + 8);
  data.HeaderDirty = 0;
  fb->TakenFromFreeChain.clear();  // the chain stands as the header now says
  int32_t blocks = 0;
  for (int k = 1; k <= fb->NumberOfKeys; ++k) {
    IsamKeyDesc& d = fb->Keys[k];
    IsamKeyDesc read;
    if (!ReadAt(fb->IndexFile, uint32_t(d.PageOffset), h, kKeyHeaderSize) ||
        !DecodeKeyHeader(h, d.PageOffset, read))
      return false;
    d.FirstFree = read.FirstFree;
    d.FreeSlots = read.FreeSlots;
    d.HighestSlot = read.HighestSlot;
    d.RootPage = read.RootPage;
    d.KeysStored = read.KeysStored;
    d.HeaderDirty = 0;
    d.PathDepth = 0;
    d.PositionValid = 0;
    blocks = std::max(blocks, d.HighestSlot);
  }
  fb->IndexBlocks = blocks;
  return true;
}

namespace {

// Journal mode: every change is written back when it is made, so the close writes
// nothing but the "in use" state of a fileblock found damaged. A change left in the
// journal by a failed undo must meet untouched files at the next open.
bool FlagDefect(IsamFileBlock* fb) {
  if (!fb->Defective || fb->JournalPending) return true;
  return WriteInUseState(fb);
}

void Unlist(IsamFileBlock* fb) {
  auto& list = Engine().OpenList;
  list.erase(std::remove(list.begin(), list.end(), fb), list.end());
}

}  // namespace

void BTCloseFileBlock(IsamFileBlockPtr& fileBlock) {
  IsamFileBlock* fb = fileBlock;
  if (!IsamEnter(fb, 0)) return IsamLeave(fb);
  auto& list = Engine().OpenList;
  if (std::find(list.begin(), list.end(), fb) == list.end()) {
    Fail(kIsamNotOpen);
    return IsamLeave(fb);
  }
  if (!fb->ReadOnly && !(fb->JournalMode ? FlagDefect(fb) : WriteBack(fb))) return IsamLeave(fb);
  bool closed = true;
  if (fb->JournalFile.Handle >= 0) closed = OsClose(fb->JournalFile) && closed;
  if (fb->IndexFile.Handle >= 0) closed = OsClose(fb->IndexFile) && closed;
  closed = OsClose(fb->DataFile) && closed;
  if (!closed) ReplaceError(kIsamCloseFailed);
  PoolForgetAll(fb, 0);
  Unlist(fb);
  fb->Signature = 0;
  FileBlockDeleter()(fb);
  fileBlock = nullptr;
  IsamLeave(nullptr);
}

void BTFlushFileBlock(IsamFileBlockPtr fb) {
  if (IsamEnter(fb, 0) && !fb->ReadOnly && !fb->JournalMode && WriteBack(fb) && !fb->Defective) {
    fb->Modified = 0;
    fb->DataChanged = 0;
  }
  IsamLeaveChange(fb);
}

void BTMarkDefective(IsamFileBlockPtr fileBlock) {
  if (fileBlock != nullptr && fileBlock->Signature == kIsamSignature) fileBlock->Defective = 1;
}

void engine_detail::CloseLeavingInUse(IsamFileBlockPtr& fileBlock) {
  BTMarkDefective(fileBlock);
  BTCloseFileBlock(fileBlock);
}

void engine_detail::AbandonFileBlock(IsamFileBlockPtr& fileBlock) {
  IsamFileBlock* fb = fileBlock;
  if (!BTIsOpen(fb)) return;
  ReleaseOpenFiles(fb);
  PoolForgetAll(fb, 0);
  Unlist(fb);
  fb->Signature = 0;
  FileBlockDeleter()(fb);
  fileBlock = nullptr;
}

void BTAbandonFileBlock(IsamFileBlockPtr& fileBlock) {
  IsamSavedStatus status;
  IsamSaveStatus(status);
  AbandonFileBlock(fileBlock);
  IsamRestoreStatus(status);
}

void BTDeleteFileBlock(const std::string& name) {
  if (!IsamEnter(NoFileBlock(), 0)) return IsamLeave(NoFileBlock());
  const FileNames names = NamesOf(name);
  OsDelete(names.index);
  OsDelete(names.journal);
  OsDelete(names.data);
  IsamClearStatus();
  IsamLeave(NoFileBlock());
}

bool BTIsOpen(IsamFileBlockPtr fileBlock) {
  const auto& list = Engine().OpenList;
  return fileBlock != nullptr && std::find(list.begin(), list.end(), fileBlock) != list.end();
}

int BTNumberOfKeys(IsamFileBlockPtr fb) {
  int result = 0;
  if (IsamEnter(fb, 0)) result = fb->NumberOfKeys;
  IsamLeave(fb);
  return result;
}

}  // namespace storage
