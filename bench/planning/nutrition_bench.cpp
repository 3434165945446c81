// The USDA import against SQLite, and the nutrition of a 50-ingredient recipe.
//
// Import: the release 21 table of the shared data (or, without it, 7,500 made-up lines in
// the same layout) goes into a new nutrient database through the import command; the
// peer reads and splits the same file with the same line parser and inserts the same rows
// into a new SQLite table with the item number as its unique key and an index on the
// description, in one transaction. Both sides end with their files closed and synced
// (the engine's close, SQLite's commit and close). Each figure is the median of 5 runs;
// the program prints both times and store / SQLite (below 1.0: the store is faster).
//
// Calculation: a recipe of 50 lines in cups, spoons, ounces, grams and counts, each
// linked to its own item, computed per serving; the median of 1,000 runs.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "planning/nutrition_calc.h"
#include "planning/usda_import.h"
#include "planning/usda_layout.h"
#include <unistd.h>

namespace {

using namespace planning;
using Clock = std::chrono::steady_clock;

constexpr int kImportRuns = 5;
constexpr int kCalcRuns = 1000;
constexpr int kMadeUpLines = 7500;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string MadeUpTable(const std::string& dir) {
  std::string path = dir + "/abbrev.txt";
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < kMadeUpLines; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%05d", 10000 + i);
    out << "~" << number << "~^~FOOD ITEM " << (i * 7919) % kMadeUpLines << ",RAW~";
    for (int f = 3; f <= 46; ++f) out << "^" << (f * 1.25 + i % 13);
    out << "^100^~1 cup~^28.35^~1 oz~^" << i % 50 << "\r\n";
  }
  return path;
}

NutrientPrompts Yes() {
  NutrientPrompts p;
  p.AskYesNo = [](const std::string&) { return true; };
  return p;
}

double StoreImport(const std::string& table, const std::string& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto start = Clock::now();
  {
    NutrientDatabase db(dir + "/", Yes());
    if (!ImportAbbrevFile(db, table, dir + "/", Yes()).Ok) std::fprintf(stderr, "import failed\n");
  }
  return Seconds(start);
}

double SqliteImport(const std::string& table, const std::string& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto start = Clock::now();
  std::ifstream in(table, std::ios::binary);
  std::vector<TNutrientRecord> rows;
  const UsdaLayout* layout = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line == "\r") continue;
    if (!layout) layout = FindUsdaLayout(static_cast<int>(SplitAbbrevLine(line).size()));
    std::string error;
    if (auto rec = ParseAbbrevLine(line, *layout, error)) rows.push_back(*rec);
  }
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/usda.db").c_str(), &db);
  std::string create = "CREATE TABLE item(number TEXT PRIMARY KEY, description TEXT";
  std::string insert = "INSERT INTO item VALUES(?,?";
  for (int k = 0; k < kNutrientCount; ++k) {
    create += ", n" + std::to_string(k) + " REAL";
    insert += ",?";
  }
  create += ", grams REAL, household TEXT, altgrams REAL, alt TEXT, refuse INTEGER, locked INTEGER)";
  insert += ",?,?,?,?,?,?)";
  sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE INDEX item_description ON item(description)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr);
  for (const TNutrientRecord& r : rows) {
    int c = 1;
    sqlite3_bind_text(st, c++, r.ItemNumber.view().data(), int(r.ItemNumber.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, c++, r.Description.view().data(), int(r.Description.size()), SQLITE_STATIC);
    for (float v : r.Nutrients) sqlite3_bind_double(st, c++, v);
    sqlite3_bind_double(st, c++, r.GramWeight);
    sqlite3_bind_text(st, c++, r.HouseholdEquivalent.view().data(), int(r.HouseholdEquivalent.size()), SQLITE_STATIC);
    sqlite3_bind_double(st, c++, r.AltGrams);
    sqlite3_bind_text(st, c++, r.AltEquivalent.view().data(), int(r.AltEquivalent.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, c++, r.RefusePercent);
    sqlite3_bind_int(st, c++, r.Locked);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return Seconds(start);
}

double RecipeCalculation(const std::string& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  NutrientDatabase db(dir + "/", Yes());
  db.OpenNutrientDatabase();
  const char* const quantities[] = {"1 cup", "2 tbsp", "8 oz", "250 gr", "3"};
  storage::TRecipeRec recipe;
  recipe.Servings = "6";
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    TNutrientRecord item;
    char number[8];
    std::snprintf(number, sizeof number, "%05d", i + 1);
    item.ItemNumber = number;
    item.Description = "ingredient " + std::to_string(i);
    for (int k = 0; k < kNutrientCount; ++k) item.Nutrients[k] = float(k + i);
    item.GramWeight = 120;
    item.HouseholdEquivalent = i % 5 == 4 ? "1 medium" : "1 cup";
    item.AltGrams = 15;
    item.AltEquivalent = "1 tbsp";
    db.AddNutrient(item);
    recipe.OrigQty[i] = quantities[i % 5];
    recipe.IngName[i] = "ingredient " + std::to_string(i);
    recipe.NutriLink[i] = number;
  }
  recipe::QuantityContext ctx;
  std::vector<double> times;
  for (int run = 0; run < kCalcRuns; ++run) {
    auto start = Clock::now();
    NutritionResult r = CalculateRecipeNutrition(db, ctx, recipe, NutritionMode::PerServing, 1);
    times.push_back(Seconds(start));
    if (r.ExcludedCount != 0) std::fprintf(stderr, "calculation excluded lines\n");
  }
  return Median(times);
}

}  // namespace

int main() {
  storage::IsamUnitInit();
  storage::IsamInit(0, 64);
  std::string work = std::filesystem::temp_directory_path().string() + "/nutrition_bench." +
                     std::to_string(::getpid());
  std::filesystem::create_directories(work);
  std::string table = std::string(BRIMVALE_SHARED_DATA) + "/usda/ABBREV.txt";
  if (!std::filesystem::exists(table)) {
    std::printf("shared data absent: using %d made-up lines\n", kMadeUpLines);
    table = MadeUpTable(work);
  }
  std::vector<double> store, peer;
  for (int run = 0; run < kImportRuns; ++run) {
    store.push_back(StoreImport(table, work + "/store"));
    peer.push_back(SqliteImport(table, work + "/sqlite"));
  }
  double s = Median(store), q = Median(peer);
  std::printf("USDA import: store %.1f ms, SQLite %.1f ms, store/SQLite %.2f (goal <= 1.0)\n",
              s * 1e3, q * 1e3, s / q);
  double calc = RecipeCalculation(work + "/calc");
  std::printf("Nutrition of a 50-ingredient recipe: %.1f us (goal < 2000 us)\n", calc * 1e6);
  storage::IsamExit();
  std::filesystem::remove_all(work);
  return 0;
}
