// Reformatting every recipe and deleting duplicates (see recipe_maintenance.h).
#include "app/recipe_maintenance.h"

#include <memory>
#include <string>

#include "storage/cookbook/cookbook_check.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"

namespace app {

namespace {

// Both passes walk key 1, the name key, so duplicates with the same name sit next to each other in
// the references.
constexpr int kNameKey = 1;

// Without a progress callback the work never stops; otherwise its answer decides, with done and
// total narrowed to int32_t.
bool Tell(const MaintenanceProgress& progress, size_t done, size_t total) {
  return !progress || progress(int32_t(done), int32_t(total));
}

// The references of every recipe under the name key. A walk that meets damage gives none:
// working through part of the book and saying it was done would hide the rest.
bool WalkEveryRecipe(std::vector<int32_t>& refs, MaintenanceResult& result) {
  // With no cookbook open the walk succeeds with no references, so each pass ends Done with
  // nothing changed.
  if (storage::CookbookFileBlock == nullptr) return true;
  storage::KeyWalk walk = storage::WalkKey(storage::CookbookFileBlock, kNameKey);
  if (walk.Damaged) {
    result.Outcome = MaintenanceOutcome::Damaged;
    return false;
  }
  refs = std::move(walk.Refs);
  return true;
}

// A pass that met recipes it could not read did not do all it was asked.
MaintenanceResult Finished(MaintenanceResult result) {
  if (result.Unreadable > 0) result.Outcome = MaintenanceOutcome::Damaged;
  return result;
}

}  // namespace

// running_ becomes true only when the engine began the batch; with no open cookbook or a failed
// begin, End does nothing and reports success.
RewriteBatch::RewriteBatch() {
  if (storage::CookbookFileBlock == nullptr) return;
  storage::BTBeginBatch(storage::CookbookFileBlock);
  running_ = storage::IsamStatus.Ok;
}

bool RewriteBatch::End() {
  // A second End, such as the destructor's after an explicit End, returns true without touching
  // the engine.
  if (!running_) return true;
  running_ = false;
  storage::IsamSavedStatus before;
  storage::IsamSaveStatus(before);
  storage::BTEndBatch(storage::CookbookFileBlock);
  const bool sent = storage::IsamStatus.Ok;
  // A status that already held a failure is put back, so the caller reports that first failure; a
  // successful end also restores the earlier status, and only a failed end leaves its own status
  // in place.
  if (!before.Ok || sent) storage::IsamRestoreStatus(before);  // the first failure is told
  return sent;
}

std::vector<int32_t> KeyReferences(int keyNr) {
  if (storage::CookbookFileBlock == nullptr) return {};
  return storage::WalkKey(storage::CookbookFileBlock, keyNr).Refs;
}

bool ReadStoredRecipe(int32_t ref, storage::TRecipeRec& recipe) {
  auto buffer = std::make_unique<storage::TPackedRecipeRec>();
  uint16_t length = 0;
  storage::BTGetVariableRec(storage::CookbookFileBlock, ref, buffer->data(), uint32_t(buffer->size()), length);
  if (!storage::IsamStatus.Ok) return false;
  // The recipe is cleared before unpacking, so fields the stored record lacks do not keep the
  // previous recipe's values.
  recipe = storage::TRecipeRec{};
  return storage::UnpackRecipeRecord(buffer->data(), length, recipe);
}

namespace {

MaintenanceResult ReformatEach(const std::vector<int32_t>& refs,
                               const std::function<void(storage::TRecipeRec&)>& reformat,
                               const MaintenanceProgress& progress) {
  MaintenanceResult result;
  auto stored = std::make_unique<storage::TRecipeRec>();
  auto changed = std::make_unique<storage::TRecipeRec>();
  for (size_t i = 0; i < refs.size(); ++i) {
    if (!ReadStoredRecipe(refs[i], *stored)) {
      ++result.Unreadable;
    } else {
      *changed = *stored;
      reformat(*changed);
      if (!storage::UpdateRecipe(*changed, *stored, refs[i])) {
        result.Outcome = MaintenanceOutcome::WriteFailed;
        return result;
      }
      ++result.Changed;
    }
    // Progress is told after every reference, readable or not; for three references it hears 1/3,
    // 2/3 and 3/3, and a false answer stops with the recipes so far already written.
    if (!Tell(progress, i + 1, refs.size())) {
      result.Outcome = MaintenanceOutcome::Stopped;
      return result;
    }
  }
  return Finished(result);
}

}  // namespace

MaintenanceResult ReformatRecipes(const std::function<void(storage::TRecipeRec&)>& reformat,
                                  const MaintenanceProgress& progress) {
  MaintenanceResult walked;
  std::vector<int32_t> refs;
  if (!WalkEveryRecipe(refs, walked)) return walked;
  // The batch opens only after the walk, so a damaged walk touches nothing; a failing end
  // overrides whatever ReformatEach returned, Stopped included.
  RewriteBatch batch;
  MaintenanceResult result = ReformatEach(refs, reformat, progress);
  if (!batch.End()) result.Outcome = MaintenanceOutcome::WriteFailed;
  return result;
}

MaintenanceResult DeleteDuplicateRecipes(const MaintenanceProgress& progress) {
  MaintenanceResult result;
  std::vector<int32_t> refs;
  if (!WalkEveryRecipe(refs, result)) return result;
  auto previous = std::make_unique<storage::TRecipeRec>();
  auto current = std::make_unique<storage::TRecipeRec>();
  bool havePrevious = false;
  for (size_t i = 0; i < refs.size(); ++i) {
    if (!ReadStoredRecipe(refs[i], *current)) {
      ++result.Unreadable;
    } else {
      // Only the recipe kept last is compared: with A, A' and A'' alike, both A' and A'' are
      // removed against A, because previous never moves onto a deleted recipe.
      if (havePrevious && storage::SameIngredients(*previous, *current)) {
        // The recipe leaves the marks before it is removed, so no mark is left holding a deleted
        // reference.
        storage::UnmarkRecipe(refs[i]);
        // RemoveRecipe is given only the reference; the unpacked recipe is placed in CurRecipe
        // first.
        storage::CurRecipe = *current;
        if (!storage::RemoveRecipe(refs[i])) {
          result.Outcome = MaintenanceOutcome::WriteFailed;
          return result;
        }
        ++result.Changed;
      } else {
        // Swapping the pointers makes the recipe just read the new base without a copy, and the
        // old base's storage takes the next read.
        std::swap(previous, current);
        havePrevious = true;
      }
    }
    if (!Tell(progress, i + 1, refs.size())) {
      result.Outcome = MaintenanceOutcome::Stopped;
      return result;
    }
  }
  return Finished(result);
}

}  // namespace app
