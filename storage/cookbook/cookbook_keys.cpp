// Cookbook keys, guarded engine steps and the compound record operations.
#include "storage/cookbook/cookbook_keys.h"

#include <vector>

#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/store_dialogs.h"
#include "storage/util/shortstring.h"

namespace storage {

namespace {

std::string Field(const ShortString<70>& s, int width) { return PadRightTo(s.view(), width); }
std::string Field(const ShortString<15>& s, int width) { return PadRightTo(s.view(), width); }

// Repeats `call` while the engine reports a lock conflict and the user does not abort.
template <typename Call>
bool Guarded(Call call) {
  for (;;) {
    call();
    if (IsamStatus.Ok) return true;
    if (LockRetry() || !LockRetryFlag) return false;
  }
}

// Takes the cookbook lock, asking at every conflict whether to give up; any other
// failure ends the operation at once.
bool TakeCookbookLock() {
  for (;;) {
    BTLockFileBlock(CookbookFileBlock);
    if (IsamStatus.Ok) return true;
    if (!IsamLockConflict() || AskYesNo("The files are in use.  Abort?")) return false;
  }
}

// Releases the lock; the result is the engine's success flag after it.
bool ReleaseCookbookLock() {
  BTUnlockFileBlock(CookbookFileBlock);
  return IsamStatus.Ok;
}

// The engine status of the step that stopped a compound operation, kept across the
// undo steps and the unlock so the caller reports the error that stopped it.
class StopReason {
 public:
  // Passes `ok` through; the first failure's status is kept.
  bool Note(bool ok) {
    if (!ok && !held_) {
      IsamSaveStatus(status_);
      held_ = true;
    }
    return ok;
  }
  // Releases the cookbook lock and ends the operation; after a failure the status is the
  // stopping step's again.
  bool Finish(bool ok) {
    const bool unlocked = ReleaseCookbookLock();
    BookChanged = true;
    if (held_) IsamRestoreStatus(status_);
    return ok && unlocked;
  }

 private:
  IsamSavedStatus status_;
  bool held_ = false;
};

void ThrowWhenTooLong(TRecipeRec& recipe) {
  recipe.IngCount = uint16_t(CountIngredientLines(recipe));
  if (std::string why = RecipeFitError(recipe); !why.empty()) throw ERecipeTooLong(why);
}

bool StoreRecord(TRecipeRec& recipe, int32_t& reference, bool add) {
  recipe.IngCount = uint16_t(CountIngredientLines(recipe));
  PackRecipeRecord(recipe, PackedBuf);
  const uint16_t length = uint16_t(StoredRecipeLength(recipe));
  return Guarded([&] {
    if (add)
      BTAddVariableRec(CookbookFileBlock, reference, PackedBuf.data(), length);
    else
      BTPutVariableRec(CookbookFileBlock, reference, PackedBuf.data(), length);
  });
}

// The recipe as it stands in the file at `reference`. The keys it is filed under were
// built from these fields, whatever copy of it the caller holds (a copy that went through
// the editor may differ in case, blanks or lengths).
bool ReadStoredRecipe(int32_t reference, TRecipeRec& stored) {
  std::vector<uint8_t> buf(kPackedRecipeSize, 0);
  uint16_t length = 0;
  const bool read = Guarded([&] {
    BTGetVariableRec(CookbookFileBlock, reference, buf.data(), uint32_t(buf.size()), length);
  });
  return read && UnpackRecipeRecord(buf.data(), length, stored);
}

// A key that is not in the index counts as deleted.
bool KeyGone(const std::string& key, int32_t reference, int keyNr) {
  return DeleteRecipeKey(key, reference, keyNr) || IsamErrorClass() == 1;
}

}  // namespace

std::string BuildBrowserKey(const TRecipeRec& r, int keyNr) {
  switch (keyNr) {
    case 1:
    case 4:
      return Field(r.RecipeName, 35) + ' ' + Field(r.Category, 10) + ' ' + Field(r.MainIng, 15);
    case 2:
      return Field(r.Category, 10) + ' ' + Field(r.RecipeName, 35) + ' ' + Field(r.MainIng, 15);
    case 3:
      return Field(r.MainIng, 15) + ' ' + Field(r.RecipeName, 35) + ' ' + Field(r.Category, 10);
    default:
      return "";
  }
}

IsamKeyDescrArr CookbookKeyTable() {
  IsamKeyDescrArr keys{};
  for (int k = 0; k < kCookbookKeyCount; ++k) keys[k] = {uint8_t(kCookbookKeyLength), true};
  return keys;
}

std::optional<std::string> BrowserHeaderText(int keyNr, const std::string& thirdKeyHeading) {
  const std::string t = CenterCh(thirdKeyHeading, 15, '-');
  const std::string name = "--------------Name-----------------";
  std::string header;
  switch (keyNr) {
    case 1:
    case 4:  // the filter's keys are laid out as the name's
      header = "Mark " + name + " -Category- " + t;
      break;
    case 2: header = "Mark -Category- " + name + " " + t; break;
    case 3: header = "Mark " + t + " " + name + " -Category-"; break;
    default: return std::nullopt;
  }
  return PadRightTo(header, 128);
}

bool LockRetry() {
  LockRetryFlag = IsamLockConflict();
  return LockRetryFlag &&
         AskYesNo("Cannot get a lock.  Abort?", platform::MessageKind::Information);
}

bool AddRecipeRecord(TRecipeRec& recipe, int32_t& reference) {
  return StoreRecord(recipe, reference, true);
}

bool PutRecipeRecord(TRecipeRec& recipe, int32_t reference) {
  return StoreRecord(recipe, reference, false);
}

bool DeleteRecipeRecord(int32_t reference) {
  return Guarded([&] { BTDeleteVariableRec(CookbookFileBlock, reference); });
}

bool AddRecipeKey(const std::string& key, int32_t reference, int keyNr) {
  const std::string k = key.substr(0, kIsamMaxKeyLength);
  return Guarded([&] { BTAddKey(CookbookFileBlock, keyNr, reference, k); });
}

bool DeleteRecipeKey(const std::string& key, int32_t reference, int keyNr) {
  const std::string k = key.substr(0, kIsamMaxKeyLength);
  return Guarded([&] { BTDeleteKey(CookbookFileBlock, keyNr, reference, k); });
}

bool UpdateKeys(const std::string& oldKey, const std::string& newKey, int32_t reference,
                int keyNr) {
  if (oldKey == newKey) return true;
  if (!AddRecipeKey(newKey, reference, keyNr)) return false;
  if (KeyGone(oldKey, reference, keyNr)) return true;
  DeleteRecipeKey(newKey, reference, keyNr);
  return false;
}

bool InsertRecipe(int32_t& reference) {
  ThrowWhenTooLong(CurRecipe);
  if (!TakeCookbookLock()) return false;
  StopReason stop;
  bool added[4] = {false, false, false, false};  // [0] record, [k] key k
  added[0] = stop.Note(AddRecipeRecord(CurRecipe, reference));
  for (int k = 1; k <= 3 && added[k - 1]; ++k) {
    added[k] = stop.Note(AddRecipeKey(BuildBrowserKey(CurRecipe, k), reference, k));
    if (added[k]) continue;
    for (int j = 1; j < k; ++j) DeleteRecipeKey(BuildBrowserKey(CurRecipe, j), reference, j);
    DeleteRecipeRecord(reference);
  }
  return stop.Finish(added[3]);
}

bool UpdateRecipe(TRecipeRec& newRecipe, const TRecipeRec& oldRecipe, int32_t reference) {
  if (SameRecipe(newRecipe, oldRecipe)) return true;
  ThrowWhenTooLong(newRecipe);
  if (!TakeCookbookLock()) return false;
  // The old keys come from the stored record; the caller's copy stands in only when the
  // record cannot be read.
  TRecipeRec stored;
  const TRecipeRec& filed = ReadStoredRecipe(reference, stored) ? stored : oldRecipe;
  const int lastKey = SortKeyNr == 4 ? 4 : 3;
  StopReason stop;
  int changed = 0;  // keys 1..changed now hold the new strings
  bool ok = true;
  for (int k = 1; k <= lastKey && ok; ++k) {
    ok = stop.Note(
        UpdateKeys(BuildBrowserKey(filed, k), BuildBrowserKey(newRecipe, k), reference, k));
    if (ok) changed = k;
  }
  if (ok) ok = stop.Note(PutRecipeRecord(newRecipe, reference));
  if (!ok)
    for (int k = 1; k <= changed; ++k)
      UpdateKeys(BuildBrowserKey(newRecipe, k), BuildBrowserKey(filed, k), reference, k);
  return stop.Finish(ok);
}

bool RemoveRecipe(int32_t reference) {
  if (!TakeCookbookLock()) return false;
  StopReason stop;
  int gone = 0;  // keys 1..gone are deleted
  while (gone < 3 &&
         stop.Note(KeyGone(BuildBrowserKey(CurRecipe, gone + 1), reference, gone + 1)))
    ++gone;
  const bool ok = gone == 3 && stop.Note(DeleteRecipeRecord(reference));
  if (!ok)
    for (int k = 1; k <= gone; ++k) AddRecipeKey(BuildBrowserKey(CurRecipe, k), reference, k);
  return stop.Finish(ok);
}

bool UnmarkRecipe(int32_t reference) {
  if (MarkCount == 0 || reference == 0) return false;
  for (int32_t& mark : MarkTable)
    if (mark == reference) {
      mark = 0;
      --MarkCount;
      return true;
    }
  return false;
}

}  // namespace storage
