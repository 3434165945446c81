// Two collections of recipes made for the import tests, written the way other programs
// write them, and the check of what an import left of them.
//
// The family collection: 66 recipes with accented letters (some outside 1252: "ő", "ł",
// "ș"), fractions, long ingredient texts, notes and directions of several paragraphs.
// The card collection: 100 recipes with short fixed fields (short names, one-word
// categories, a few short ingredients, one or two sentences of directions).
//
// The writers here are independent of the program's own: each writes a format from its
// published layout only (Meal-Master one and two ingredient columns, MasterCook text,
// the letter-tagged own file with "~" line ends as other programs write them), in UTF-8
// or in 1252 (where a character 1252 has not becomes "?").
#pragma once

#include <string>
#include <vector>

#include "storage/cookbook/recipe_record.h"

namespace recipe::testing {

struct CollectionIngredient {
  std::string Amount, Unit, Name, Preparation;  // UTF-8; Unit is a key of the unit table
};

struct CollectionRecipe {
  std::string Name, Category, Servings, Note;  // UTF-8
  std::string Wine;  // a suggested wine, or ""
  std::vector<CollectionIngredient> Ingredients;
  std::vector<std::string> Paragraphs;  // the directions
};

std::vector<CollectionRecipe> FamilyCollection();
std::vector<CollectionRecipe> CardCollection();

enum class OutsideFormat { kMealMasterOneColumn, kMealMasterTwoColumns, kMasterCook, kOwnFile };
inline constexpr OutsideFormat kOutsideFormats[] = {
    OutsideFormat::kMealMasterOneColumn, OutsideFormat::kMealMasterTwoColumns,
    OutsideFormat::kMasterCook, OutsideFormat::kOwnFile};
const char* OutsideFormatName(OutsideFormat format);

// The whole file, in UTF-8 or in 1252.
std::string WriteOutside(const std::vector<CollectionRecipe>& recipes, OutsideFormat format, bool utf8);

// Each collection written in each format and character set: 16 files.
struct OutsideFile {
  std::string What;  // "family, MasterCook, UTF-8"
  std::vector<CollectionRecipe> Recipes;
  OutsideFormat Format;
  bool Utf8;
  std::string Text;
};
std::vector<OutsideFile> OutsideFiles();

// What an import left of a collection: every word of a recipe looked for in its field of
// the stored recipe of its name (name, category, servings, ingredient lines, note or
// directions), else in the import notes of "REJECTED.TXT" (told).
struct CollectionResult {
  int Recipes = 0, Stored = 0, Phantom = 0;  // phantom: stored under no name of the collection
  int Words = 0, Lost = 0, Told = 0;
  std::vector<std::string> LostWords;  // "recipe: word", the first few
};

// `utf8`: the file was written in UTF-8, so letters outside 1252 are expected folded to
// their base letter (or "?"); in 1252 the writer already wrote "?".
CollectionResult CheckCollection(const std::vector<CollectionRecipe>& recipes,
                                 const std::vector<storage::TRecipeRec>& stored,
                                 const std::string& rejected, bool utf8);

}  // namespace recipe::testing
