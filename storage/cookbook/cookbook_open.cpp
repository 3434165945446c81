// Opening a cookbook (unpacking its archive, rebuilding a defective index, creating a
// missing book, converting the earlier format), closing it (packing it back), and the
// rebuild progress window's counters.
#include "storage/cookbook/cookbook_open.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/folders.h"
#include "platform/base/program_hook.h"
#include "platform/base/paths.h"
#include "platform/base/scratch.h"
#include "platform/base/winfile.h"
#include "storage/cookbook/cookbook_check.h"
#include "storage/cookbook/cookbook_info.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/rebuild_scratch.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/cookbook/store_dialogs.h"
#include "storage/engine/rebuild.h"
#include "storage/util/shortstring.h"

namespace storage {

CookbookServices& StoreServices() {
  static CookbookServices services;
  return services;
}

namespace {
// The services are the program's to install: listed with its hooks.
[[maybe_unused]] const platform::ProgramHookCheck kServicesListed[] = {
    {"storage::CookbookServices::Zip", [] { return StoreServices().Zip != nullptr; }},
    {"storage::CookbookServices::Rebuilder", [] { return StoreServices().Rebuilder != nullptr; }},
    {"storage::CookbookServices::Progress", [] { return StoreServices().Progress != nullptr; }},
    {"storage::CookbookServices::Host", [] { return StoreServices().Host != nullptr; }},
};
}  // namespace

namespace {

constexpr size_t kPathLength = 255;
constexpr const char* kDefaultBook = "BOOK1.RWZ";
constexpr const char* kNutrientTableName = "USDA.RWZ";
// Books of the earlier format keep their records in sections of this length; converting
// one builds each new record in a buffer of this size.
constexpr int32_t kEarlierSectionLength = 512;
constexpr int32_t kConversionBufferSize = 13000;

// ---- names ---------------------------------------------------------------------------

size_t NameStart(const std::string& p) {
  const size_t slash = p.find_last_of("\\/");
  return slash == std::string::npos ? 0 : slash + 1;
}
bool HasSeparator(const std::string& p) { return p.find_first_of("\\/") != std::string::npos; }
// The dot of the extension in the last part of the name, npos when there is none.
size_t ExtensionDot(const std::string& p) {
  const size_t dot = p.rfind('.');
  return dot == std::string::npos || dot < NameStart(p) ? std::string::npos : dot;
}
bool HasExtension(const std::string& p, const char* ext) {
  const size_t dot = ExtensionDot(p);
  return dot != std::string::npos && platform::AnsiUpperCase(p.substr(dot)) == ext;
}
std::string FolderOf(const std::string& p) { return p.substr(0, NameStart(p)); }
std::string BaseOf(const std::string& p) {
  const size_t start = NameStart(p), dot = ExtensionDot(p);
  return p.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}
bool Exists(const std::string& name) { return platform::FileExists(name); }
bool SameName(const std::string& a, const std::string& b) {
  return platform::AnsiUpperCase(a) == platform::AnsiUpperCase(b);
}
bool ReadBytes(const std::string& name, std::string& bytes) {
  std::ifstream in(platform::ToOsPath(name), std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool SameContent(const std::string& a, const std::string& b) {
  std::string x, y;
  return ReadBytes(a, x) && ReadBytes(b, y) && x == y;
}

// True when `loose` is newer than `copy` (both existing).
bool NewerThan(const std::string& loose, const std::string& copy) {
  std::error_code e1, e2;
  const auto a = std::filesystem::last_write_time(platform::ToOsPath(loose), e1);
  const auto b = std::filesystem::last_write_time(platform::ToOsPath(copy), e2);
  return !e1 && !e2 && a > b;
}

// A loose file that differs from the archive's copy and is newer than it holds work the
// archive does not.
bool LooseFileIsNewer(const std::string& loose, const std::string& copy) {
  return Exists(loose) && Exists(copy) && NewerThan(loose, copy) && !SameContent(loose, copy);
}

// A new private folder beside the book for copies taken out of its archive (beside it, so
// that they can be renamed into place). It is locked while it exists, so that no other
// copy of the program takes it for one a killed session left, and removed with all it
// holds at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& folder)
      : os_(platform::MakeLockedScratchFolder(platform::ToOsPath(folder.empty() ? "." : folder),
                                              platform::kUnpackScratchPrefix, lock_)) {}
  ~ScratchFolder() {
    std::error_code ignored;
    if (!os_.empty()) std::filesystem::remove_all(os_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // As a program name ending with '/'; "" when the folder could not be made.
  std::string Name() const { return os_.empty() ? "" : platform::FromOsPath(os_) + "/"; }

 private:
  platform::ScratchLock lock_;
  const std::string os_;
};

// ---- causes of failures ----------------------------------------------------------------

constexpr const char* kInUseCause = "The cookbook is in use by another program.";
constexpr const char* kDiskFullCause = "The disk is full.";

bool AccessRefused() {
  return IsamStatus.OsError == platform::kErrorAccessDenied ||
         IsamStatus.OsError == platform::kErrorSharingViolation;
}

bool Writable(const std::string& osPath) { return ::access(osPath.c_str(), W_OK) == 0; }

// Access was denied: the cookbook's files or its folder may be read-only.
std::string ReadOnlyCause(const std::string& dataFile) {
  for (const char* extension : {"RWZ", "IX"}) {
    const std::string name = ForceExtension(dataFile, extension);
    if (platform::FileExists(name) && !Writable(platform::ToOsPath(name)))
      return "The cookbook file " + name + " is read-only.";
  }
  const std::string folder = FolderOf(dataFile);
  if (!folder.empty() && !Writable(platform::ToOsPath(folder)))
    return "The cookbook's folder " + folder + " is read-only.";
  return SystemErrorText(platform::kErrorAccessDenied);
}

// ---- host and zip kit ------------------------------------------------------------------

void Status(const std::string& text) {
  if (CookbookHost* h = StoreServices().Host) h->SetStatus(text);
}
void Busy(bool busy) {
  if (CookbookHost* h = StoreServices().Host) h->SetBusyCursor(busy);
}
void BookName(const std::string& text) {
  if (CookbookHost* h = StoreServices().Host) h->ShowBookName(text);
}

// Opens `archive` in the zip kit; false when there is no kit or it cannot be read.
bool OpenArchive(const std::string& folder, const std::string& archive) {
  CookbookZipKit* zip = StoreServices().Zip;
  if (!zip) return false;
  try {
    zip->SetBaseDirectory(folder);
    zip->SetFileName(archive);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
bool ArchiveHasEntry(const std::string& name) {
  CookbookZipKit* zip = StoreServices().Zip;
  for (int i = 0; i < zip->Count(); ++i)
    if (SameName(zip->EntryName(i), name)) return true;
  return false;
}
bool ArchiveMatches(const std::string& pattern) {
  CookbookZipKit* zip = StoreServices().Zip;
  for (int i = 0; i < zip->Count(); ++i)
    if (zip->MatchesWildcard(zip->EntryName(i), pattern)) return true;
  return false;
}
bool ZipHas(const std::string& zipName, const char* pattern) {
  return Exists(zipName) && OpenArchive(FolderOf(zipName), zipName) && ArchiveMatches(pattern);
}

// Extracts the cookbook's files beside the book and puts them in place, data and index
// file as one pair and the information file on its own, except where the loose files
// hold work newer than the archive's copies (a pair only counts with its data file):
// those are the book and stay as they are. Raises when the archive cannot be read.
void ExtractCookbook(const std::string& folder, const std::string& base,
                     const std::string& archive) {
  const ScratchFolder folderInUse(folder);
  const std::string scratch = folderInUse.Name();
  if (scratch.empty()) throw std::runtime_error("No room to unpack " + archive);
  const std::vector<std::vector<std::string>> units = {{base + ".RWZ", base + ".IX"},
                                                       {base + ".IX2"}};
  if (!OpenArchive(scratch, archive)) throw std::runtime_error("Cannot read " + archive);
  for (const auto& unit : units)
    for (const std::string& name : unit)
      if (ArchiveHasEntry(name)) StoreServices().Zip->ExtractFiles(name);
  for (const auto& unit : units) {
    bool keepLoose = false;
    for (const std::string& name : unit)
      keepLoose = keepLoose || LooseFileIsNewer(folder + name, scratch + name);
    if (keepLoose && Exists(folder + unit.front())) continue;
    for (const std::string& name : unit)
      if (Exists(scratch + name))
        std::filesystem::rename(platform::ToOsPath(scratch + name),
                                platform::ToOsPath(folder + name));
  }
}

// ---- opening ---------------------------------------------------------------------------

void OpenFileBlock() {
  BTOpenFileBlock(CookbookFileBlock, OpenName, false, false, false, false);
  if (IsamStatus.Ok) BTSetVariableRecBuffer(CookbookFileBlock);
}

// What the first recipe of key 1 tells of the book: its format, or where it is damaged.
// A file of another shape is NotACookbook.
enum class FirstRecord { Current, Earlier, IndexDamaged, DataDamaged, NotACookbook };

// Reads the first recipe of key 1 into CurRecipe and tells its format.
FirstRecord CheckFirstRecord() {
  BTClearKey(CookbookFileBlock, 1);
  int32_t ref = 0;
  std::string key;
  BTNextKey(CookbookFileBlock, 1, ref, key);
  if (!IsamStatus.Ok)
    return IsamErrorClass() == 1 ? FirstRecord::Current : FirstRecord::IndexDamaged;
  PackedBuf.fill(0);
  uint16_t length = 0;
  BTGetVariableRec(CookbookFileBlock, ref, PackedBuf.data(), PackedBuf.size(), length);
  if (!IsamStatus.Ok || !UnpackRecipeRecord(PackedBuf.data(), length, CurRecipe))
    return FirstRecord::DataDamaged;
  if (CurRecipe.FormatLevel == kCurrentFormatLevel) return FirstRecord::Current;
  // A book of the current record length holds no record of the earlier format: one
  // without the format letter is damaged, and converting it would fail every time.
  return BTRecordLength(CookbookFileBlock) == kCookbookRecordLength ? FirstRecord::DataDamaged
                                                                     : FirstRecord::Earlier;
}

// Lets go of a cookbook whose open failed without writing to it: a failed open leaves
// the files as they were (the damage found is dealt with by the rebuild offered now,
// not marked on disk for a later open).
void ReleaseFailedOpen() {
  BTAbandonFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;
  BTFreeVariableRecBuffer();
  ForceZip = false;
}

// A record a rebuild keeps (see UnpacksAsStoredRecipe), of the length it was packed to
// (a rewrite cut short by a power cut can leave sections of two versions in one chain).
bool UsableRecipe(const uint8_t* record, uint16_t length) {
  static TRecipeRec unpacked;
  return HasItsPackedLength(record, length) && UnpacksAsStoredRecipe(record, length, unpacked);
}

// The first bytes of the file `name`, as far as the smallest first slot a cookbook has
// had (fewer when the file is shorter).
std::vector<uint8_t> FirstSection(const std::string& name) {
  std::ifstream in(platform::ToOsPath(name), std::ios::binary);
  std::vector<uint8_t> slot(size_t(kEarlierSectionLength), 0);
  in.read(reinterpret_cast<char*>(slot.data()), std::streamsize(slot.size()));
  slot.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
  return slot;
}

// Whether the file `name` begins with a sound header naming today's record length: a book
// of today, however much of it is left after the header (an earlier book's names its
// sections' length).
bool HeaderNamesTodaysLength(const std::string& name) {
  constexpr size_t kRecordLengthField = 12;
  const std::vector<uint8_t> slot = FirstSection(name);
  int32_t length = 0;
  if (slot.size() >= kBTDataHeaderSize) std::memcpy(&length, slot.data() + kRecordLengthField, sizeof length);
  return BTIsDataHeader(slot.data(), slot.size()) && length == kCookbookRecordLength;
}

// Whether the records of the book `name` whose open failed are of the earlier format: read
// from its ".SAV" file when an interrupted rebuild left one (that holds the records). A
// sound header naming today's record length tells a book of today, however short the file
// was cut (a cut one holds too few records to tell by). Otherwise more of them must read
// whole as earlier recipes in the earlier sections than as recipes of today in today's:
// a header that is damaged tells nothing. The status of the failed open is kept.
bool HeldInEarlierFormat(const std::string& name) {
  const std::string saved = ForceExtension(name, "SAV");
  const std::string source = Exists(saved) ? saved : name;
  if (HeaderNamesTodaysLength(source)) return false;
  IsamSavedStatus failedOpen;
  IsamSaveStatus(failedOpen);
  const int32_t earlier = RebuildCountRecords(source, kEarlierSectionLength, LooksLikeEarlierRecipe);
  const bool held =
      earlier > 0 && earlier > RebuildCountRecords(source, kCookbookRecordLength, UsableRecipe);
  IsamRestoreStatus(failedOpen);
  return held;
}

// Whether the file `name` begins with a data file's header, read as far as the smallest
// first slot a cookbook has had; a file too short to tell is a cut one, and said as such.
bool BeginsWithHeader(const std::string& name) {
  const std::vector<uint8_t> slot = FirstSection(name);
  return slot.size() < kBTDataHeaderSize || BTIsDataHeader(slot.data(), slot.size());
}

// Whether the data file `name` is a file the engine did not write (an archive, a text or
// anything else under a cookbook's name): its first slot is no header and nothing in it
// reads as a recipe of either format. A rebuild would leave an empty book in its place.
bool IsSomeOtherFile(const std::string& name) {
  if (!Exists(name) || Exists(ForceExtension(name, "SAV")) || BeginsWithHeader(name)) return false;
  IsamSavedStatus failedOpen;
  IsamSaveStatus(failedOpen);
  const bool recipes = RebuildCountRecords(name, kCookbookRecordLength, UsableRecipe) != 0 ||
                       RebuildCountRecords(name, kEarlierSectionLength, LooksLikeEarlierRecipe) != 0;
  IsamRestoreStatus(failedOpen);
  return !recipes;
}

std::string Recipes(int32_t n) { return std::to_string(n) + (n == 1 ? " recipe" : " recipes"); }

// What a rebuild's data pass brought back of a book whose index listed `Listed` recipes
// (-1 when unknown).
struct RebuildLosses {
  int32_t Listed = -1;
  int32_t CameBack = -1;
  int32_t Unreadable = 0;
  int32_t PastTheEnd = 0;  // an estimate, where the index could not count
  std::string KeptFile;
  std::string KeptIndex;  // another program's file found at the index's place
};

// Tells how many recipes the index listed and how many came back, how many were left out
// as unreadable, and where the old data file went; nothing when nothing was lost.
void ReportLosses(const RebuildLosses& r) {
  // An index that listed nothing tells nothing (an earlier book may keep only its names).
  const bool counted = r.Listed > 0 && r.CameBack >= 0;
  if (r.Unreadable == 0 && r.PastTheEnd == 0 && r.KeptFile.empty() && r.KeptIndex.empty() &&
      !(counted && r.CameBack < r.Listed))
    return;
  std::string text;
  if (counted)
    text += "The index listed " + Recipes(r.Listed) + "; " + std::to_string(r.CameBack) +
            " came back.\r";
  if (r.Unreadable > 0)
    text += Recipes(r.Unreadable) + " could not be read and " + (r.Unreadable == 1 ? "was" : "were") +
            " left out.\r";
  if (r.PastTheEnd > 0)
    text += "The data file was cut short: about " + Recipes(r.PastTheEnd) + " stood past its end and " +
            (r.PastTheEnd == 1 ? "is" : "are") + " lost.\r";
  if (!r.KeptFile.empty()) text += "The old data file is kept as " + r.KeptFile + ".\r";
  if (!r.KeptIndex.empty())
    text += "The file at the index's place was no index; it is kept as " + r.KeptIndex + ".\r";
  TellUser(text.substr(0, text.size() - 1));
}

// A rebuild killed after it put its new index in place, before its losses were said,
// left their report beside the book: said now, once.
void TellUnfinishedRebuildLosses() {
  const std::optional<RebuildReport> pending = RebuildPendingReport(OpenName);
  if (!pending) return;
  RebuildForgetPendingReport(OpenName);
  ReportLosses({pending->Listed, BTRecordsInUse(CookbookFileBlock), pending->Unreadable,
                pending->PastTheEnd, pending->KeptFile, ""});
}

// The third key's heading from the information file; a file that is there but cannot be
// read is said, and the book opens with the usual heading.
void ReadHeading() {
  std::string problem;
  ThirdKeyHeading = FitThirdKeyHeading(ReadThirdKeyHeading(OpenName, &problem));
  if (!problem.empty()) TellUser(problem);
}

// Offers another file; false when the user declines (the application then ends). The
// engine's number is followed by the cause the system gave, when it gave one.
bool PickAnotherBook(int32_t error) {
  const std::string cause = error != 0 ? EngineFailureCause(OpenName) : "";
  if (!AskYesNo(std::to_string(error) + " Unable to open " + CookbookPath + "." +
                (cause.empty() ? "" : "\r" + cause) + "\r" +
                "Would you like to pick a different cookbook file?"))
    return false;
  platform::FileDialogOptions options;
  options.filter = "Cookbooks|*.RWZ;*.ZIP";
  const std::optional<std::string> chosen = platform::Dialogs().OpenFile(options);
  if (!chosen) return false;
  CookbookPath = chosen->substr(0, kPathLength);
  if (HasExtension(CookbookPath, ".ZIP")) UnzipCookbook(CookbookPath);
  return true;
}

constexpr const char* kDefectiveQuestion = "Index file is defective.  Rebuild?";

// Open failures that a rebuild from the records cures: the files were not closed cleanly,
// or a header of the data or index file is damaged.
bool RebuildCures(int32_t error) {
  switch (error) {
    case kIsamFileBlockDefective:
    case kIsamHeaderTooManyKeys:
    case kIsamPageSizeNotWhole:
    case kIsamStoredKeyLengthBad:
    case kIsamTooManyItemsPerPage: return true;
    default: return false;
  }
}

// What an open has tried on the book it is opening. Each remedy is offered once: a book
// that it did not cure is offered for another file to be picked, never again for the
// same remedy, so that the questions come to an end.
struct Remedies {
  bool created = false;
  bool rebuilt = false;
  bool conversionFailed = false;
};

// "Stop" was pressed in the progress window of the running (or last) rebuild.
bool rebuildStopped = false;

// Why a rebuild failed, for the person who asked for it.
std::string RebuildFailureCause(int32_t error) {
  switch (error) {
    case kIsamDataFileInconsistent:
      return "The data file's header does not agree with the recipes it holds.";
    case kIsamSetAsideExists:
      return "An earlier rebuild left " + ForceExtension(OpenName, "SAV") + " beside the data file.";
    default: return EngineFailureCause(OpenName);
  }
}

// Asks `question` unless the book was rebuilt already; true when the rebuild ran and
// succeeded. A rebuild that fails leaves the recipes where they were, and says so.
bool OfferRebuild(const char* question, Remedies& tried) {
  if (tried.rebuilt || !AskYesNo(question)) return false;
  tried.rebuilt = true;
  if (RebuildCookbook()) return true;
  const int32_t error = IsamStatus.Error;
  if (rebuildStopped) return false;  // the person stopped it and knows
  const std::string cause = RebuildFailureCause(error);
  TellUser("The cookbook could not be rebuilt (error " + std::to_string(error) + ")." +
           (cause.empty() ? "" : "\r" + cause) + "\rIts recipes are kept; the rebuild can be tried again.");
  return false;
}

// Index damage met by the list of the book open now: whether its open rebuilt it (the
// rebuild is offered once per book per open), and whether the list's damage was dealt with.
struct ListDamage {
  bool rebuiltByOpen = false;
  bool reported = false;
};
ListDamage listDamage;

OpenOutcome OpenedAfter(const Remedies& tried) {
  listDamage = {tried.rebuilt, false};
  TellUnfinishedRebuildLosses();
  return OpenOutcome::Opened;
}

constexpr const char* kIndexDamagedNotice =
    "The cookbook's index is damaged: some recipes may be missing from the list.\r"
    "Rebuild the cookbook to list them all.";

constexpr const char* kRebuildDamagedQuestion =
    "Rebuild the cookbook from the recipes that can be read?";

constexpr const char* kEarlierFormatQuestion =
    "This is in an earlier format and will\r"
    "need to be converted before use. Before\r"
    "converting, make sure you have a backup\r"
    "copy in case the coversion process fails.\r"
    "Do you want to convert it now?";

void CloseWithoutRezip() {
  const bool saved = NoRezip;
  NoRezip = true;
  CloseCookbook();
  NoRezip = saved;
}

// ---- packing ---------------------------------------------------------------------------

void PackInto(const std::string& folder, const std::string& base, const std::string& archive) {
  CookbookZipKit* zip = StoreServices().Zip;
  zip->SetBaseDirectory(folder);
  zip->SetFileName(archive);
  const bool hasInfo = Exists(folder + base + ".IX2");
  if (zip->Count() == 0) {
    Status("Zipping cookbook...");
    zip->AddFiles(base + ".RWZ");
    zip->AddFiles(base + ".IX");
    if (hasInfo) zip->AddFiles(base + ".IX2");
  } else {
    Status("Updating ZIP file...");
    zip->FreshenFiles(base + ".RWZ");
    zip->FreshenFiles(base + ".IX");
    if (hasInfo) {
      if (ArchiveMatches("*.IX2"))
        zip->FreshenFiles(base + ".IX2");
      else
        zip->AddFiles(base + ".IX2");
    }
  }
  zip->Save();
}

// True when the archive holds every one of `names` with the bytes of the loose file in
// `folder`: the archive's copies are extracted into a scratch folder and compared.
bool ArchiveHoldsCopies(const std::string& folder, const std::vector<std::string>& names,
                        const std::string& archive) {
  const ScratchFolder folderInUse(folder);
  const std::string scratch = folderInUse.Name();
  if (scratch.empty()) return false;
  bool same = OpenArchive(scratch, archive);
  try {
    for (size_t i = 0; same && i < names.size(); ++i) {
      same = ArchiveHasEntry(names[i]);
      if (!same) break;
      StoreServices().Zip->ExtractFiles(names[i]);
      same = SameContent(folder + names[i], scratch + names[i]);
    }
  } catch (const std::exception&) {
    same = false;
  }
  return same;
}

// Deletes the loose files of a zip-only book, once the archive is read back holding
// each of them byte for byte (a copy the archiver failed to update keeps them).
void RemoveLooseFiles(const std::string& folder, const std::string& base,
                      const std::string& archive) {
  std::vector<std::string> loose;
  for (const char* ext : {".RWZ", ".IX", ".IX2"})
    if (Exists(folder + base + ext)) loose.push_back(base + ext);
  if (!ArchiveHoldsCopies(folder, loose, archive)) return;
  for (const std::string& name : loose) platform::FileDelete(folder + name);
}

}  // namespace

std::string SystemErrorText(uint32_t code) { return platform::WindowsErrorText(code); }

namespace {

// A data file too short to hold its header: what it is, and what its index still lists.
std::string CutDataFileCause(const std::string& dataFile) {
  struct stat st {};
  if (::stat(platform::ToOsPath(dataFile).c_str(), &st) != 0 || uint64_t(st.st_size) >= kCookbookRecordLength)
    return "";
  std::string cause = "The cookbook file " + dataFile + " is damaged: it holds only " +
                      std::to_string(st.st_size) + (st.st_size == 1 ? " byte" : " bytes") +
                      ", too few for a cookbook.";
  if (const auto listed = BTListedReferences(dataFile, kCookbookKeyCount); listed && !listed->empty())
    cause += "\rIts index lists " + Recipes(int32_t(listed->size())) + ", which cannot be read from it.";
  return cause;
}

}  // namespace

std::string EngineFailureCause(const std::string& dataFile) {
  if (IsamStatus.Error == kIsamShortRead)
    if (std::string cut = CutDataFileCause(dataFile); !cut.empty()) return cut;
  const uint32_t os = IsamStatus.OsError;
  switch (os) {
    case platform::kErrorSuccess: return "";
    case platform::kErrorAccessDenied: return ReadOnlyCause(dataFile);
    case platform::kErrorSharingViolation: return kInUseCause;
    case platform::kErrorHandleDiskFull:
    case platform::kErrorDiskFull: return kDiskFullCause;
    default: break;
  }
  const std::string text = SystemErrorText(os);
  return text.empty() ? "System error " + std::to_string(os) + "." : text;
}

void ShowSystemError(uint32_t code) {
  platform::Dialogs().MessageBox("Error Code: " + std::to_string(code) + "\r" +
                                     "Error Description: " + SystemErrorText(code),
                                 "", platform::MessageKind::Error, platform::MessageButtons::OK);
}

bool IsNutrientTableName(const std::string& name) {
  return platform::AnsiUpperCase(name).find(kNutrientTableName) != std::string::npos;
}

std::string ResolveCookbookName(const std::string& path) {
  return HasSeparator(path) ? path : platform::DataDir() + path;
}

std::string NotACookbookText(const std::string& path) {
  if (TrimBlanks(path).empty()) return "";  // no name: nothing of the person's is named
  const std::string full = ResolveCookbookName(path);
  if (HasExtension(full, ".RWZ") || HasExtension(full, ".ZIP"))
    return platform::IsFolder(full) ? full + " is a folder, not a cookbook." : "";
  // Without an extension the book is the ".RWZ" or ".ZIP" beside the name.
  if (ExtensionDot(full) == std::string::npos && (Exists(full + ".RWZ") || Exists(full + ".ZIP")))
    return "";
  if (platform::IsFolder(full)) return full + " is a folder, not a cookbook.";
  return Exists(full) ? full + " is not a cookbook." : "";
}

// ---- public operations -------------------------------------------------------------------

void CreateCookbookFile() {
  BTCreateFileBlock(OpenName, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
  BookChanged = true;
}

OpenOutcome OpenCookbook() {
  BookChanged = false;
  // Scratch work that a killed session left beside the book goes first.
  platform::RemoveAbandonedScratch(
      platform::ToOsPath(FolderOf(ResolveCookbookName(CookbookPath))));
  // A folder or someone's other file is never opened, and never created over, as a book.
  for (std::string refusal; !(refusal = NotACookbookText(CookbookPath)).empty();) {
    TellUser(refusal);
    if (QuietOpen) return OpenOutcome::Abandoned;
    if (!PickAnotherBook(0)) return OpenOutcome::Terminate;
  }
  if (!UnzipCookbook(CookbookPath)) {
    if (QuietOpen) return OpenOutcome::Abandoned;
    TellUser("Unable to unzip " + CookbookPath + ", defaulting\rto " + platform::DataDir() +
             kDefaultBook + ".");
    CookbookPath = platform::DataDir() + kDefaultBook;
  }
  Remedies tried;
  for (;;) {
    OpenName = ResolveCookbookName(CookbookPath);
    if (const std::string refusal = NotACookbookText(CookbookPath); !refusal.empty()) {
      TellUser(refusal);
      if (!PickAnotherBook(0)) return OpenOutcome::Terminate;
      tried = {};
      continue;
    }
    if (IsNutrientTableName(OpenName)) {
      TellUser(kNutrientTableRefused);
      if (!PickAnotherBook(0)) return OpenOutcome::Terminate;
      tried = {};
      continue;
    }
    RemoveAbandonedRebuildScratch(OpenName);
    OpenFileBlock();
    int32_t error = IsamStatus.Error;
    // An interrupted rebuild leaves the records in the ".SAV" file: any failed open then
    // offers the rebuild, which takes them back, rather than a new empty cookbook.
    if (!IsamStatus.Ok && !RebuildCures(error) && Exists(ForceExtension(OpenName, "SAV")))
      error = kIsamFileBlockDefective;
    if (IsamStatus.Ok) {
      BookName(CookbookPath);
      ReadHeading();
      if (HasExtension(CookbookPath, ".ZIP")) ZipSettings.ZipOnClose = true;
      if (tried.created) return OpenedAfter(tried);
      // Key counts that disagree or a free chain that starts at a recipe: the index would
      // hide recipes from the list, or every add would fail. The rebuild comes first.
      const bool cookbookKeys = BTNumberOfKeys(CookbookFileBlock) == kCookbookKeyCount;
      FirstRecord first = cookbookKeys && !CookbookIndexesSound(CookbookFileBlock)
                              ? FirstRecord::IndexDamaged
                              : CheckFirstRecord();
      // A file of fewer keys (an empty nutrient table under another name) shows no
      // record to tell it by; as the cookbook, every use of a key it lacks would fail.
      if (first == FirstRecord::Current && BTNumberOfKeys(CookbookFileBlock) < kCookbookKeyCount)
        first = FirstRecord::NotACookbook;
      if (first == FirstRecord::Current) return OpenedAfter(tried);
      error = 0;
      if (first == FirstRecord::IndexDamaged) {
        ReleaseFailedOpen();
        error = kIsamFileBlockDefective;
      } else if (first == FirstRecord::DataDamaged) {
        TellUser("Format error in the datafile.");
        ReleaseFailedOpen();
        if (OfferRebuild(kRebuildDamagedQuestion, tried)) continue;
      } else if (first == FirstRecord::NotACookbook) {
        TellUser("Format error in the datafile.");
        ReleaseFailedOpen();
      } else if (tried.conversionFailed || !AskYesNo(kEarlierFormatQuestion)) {
        CloseCookbook();
      } else {
        CloseWithoutRezip();
        if (ConvertCookbook()) {
          BookChanged = true;
          return OpenedAfter(tried);
        }
        tried.conversionFailed = true;
        continue;
      }
    }
    // An index that could not be opened because it is read-only or held by another
    // program is not defective: a rebuild would only fail or take it from its owner.
    if (RebuildCures(error) && !AccessRefused() && IsSomeOtherFile(OpenName)) {
      // Someone's other file: a rebuild would put an empty book in its place.
      TellUser(OpenName + " is not a cookbook.");
      if (!PickAnotherBook(0)) return OpenOutcome::Terminate;
      tried = {};
      continue;
    }
    if (RebuildCures(error) && !AccessRefused()) {
      // Records of the earlier format are converted, never rebuilt as today's: read as
      // today's, not one of them would come back.
      if (!tried.conversionFailed && HeldInEarlierFormat(OpenName)) {
        if (AskYesNo(kEarlierFormatQuestion)) {
          const bool converted = ConvertCookbook();
          CloseWithoutRezip();  // opened again below, as any book
          tried.conversionFailed = !converted;
          if (converted) {
            BookChanged = true;
            continue;
          }
        }
      } else if (OfferRebuild(kDefectiveQuestion, tried)) {
        continue;
      }
    } else if (error == kIsamFileNotFound && !tried.created) {
      if (CreateWithoutAsking || AskYesNo("\rCreate a new " + CookbookPath + "\n cookbook?")) {
        CreateWithoutAsking = false;
        tried.created = true;
        CreateCookbookFile();
        continue;
      }
    }
    if (!PickAnotherBook(error)) return OpenOutcome::Terminate;
    tried = {};
  }
}

bool UnzipCookbook(std::string& path) {
  const std::string full = ResolveCookbookName(path);
  if (HasExtension(path, ".RWZ") && !Exists(full) && Exists(ForceExtension(full, "ZIP")))
    path = ForceExtension(path, "ZIP");
  else if (HasExtension(path, ".ZIP") && !Exists(full) && Exists(ForceExtension(full, "RWZ")))
    path = ForceExtension(path, "RWZ");
  if (ExtensionDot(path) == std::string::npos) {
    const bool rwz = Exists(full + ".RWZ"), zip = Exists(full + ".ZIP");
    if (!ZipSettings.ZipOnly)
      path += rwz ? ".RWZ" : ".ZIP";
    else
      path += zip ? ".ZIP" : ".RWZ";
  }
  if (!ZipSettings.ZipOnly && !HasExtension(path, ".ZIP")) return true;
  if (HasExtension(path, ".RWZ")) return true;

  const std::string name = ResolveCookbookName(path);
  const std::string folder = FolderOf(name), base = BaseOf(name);
  const std::string archive = folder + base + ".zip";
  if (!Exists(archive) || !OpenArchive(folder, archive) || !ArchiveHasEntry(base + ".RWZ")) {
    TellUser(path + " not a ZIP file or doesn't contain a " + platform::AnsiUpperCase(base) +
             ".RWZ file...");
    return false;
  }
  Status("UnZipping cookbook...");
  Busy(true);
  bool ok = true;
  try {
    ExtractCookbook(folder, base, archive);
  } catch (const std::exception&) {
    ok = false;
  }
  Busy(false);
  Status("");
  if (!ok) return false;
  ZipSettings.ZipOnClose = true;
  path = ForceExtension(path, "RWZ");
  return true;
}

bool ZipHasCookbook(const std::string& zipName) { return ZipHas(zipName, "*.RWZ"); }
bool ZipHasInfoFile(const std::string& zipName) { return ZipHas(zipName, "*.IX2"); }

void ZipCookbook(const std::string& path) {
  if (!StoreServices().Zip) return;
  const std::string name = ResolveCookbookName(path);
  const std::string folder = FolderOf(name), base = BaseOf(name);
  const std::string zipName = folder + base + ".ZIP", rwz = folder + base + ".RWZ";
  const bool zipping = ZipSettings.ZipOnClose || ZipSettings.ZipOnly;
  if (!Exists(rwz)) return;
  bool pack = ForceZip;
  if (!ForceZip) {
    if (!Exists(zipName)) BookChanged = true;
    if (zipping && !ZipHasCookbook(zipName)) BookChanged = true;
    pack = BookChanged && zipping;
  }
  if (pack) {
    Busy(true);
    StoreServices().Zip->SetMeterVisible(true);
    try {
      PackInto(folder, base, folder + base + ".zip");
    } catch (...) {
      StoreServices().Zip->SetMeterVisible(false);
      Busy(false);
      Status("");
      throw;
    }
    StoreServices().Zip->SetMeterVisible(false);
    Busy(false);
  }
  if (ZipSettings.ZipOnly && ZipHasCookbook(zipName)) RemoveLooseFiles(folder, base, zipName);
  Status("");
}

void CloseCookbook() {
  BookName(CookbookPath);
  int32_t closeError = 0;
  std::string cause;
  if (CookbookFileBlock != nullptr && BTIsOpen(CookbookFileBlock)) {
    BTCloseFileBlock(CookbookFileBlock);
    if (!IsamStatus.Ok) {
      // Its changes may be half written: the files keep their "in use" mark for the
      // rebuild at the next open, and nothing is packed or deleted.
      closeError = IsamStatus.Error;
      cause = EngineFailureCause(ResolveCookbookName(CookbookPath));
      BTAbandonFileBlock(CookbookFileBlock);
    }
  }
  CookbookFileBlock = nullptr;
  BTFreeVariableRecBuffer();
  if (closeError != 0) {
    ForceZip = false;
    throw ECookbookNotClosed(std::to_string(closeError) + " Unable to close " + CookbookPath + "." +
                             (cause.empty() ? "" : "\r" + cause));
  }
  if (!NoRezip) {
    try {
      ZipCookbook(CookbookPath);
    } catch (...) {
      ForceZip = false;
      throw;
    }
  }
  ForceZip = false;
}

bool ConvertCookbook() {
  CloseWithoutRezip();
  ShowRebuildProgress(OpenName);
  CookbookRebuilder* rebuilder = StoreServices().Rebuilder;
  bool logWritten = false;
  RebuildLosses losses;
  losses.Listed = ListedRecipes(OpenName);  // before the passes replace the index
  if (!rebuilder || !rebuilder->RebuildDataFile(OpenName, kCookbookRecordLength,
                                                kEarlierSectionLength, ConvertRecipeRecord,
                                                -kConversionBufferSize, true,
                                                CookbookRebuildProgress)) {
    HideRebuildProgress();
    TellUser("Unable to reformat " + CookbookPath);
    return false;
  }
  losses.CameBack = rebuilder->RecordsWritten();
  losses.Unreadable = rebuilder->UnreadableRecords();
  losses.KeptFile = rebuilder->KeptFile();
  rebuilder->RebuildIndexFile(OpenName, kCookbookKeyCount, CookbookKeyTable(), logWritten, true,
                              CookbookRecordKey, true, CookbookRebuildProgress);
  losses.KeptIndex = rebuilder->KeptIndexFile();
  HideRebuildProgress();
  ReportLosses(losses);
  OpenFileBlock();
  return IsamStatus.Ok;
}

bool OfferRebuildOfDamagedIndex() {
  if (listDamage.reported) return false;
  listDamage.reported = true;
  BTMarkDefective(CookbookFileBlock);
  if (!listDamage.rebuiltByOpen && AskYesNo(kDefectiveQuestion)) return true;
  TellUser(kIndexDamagedNotice);
  return false;
}

bool RebuildCookbook() {
  return RunRebuild(OpenName, CookbookRecordKey, CookbookKeyTable());
}

bool RunRebuild(const std::string& name, const RecordKeyBuilder& keyBuilder,
                const IsamKeyDescrArr& keys) {
  CookbookRebuilder* rebuilder = StoreServices().Rebuilder;
  if (!rebuilder) return false;
  rebuildStopped = false;
  ShowRebuildProgress(name);
  bool logWritten = false;
  RebuildLosses losses;
  losses.Listed = ListedRecipes(name);  // before the passes replace the index
  bool ok = rebuilder->RebuildDataFile(name, kCookbookRecordLength, kCookbookRecordLength,
                                       RecordConverter(), 0, true, CookbookRebuildProgress,
                                       UsableRecipe);
  const bool dataPassRan = ok;
  if (ok) {
    losses.CameBack = rebuilder->RecordsWritten();
    // The pages the pass walked count what the index listed better than the headers,
    // which a process that died can leave stale.
    if (rebuilder->ListedRecords() >= 0) losses.Listed = rebuilder->ListedRecords();
    losses.Unreadable = rebuilder->UnreadableRecords();
    losses.PastTheEnd = rebuilder->RecordsPastTheEnd();
    losses.KeptFile = rebuilder->KeptFile();
  }
  if (ok)
    ok = rebuilder->RebuildIndexFile(name, kCookbookKeyCount, keys, logWritten, true, keyBuilder,
                                     true, CookbookRebuildProgress);
  losses.KeptIndex = rebuilder->KeptIndexFile();
  // Taken before the window goes: the window activated next may read files of its own.
  ok = ok && IsamStatus.Ok;
  HideRebuildProgress();
  if (dataPassRan) ReportLosses(losses);
  return ok;
}

std::string CookbookRecordKey(const uint8_t* record, uint16_t length, int keyNr) {
  TRecipeRec r;
  if (!UnpackRecipeRecord(record, length, r)) return "";
  return BuildBrowserKey(r, keyNr);
}

void ShowRebuildProgress(const std::string& title) {
  if (RebuildProgressView* v = StoreServices().Progress)
    v->Show("Rebuild Information", title.substr(0, 192));
}

void HideRebuildProgress() {
  if (RebuildProgressView* v = StoreServices().Progress) v->Hide();
}

bool CookbookRebuildProgress(int keyNr, int32_t read, int32_t written) {
  RebuildProgressView* v = StoreServices().Progress;
  if (!v) return true;
  if (v->StopPressed()) {
    rebuildStopped = true;
    return false;
  }
  if (read % 10 == 0)
    v->SetLabels("Key number: " + std::to_string(keyNr), "Records read: " + std::to_string(read),
                 "Records written: " + std::to_string(written));
  return true;
}

}  // namespace storage
