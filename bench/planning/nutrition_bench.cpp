// The USDA import against SQLite, and the nutrition of a 50-ingredient recipe.
//
// Import: the release 21 table of the shared data (or, without it, 7,500 made-up lines in
// the same layout) goes into a new nutrient database through the import command; the
// peer reads and splits the same file with the same line parser and inserts the same rows
// into a new SQLite table with the item number as its unique key and an index on the
// description, table and index made in the same one transaction. Both sides end with
// their files closed and synced (the engine's close, SQLite's commit and close). Each
// figure is the median of 5 runs, the sides taking turns at going first; the program
// prints both times, store / SQLite (below 1.0: the store is faster) and the spread of
// the single runs' ratios. Every SQLite step is checked, and after each run both sides
// must hold the same items (a digest of every item's number, description and
// nutrients), or the program exits 1.
//
//   nutrition_bench [shared data folder]
//
// Calculation: a recipe of 50 lines in cups, spoons, ounces, grams and counts, each
// linked to its own item, computed per serving; the median of 1,000 runs.
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

void Die(const std::string& what) {
  std::fprintf(stderr, "nutrition_bench: %s\n", what.c_str());
  std::exit(1);
}

// A digest of items in item-number order: FNV-1a over number, description and nutrients.
struct ItemDigest {
  uint64_t hash = 1469598103934665603ull;
  int count = 0;
  void Add(std::string_view number, std::string_view description, const float* nutrients) {
    const auto mix = [this](const void* p, size_t n) {
      for (size_t i = 0; i < n; ++i) hash = (hash ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
    };
    mix(number.data(), number.size());
    mix("|", 1);
    mix(description.data(), description.size());
    for (int k = 0; k < kNutrientCount; ++k) {
      uint32_t bits = 0;
      std::memcpy(&bits, &nutrients[k], sizeof bits);
      mix(&bits, sizeof bits);
    }
    ++count;
  }
  bool operator==(const ItemDigest&) const = default;
};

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
    if (!ImportAbbrevFile(db, table, dir + "/", Yes()).Ok) Die("the store's import failed");
  }
  return Seconds(start);
}

// What the store's import left, read back through the database in item-number order.
ItemDigest StoreContents(const std::string& dir) {
  NutrientDatabase db(dir + "/", Yes());
  if (!db.OpenNutrientDatabase()) Die("reopening the nutrient database");
  ItemDigest d;
  storage::IsamFileBlockPtr fb = db.FileBlock();
  storage::BTClearKey(fb, kItemNumberKey);
  std::string key;
  int32_t ref = 0;
  for (;;) {
    storage::BTNextKey(fb, kItemNumberKey, ref, key);
    if (!storage::IsamStatus.Ok && storage::IsamErrorClass() == 1) break;
    TNutrientRecord r;
    if (!storage::IsamStatus.Ok || !db.GetNutrient(ref, r)) Die("reading the nutrient database");
    d.Add(r.ItemNumber.view(), r.Description.view(), r.Nutrients.data());
  }
  return d;
}

void Check(sqlite3* db, int rc, int wanted, const char* what) {
  if (rc != wanted) Die(std::string("SQLite ") + what + ": " + sqlite3_errmsg(db));
}

ItemDigest SqliteContents(const std::string& dir) {
  sqlite3* db = nullptr;
  Check(db, sqlite3_open((dir + "/usda.db").c_str(), &db), SQLITE_OK, "open");
  std::string select = "SELECT number, description";
  for (int k = 0; k < kNutrientCount; ++k) select += ", n" + std::to_string(k);
  select += " FROM item ORDER BY number";
  sqlite3_stmt* st = nullptr;
  Check(db, sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr), SQLITE_OK, "prepare");
  ItemDigest d;
  int rc = 0;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    float nutrients[kNutrientCount];
    for (int k = 0; k < kNutrientCount; ++k) nutrients[k] = float(sqlite3_column_double(st, 2 + k));
    d.Add(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
          reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), nutrients);
  }
  Check(db, rc, SQLITE_DONE, "select");
  sqlite3_finalize(st);
  sqlite3_close(db);
  return d;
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
  Check(db, sqlite3_open((dir + "/usda.db").c_str(), &db), SQLITE_OK, "open");
  std::string create = "CREATE TABLE item(number TEXT PRIMARY KEY, description TEXT";
  std::string insert = "INSERT INTO item VALUES(?,?";
  for (int k = 0; k < kNutrientCount; ++k) {
    create += ", n" + std::to_string(k) + " REAL";
    insert += ",?";
  }
  create += ", grams REAL, household TEXT, altgrams REAL, alt TEXT, refuse INTEGER, locked INTEGER)";
  insert += ",?,?,?,?,?,?)";
  // Table, index and rows in one transaction: one commit, one sync.
  Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK, "begin");
  Check(db, sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK, "create table");
  Check(db, sqlite3_exec(db, "CREATE INDEX item_description ON item(description)", nullptr, nullptr, nullptr),
        SQLITE_OK, "create index");
  sqlite3_stmt* st = nullptr;
  Check(db, sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr), SQLITE_OK, "prepare");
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
    Check(db, sqlite3_step(st), SQLITE_DONE, "insert");
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK, "commit");
  Check(db, sqlite3_close(db), SQLITE_OK, "close");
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

int main(int argc, char** argv) {
  storage::IsamUnitInit();
  storage::IsamInit(0, 64);
  std::string work = std::filesystem::temp_directory_path().string() + "/nutrition_bench." +
                     std::to_string(::getpid());
  std::filesystem::create_directories(work);
  std::string table = std::string(argc > 1 ? argv[1] : BRIMVALE_SHARED_DATA) + "/usda/ABBREV.txt";
  if (!std::filesystem::exists(table)) {
    std::printf("shared data absent: using %d made-up lines\n", kMadeUpLines);
    table = MadeUpTable(work);
  }
  std::vector<double> store, peer, ratios;
  for (int run = 0; run < kImportRuns; ++run) {
    if (run % 2 == 0) {
      store.push_back(StoreImport(table, work + "/store"));
      peer.push_back(SqliteImport(table, work + "/sqlite"));
    } else {
      peer.push_back(SqliteImport(table, work + "/sqlite"));
      store.push_back(StoreImport(table, work + "/store"));
    }
    ratios.push_back(store.back() / peer.back());
    const ItemDigest held = StoreContents(work + "/store");
    if (held.count == 0 || !(held == SqliteContents(work + "/sqlite")))
      Die("the store and SQLite hold different items after the import");
  }
  double s = Median(store), q = Median(peer);
  std::printf("USDA import: store %.1f ms, SQLite %.1f ms, store/SQLite %.2f (runs %.2f-%.2f; goal < 1.0)\n",
              s * 1e3, q * 1e3, s / q, *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  double calc = RecipeCalculation(work + "/calc");
  std::printf("Nutrition of a 50-ingredient recipe: %.1f us (goal < 2000 us)\n", calc * 1e6);
  storage::IsamExit();
  std::filesystem::remove_all(work);
  return 0;
}
