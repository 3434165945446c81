// Record engine against SQLite on a synthetic cookbook, both doing equal work.
//
// N recipes, each a packed record of about 3 KB stored as a variable-length record, with
// three keys of length 62 that repeat (name, category, main ingredient). SQLite holds the
// same data: a rowid table with the three keys as BLOBs (binary order, rowid breaking
// ties, as the engine orders duplicates by reference), the same blobs.
//
// Equal work, phase by phase (insert, look-up, page walk, save, delete):
//  - SQLite runs in its fast configuration: journal_mode=OFF, every statement prepared
//    once and reused, and each phase inside one transaction (BEGIN ... COMMIT timed).
//  - Writes and flushes of both sides fall inside the phase that made them: SQLite's
//    COMMIT writes its pages and, with synchronous=FULL, syncs the file; the engine's
//    write-back is lazy, so a writing phase ends with BTFlushFileBlock (every dirty page
//    and header written, both files synced, the pool kept as SQLite keeps its cache).
//  - Each figure is the median of three runs on fresh files.
//  - The same cache budget: the engine's page pool in bytes is SQLite's cache_size, first
//    with the cookbook's own 16 page buffers, then with a large cache (8,192 buffers).
// For each operation and N the program prints engine time / SQLite time (below 1.0: the
// engine is faster) and both file sizes.
//
//   engine_bench            N = 10,000 and 100,000, 2,000 operations of each kind
//   engine_bench N ...      the given sizes
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "storage/engine/isam.h"

namespace {

using namespace storage;
using Clock = std::chrono::steady_clock;

constexpr int kKeyLength = 62;
constexpr int kOperations = 2000;
constexpr int kPageRows = 50;
constexpr int kEnginePoolSmall = 16;  // the cookbook's own page-buffer count
constexpr int kEnginePoolLarge = 8192;
constexpr int kPageBytes = 6 + 62 * (kKeyLength + 9);

struct Recipe {
  std::string keys[3];
  std::vector<uint8_t> blob;
};

std::string Pad(std::string s) {
  s.resize(kKeyLength, ' ');
  return s;
}

class Cookbook {
 public:
  explicit Cookbook(uint32_t seed) : rng_(seed) {}
  Recipe Make(int serial) {
    Recipe r;
    char name[64];
    std::snprintf(name, sizeof name, "%s %s %d", kWords[Pick(kWordCount)], kWords[Pick(kWordCount)],
                  Pick(1000));
    r.keys[0] = Pad(name);
    r.keys[1] = Pad(std::string(kCategories[Pick(12)]) + " " + name);
    r.keys[2] = Pad(std::string(kWords[Pick(40)]) + " " + name);
    r.blob.resize(size_t(2600 + Pick(900)));
    for (size_t i = 4; i < r.blob.size(); ++i) r.blob[i] = uint8_t('a' + (i * 7 + size_t(serial)) % 26);
    std::fill(r.blob.begin(), r.blob.begin() + 4, 0);
    return r;
  }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

 private:
  static constexpr int kWordCount = 64;
  static constexpr const char* kWords[kWordCount] = {
      "apple", "bean", "carrot", "dill", "egg", "fig", "garlic", "ham", "leek", "lime", "mint",
      "nut", "oat", "pea", "rice", "sage", "tofu", "veal", "yam", "zest", "beef", "corn", "duck",
      "kale", "lamb", "milk", "onion", "pork", "quince", "salmon", "tuna", "wheat", "basil",
      "chive", "cumin", "fennel", "ginger", "honey", "lemon", "mango", "olive", "pepper", "raisin",
      "squash", "thyme", "vanilla", "walnut", "almond", "barley", "cheese", "date", "endive",
      "flour", "grape", "hazel", "jam", "kiwi", "lentil", "melon", "noodle", "orange", "pasta",
      "radish", "spinach"};
  static constexpr const char* kCategories[12] = {"Bread", "Cake", "Soup", "Salad", "Fish", "Meat",
                                                  "Pasta", "Pie", "Sauce", "Drink", "Side", "Sweet"};
  std::mt19937 rng_;
};

double Seconds(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s (engine error %d)\n", what, IsamStatus.Error);
    std::exit(1);
  }
}

// ---- the engine side --------------------------------------------------------------------

class EngineSide {
 public:
  EngineSide(const std::string& name, int pool) : name_(name) {
    IsamInit(0, pool);
    IsamKeyDescrArr keys{};
    for (int k = 0; k < 3; ++k) keys[k] = {kKeyLength, true};
    BTCreateFileBlock(name, 1024, 3, keys);
    BTOpenFileBlock(fb_, name, false, false, false, true);
    Check(IsamStatus.Ok && BTSetVariableRecBuffer(fb_), "engine open");
    buffer_.resize(kIsamMaxVariableRead);
  }
  ~EngineSide() {
    BTCloseFileBlock(fb_);
    IsamExit();
  }
  // Writes back what the phase changed and syncs both files, keeping the pool.
  void Flush() {
    BTFlushFileBlock(fb_);
    Check(IsamStatus.Ok, "engine flush");
  }
  int32_t Add(const Recipe& r) {
    int32_t ref = 0;
    BTAddVariableRec(fb_, ref, r.blob.data(), uint16_t(r.blob.size()));
    for (int k = 0; k < 3; ++k) BTAddKey(fb_, k + 1, ref, r.keys[k]);
    Check(IsamStatus.Ok, "engine add");
    return ref;
  }
  void Save(int32_t ref, const Recipe& old, const Recipe& now) {
    BTPutVariableRec(fb_, ref, now.blob.data(), uint16_t(now.blob.size()));
    for (int k = 0; k < 3; ++k) {
      BTDeleteKey(fb_, k + 1, ref, old.keys[k]);
      BTAddKey(fb_, k + 1, ref, now.keys[k]);
    }
    Check(IsamStatus.Ok, "engine save");
  }
  size_t Lookup(const std::string& key) {
    int32_t ref = 0;
    uint16_t len = 0;
    BTFindKey(fb_, 1, ref, key);
    BTGetVariableRec(fb_, ref, buffer_.data(), uint32_t(buffer_.size()), len);
    Check(IsamStatus.Ok, "engine lookup");
    return len;
  }
  size_t Page(const std::string& from) {
    std::string key = from;
    int32_t ref = 0;
    size_t bytes = 0;
    BTSearchKey(fb_, 1, ref, key);
    for (int row = 0; row < kPageRows && IsamStatus.Ok; ++row) {
      uint16_t len = 0;
      BTGetVariableRec(fb_, ref, buffer_.data(), uint32_t(buffer_.size()), len);
      bytes += len;
      BTNextKey(fb_, 1, ref, key);
    }
    return bytes;
  }
  void Delete(int32_t ref, const Recipe& r) {
    for (int k = 0; k < 3; ++k) BTDeleteKey(fb_, k + 1, ref, r.keys[k]);
    BTDeleteVariableRec(fb_, ref);
    Check(IsamStatus.Ok, "engine delete");
  }
  uintmax_t FileBytes() {
    BTCloseFileBlock(fb_);
    const uintmax_t size = std::filesystem::file_size(name_ + ".RWZ") + std::filesystem::file_size(name_ + ".IX");
    BTOpenFileBlock(fb_, name_, false, false, false, true);
    return size;
  }

 private:
  std::string name_;
  IsamFileBlockPtr fb_ = nullptr;
  std::vector<uint8_t> buffer_;
};

// ---- the SQLite side --------------------------------------------------------------------

class SqliteSide {
 public:
  SqliteSide(const std::string& path, int cacheKiB) : path_(path) {
    Check(sqlite3_open(path.c_str(), &db_) == SQLITE_OK, "sqlite open");
    Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=FULL; PRAGMA cache_size=-" + std::to_string(cacheKiB) + ";");
    Exec("CREATE TABLE r(id INTEGER PRIMARY KEY, k1 BLOB, k2 BLOB, k3 BLOB, data BLOB);"
         "CREATE INDEX i1 ON r(k1); CREATE INDEX i2 ON r(k2); CREATE INDEX i3 ON r(k3);");
    insert_ = Prepare("INSERT INTO r(k1,k2,k3,data) VALUES(?,?,?,?)");
    update_ = Prepare("UPDATE r SET k1=?, k2=?, k3=?, data=? WHERE id=?");
    lookup_ = Prepare("SELECT id, data FROM r WHERE k1=? ORDER BY k1, id LIMIT 1");
    page_ = Prepare("SELECT id, k1, data FROM r WHERE k1>=? ORDER BY k1, id LIMIT 50");
    delete_ = Prepare("DELETE FROM r WHERE id=?");
  }
  ~SqliteSide() {
    for (sqlite3_stmt* s : {insert_, update_, lookup_, page_, delete_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  void Exec(const std::string& sql) { Check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "sqlite exec"); }
  int64_t Add(const Recipe& r) {
    BindRecipe(insert_, r);
    Check(sqlite3_step(insert_) == SQLITE_DONE, "sqlite insert");
    sqlite3_reset(insert_);
    return sqlite3_last_insert_rowid(db_);
  }
  void Save(int64_t id, const Recipe& now) {
    BindRecipe(update_, now);
    sqlite3_bind_int64(update_, 5, id);
    Check(sqlite3_step(update_) == SQLITE_DONE, "sqlite update");
    sqlite3_reset(update_);
  }
  size_t Lookup(const std::string& key) {
    sqlite3_bind_blob(lookup_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    size_t bytes = 0;
    if (sqlite3_step(lookup_) == SQLITE_ROW) bytes = size_t(sqlite3_column_bytes(lookup_, 1));
    sqlite3_reset(lookup_);
    Check(bytes > 0, "sqlite lookup");
    return bytes;
  }
  size_t Page(const std::string& from) {
    sqlite3_bind_blob(page_, 1, from.data(), int(from.size()), SQLITE_STATIC);
    size_t bytes = 0;
    while (sqlite3_step(page_) == SQLITE_ROW) {
      sqlite3_column_blob(page_, 2);
      bytes += size_t(sqlite3_column_bytes(page_, 2));
    }
    sqlite3_reset(page_);
    return bytes;
  }
  void Delete(int64_t id) {
    sqlite3_bind_int64(delete_, 1, id);
    Check(sqlite3_step(delete_) == SQLITE_DONE, "sqlite delete");
    sqlite3_reset(delete_);
  }
  uintmax_t FileBytes() const { return std::filesystem::file_size(path_); }

 private:
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK, sql);
    return s;
  }
  static void BindRecipe(sqlite3_stmt* s, const Recipe& r) {
    for (int k = 0; k < 3; ++k) sqlite3_bind_blob(s, k + 1, r.keys[k].data(), kKeyLength, SQLITE_STATIC);
    sqlite3_bind_blob(s, 4, r.blob.data(), int(r.blob.size()), SQLITE_STATIC);
  }
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt *insert_ = nullptr, *update_ = nullptr, *lookup_ = nullptr, *page_ = nullptr, *delete_ = nullptr;
};

// ---- one run --------------------------------------------------------------------------------

struct Times {
  double insert = 0, save = 0, lookup = 0, page = 0, remove = 0;
};

void Row(const char* op, int n, const char* cache, double engine, double sqlite) {
  std::printf("%-28s N=%-7d %-6s engine %8.3f s  sqlite %8.3f s  ratio %6.2f%s\n", op, n, cache, engine,
              sqlite, engine / sqlite, engine / sqlite < 1.0 ? "" : "  (engine slower)");
}

struct SizeResult {
  Times engine, sqlite;
  uintmax_t engineBytes = 0, sqliteBytes = 0;
};

SizeResult RunSize(const std::string& dir, int n, bool largeCache) {
  const char* cache = largeCache ? "large" : "pool";
  const std::string engineName = dir + "/BOOK" + std::to_string(n) + cache;
  const std::string sqlitePath = dir + "/book" + std::to_string(n) + cache + ".db";
  std::vector<Recipe> book;
  Cookbook maker{uint32_t(n)};
  book.reserve(size_t(n));
  for (int i = 0; i < n; ++i) book.push_back(maker.Make(i));
  // The same random choices for both sides.
  std::vector<int> picks(kOperations);
  for (int& p : picks) p = maker.Pick(n);
  std::vector<Recipe> changed;
  for (int i = 0; i < kOperations; ++i) changed.push_back(maker.Make(n + i));

  EngineSide engine(engineName, largeCache ? kEnginePoolLarge : kEnginePoolSmall);
  SqliteSide sqlite(sqlitePath, (largeCache ? kEnginePoolLarge : kEnginePoolSmall) * kPageBytes / 1024);
  std::vector<int32_t> refs(static_cast<size_t>(n));
  std::vector<int64_t> ids(static_cast<size_t>(n));
  Times e, s;
  // Each SQLite phase is one transaction; each writing engine phase ends with its flush.
  const auto sqlitePhase = [&](const std::function<void()>& body) {
    return Seconds([&] {
      sqlite.Exec("BEGIN");
      body();
      sqlite.Exec("COMMIT");
    });
  };
  const auto enginePhase = [&](bool writes, const std::function<void()>& body) {
    return Seconds([&] {
      body();
      if (writes) engine.Flush();
    });
  };
  e.insert = enginePhase(true, [&] { for (int i = 0; i < n; ++i) refs[size_t(i)] = engine.Add(book[size_t(i)]); });
  s.insert = sqlitePhase([&] { for (int i = 0; i < n; ++i) ids[size_t(i)] = sqlite.Add(book[size_t(i)]); });
  size_t checkE = 0, checkS = 0;
  e.lookup = enginePhase(false, [&] { for (int p : picks) checkE += engine.Lookup(book[size_t(p)].keys[0]); });
  s.lookup = sqlitePhase([&] { for (int p : picks) checkS += sqlite.Lookup(book[size_t(p)].keys[0]); });
  e.page = enginePhase(false, [&] { for (int p : picks) checkE += engine.Page(book[size_t(p)].keys[0]); });
  s.page = sqlitePhase([&] { for (int p : picks) checkS += sqlite.Page(book[size_t(p)].keys[0]); });
  if (checkE != checkS) std::printf("note: engine and SQLite read %zu and %zu bytes\n", checkE, checkS);
  std::vector<bool> saved(size_t(n), false);
  e.save = enginePhase(true, [&] {
    for (int i = 0; i < kOperations; ++i) {
      const size_t p = size_t(picks[size_t(i)]);
      if (saved[p]) continue;
      engine.Save(refs[p], book[p], changed[size_t(i)]);
      saved[p] = true;
    }
  });
  std::fill(saved.begin(), saved.end(), false);
  s.save = sqlitePhase([&] {
    for (int i = 0; i < kOperations; ++i) {
      const size_t p = size_t(picks[size_t(i)]);
      if (saved[p]) continue;
      sqlite.Save(ids[p], changed[size_t(i)]);
      saved[p] = true;
    }
  });
  for (int i = 0; i < kOperations; ++i)
    if (saved[size_t(picks[size_t(i)])]) book[size_t(picks[size_t(i)])] = changed[size_t(i)];
  std::vector<bool> gone(size_t(n), false);
  e.remove = enginePhase(true, [&] {
    for (int p : picks)
      if (!gone[size_t(p)]) engine.Delete(refs[size_t(p)], book[size_t(p)]), gone[size_t(p)] = true;
  });
  std::fill(gone.begin(), gone.end(), false);
  s.remove = sqlitePhase([&] {
    for (int p : picks)
      if (!gone[size_t(p)]) sqlite.Delete(ids[size_t(p)]), gone[size_t(p)] = true;
  });
  const uintmax_t engineBytes = engine.FileBytes(), sqliteBytes = sqlite.FileBytes();
  return {e, s, engineBytes, sqliteBytes};
}

constexpr int kRepeats = 3;

double MedianOf(std::vector<SizeResult>& runs, double Times::*op, bool engine) {
  std::vector<double> v;
  for (const SizeResult& r : runs) v.push_back((engine ? r.engine : r.sqlite).*op);
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Report(const std::string& dir, int n, bool largeCache) {
  const char* cache = largeCache ? "large" : "pool";
  std::vector<SizeResult> runs;
  for (int i = 0; i < kRepeats; ++i) {
    runs.push_back(RunSize(dir, n, largeCache));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  const struct {
    const char* what;
    double Times::*op;
  } rows[] = {{"bulk insert", &Times::insert}, {"save with key changes", &Times::save},
              {"point look-up by key", &Times::lookup}, {"50-row page walk", &Times::page},
              {"delete", &Times::remove}};
  for (const auto& row : rows)
    Row(row.what, n, cache, MedianOf(runs, row.op, true), MedianOf(runs, row.op, false));
  std::printf("%-28s N=%-7d %-6s engine %10ju bytes  sqlite %10ju bytes  ratio %6.2f\n", "file size", n, cache,
              runs[0].engineBytes, runs[0].sqliteBytes, double(runs[0].engineBytes) / double(runs[0].sqliteBytes));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000};
  std::string pattern = (std::filesystem::temp_directory_path() / "brimvale-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  IsamUnitInit();
  std::printf("Record engine against SQLite %s; %d operations of each kind; medians of %d runs; "
              "ratio = engine / SQLite\n",
              sqlite3_libversion(), kOperations, kRepeats);
  for (int n : sizes)
    for (bool large : {false, true}) Report(pattern, n, large);
  std::filesystem::remove_all(pattern);
  return 0;
}
