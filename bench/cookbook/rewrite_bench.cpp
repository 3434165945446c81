// Rewriting every recipe of a cookbook, as the whole-book commands do (Reformat All
// Recipes, Replace across the book): N recipes (2,000 by default) of 2,500 bytes of
// directions, each over one section, every one changed by the rewrite.
//
// The store side is ReformatRecipes over a book on the disk, opened as the program opens
// it and closed after the rewrite (the close's write-back and syncs are in the time). The
// peer is the same rewrites saved one recipe at a time, UpdateRecipe after UpdateRecipe,
// as the editor saves them. Both start from a copy of the same book and must leave the
// same directions in every recipe (or the program exits 1); the sides take turns round by
// round, and the median of the rounds is printed with the data-file syncs each made
// (counted by an OS layer that passes every call on) and command / one by one.
//
//   rewrite_bench [N] [rounds]        the comparison above (15 rounds by default)
//   rewrite_bench --command [N] [R]   the command alone, a line per round: for taking turns
//                                     with a build of another commit (it uses nothing that
//                                     build lacks)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/recipe_maintenance.h"
#include "bench/cookbook/bench_engine.h"
#include "platform/base/folders.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "storage/engine/osfiles.h"

namespace {

using namespace storage;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDirectionsBytes = 2500;

void Die(const char* what) {
  std::fprintf(stderr, "rewrite_bench: %s failed\n", what);
  std::exit(1);
}

// Passes every call to the real layer and counts the syncs.
class CountingOsFiles final : public OsFileApi {
 public:
  long syncs = 0;
  uint32_t Create(const std::string& n, int32_t& h) override { return real_.Create(n, h); }
  uint32_t Open(const std::string& n, bool r, bool s, int32_t& h) override { return real_.Open(n, r, s, h); }
  uint32_t Close(int32_t h) override { return real_.Close(h); }
  uint32_t Delete(const std::string& n) override { return real_.Delete(n); }
  uint32_t Rename(const std::string& a, const std::string& b) override { return real_.Rename(a, b); }
  uint32_t Seek(int32_t h, uint64_t p) override { return real_.Seek(h, p); }
  uint32_t Size(int32_t h, uint64_t& s) override { return real_.Size(h, s); }
  uint32_t Read(int32_t h, void* b, uint32_t n, uint32_t& d) override { return real_.Read(h, b, n, d); }
  uint32_t Write(int32_t h, const void* b, uint32_t n, uint32_t& d) override { return real_.Write(h, b, n, d); }
  uint32_t Flush(int32_t h) override {
    ++syncs;
    return real_.Flush(h);
  }
  uint32_t ReadAt(int32_t h, uint64_t p, void* b, uint32_t n, uint32_t& d, bool& s) override {
    return real_.ReadAt(h, p, b, n, d, s);
  }
  uint32_t WriteAt(int32_t h, uint64_t p, const void* b, uint32_t n, uint32_t& d, bool& s) override {
    return real_.WriteAt(h, p, b, n, d, s);
  }
  uint32_t Attributes(const std::string& n) override { return real_.Attributes(n); }
  uint32_t Copy(const std::string& a, const std::string& b) override { return real_.Copy(a, b); }

 private:
  RealOsFiles real_;
};

TRecipeRec BenchRecipe(int i) {
  TRecipeRec r{};
  r.RecipeName = "Recipe " + std::to_string(100000 + i);
  r.Category = "Soup";
  r.MainIng = "Bean";
  r.Servings = "4";
  r.FormatLevel = "e";
  r.NoteLen = 1;
  for (int line = 0; line < 8; ++line) {
    r.OrigQty[line] = "1 cup";
    r.IngName[line] = "Ingredient " + std::to_string(line);
  }
  std::string directions;
  while (directions.size() < size_t(kDirectionsBytes)) directions += "stir the pot slowly, ";
  directions.resize(kDirectionsBytes);
  directions += '\x1A';
  std::memcpy(r.Directions.data(), directions.data(), directions.size());
  r.PrepLen = uint16_t(directions.size());
  return r;
}

// The rewrite both sides make: the directions' first letter in capitals.
void Capitalise(TRecipeRec& r) { r.Directions[0] = char(std::toupper(static_cast<unsigned char>(r.Directions[0]))); }

void MakeBook(const std::string& book, int n) {
  BTCreateFileBlock(book, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
  BTOpenFileBlock(CookbookFileBlock, book, false, false, false, false);
  BTSetVariableRecBuffer(CookbookFileBlock);
  for (int i = 0; i < n; ++i) {
    CurRecipe = BenchRecipe(i);
    int32_t ref = 0;
    if (!InsertRecipe(ref)) Die("insert");
  }
  BTCloseFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;
  if (!IsamStatus.Ok) Die("close of the new book");
}

void CopyBook(const std::string& folder, const char* from, const char* to) {
  for (const char* extension : {".RWZ", ".IX"})
    fs::copy_file(folder + "/" + from + extension, folder + "/" + to + extension,
                  fs::copy_options::overwrite_existing);
}

void OneByOne() {
  for (const int32_t ref : app::KeyReferences(1)) {
    TRecipeRec stored, changed;
    if (!app::ReadStoredRecipe(ref, stored)) Die("read");
    changed = stored;
    Capitalise(changed);
    if (!UpdateRecipe(changed, stored, ref)) Die("save");
  }
}

void Command() {
  if (app::ReformatRecipes(Capitalise, {}).Outcome != app::MaintenanceOutcome::Done) Die("rewrite");
}

struct Round {
  double ms = 0;
  long syncs = 0;
};

// Opens the copy `name` of the book, rewrites it with `work` and closes it; every recipe
// must then hold the capitalised directions.
Round Rewrite(const std::string& name, void (*work)(), int n) {
  CookbookPath = name + ".RWZ";
  CountingOsFiles counting;
  IsamSetOsFileApi(&counting);
  const auto t0 = Clock::now();
  if (OpenCookbook() != OpenOutcome::Opened) Die("open");
  work();
  CloseCookbook();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  IsamSetOsFileApi(nullptr);
  if (OpenCookbook() != OpenOutcome::Opened) Die("open after the rewrite");
  int checked = 0;
  for (const int32_t ref : app::KeyReferences(1)) {
    TRecipeRec r;
    if (!app::ReadStoredRecipe(ref, r) || r.Directions[0] != 'S') Die("check of the rewritten recipes");
    ++checked;
  }
  CloseCookbook();
  if (checked != n) Die("count of the rewritten recipes");
  return {ms, counting.syncs};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string StartEngineInTempFolder() {
  const std::string folder = bench::StartEngineInTempFolder("rewrite-bench");
  if (folder.empty()) Die("engine start in a temporary folder");
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  const bool commandOnly = argc > 1 && std::strcmp(argv[1], "--command") == 0;
  const int first = commandOnly ? 2 : 1;
  const int n = argc > first ? std::atoi(argv[first]) : 2000;
  const int rounds = argc > first + 1 ? std::atoi(argv[first + 1]) : 15;
  const std::string folder = StartEngineInTempFolder();
  MakeBook(folder + "/BASE.RWZ", n);
  std::vector<double> command, single;
  long commandSyncs = 0, singleSyncs = 0;
  for (int round = 0; round < rounds; ++round) {
    CopyBook(folder, "BASE", "WORK");
    const Round c = Rewrite("WORK", Command, n);
    command.push_back(c.ms);
    commandSyncs = c.syncs;
    if (commandOnly) {
      std::printf("command %d recipes: %.2f ms, %ld syncs\n", n, c.ms, c.syncs);
      continue;
    }
    CopyBook(folder, "BASE", "WORK");
    const Round s = Rewrite("WORK", OneByOne, n);
    single.push_back(s.ms);
    singleSyncs = s.syncs;
  }
  if (!commandOnly)
    std::printf("%d recipes of %d bytes of directions, %d rounds taking turns (medians):\n"
                "  command %.1f ms, %ld syncs; one by one %.1f ms, %ld syncs; command / one by one %.2f\n",
                n, kDirectionsBytes, rounds, Median(command), commandSyncs, Median(single), singleSyncs,
                Median(command) / Median(single));
  IsamExit();
  fs::remove_all(folder);
  return 0;
}
