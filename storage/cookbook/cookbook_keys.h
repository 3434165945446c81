// The cookbook's write path: the key strings a recipe is indexed under, the guarded
// single steps that retry a lock conflict while the user does not abort, and the
// compound insert, update and remove that keep a recipe's record and its keys 1-3
// consistent by undoing what was done when a later step fails.
//
// Keys (62 characters, fields cut or padded with blanks, joined by one blank, in the
// case typed):
//   1  name (35) category (10) main ingredient (15)
//   2  category (10) name (35) main ingredient (15)
//   3  main ingredient (15) name (35) category (10)
//   4  the filter key set, laid out as key 1
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"

namespace storage {

// The key of `recipe` for key number 1..4; empty for any other number.
std::string BuildBrowserKey(const TRecipeRec& recipe, int keyNr);
// The index description of a cookbook: four keys of 62 characters, duplicates allowed.
IsamKeyDescrArr CookbookKeyTable();

// The browser's column header for the key number (1..4; the filter's key 4 has the name's
// columns), 128 characters; nothing for any other number.
std::optional<std::string> BrowserHeaderText(int keyNr, const std::string& thirdKeyHeading);

// Sets LockRetryFlag when the engine's last error is a real conflict with another holder
// of the files (IsamLockConflict) and then asks whether to abort; any other error, also
// one of the lock and access class such as a read-only file, is final. True means abort.
bool LockRetry();

// Guarded steps on CookbookFileBlock; true on success.
bool AddRecipeRecord(TRecipeRec& recipe, int32_t& reference);
bool PutRecipeRecord(TRecipeRec& recipe, int32_t reference);
bool DeleteRecipeRecord(int32_t reference);
bool AddRecipeKey(const std::string& key, int32_t reference, int keyNr);
bool DeleteRecipeKey(const std::string& key, int32_t reference, int keyNr);
// Adds the new key, then deletes the old one; when the old one cannot be deleted the
// new one is taken out again and the result is false. True at once for equal keys.
bool UpdateKeys(const std::string& oldKey, const std::string& newKey, int32_t reference,
                int keyNr);

// Compound operations. Each raises ERecipeTooLong before touching the files when the
// recipe does not fit its stored form. After a failure the engine status is the one of
// the step that stopped the operation, whatever its undo steps met.
// Stores CurRecipe as a new recipe under keys 1-3.
bool InsertRecipe(int32_t& reference);
// Rewrites the recipe at `reference` as `newRecipe`; nothing is written when it equals
// `oldRecipe`. The keys taken out are those of the record as stored at `reference`, read
// again here, so that a copy that differs from it (in case, blanks, cut lengths) cannot
// leave the old keys behind.
bool UpdateRecipe(TRecipeRec& newRecipe, const TRecipeRec& oldRecipe, int32_t reference);
// Removes the recipe at `reference`, whose fields are in CurRecipe: its keys first, and
// the record only once all three are gone.
bool RemoveRecipe(int32_t reference);

// Frees the mark that holds `reference`; true when there was one.
bool UnmarkRecipe(int32_t reference);

}  // namespace storage
