// Cookbook store against SQLite on a cookbook of N recipes (100,000 by default).
//
// The store side is what the main window does: OpenCookbook (files, heading, first-record
// format check), a browse list of 50 rows over key 1 going to its first page, one page
// down, and a letter jump (GoTo the key "P" on the current screen row). Each row is built
// by unpacking its recipe. The peer is SQLite holding the same names under an index,
// answering the same questions: open and read the first row; the first 50 rows in key
// order with their records; the next 50 after the last one; 50 rows from "P" on.
//
// Equal work: both sides get the same cache budget (the engine's 16 page buffers, the
// cookbook's own count, and SQLite's cache_size of the same bytes), statements are
// SQLite's fast form, and each figure is the median of 25 runs, once with a warm page
// cache and once cold: before every step the files of both sides are synced and dropped
// from the operating system's cache (posix_fadvise POSIX_FADV_DONTNEED), so each step
// reads what it needs from the disk. The program prints both times and store / SQLite
// (below 1.0: the store is faster).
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
constexpr int kPageBuffers = 16;  // the cookbook's own count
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
};

Figures RunStore(const std::vector<std::string>& files, bool cold) {
  Figures f;
  const auto step = [&](std::vector<double>& into, const std::function<void()>& body) {
    if (cold) DropFromCache(files);
    into.push_back(TimeMs(body));
  };
  for (int run = 0; run < kRuns; ++run) {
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
    step(f.pageDown, [&] {
      if (list->NextPage(changed) != 0) Die("page down");
    });
    step(f.jump, [&] {
      if (list->GoTo(1, "P", 0, list->CurRow(), kRows, changed) != 0) Die("letter jump");
    });
    if (list->Row(list->CurRow()).Strings[0][0] != 'P') Die("letter jump target");
    list.reset();
    CloseCookbook();
  }
  return f;
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Die(sql);
}

// Reads up to 50 rows of `sql` (one text bound as ?1), returns the last key.
std::string Page(sqlite3* db, const char* sql, const std::string& from) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die("prepare");
  sqlite3_bind_text(st, 1, from.data(), int(from.size()), SQLITE_TRANSIENT);
  std::string last;
  size_t bytes = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    last = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (sqlite3_column_count(st) > 1) bytes += size_t(sqlite3_column_bytes(st, 1));
  }
  if (bytes == size_t(-1)) Die("row bytes");
  sqlite3_finalize(st);
  return last;
}

Figures RunSqlite(const std::string& path, bool cold) {
  Figures f;
  const auto step = [&](std::vector<double>& into, const std::function<void()>& body) {
    if (cold) DropFromCache({path});
    into.push_back(TimeMs(body));
  };
  const std::string cache =
      "PRAGMA cache_size=-" + std::to_string(kPageBuffers * kPageBytes / 1024);
  for (int run = 0; run < kRuns; ++run) {
    sqlite3* db = nullptr;
    step(f.open, [&] {
      if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Die("sqlite open");
      Exec(db, cache.c_str());
      Page(db, "SELECT k FROM r ORDER BY k LIMIT 1 OFFSET ?1", "0");
    });
    std::string last;
    step(f.first, [&] { last = Page(db, "SELECT k, v FROM r ORDER BY k LIMIT 50", ""); });
    step(f.pageDown, [&] { last = Page(db, "SELECT k, v FROM r WHERE k > ?1 ORDER BY k LIMIT 50", last); });
    step(f.jump, [&] { last = Page(db, "SELECT k, v FROM r WHERE k >= ?1 ORDER BY k LIMIT 50", "P"); });
    sqlite3_close(db);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string folder = platform::MakeTempFolder("cookbook-bench");
  if (folder.empty()) Die("temporary folder");
  setenv("BRIMVALE_HOME", folder.c_str(), 1);
  IsamUnitInit();
  IsamInit(0, kPageBuffers);
  if (!IsamStatus.Ok) Die("engine start");

  std::printf("building %d recipes...\n", n);
  std::fflush(stdout);
  const std::string book = folder + "/BENCH.RWZ", db = folder + "/bench.sqlite";
  BTCreateFileBlock(book, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
  BTOpenFileBlock(CookbookFileBlock, book, false, false, false, false);
  BTSetVariableRecBuffer(CookbookFileBlock);
  sqlite3* sql = nullptr;
  sqlite3_open(db.c_str(), &sql);
  Exec(sql, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE r(k BLOB, v BLOB); BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(sql, "INSERT INTO r VALUES(?1, ?2)", -1, &insert, nullptr);
  std::mt19937 rng(1600);
  for (int i = 0; i < n; ++i) {
    CurRecipe = MakeRecipe(rng);
    int32_t ref = 0;
    if (!InsertRecipe(ref)) Die("insert");
    const std::string key = BuildBrowserKey(CurRecipe, 1);
    sqlite3_bind_text(insert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, PackedBuf.data(), StoredRecipeLength(CurRecipe), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(sql, "COMMIT; CREATE INDEX rk ON r(k)");
  sqlite3_close(sql);
  BTCloseFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;

  const std::vector<std::string> storeFiles = {book, folder + "/BENCH.IX"};
  const auto line = [](const char* what, const std::vector<double>& a, const std::vector<double>& b) {
    std::printf("%-12s %12.3f %12.3f %16.2f\n", what, Median(a), Median(b), Median(a) / Median(b));
  };
  for (const bool cold : {false, true}) {
    const Figures store = RunStore(storeFiles, cold), peer = RunSqlite(db, cold);
    std::printf("\n%s cache, %d recipes, medians of %d runs\n", cold ? "cold" : "warm", n, kRuns);
    std::printf("%-12s %12s %12s %16s\n", "operation", "store ms", "SQLite ms", "store / SQLite");
    line("open", store.open, peer.open);
    line("first page", store.first, peer.first);
    line("page down", store.pageDown, peer.pageDown);
    line("letter jump", store.jump, peer.jump);
    std::fflush(stdout);
  }
  IsamExit();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
