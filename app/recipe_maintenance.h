// Whole-cookbook maintenance of the open cookbook's recipes: every recipe rewritten by a
// reformatting step, and duplicate recipes deleted.
//
// Both first collect the references under the name key (key 1) and then work through
// them: rewriting a recipe may move its key, and a walk of the key while its entries move
// would skip recipes or meet them twice; a deleted entry would lose the walk's place.
//
// Duplicates: in name order, a recipe with the same name and ingredient lines as the
// recipe before it (SameIngredients) is unmarked and removed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "storage/cookbook/recipe_record.h"

namespace app {

// The references under key `keyNr` of the open cookbook, in key order.
std::vector<int32_t> KeyReferences(int keyNr);
// Reads and unpacks the recipe at `ref`; false when it cannot be read.
bool ReadStoredRecipe(int32_t ref, storage::TRecipeRec& recipe);

// Gathers the syncs of a command that rewrites many recipes of the open cookbook into
// batches (BTBeginBatch) while it lives: a cut still leaves each recipe old or new. End
// writes what the last batch holds and tells whether that worked, keeping an earlier
// failure's engine status for the caller to report; the destructor ends it otherwise.
class RewriteBatch {
 public:
  RewriteBatch();
  ~RewriteBatch() { End(); }
  RewriteBatch(const RewriteBatch&) = delete;
  RewriteBatch& operator=(const RewriteBatch&) = delete;
  bool End();

 private:
  bool running_ = false;
};

// Told after each recipe (done of total); false stops the work.
using MaintenanceProgress = std::function<bool(int32_t done, int32_t total)>;

// Damaged: the walk of the name key met damage (nothing was changed), or recipes the
// index lists could not be read (passed over, counted in Unreadable). Either way the book
// needs its rebuild before the work can reach every recipe.
enum class MaintenanceOutcome { Done, Stopped, WriteFailed, Damaged };

struct MaintenanceResult {
  MaintenanceOutcome Outcome = MaintenanceOutcome::Done;
  int32_t Changed = 0;     // recipes rewritten or deleted
  int32_t Unreadable = 0;  // recipes listed that could not be read
};

// Every recipe read, handed to `reformat` and written back with UpdateRecipe, in batches
// (RewriteBatch). A recipe that cannot be read is passed over (Damaged); a failing write
// ends the work (WriteFailed).
MaintenanceResult ReformatRecipes(const std::function<void(storage::TRecipeRec&)>& reformat,
                                  const MaintenanceProgress& progress);

// Deletes the duplicates; a failing removal ends the work (WriteFailed); damage as above.
MaintenanceResult DeleteDuplicateRecipes(const MaintenanceProgress& progress);

}  // namespace app
