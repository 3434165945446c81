// Recipes and a small in-memory cookbook for the printing tests, and a print job set up
// the way the program sets it up, run on any report.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "recipe/report/recipe_print_job.h"
#include "storage/cookbook/recipe_record.h"

namespace recipe::testing {

struct Ingredient {
  std::string qty, name, prep;
};

storage::TRecipeRec Recipe(const std::string& name, const std::string& category, const std::string& mainIng,
                           const std::string& servings, const std::string& recalc,
                           const std::vector<Ingredient>& lines, const std::string& directions,
                           const std::string& note = "");

// The n-th of a family of generated recipes: varied names, categories, line counts and
// directions lengths (some a page and more).
storage::TRecipeRec GeneratedRecipe(int n);

// Recipes by record reference (1, 2, ...), read by the job's Fetch.
struct MemoryBook {
  std::map<std::int32_t, storage::TRecipeRec> recipes;
  std::int32_t Add(const storage::TRecipeRec& recipe);
  std::vector<std::int32_t> Refs() const;
};

// Records of what the job asked and showed.
struct HostLog {
  std::vector<std::string> asked, messages, status, howMany;
  bool answer = false;        // to every yes/no question
  bool chooseRecalc = false;  // to the quantity question
};

// A job over `book` with fonts that the tests can find (title 14 pt, detail 10 pt), its
// work files in `workFolder`.
std::unique_ptr<RecipePrintJob> MakeJob(MemoryBook& book, HostLog& log, const std::string& workFolder);

// A fresh folder under the build tree.
std::string FreshFolder(const std::string& name);
std::string ReadText(const std::string& path);

}  // namespace recipe::testing
