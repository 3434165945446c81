// Cookbook store against SQLite on a cookbook of N recipes (100,000 by default).
//
// The store side is what the main window does: OpenCookbook (files, heading, first-record
// format check), a browse list of 50 rows over key 1 going to its first page, one page
// down, and a letter jump (GoTo the key "P" on the current screen row). Each row is built
// by unpacking its recipe. The peer is SQLite holding the same names under an index,
// answering the same questions: open and read the first row; the first 50 rows in key
// order with their records; the next 50 after the last one; 50 rows from "P" on. SQLite
// runs in two layouts: a rowid table with an index on the name key, and the layout a
// SQLite user would choose for browsing by name, the table clustered by it (WITHOUT
// ROWID, primary key name key and id) and vacuumed.
//
// Equal work: both sides get the same cache budget (the engine's 16 page buffers, the
// cookbook's own count, and SQLite's cache_size of the same bytes), SQLite's statements
// are prepared once per connection (inside its open), and each figure is the median of
// 25 runs, once with a warm page cache and once cold: before every step the files of the side
// running are synced and dropped from the operating system's cache (posix_fadvise
// POSIX_FADV_DONTNEED), so each step reads what it needs from the disk. The sides take
// turns run by run, so all see the same load. The names on the first page and the page
// after it, and the row a letter jump lands on, must be the same on every side, or the
// program exits 1. It prints the times and store / SQLite for both layouts (below 1.0:
// the store is faster), and the bytes each side read from the disk for the cold steps.
//
//   cookbook_bench [N]              the comparison above (N = 100,000 by default)
//   cookbook_bench --free [N] [D]   the store alone: the cold open of a book of N recipes
//                                   that D more recipes were added to and removed from again
//                                   at random (D free slots in its free chain; 50,000 by
//                                   default) against the same N recipes without free slots,
//                                   taking turns; then the cold first add of each (the one
//                                   that walks the free chain)
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/cookbook/bench_engine.h"
#include "platform/base/folders.h"
#include "storage/cookbook/browse_list.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"

namespace {

using namespace storage;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 50;
constexpr int kRuns = 25;
constexpr int kPageBuffers = bench::kCookbookPageBuffers;  // the cookbook's own count
constexpr int kPageBytes = 6 + 62 * (kCookbookKeyLength + 9);

// Syncs the files and drops them from the operating system's cache.
void DropFromCache(const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

const char* const kWords[] = {"Apple", "Bean", "Carrot", "Date", "Egg", "Fig", "Garlic", "Honey",
                              "Lemon", "Mango", "Nut", "Onion", "Pear", "Quince", "Rice",
                              "Squash", "Tomato", "Vanilla", "Walnut", "Yam"};

TRecipeRec MakeRecipe(std::mt19937& rng) {
  TRecipeRec r{};
  const auto word = [&] { return std::string(kWords[rng() % 20]); };
  r.RecipeName = word() + " " + word() + " " + std::to_string(rng() % 10000);
  r.Category = word();
  r.MainIng = word();
  r.Servings = "4";
  r.FormatLevel = "e";
  r.NoteLen = 1;
  for (int i = 0; i < 8; ++i) {
    r.OrigQty[i] = "1 cup";
    r.IngName[i] = word();
  }
  const std::string directions = "Mix everything and cook until done.\x1A";
  std::memcpy(r.Directions.data(), directions.data(), directions.size());
  r.PrepLen = uint16_t(directions.size());
  return r;
}

class NameRows : public BrowseListOwner {
 public:
  int32_t BuildRow(RowRec& row) override {
    TRecipeRec r;
    row.Strings[0] = UnpackRecipeRecord(PackedBuf.data(), list->BytesRead(), r) ? r.RecipeName.str() : "?";
    return 0;
  }
  TBrowseList* list = nullptr;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double TimeMs(const std::function<void()>& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void Die(const char* what) {
  std::fprintf(stderr, "cookbook_bench: %s failed\n", what);
  std::exit(1);
}

struct Figures {
  std::vector<double> open, first, pageDown, jump;
  uint64_t readBytes = 0;  // read from storage during the steps (cold runs)
  // The names of the first page and of the page after it, and the row a jump lands on.
  std::vector<std::string> firstNames, nextNames;
  std::string jumpName;
};

// Bytes this process has read from storage so far (/proc/self/io).
uint64_t StorageReadBytes() {
  FILE* io = std::fopen("/proc/self/io", "r");
  if (io == nullptr) return 0;
  char line[128];
  unsigned long long bytes = 0;
  while (std::fgets(line, sizeof line, io) != nullptr)
    if (std::sscanf(line, "read_bytes: %llu", &bytes) == 1) break;
  std::fclose(io);
  return bytes;
}

// Runs one step: the files dropped first when cold, its time and read bytes counted.
class Stepper {
 public:
  Stepper(Figures& f, std::vector<std::string> files, bool cold) : f_(f), files_(std::move(files)), cold_(cold) {}
  void operator()(std::vector<double>& into, const std::function<void()>& body) {
    if (cold_) DropFromCache(files_);
    const uint64_t before = StorageReadBytes();
    into.push_back(TimeMs(body));
    f_.readBytes += StorageReadBytes() - before;
  }

 private:
  Figures& f_;
  std::vector<std::string> files_;
  bool cold_;
};

std::vector<std::string> PageNames(const TBrowseList& list) {
  std::vector<std::string> names;
  for (int row = 1; row <= list.PageLength(); ++row)
    if (!list.Row(row).Strings[0].empty()) names.push_back(list.Row(row).Strings[0]);
  return names;
}

void RunStore(Figures& f, const std::vector<std::string>& files, bool cold) {
  Stepper step(f, files, cold);
  CookbookPath = "BENCH.RWZ";
  step(f.open, [] {
    if (OpenCookbook() != OpenOutcome::Opened) Die("open");
  });
  NameRows owner;
  std::unique_ptr<TBrowseList> list;
  bool changed = false;
  step(f.first, [&] {
    list = TBrowseList::Init(&owner, CookbookFileBlock, 1, kRows, 1, "", "", PackedBuf.data(),
                             uint32_t(PackedBuf.size()), true);
    owner.list = list.get();
    if (list->First(changed) != 0) Die("first page");
  });
  f.firstNames = PageNames(*list);
  step(f.pageDown, [&] {
    if (list->NextPage(changed) != 0) Die("page down");
  });
  f.nextNames = PageNames(*list);
  step(f.jump, [&] {
    if (list->GoTo(1, "P", 0, list->CurRow(), kRows, changed) != 0) Die("letter jump");
  });
  f.jumpName = list->Row(list->CurRow()).Strings[0];
  list.reset();
  CloseCookbook();
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Die(sql);
}

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) Die("prepare");
  return st;
}

// Reads the rows of `st` (one key bound as ?1 when given): the names unpacked from the
// records, the last key in `last`.
std::vector<std::string> Page(sqlite3_stmt* st, const std::string* from, std::string& last) {
  if (from != nullptr) sqlite3_bind_blob(st, 1, from->data(), int(from->size()), SQLITE_TRANSIENT);
  std::vector<std::string> names;
  int rc = 0;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    last.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
    TRecipeRec r;
    if (!UnpackRecipeRecord(static_cast<const uint8_t*>(sqlite3_column_blob(st, 1)),
                            size_t(sqlite3_column_bytes(st, 1)), r))
      Die("sqlite record");
    names.push_back(r.RecipeName.str());
  }
  if (rc != SQLITE_DONE) Die("sqlite step");
  sqlite3_reset(st);
  return names;
}

// One SQLite layout: the table's name and its path.
struct Layout {
  const char* table;
  std::string path;
};

void RunSqlite(Figures& f, const Layout& layout, bool cold) {
  Stepper step(f, {layout.path}, cold);
  const std::string cache = "PRAGMA cache_size=-" + std::to_string(kPageBuffers * kPageBytes / 1024);
  const std::string t = layout.table;
  sqlite3* db = nullptr;
  sqlite3_stmt *head = nullptr, *first = nullptr, *after = nullptr, *from = nullptr;
  std::string last;
  step(f.open, [&] {
    if (sqlite3_open(layout.path.c_str(), &db) != SQLITE_OK) Die("sqlite open");
    Exec(db, cache.c_str());
    head = Prepare(db, "SELECT k, v FROM " + t + " ORDER BY k, id LIMIT 1");
    first = Prepare(db, "SELECT k, v FROM " + t + " ORDER BY k, id LIMIT 50");
    after = Prepare(db, "SELECT k, v FROM " + t + " WHERE k > ?1 ORDER BY k, id LIMIT 50");
    from = Prepare(db, "SELECT k, v FROM " + t + " WHERE k >= ?1 ORDER BY k, id LIMIT 50");
    Page(head, nullptr, last);
  });
  step(f.first, [&] { f.firstNames = Page(first, nullptr, last); });
  step(f.pageDown, [&] { f.nextNames = Page(after, &last, last); });
  const std::string letter = "P";
  std::vector<std::string> jumped;
  step(f.jump, [&] { jumped = Page(from, &letter, last); });
  f.jumpName = jumped.empty() ? "" : jumped.front();
  for (sqlite3_stmt* st : {head, first, after, from}) sqlite3_finalize(st);
  sqlite3_close(db);
}

// The same names on every side, or the program ends.
void Compare(const Figures& store, const Figures& peer, const char* peerName) {
  if (store.firstNames != peer.firstNames || store.nextNames != peer.nextNames || store.jumpName != peer.jumpName ||
      store.firstNames.size() != size_t(kRows)) {
    std::fprintf(stderr, "cookbook_bench: the store and %s show different rows\n", peerName);
    std::exit(1);
  }
}

// Makes the book `name` in `folder`: `n` recipes, and `removed` more added among them and
// removed again at random, so that their slots stand free across the file.
void MakeStoreBook(const std::string& folder, const char* name, int n, int removed) {
  const std::string book = folder + "/" + name;
  BTCreateFileBlock(book, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
  BTOpenFileBlock(CookbookFileBlock, book, false, false, false, false);
  BTSetVariableRecBuffer(CookbookFileBlock);
  std::mt19937 rng(1600);
  std::vector<int32_t> refs;
  for (int i = 0; i < n + removed; ++i) {
    CurRecipe = MakeRecipe(rng);
    int32_t ref = 0;
    if (!InsertRecipe(ref)) Die("insert");
    refs.push_back(ref);
  }
  std::shuffle(refs.begin(), refs.end(), rng);
  for (int i = 0; i < removed; ++i) {
    uint16_t length = 0;
    BTGetVariableRec(CookbookFileBlock, refs[size_t(i)], PackedBuf.data(), uint32_t(PackedBuf.size()), length);
    if (!IsamStatus.Ok || !UnpackRecipeRecord(PackedBuf.data(), length, CurRecipe) || !RemoveRecipe(refs[size_t(i)]))
      Die("remove");
  }
  std::printf("%s: %d slots in use, %d free\n", name, BTRecordsInUse(CookbookFileBlock),
              BTSlotCount(CookbookFileBlock) - 1 - BTRecordsInUse(CookbookFileBlock));
  BTCloseFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;
}

std::string StartEngineInTempFolder() {
  const std::string folder = bench::StartEngineInTempFolder("cookbook-bench");
  if (folder.empty()) Die("engine start in a temporary folder");
  return folder;
}

// The cold open of a book with many free slots against one without, then the first add.
int RunFreeSlots(int n, int removed) {
  const std::string folder = StartEngineInTempFolder();
  std::printf("building %d recipes, and %d recipes with %d removed...\n", n, n + removed, removed);
  std::fflush(stdout);
  MakeStoreBook(folder, "NONE.RWZ", n, 0);
  MakeStoreBook(folder, "FREE.RWZ", n, removed);
  const char* names[] = {"NONE", "FREE"};
  std::vector<double> open[2], add[2];
  uint64_t read[2] = {0, 0};
  const auto files = [&](int b) {
    return std::vector<std::string>{folder + "/" + names[b] + ".RWZ", folder + "/" + names[b] + ".IX"};
  };
  for (int run = 0; run < kRuns; ++run)
    for (int turn = 0; turn < 2; ++turn) {
      const int b = (run + turn) % 2;
      CookbookPath = std::string(names[b]) + ".RWZ";
      DropFromCache(files(b));
      const uint64_t before = StorageReadBytes();
      open[b].push_back(TimeMs([] {
        if (OpenCookbook() != OpenOutcome::Opened) Die("open");
      }));
      read[b] += StorageReadBytes() - before;
      CloseCookbook();
    }
  // The first add of a session, cold: on the book with free slots it walks the chain.
  // Each add is removed again in the same session, which leaves the chain as it was.
  std::mt19937 rng(7);
  for (int run = 0; run < 5; ++run)
    for (int turn = 0; turn < 2; ++turn) {
      const int b = (run + turn) % 2;
      CookbookPath = std::string(names[b]) + ".RWZ";
      if (OpenCookbook() != OpenOutcome::Opened) Die("open");
      DropFromCache(files(b));
      CurRecipe = MakeRecipe(rng);
      int32_t ref = 0;
      add[b].push_back(TimeMs([&] {
        if (!InsertRecipe(ref)) Die("add");
      }));
      if (!RemoveRecipe(ref)) Die("remove");
      CloseCookbook();
    }
  std::printf("\ncold, medians of %d opens and 5 first adds, the books taking turns\n", kRuns);
  std::printf("%-28s %10s %10s %14s\n", "book", "open ms", "add ms", "KB read/open");
  for (int b = 0; b < 2; ++b)
    std::printf("%-28s %10.3f %10.3f %14.0f\n", b == 0 ? "no free slots" : "with free slots",
                Median(open[b]), Median(add[b]), read[b] / 1024.0 / kRuns);
  std::printf("open with free slots / without: %.2f\n", Median(open[1]) / Median(open[0]));
  IsamExit();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--free") == 0)
    return RunFreeSlots(argc > 2 ? std::atoi(argv[2]) : 100000, argc > 3 ? std::atoi(argv[3]) : 50000);
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string folder = StartEngineInTempFolder();

  std::printf("building %d recipes...\n", n);
  std::fflush(stdout);
  const std::string book = folder + "/BENCH.RWZ", db = folder + "/bench.sqlite";
  BTCreateFileBlock(book, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
  BTOpenFileBlock(CookbookFileBlock, book, false, false, false, false);
  BTSetVariableRecBuffer(CookbookFileBlock);
  sqlite3* sql = nullptr;
  sqlite3_open(db.c_str(), &sql);
  Exec(sql, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE r(id INTEGER PRIMARY KEY, k BLOB, v BLOB); BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(sql, "INSERT INTO r(k, v) VALUES(?1, ?2)", -1, &insert, nullptr);
  std::mt19937 rng(1600);
  for (int i = 0; i < n; ++i) {
    CurRecipe = MakeRecipe(rng);
    int32_t ref = 0;
    if (!InsertRecipe(ref)) Die("insert");
    const std::string key = BuildBrowserKey(CurRecipe, 1);
    sqlite3_bind_blob(insert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, PackedBuf.data(), StoredRecipeLength(CurRecipe), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) Die("sqlite insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(sql, "COMMIT; CREATE INDEX rk ON r(k, id)");
  sqlite3_close(sql);
  // The clustered layout: the same rows in a table ordered by the name key, vacuumed.
  const std::string clustered = folder + "/clustered.sqlite";
  sqlite3_open(clustered.c_str(), &sql);
  const std::string attach = "ATTACH '" + db + "' AS src";
  Exec(sql, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
            "CREATE TABLE c(k BLOB, id INTEGER, v BLOB, PRIMARY KEY(k, id)) WITHOUT ROWID");
  Exec(sql, attach.c_str());
  Exec(sql, "INSERT INTO c SELECT k, id, v FROM src.r ORDER BY k, id; DETACH src; VACUUM");
  sqlite3_close(sql);
  BTCloseFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;

  const std::vector<std::string> storeFiles = {book, folder + "/BENCH.IX"};
  const Layout indexed{"r", db}, byName{"c", clustered};
  const auto line = [](const char* what, const std::vector<double>& a, const std::vector<double>& b,
                       const std::vector<double>& c) {
    std::printf("%-12s %10.3f %10.3f %10.3f %12.2f %12.2f\n", what, Median(a), Median(b), Median(c),
                Median(a) / Median(b), Median(a) / Median(c));
  };
  for (const bool cold : {false, true}) {
    Figures store, peer, peerClustered;
    // Each run gives every side its turn; who goes first rotates from run to run.
    for (int run = 0; run < kRuns; ++run) {
      for (int turn = 0; turn < 3; ++turn) {
        switch ((run + turn) % 3) {
          case 0: RunStore(store, storeFiles, cold); break;
          case 1: RunSqlite(peer, indexed, cold); break;
          default: RunSqlite(peerClustered, byName, cold); break;
        }
      }
      Compare(store, peer, "SQLite (indexed)");
      Compare(store, peerClustered, "SQLite (clustered)");
    }
    std::printf("\n%s cache, %d recipes, medians of %d runs; ratio = store / SQLite\n", cold ? "cold" : "warm", n,
                kRuns);
    std::printf("%-12s %10s %10s %10s %12s %12s\n", "operation", "store ms", "indexed ms", "clustered", "/ indexed",
                "/ clustered");
    line("open", store.open, peer.open, peerClustered.open);
    line("first page", store.first, peer.first, peerClustered.first);
    line("page down", store.pageDown, peer.pageDown, peerClustered.pageDown);
    line("letter jump", store.jump, peer.jump, peerClustered.jump);
    if (cold)
      std::printf("%-12s %10.0f %10.0f %10.0f   (KB read from disk per run, all four steps)\n", "read", 
                  store.readBytes / 1024.0 / kRuns, peer.readBytes / 1024.0 / kRuns,
                  peerClustered.readBytes / 1024.0 / kRuns);
    std::fflush(stdout);
  }
  IsamExit();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
