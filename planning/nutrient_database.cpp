/*
 * Opens, creates or rebuilds the nutrient fileblock, and adds, changes, deletes and looks up its
 * item records and their two keys. Each engine call reports only through the shared
 * storage::IsamStatus, so every check and flag must be read straight after the call it concerns.
 * OpenNutrientDatabase keeps trying until the block opens, creating or rebuilding it when the user
 * agrees. Each change takes the lock with TakeLock and sends every engine call through Retry. When
 * a later step fails, AddNutrient and ModifyNutrient undo the steps already done, in reverse
 * order, before ReleaseLock.
 */
#include "planning/nutrient_database.h"

#include <utility>

#include "storage/cookbook/engine_rebuilder.h"
#include "storage/engine/isam_errors.h"

namespace planning {
namespace {

constexpr int kLockErrorClass = 2;
// During a rebuild the status labels are refreshed only when the records-read count is a multiple
// of 50, such as 0, 50 or 100.
constexpr int32_t kProgressEvery = 50;
constexpr std::size_t kMaxKeyText = 100;

// Both adding and deleting a key pass through this cut, so a delete looks for the same
// 100-character key that the add stored.
std::string CutKey(const std::string& key) {
  return key.size() > kMaxKeyText ? key.substr(0, kMaxKeyText) : key;
}

bool EngineOk() { return storage::IsamStatus.Ok != 0; }

}  // namespace

storage::IsamKeyDescrArr NutrientKeyDescriptions() {
  storage::IsamKeyDescrArr keys{};
  keys[0] = {kDescriptionKeyLength, true};
  keys[1] = {kItemNumberKeyLength, false};
  return keys;
}

NutrientDatabase::NutrientDatabase(std::string dataDir, NutrientPrompts prompts)
    : fileName_(std::move(dataDir) + kNutrientFileBlockName), prompts_(std::move(prompts)) {}

NutrientDatabase::~NutrientDatabase() { Close(); }

bool NutrientDatabase::Ask(const std::string& question) const {
  return prompts_.AskYesNo && prompts_.AskYesNo(question);
}

void NutrientDatabase::Show(const std::string& message) const {
  if (prompts_.ShowMessage) prompts_.ShowMessage(message);
}

bool NutrientDatabase::OpenNutrientDatabase() {
  // An open block is kept as it is, and the engine is not initialised again.
  if (fileBlock_) return true;
  storage::IsamNetInit();
  // After a successful create or rebuild, the loop tries the open again. It ends on success, on a
  // file of the wrong shape, when the user answers No, or on any other error.
  for (;;) {
    storage::BTOpenFileBlock(fileBlock_, fileName_, false, false, false, false);
    if (EngineOk()) {
      // A file of another shape in the table's place (a cookbook copied over it) would
      // fail the read of every row: it is not taken.
      if (storage::BTRecordLength(fileBlock_) == kNutrientRecordLength &&
          storage::BTNumberOfKeys(fileBlock_) == kNutrientKeyCount)
        return true;
      Close();
      return false;
    }
    // Clearing the pointer keeps IsOpen false, so Close does nothing after a failed open.
    fileBlock_ = nullptr;
    if (storage::IsamStatus.Error == storage::kIsamFileBlockDefective) {
      if (!Ask("Index file is defective.  Rebuild?")) return false;
      storage::EngineRebuilder rebuilder;
      if (!RebuildNutrientFiles(rebuilder, storage::StoreServices().Progress)) return false;
    } else if (storage::IsamStatus.Error == storage::kIsamFileNotFound) {
      if (!Ask("Nutritional database doesn't exist. Create?")) return false;
      if (!CreateNutrientFiles()) return false;
    } else {
      return false;
    }
  }
}

void NutrientDatabase::Close() {
  if (!fileBlock_) return;
  storage::BTCloseFileBlock(fileBlock_);
  // If the close leaves the pointer set, the block is abandoned instead.
  if (fileBlock_) storage::BTAbandonFileBlock(fileBlock_);
}

bool NutrientDatabase::CreateNutrientFiles() {
  storage::BTCreateFileBlock(fileName_, kNutrientRecordLength, kNutrientKeyCount,
                             NutrientKeyDescriptions());
  return EngineOk();
}

bool NutrientDatabase::RebuildNutrientFiles(storage::CookbookRebuilder& rebuilder,
                                            storage::RebuildProgressView* progress) {
  if (progress) progress->Show("Rebuild Status", "Rebuilding the nutritional database");
  // Returning false stops the rebuild; this happens only when Stop is pressed. With no progress
  // window the hook always continues.
  auto hook = [progress](int keyNr, int32_t read, int32_t written) {
    if (!progress) return true;
    if (progress->StopPressed()) return false;
    if (read % kProgressEvery == 0)
      progress->SetLabels("Key number: " + std::to_string(keyNr),
                          "Records read: " + std::to_string(read),
                          "Records written: " + std::to_string(written));
    return true;
  };
  // The index is rebuilt only when the data file was rebuilt first; the record length is passed as
  // both the old and the new length.
  bool ok = rebuilder.RebuildDataFile(fileName_, kNutrientRecordLength, kNutrientRecordLength,
                                      {}, 0, false, hook);
  if (ok) {
    bool logWritten = false;
    // Keys come from the same BuildNutrientKey that AddNutrient uses, so the rebuilt index matches
    // keys added later. A record shorter than the layout gets an empty key.
    auto keyBuilder = [](const uint8_t* record, uint16_t length, int keyNr) {
      if (length < kNutrientRecordLength) return std::string();
      return BuildNutrientKey(DecodeNutrient(record), keyNr);
    };
    ok = rebuilder.RebuildIndexFile(fileName_, kNutrientKeyCount, NutrientKeyDescriptions(),
                                    logWritten, false, keyBuilder, false, hook);
  }
  // The window is hidden whether the rebuild succeeded or failed.
  if (progress) progress->Hide();
  return ok;
}

bool NutrientDatabase::AskLockAbort() {
  // The flag is set only when the last call failed with that error class and a lock conflict.
  // Answering Yes to the question aborts.
  LockErrorFlag = !EngineOk() && storage::IsamErrorClass() == kLockErrorClass &&
                  storage::IsamLockConflict();
  if (LockErrorFlag) return Ask("Cannot get a lock.  Abort?");
  return false;
}

template <typename Call>
bool NutrientDatabase::Retry(Call call) {
  // The call is repeated while the failure is a lock conflict and the user declines to abort. An
  // abort gives false; otherwise the status of the last attempt decides.
  do {
    call();
    if (AskLockAbort()) return false;
  } while (LockErrorFlag);
  return EngineOk();
}

bool NutrientDatabase::TakeLock() {
  for (;;) {
    storage::BTLockFileBlock(fileBlock_);
    if (EngineOk()) return true;
    // Loops until the lock is taken or the user answers Yes.
    if (Ask("The files are in use.  Abort?")) return false;
  }
}

void NutrientDatabase::ReleaseLock() {
  // The status is saved and restored around the unlock, so after a change IsamStatus still holds
  // the result of the change itself, not of the unlock.
  storage::IsamSavedStatus saved;
  storage::IsamSaveStatus(saved);
  storage::BTUnlockFileBlock(fileBlock_);
  storage::IsamRestoreStatus(saved);
}

bool NutrientDatabase::NutAddRec(const NutrientImage& image, int32_t& ref) {
  return Retry([&] { storage::BTAddRec(fileBlock_, ref, image.data()); });
}
bool NutrientDatabase::NutPutRec(int32_t ref, const NutrientImage& image) {
  return Retry([&] { storage::BTPutRec(fileBlock_, ref, image.data()); });
}
bool NutrientDatabase::NutDeleteRec(int32_t ref) {
  return Retry([&] { storage::BTDeleteRec(fileBlock_, ref); });
}
bool NutrientDatabase::NutAddKey(int keyNr, int32_t ref, const std::string& key) {
  bool ok = Retry([&] { storage::BTAddKey(fileBlock_, keyNr, ref, CutKey(key)); });
  // This must be read before any further engine call, which would overwrite IsamStatus.
  DuplicateKeyFlag = storage::IsamStatus.Error == storage::kIsamKeyEntryExists;
  return ok;
}
bool NutrientDatabase::NutDeleteKey(int keyNr, int32_t ref, const std::string& key) {
  return Retry([&] { storage::BTDeleteKey(fileBlock_, keyNr, ref, CutKey(key)); });
}

bool NutrientDatabase::AddNutrient(const TNutrientRecord& rec, int32_t* refOut) {
  if (!fileBlock_ || !TakeLock()) return false;
  int32_t ref = 0;
  bool ok = false;
  // Both keys are built before anything is written, so every undo path uses exactly the keys that
  // were added.
  std::string key1 = BuildNutrientKey(rec, kDescriptionKey);
  std::string key2 = BuildNutrientKey(rec, kItemNumberKey);
  DuplicateKeyFlag = false;
  if (!NutAddRec(EncodeNutrient(rec), ref)) {
    Show("Unable to add " + rec.Description.str());
  } else if (!NutAddKey(kDescriptionKey, ref, key1)) {
    // With no description key in place, only the record needs removing. A message appears only if
    // that removal fails too.
    if (!NutDeleteRec(ref)) Show("Data error, click on the Rebuild button.");
  } else if (!NutAddKey(kItemNumberKey, ref, key2)) {
    bool duplicate = DuplicateKeyFlag;
    bool undone = NutDeleteKey(kDescriptionKey, ref, key1);
    // The record is deleted even when deleting the key failed, because the call is the left
    // operand of &&.
    undone = NutDeleteRec(ref) && undone;
    if (!undone) Show("Data error, click on the Rebuild button.");
    DuplicateKeyFlag = duplicate;
  } else {
    ok = true;
    if (refOut) *refOut = ref;
  }
  ReleaseLock();
  return ok;
}

bool NutrientDatabase::ReplaceNutrientKey(int keyNr, int32_t ref, const std::string& oldKey,
                                          const std::string& newKey) {
  // Equal keys need no change; re-adding an unchanged item number could fail as a duplicate on the
  // unique key.
  if (oldKey == newKey) return true;
  // The new key is added before the old one is removed, so a failed add, such as a duplicate item
  // number, leaves the old key in place.
  if (!NutAddKey(keyNr, ref, newKey)) return false;
  return NutDeleteKey(keyNr, ref, oldKey);
}

bool NutrientDatabase::ModifyNutrient(int32_t ref, const TNutrientRecord& before,
                                      const TNutrientRecord& after) {
  // When the encoded images are equal byte for byte, no lock is taken and nothing is written.
  if (EncodeNutrient(before) == EncodeNutrient(after)) return true;
  if (!fileBlock_ || !TakeLock()) return false;
  std::string old1 = BuildNutrientKey(before, kDescriptionKey);
  std::string new1 = BuildNutrientKey(after, kDescriptionKey);
  std::string old2 = BuildNutrientKey(before, kItemNumberKey);
  std::string new2 = BuildNutrientKey(after, kItemNumberKey);
  bool ok = false;
  if (!ReplaceNutrientKey(kDescriptionKey, ref, old1, new1)) {
    // nothing replaced yet
  } else if (!ReplaceNutrientKey(kItemNumberKey, ref, old2, new2)) {
    // The description key is restored, because the item-number replacement failed after it had
    // succeeded.
    ReplaceNutrientKey(kDescriptionKey, ref, new1, old1);
  } else if (!NutPutRec(ref, EncodeNutrient(after))) {
    ReplaceNutrientKey(kItemNumberKey, ref, new2, old2);
    ReplaceNutrientKey(kDescriptionKey, ref, new1, old1);
  } else {
    ok = EngineOk();
  }
  ReleaseLock();
  return ok;
}

bool NutrientDatabase::DeleteNutrient(int32_t ref, const TNutrientRecord& rec) {
  if (!fileBlock_ || !TakeLock()) return false;
  // Every step is attempted even after an earlier one fails. The keys are rebuilt from `rec`, so
  // `rec` must hold the values the keys were made from.
  bool ok = NutDeleteKey(kDescriptionKey, ref, BuildNutrientKey(rec, kDescriptionKey));
  ok = NutDeleteKey(kItemNumberKey, ref, BuildNutrientKey(rec, kItemNumberKey)) && ok;
  ok = NutDeleteRec(ref) && ok;
  ReleaseLock();
  return ok;
}

bool NutrientDatabase::GetNutrient(int32_t ref, TNutrientRecord& rec) {
  if (!fileBlock_) return false;
  NutrientImage image{};
  // The read takes no lock, and `rec` is assigned only after a successful read.
  storage::BTGetRec(fileBlock_, ref, image.data());
  if (!EngineOk()) return false;
  rec = DecodeNutrient(image.data());
  return true;
}

std::string NutrientDatabase::FindNutrientByNumber(const std::string& itemNumber) {
  if (SuppressNutrientLookup || !fileBlock_) return "";
  std::string key = storage::TrimBlanks(itemNumber);
  if (key.empty()) return "";
  int32_t ref = 0;
  storage::BTFindKey(fileBlock_, kItemNumberKey, ref, key);
  // On a failed read, CurNutrient keeps its earlier contents.
  if (!EngineOk() || !GetNutrient(ref, CurNutrient)) return "";
  return CurNutrient.Description.str();
}

std::string NutrientDatabase::FindNutrientByName(const std::string& prefix) {
  if (!fileBlock_) return "";
  std::string want = storage::TrimBlanks(prefix);
  std::string key = want;
  int32_t ref = 0;
  // `key` comes back as the key found. It counts only when it begins with the trimmed prefix; an
  // empty prefix accepts whatever key is found.
  storage::BTSearchKey(fileBlock_, kDescriptionKey, ref, key);
  if (!EngineOk() || key.compare(0, want.size(), want) != 0) return "";
  TNutrientRecord rec;
  if (!GetNutrient(ref, rec)) return "";
  return rec.Description.str();
}

std::string NutrientDatabase::LastItemNumber() {
  if (!fileBlock_) return "";
  int32_t ref = 0;
  std::string key;
  storage::BTClearKey(fileBlock_, kItemNumberKey);
  // The answer is the key that BTPrevKey gives after the position on the item-number key is
  // cleared; a failed call gives "".
  storage::BTPrevKey(fileBlock_, kItemNumberKey, ref, key);
  return EngineOk() ? key : std::string();
}

int32_t NutrientDatabase::ItemCount() {
  // The count of item-number keys; 0 while the block is closed.
  return fileBlock_ ? storage::BTUsedKeys(fileBlock_, kItemNumberKey) : 0;
}

}  // namespace planning
