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
//  - Each figure is the median of three runs on fresh files. The sides take turns: which
//    side runs a phase first alternates from phase to phase and run to run, so both see
//    the same load on a shared machine.
//  - Every step's status is checked on both sides, look-ups and page walks must read the
//    same bytes, and each run ends by comparing both sides' contents (a digest of every
//    record with its name key, and of the category and main-ingredient keys); any
//    difference ends the program with a non-zero exit.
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
#include <array>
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

// A digest of a set of byte strings, independent of their order: the sum of their
// FNV-1a hashes, and their count.
struct Digest {
  uint64_t sum = 0;
  uint64_t count = 0;
  void Add(const void* a, size_t an, const void* b = nullptr, size_t bn = 0) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](const void* p, size_t n) {
      for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
    };
    mix(a, an);
    mix(b, bn);
    sum += h;
    ++count;
  }
  bool operator==(const Digest&) const = default;
};

// Per key: the name key with its record; the other two keys alone.
using Contents = std::array<Digest, 3>;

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
    Check(IsamStatus.Ok, "engine add record");
    for (int k = 0; k < 3; ++k) {
      BTAddKey(fb_, k + 1, ref, r.keys[k]);
      Check(IsamStatus.Ok, "engine add key");
    }
    return ref;
  }
  void Save(int32_t ref, const Recipe& old, const Recipe& now) {
    BTPutVariableRec(fb_, ref, now.blob.data(), uint16_t(now.blob.size()));
    Check(IsamStatus.Ok, "engine save record");
    for (int k = 0; k < 3; ++k) {
      BTDeleteKey(fb_, k + 1, ref, old.keys[k]);
      Check(IsamStatus.Ok, "engine save: old key");
      BTAddKey(fb_, k + 1, ref, now.keys[k]);
      Check(IsamStatus.Ok, "engine save: new key");
    }
  }
  size_t Lookup(const std::string& key) {
    int32_t ref = 0;
    uint16_t len = 0;
    BTFindKey(fb_, 1, ref, key);
    Check(IsamStatus.Ok, "engine lookup key");
    BTGetVariableRec(fb_, ref, buffer_.data(), uint32_t(buffer_.size()), len);
    Check(IsamStatus.Ok, "engine lookup record");
    return len;
  }
  // From an existing key; the walk ends early only at the end of the index.
  size_t Page(const std::string& from) {
    std::string key = from;
    int32_t ref = 0;
    size_t bytes = 0;
    BTSearchKey(fb_, 1, ref, key);
    Check(IsamStatus.Ok, "engine page start");
    for (int row = 0; row < kPageRows; ++row) {
      uint16_t len = 0;
      BTGetVariableRec(fb_, ref, buffer_.data(), uint32_t(buffer_.size()), len);
      Check(IsamStatus.Ok, "engine page record");
      bytes += len;
      if (row + 1 == kPageRows) break;
      BTNextKey(fb_, 1, ref, key);
      if (!IsamStatus.Ok && IsamErrorClass() == 1) break;
      Check(IsamStatus.Ok, "engine page next");
    }
    return bytes;
  }
  void Delete(int32_t ref, const Recipe& r) {
    for (int k = 0; k < 3; ++k) {
      BTDeleteKey(fb_, k + 1, ref, r.keys[k]);
      Check(IsamStatus.Ok, "engine delete key");
    }
    BTDeleteVariableRec(fb_, ref);
    Check(IsamStatus.Ok, "engine delete record");
  }
  Contents Digests() {
    Contents c;
    for (int k = 0; k < 3; ++k) {
      BTClearKey(fb_, k + 1);
      Check(IsamStatus.Ok, "engine digest start");
      std::string key;
      int32_t ref = 0;
      for (;;) {
        BTNextKey(fb_, k + 1, ref, key);
        if (!IsamStatus.Ok && IsamErrorClass() == 1) break;
        Check(IsamStatus.Ok, "engine digest walk");
        const std::string padded = Pad(key);
        if (k > 0) {
          c[size_t(k)].Add(padded.data(), padded.size());
          continue;
        }
        uint16_t len = 0;
        BTGetVariableRec(fb_, ref, buffer_.data(), uint32_t(buffer_.size()), len);
        Check(IsamStatus.Ok, "engine digest record");
        c[0].Add(padded.data(), padded.size(), buffer_.data(), len);
      }
    }
    return c;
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
    Check(sqlite3_step(update_) == SQLITE_DONE && sqlite3_changes(db_) == 1, "sqlite update");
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
    int rc = 0;
    while ((rc = sqlite3_step(page_)) == SQLITE_ROW) {
      sqlite3_column_blob(page_, 2);
      bytes += size_t(sqlite3_column_bytes(page_, 2));
    }
    Check(rc == SQLITE_DONE, "sqlite page");
    sqlite3_reset(page_);
    return bytes;
  }
  void Delete(int64_t id) {
    sqlite3_bind_int64(delete_, 1, id);
    Check(sqlite3_step(delete_) == SQLITE_DONE && sqlite3_changes(db_) == 1, "sqlite delete");
    sqlite3_reset(delete_);
  }
  Contents Digests() {
    Contents c;
    const char* queries[3] = {"SELECT k1, data FROM r", "SELECT k2 FROM r", "SELECT k3 FROM r"};
    for (size_t k = 0; k < 3; ++k) {
      sqlite3_stmt* q = Prepare(queries[k]);
      int rc = 0;
      while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const void* key = sqlite3_column_blob(q, 0);
        const size_t keyLen = size_t(sqlite3_column_bytes(q, 0));
        if (k > 0) {
          c[k].Add(key, keyLen);
          continue;
        }
        const void* data = sqlite3_column_blob(q, 1);
        c[0].Add(key, keyLen, data, size_t(sqlite3_column_bytes(q, 1)));
      }
      sqlite3_finalize(q);
      Check(rc == SQLITE_DONE, "sqlite digest");
    }
    return c;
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

// Median times of both sides, the ratio of the medians, and the lowest and highest ratio
// of single runs (the spread).
void Row(const char* op, int n, const char* cache, double engine, double sqlite, double low, double high) {
  std::printf("%-28s N=%-7d %-6s engine %8.3f s  sqlite %8.3f s  ratio %6.2f (runs %.2f-%.2f)%s\n", op, n, cache,
              engine, sqlite, engine / sqlite, low, high, engine / sqlite < 1.0 ? "" : "  (engine slower)");
}

struct SizeResult {
  Times engine, sqlite;
  uintmax_t engineBytes = 0, sqliteBytes = 0;
};

// One phase on both sides; `engineFirst` says which side runs it first.
struct PhaseTimes {
  double engine = 0, sqlite = 0;
};
PhaseTimes BothSides(bool engineFirst, const std::function<double()>& engine,
                     const std::function<double()>& sqlite) {
  PhaseTimes t;
  if (engineFirst) {
    t.engine = engine();
    t.sqlite = sqlite();
  } else {
    t.sqlite = sqlite();
    t.engine = engine();
  }
  return t;
}

SizeResult RunSize(const std::string& dir, int n, bool largeCache, int run) {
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
  // Each SQLite phase is one transaction; each writing engine phase ends with its flush.
  const auto sqlitePhase = [&](const std::function<void()>& body) {
    return [&, body] {
      return Seconds([&] {
        sqlite.Exec("BEGIN");
        body();
        sqlite.Exec("COMMIT");
      });
    };
  };
  const auto enginePhase = [&](bool writes, const std::function<void()>& body) {
    return [&, writes, body] {
      return Seconds([&] {
        body();
        if (writes) engine.Flush();
      });
    };
  };
  int phase = run;
  const auto turn = [&] { return phase++ % 2 == 0; };
  Times e, s;
  PhaseTimes t = BothSides(
      turn(), enginePhase(true, [&] { for (int i = 0; i < n; ++i) refs[size_t(i)] = engine.Add(book[size_t(i)]); }),
      sqlitePhase([&] { for (int i = 0; i < n; ++i) ids[size_t(i)] = sqlite.Add(book[size_t(i)]); }));
  e.insert = t.engine, s.insert = t.sqlite;
  size_t readE = 0, readS = 0;
  t = BothSides(turn(), enginePhase(false, [&] { for (int p : picks) readE += engine.Lookup(book[size_t(p)].keys[0]); }),
                sqlitePhase([&] { for (int p : picks) readS += sqlite.Lookup(book[size_t(p)].keys[0]); }));
  e.lookup = t.engine, s.lookup = t.sqlite;
  t = BothSides(turn(), enginePhase(false, [&] { for (int p : picks) readE += engine.Page(book[size_t(p)].keys[0]); }),
                sqlitePhase([&] { for (int p : picks) readS += sqlite.Page(book[size_t(p)].keys[0]); }));
  e.page = t.engine, s.page = t.sqlite;
  Check(readE == readS, "look-ups and page walks read different bytes on the two sides");
  // A recipe picked again is saved once, with the change of its first pick: that is the
  // version both sides then hold.
  std::vector<int> firstPick(size_t(n), -1);
  for (int i = 0; i < kOperations; ++i)
    if (firstPick[size_t(picks[size_t(i)])] < 0) firstPick[size_t(picks[size_t(i)])] = i;
  const auto saves = [&](const std::function<void(size_t, const Recipe&)>& save) {
    for (int i = 0; i < kOperations; ++i) {
      const size_t p = size_t(picks[size_t(i)]);
      if (firstPick[p] == i) save(p, changed[size_t(i)]);
    }
  };
  t = BothSides(turn(), enginePhase(true, [&] { saves([&](size_t p, const Recipe& now) { engine.Save(refs[p], book[p], now); }); }),
                sqlitePhase([&] { saves([&](size_t p, const Recipe& now) { sqlite.Save(ids[p], now); }); }));
  e.save = t.engine, s.save = t.sqlite;
  for (size_t p = 0; p < size_t(n); ++p)
    if (firstPick[p] >= 0) book[p] = changed[size_t(firstPick[p])];
  // Each picked recipe is deleted once, at its first pick.
  const auto deletes = [&](const std::function<void(size_t)>& remove) {
    for (int i = 0; i < kOperations; ++i)
      if (firstPick[size_t(picks[size_t(i)])] == i) remove(size_t(picks[size_t(i)]));
  };
  t = BothSides(turn(), enginePhase(true, [&] { deletes([&](size_t p) { engine.Delete(refs[p], book[p]); }); }),
                sqlitePhase([&] { deletes([&](size_t p) { sqlite.Delete(ids[p]); }); }));
  e.remove = t.engine, s.remove = t.sqlite;
  Check(engine.Digests() == sqlite.Digests(), "the two sides hold different contents after the run");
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
    runs.push_back(RunSize(dir, n, largeCache, i));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  const struct {
    const char* what;
    double Times::*op;
  } rows[] = {{"bulk insert", &Times::insert}, {"save with key changes", &Times::save},
              {"point look-up by key", &Times::lookup}, {"50-row page walk", &Times::page},
              {"delete", &Times::remove}};
  for (const auto& row : rows) {
    double low = 1e9, high = 0;
    for (const SizeResult& r : runs) {
      low = std::min(low, r.engine.*row.op / r.sqlite.*row.op);
      high = std::max(high, r.engine.*row.op / r.sqlite.*row.op);
    }
    Row(row.what, n, cache, MedianOf(runs, row.op, true), MedianOf(runs, row.op, false), low, high);
  }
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
              "ratio = engine / SQLite; the sides take turns\n",
              sqlite3_libversion(), kOperations, kRepeats);
  for (int n : sizes)
    for (bool large : {false, true}) Report(pattern, n, large);
  std::filesystem::remove_all(pattern);
  return 0;
}
