/*
 * Test support for the cookbook store: file helpers, a raw reader of record slots, an in-memory
 * zip kit, a rebuilder that rewrites files through the engine, the fixture's setup and teardown, a
 * recipe builder, and a check of keys against records. MemoryZipKit keeps each archive's entries
 * in a map keyed by OS path and works on a copy in current_ after SetFileName. Changes reach the
 * map only on Save, which also writes a two-byte file so the archive exists on disk. The fixture
 * installs the zip kit, rebuilder, progress and host into StoreServices, and TearDown checks that
 * every scripted dialog was shown.
 */
#include "tests/storage/cookbook/store_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "platform/base/codepage.h"
#include "platform/base/paths.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "zip/utils.h"

namespace storage::testing {

namespace fs = std::filesystem;

bool FileThere(const std::string& path) { return fs::exists(platform::ToOsPath(path)); }

// Sets the modification time relative to now, so 10 makes the file ten seconds older than the
// present; used to order a loose file against its archive copy.
void AgeFile(const std::string& path, int secondsAgo) {
  const std::string os = platform::ToOsPath(path);
  fs::last_write_time(os, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

namespace {

// Little-endian read: bytes 01 02 00 00 give 0x0201 = 513.
int32_t I32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

std::string Upper(const std::string& s) { return platform::AnsiUpperCase(s); }

}  // namespace

// Slot 0 is the header and holds the slot length L at offset 12; the file is cut into size/L
// slots. A slot whose first four bytes are zero starts a record. Its used byte count sits at L-6
// and its next-slot link at L-4. For L = 100 and a 1000-byte file, refs 1..9 are scanned.
std::vector<RawRecord> ReadRawRecords(const std::string& dataPath) {
  const std::vector<uint8_t> f = ReadWholeFile(platform::ToOsPath(dataPath));
  std::vector<RawRecord> out;
  // A file too short for a header yields no records instead of reading past the end.
  if (f.size() < 21) return out;
  const uint32_t L = uint32_t(I32(f.data() + 12));
  // An L below 21 or above the file size cannot describe a slot, so nothing is read and no
  // division by zero can occur.
  if (L < 21 || L > f.size()) return out;
  const uint32_t slots = uint32_t(f.size() / L);
  for (uint32_t s = 1; s < slots; ++s) {
    const uint8_t* p = f.data() + size_t(s) * L;
    if (I32(p) != 0) continue;
    RawRecord r{int32_t(s), {}};
    // The count is capped so the copy stays ahead of the trailing count and link fields even when
    // the stored count is damaged.
    uint32_t count = std::min<uint32_t>(U16(p + L - 6), L - 6);
    r.Bytes.insert(r.Bytes.end(), p, p + count);
    int32_t next = I32(p + L - 4);
    // Links are followed only while they point inside the file, and at most 200 continuation slots
    // are read, so a cyclic chain cannot loop forever.
    for (int guard = 0; next > 0 && uint32_t(next) < slots && guard < 200; ++guard) {
      const uint8_t* c = f.data() + size_t(next) * L;
      // Continuation slots skip their first byte, so each gives at most L-7 bytes.
      count = std::min<uint32_t>(U16(c + L - 6), L - 7);
      r.Bytes.insert(r.Bytes.end(), c + 1, c + 1 + count);
      next = I32(c + L - 4);
    }
    out.push_back(std::move(r));
  }
  return out;
}

// ---- zip stand-in ----------------------------------------------------------------------------

void MemoryZipKit::SetFileName(const std::string& archive) {
  // open_ is set before the lookup so a new archive can be built from scratch. A path the kit does
  // not hold but that exists on disk is refused as not a zip, and the kit is closed again.
  currentPath_ = platform::ToOsPath(archive);
  open_ = true;
  auto it = archives_.find(currentPath_);
  if (it != archives_.end()) {
    current_ = it->second;
    return;
  }
  current_.clear();
  if (fs::exists(currentPath_)) {
    open_ = false;
    throw std::runtime_error("Not a valid zip archive: " + archive);
  }
}

namespace {
// Captures the bytes and modification time together, so extracting the entry later restores the
// same time.
MemoryZipKit::Entry ReadEntry(const std::string& name, const std::string& path) {
  if (!fs::exists(path)) throw std::runtime_error("File not found: " + name);
  return {name, ReadWholeFile(path), fs::last_write_time(path)};
}
}  // namespace

MemoryZipKit::Entry MemoryZipKit::ReadFromBase(const std::string& name) const {
  return ReadEntry(name, platform::ToOsPath(platform::JoinPath(base_, name)));
}

void MemoryZipKit::AddFiles(const std::string& name) {
  if (!open_) throw std::runtime_error("No archive");
  // Names are not checked, so adding the same file twice gives two entries.
  current_.push_back(ReadFromBase(name));
}

void MemoryZipKit::FreshenFiles(const std::string& name) {
  if (!open_) throw std::runtime_error("No archive");
  // Lets a test model an archive that did not take a change, without any error reaching the
  // caller.
  if (FreshenFailsQuietly) return;
  // Matching ignores case; the entry's stored spelling is kept while its bytes and time are
  // replaced. Names with no entry are not added.
  for (Entry& e : current_)
    if (Upper(e.Name) == Upper(name)) {
      const std::string stored = e.Name;
      e = ReadFromBase(name);
      e.Name = stored;
    }
}

void MemoryZipKit::ExtractFiles(const std::string& name) {
  if (!open_) throw std::runtime_error("No archive");
  if (FailExtract) throw std::runtime_error("Extract failed");
  for (const Entry& e : current_)
    if (MatchesWildcard(e.Name, name)) {
      const std::string path = platform::ToOsPath(platform::JoinPath(base_, e.Name));
      WriteWholeFile(path, e.Bytes);
      // Restoring the stored time makes an extracted file look exactly as old as its archive copy,
      // so an unchanged book is not freshened again.
      fs::last_write_time(path, e.Time);
      ++Extracts;
    }
}

void MemoryZipKit::Save() {
  if (!open_) throw std::runtime_error("No archive");
  if (FailSave) throw std::runtime_error("Disk full");
  // Only here do changes reach the map; the "PK" file lets existence checks and a later
  // SetFileName find the archive.
  archives_[currentPath_] = current_;
  WriteWholeFile(currentPath_, {'P', 'K'});
  ++Saves;
}

// The zip component's own test, as the program's kit answers it.
bool MemoryZipKit::MatchesWildcard(const std::string& name, const std::string& pattern) const {
  return zip::AbFileMatch(name, pattern);
}

// Seeds an archive straight from files on disk, each stored under its bare name, without
// SetFileName or Save.
void MemoryZipKit::MakeArchive(const std::string& archive, const std::vector<std::string>& files) {
  std::vector<Entry> entries;
  for (const std::string& f : files) entries.push_back(ReadEntry(platform::ExtractName(f), platform::ToOsPath(f)));
  const std::string path = platform::ToOsPath(archive);
  archives_[path] = entries;
  WriteWholeFile(path, {'P', 'K'});
}

const std::vector<MemoryZipKit::Entry>* MemoryZipKit::Archive(const std::string& archive) const {
  auto it = archives_.find(platform::ToOsPath(archive));
  return it == archives_.end() ? nullptr : &it->second;
}

// ---- rebuild stand-in ---------------------------------------------------------------------------

bool StandInRebuilder::Rewrite(const std::string& name, int32_t length, int keyCount,
                               const IsamKeyDescrArr& keys,
                               const std::vector<std::vector<uint8_t>>& records,
                               const RecordKeyBuilder* keyBuilder,
                               const RebuildProgressHook& progress, int keyNr) {
  // Records are added in order and, when a key builder is given, keys 1..keyCount are built for
  // each one; the first failing step stops the loop.
  BTCreateFileBlock(name, length, int16_t(keyCount), keys);
  if (!IsamStatus.Ok) return false;
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, name, false, false, false, false);
  if (!IsamStatus.Ok) return false;
  BTSetVariableRecBuffer(fb);
  int32_t written = 0;
  for (const auto& rec : records) {
    int32_t ref = 0;
    BTAddVariableRec(fb, ref, rec.data(), uint16_t(rec.size()));
    if (!IsamStatus.Ok) break;
    for (int k = 1; keyBuilder && k <= keyCount && IsamStatus.Ok; ++k)
      BTAddKey(fb, k, ref, (*keyBuilder)(rec.data(), uint16_t(rec.size()), k));
    if (!IsamStatus.Ok) break;
    ++written;
    // A progress hook that answers false aborts the pass with error 10000.
    if (progress && !progress(keyNr, written, written)) {
      IsamStatus.Ok = 0;
      IsamStatus.Error = 10000;
      break;
    }
  }
  // The status is kept across the close so that an earlier failure is what the caller sees, not a
  // later close result.
  IsamStatusRec status = IsamStatus;
  BTCloseFileBlock(fb);
  if (!status.Ok) IsamStatus = status;
  return IsamStatus.Ok;
}

bool StandInRebuilder::RebuildDataFile(const std::string& name, int32_t newLength,
                                       int32_t oldLength, const RecordConverter& convert,
                                       int32_t sizeAdjust, bool, const RebuildProgressHook& progress,
                                       const RecordCheck&) {
  ++DataPasses;
  IsamClearStatus();
  const std::string data = ForceExtension(name, "RWZ");
  const std::vector<uint8_t> header = ReadWholeFile(platform::ToOsPath(data));
  // A header whose record length differs from oldLength means the file is not in the expected
  // format, and the pass fails with error 10412.
  if (FailDataPass || header.size() < 21 || I32(header.data() + 12) != oldLength) {
    IsamStatus.Ok = 0;
    IsamStatus.Error = 10412;
    return false;
  }
  // The key count is read from header byte 16.
  const int keyCount = header[16];
  std::vector<std::vector<uint8_t>> records;
  for (const RawRecord& raw : ReadRawRecords(data)) {
    if (!convert) {
      records.push_back(raw.Bytes);
      continue;
    }
    // A negative sizeAdjust is a fixed capacity, while a positive one is added to each record's
    // size: 300 bytes with 50 gives 350, and -13000 gives 13000.
    const uint32_t capacity = sizeAdjust < 0 ? uint32_t(-sizeAdjust) : uint32_t(raw.Bytes.size() + sizeAdjust);
    std::vector<uint8_t> out(capacity), in = raw.Bytes;
    uint16_t length = uint16_t(in.size());
    // Records the converter refuses are dropped without an error.
    if (convert(in.data(), out.data(), length, capacity)) {
      out.resize(length);
      records.push_back(out);
    }
  }
  IsamKeyDescrArr keys{};
  for (int k = 0; k < keyCount; ++k) keys[k] = {62, true};
  // No key builder is passed, so the rewritten file has its key structure but empty indexes.
  return Rewrite(name, newLength, keyCount, keys, records, nullptr, progress, 0);
}

bool StandInRebuilder::RebuildIndexFile(const std::string& name, int keyCount,
                                        const IsamKeyDescrArr& keys, bool& logWritten, bool,
                                        const RecordKeyBuilder& keyBuilder, bool,
                                        const RebuildProgressHook& progress) {
  // Records are copied unchanged at the header's record length, and every key is built through
  // keyBuilder; logWritten is set to false on every path.
  ++IndexPasses;
  IsamClearStatus();
  logWritten = false;
  const std::string data = ForceExtension(name, "RWZ");
  const std::vector<uint8_t> header = ReadWholeFile(platform::ToOsPath(data));
  if (header.size() < 21) {
    IsamStatus.Ok = 0;
    IsamStatus.Error = 10215;
    return false;
  }
  std::vector<std::vector<uint8_t>> records;
  for (const RawRecord& raw : ReadRawRecords(data)) records.push_back(raw.Bytes);
  return Rewrite(name, I32(header.data() + 12), keyCount, keys, records, &keyBuilder, progress, 1);
}

// ---- fixture ------------------------------------------------------------------------------------

void StoreTest::SetUp() {
  // Points the program's home at this test's temporary directory; the engine is started with the
  // default OS file API before the cookbook globals are reset.
  setenv("BRIMVALE_HOME", dir_.path().c_str(), 1);
  IsamSetOsFileApi(nullptr);
  IsamUnitInit();
  IsamInit(0, 64);
  ASSERT_EQ(IsamStatus.Ok, 1);
  ResetCookbookState();
  dialogs_ = std::make_unique<platform::ScriptedDialogs>();
  clockScope_ = std::make_unique<platform::ScopedClock>(clock_);
  // Each test starts with the in-memory services; RealZipTest replaces only the Zip member after
  // this.
  StoreServices() = {&zip_, &rebuilder_, &progress_, &host_};
}

void StoreTest::TearDown() {
  IsamSetOsFileApi(nullptr);
  // Closes any cookbook a test left open before the engine is shut down.
  if (CookbookFileBlock && BTIsOpen(CookbookFileBlock)) BTCloseFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;
  IsamExit();
  BTFreeVariableRecBuffer();
  StoreServices() = {};
  EXPECT_EQ(dialogs_->Pending(), 0u) << "dialogs expected but not shown";
  // The message, and with it front(), is evaluated only when the list is not empty.
  EXPECT_TRUE(dialogs_->Failures().empty()) << dialogs_->Failures().front();
  clockScope_.reset();
  dialogs_.reset();
  unsetenv("BRIMVALE_HOME");
}

std::string StoreTest::Data(const std::string& name) const { return dir_.path() + "/" + name; }

TRecipeRec MakeRecipe(const std::string& name, const std::string& category,
                      const std::string& mainIng, int lines, const std::string& notes,
                      const std::string& directions) {
  // Value-initialised, so unused notes, directions and ingredient lines hold zeros.
  TRecipeRec r{};
  r.RecipeName = name;
  r.Category = category;
  r.MainIng = mainIng;
  r.Servings = "4";
  r.Yield = "Servings";
  r.ReCalc = "8";
  r.FormatLevel = "e";
  r.PrepTime = "00:30";
  r.DateAdded = 150000;
  std::memcpy(r.Note.data(), notes.data(), notes.size());
  // Counts one byte past the text, then drops trailing zeros down to a minimum of 1: "abc" gives
  // NoteLen 3, and "" gives 1.
  r.NoteLen = uint16_t(notes.size() + 1);
  while (r.NoteLen > 1 && r.Note[r.NoteLen - 1] == 0) --r.NoteLen;
  for (int i = 0; i < lines; ++i) {
    r.OrigQty[i] = std::to_string(i + 1) + " cups";
    r.IngName[i] = "Ingredient " + std::to_string(i + 1);
    r.Preparation[i] = i % 2 ? "chopped" : "";
    r.NutriLink[i] = i % 3 ? "" : "01001";
  }
  std::memcpy(r.Directions.data(), directions.data(), directions.size());
  // The directions always end with kDirectionsEnd, so "" gives PrepLen 1.
  r.Directions[directions.size()] = kDirectionsEnd;
  r.PrepLen = uint16_t(directions.size() + 1);
  r.IngCount = uint16_t(CountIngredientLines(r));
  return r;
}

std::vector<KeyedRecipe> ReadByFirstKey(IsamFileBlockPtr fb) {
  std::vector<KeyedRecipe> out;
  BTClearKey(fb, 1);
  for (;;) {
    KeyedRecipe k;
    std::string key;
    // The walk ends at the first failing call, which is also how the end of the key is signalled.
    BTNextKey(fb, 1, k.Ref, key);
    if (!IsamStatus.Ok) break;
    std::vector<uint8_t> buf(kPackedRecipeSize, 0);
    uint16_t length = 0;
    BTGetVariableRec(fb, k.Ref, buf.data(), uint32_t(buf.size()), length);
    // A record that cannot be fetched or unpacked is still listed, with Read false.
    k.Read = IsamStatus.Ok && UnpackRecipeRecord(buf.data(), length, k.Recipe);
    out.push_back(std::move(k));
  }
  return out;
}

std::string CheckKeysMatchRecords(IsamFileBlockPtr fb) {
  using Entry = std::pair<std::string, int32_t>;
  // Four sets so that keys 1..3 index directly; each holds (key, ref) pairs, so duplicate keys are
  // compared with their counts.
  std::multiset<Entry> expected[4], found[4];
  const int32_t slots = BTSlotCount(fb);
  std::vector<uint8_t> slot(size_t(BTRecordLength(fb)));
  // After a failed write the engine may count slots that never reached the file (it
  // marks the fileblock for a rebuild then); such slots hold no record but must all lie
  // past the file's end.
  bool pastEnd = false;
  for (int32_t ref = 1; ref < slots; ++ref) {
    BTGetRec(fb, ref, slot.data());
    // Error 10070 marks a slot past the file's end. Once one is seen, a readable slot after it is
    // reported, so such slots must all come last.
    if (!IsamStatus.Ok && IsamStatus.Error == 10070) {
      pastEnd = true;
      continue;
    }
    if (!IsamStatus.Ok || pastEnd)
      return "slot " + std::to_string(ref) + " of " + std::to_string(slots - 1) +
             " unreadable: " + std::to_string(IsamStatus.Error);
    // Only slots whose first four bytes are zero start a record, the same rule ReadRawRecords
    // uses.
    if (I32(slot.data()) != 0) continue;
    std::vector<uint8_t> buf(kPackedRecipeSize, 0);
    uint16_t length = 0;
    BTGetVariableRec(fb, ref, buf.data(), uint32_t(buf.size()), length);
    TRecipeRec r;
    if (!IsamStatus.Ok || !UnpackRecipeRecord(buf.data(), length, r))
      return "record " + std::to_string(ref) + " unreadable";
    // Expected entries come from the same key builder the store uses, so any mismatch lies in the
    // index, not in how keys are formed.
    for (int k = 1; k <= 3; ++k) expected[k].insert({BuildBrowserKey(r, k), ref});
  }
  for (int k = 1; k <= 3; ++k) {
    BTClearKey(fb, k);
    for (;;) {
      int32_t ref = 0;
      std::string key;
      BTNextKey(fb, k, ref, key);
      if (!IsamStatus.Ok) break;
      found[k].insert({key, ref});
    }
    // Returns the first key whose index differs; an empty string means all three agree.
    if (found[k] != expected[k])
      return "key " + std::to_string(k) + ": " + std::to_string(found[k].size()) +
             " entries for " + std::to_string(expected[k].size()) + " records";
  }
  return "";
}

void MakeCookbook(const std::string& path, const std::vector<TRecipeRec>& recipes) {
  BTCreateFileBlock(path, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  // The global CookbookFileBlock is opened because InsertRecipe writes through it; it is closed
  // and cleared afterwards so the test opens the book the normal way.
  BTOpenFileBlock(CookbookFileBlock, path, false, false, false, false);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  BTSetVariableRecBuffer(CookbookFileBlock);
  for (const TRecipeRec& r : recipes) {
    CurRecipe = r;
    int32_t ref = 0;
    ASSERT_TRUE(InsertRecipe(ref));
  }
  BTCloseFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;
  ASSERT_EQ(IsamStatus.Ok, 1);
}

}  // namespace storage::testing
