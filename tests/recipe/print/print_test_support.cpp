/*
 * Builds the recipes, the in-memory cookbook and the configured print job that the printing tests
 * run. Recipe packs plain strings into a record's fixed arrays, and GeneratedRecipe derives varied
 * recipes from a seeded generator before handing them to Recipe. MemoryBook keeps recipes by
 * reference. MakeJob points the job's Fetch and Selection at that book and its host callbacks at a
 * HostLog, holding both by reference, so the book and the log must outlive the job.
 */
#include "tests/recipe/print/print_test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "recipe/quantity_context.h"

namespace recipe::testing {

storage::TRecipeRec Recipe(const std::string& name, const std::string& category, const std::string& mainIng,
                           const std::string& servings, const std::string& recalc,
                           const std::vector<Ingredient>& lines, const std::string& directions,
                           const std::string& note) {
  storage::TRecipeRec r;
  r.RecipeName = name;
  r.Category = category;
  r.MainIng = mainIng;
  r.Servings = servings;
  r.ReCalc = recalc;
  r.Yield = "Servings";
  r.PrepTime = "00:30";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    r.OrigQty[i] = lines[i].qty;
    r.IngName[i] = lines[i].name;
    r.Preparation[i] = lines[i].prep;
  }
  r.IngCount = static_cast<uint16_t>(lines.size());
  std::copy(note.begin(), note.end(), r.Note.begin());
  // An empty note still gets a length of 1.
  r.NoteLen = static_cast<uint16_t>(std::max<std::size_t>(1, note.size()));
  std::copy(directions.begin(), directions.end(), r.Directions.begin());
  // The end marker sits right after the text and counts in PrepLen, so "abc" puts the marker at
  // index 3 and sets PrepLen to 4.
  r.Directions[directions.size()] = storage::kDirectionsEnd;
  r.PrepLen = static_cast<uint16_t>(directions.size() + 1);
  return r;
}

storage::TRecipeRec GeneratedRecipe(int n) {
  static const char* kCategories[] = {"Breads", "Desserts", "Soups", "Salads", "Main Dishes", "Sauces"};
  static const char* kMains[] = {"Flour", "Eggs", "Beans", "Chicken", "Apples", "Rice", "Cheese"};
  static const char* kFoods[] = {"flour", "sugar", "butter", "eggs", "milk", "salt", "onion", "garlic",
                                 "carrots", "celery", "rice", "beans", "apples", "cinnamon", "pepper"};
  static const char* kWords[] = {"stir", "the", "mixture", "gently", "until", "smooth", "then", "bake",
                                 "for", "twenty", "minutes", "in", "a", "warm", "oven", "and", "serve"};
  // The seed depends only on n, so the same n yields the same recipe on every run; each step keeps
  // the high bits of a linear congruential update.
  unsigned seed = 7919u * static_cast<unsigned>(n + 1);
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  std::vector<Ingredient> lines;
  // Gives 3 to 14 ingredient lines.
  const int count = 3 + static_cast<int>(next() % 12);
  for (int i = 0; i < count; ++i)
    lines.push_back({std::to_string(1 + next() % 4) + " cups", kFoods[next() % 15], i % 3 == 0 ? "chopped" : ""});
  std::string directions;
  // Most recipes get 40 to 199 words, but every n divisible by 25 gets 40 to 939, enough for a
  // page and more.
  const int words = 40 + static_cast<int>(next() % (n % 25 == 0 ? 900 : 160));
  for (int w = 0; w < words; ++w) {
    directions += kWords[next() % 17];
    // Every 23rd word ends a sentence, which also ends a directions line with CR LF.
    directions += (w % 23 == 22) ? ".\r\n" : " ";
  }
  char name[64];
  // For n = 3 this gives "Recipe 003 eggs gently", filed under "Salads" with "Chicken" as its main
  // ingredient.
  std::snprintf(name, sizeof name, "Recipe %03d %s %s", n, kFoods[n % 15], kWords[n % 17]);
  return Recipe(name, kCategories[n % 6], kMains[n % 7], "4", "", lines, directions);
}

std::int32_t MemoryBook::Add(const storage::TRecipeRec& recipe) {
  // References start at 1 and follow the count, so they run 1, 2, 3 as recipes are added.
  const std::int32_t ref = static_cast<std::int32_t>(recipes.size()) + 1;
  recipes[ref] = recipe;
  return ref;
}

std::vector<std::int32_t> MemoryBook::Refs() const {
  std::vector<std::int32_t> out;
  for (const auto& [ref, recipe] : recipes) out.push_back(ref);
  return out;
}

std::unique_ptr<RecipePrintJob> MakeJob(MemoryBook& book, HostLog& log, const std::string& workFolder) {
  RecipePrintSettings settings;
  // Even font roles get 14 pt and odd ones 10 pt, matching the title and detail sizes the tests
  // look for.
  for (int i = 0; i < kPrintFontRoles; ++i) settings.Fonts[i].Size = i % 2 == 0 ? 14 : 10;
  settings.Margins = {0.5, 0.5, 0.5, 0.7, 0, 0, 0, 0, 0, 0, 0, 0};
  PrintRunHost host;
  host.Ask = [&log](const std::string& q) {
    log.asked.push_back(q);
    return log.answer;
  };
  host.Message = [&log](const std::string& m) { log.messages.push_back(m); };
  host.Status = [&log](const std::string& s) { log.status.push_back(s); };
  host.AskRecalc = [&log](const std::string& title, const std::string&, const std::string&) {
    log.howMany.push_back(title);
    return log.chooseRecalc;
  };
  auto job = std::make_unique<RecipePrintJob>(settings, host, ProgramQuantityContext());
  job->WorkFolder = workFolder;
  job->Fetch = [&book](std::int32_t ref, storage::TRecipeRec& recipe) {
    auto found = book.recipes.find(ref);
    if (found == book.recipes.end()) return false;
    recipe = found->second;
    return true;
  };
  // Selection ignores which recipes it is asked for and answers every recipe in the book, in
  // reference order.
  job->Selection = [&book](BookRecipes) { return book.Refs(); };
  return job;
}

std::string FreshFolder(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(BRIMVALE_BINARY_DIR) / "recipe-print" / name;
  // Clears what an earlier run left in the folder.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace recipe::testing
