// The search across cookbooks against grep, and the filter, on N recipes (100,000 by
// default).
//
// The same N generated recipes are stored twice: spread over C cookbooks (10 by default)
// in one folder, and all in one cookbook in another folder. A Meal-Master export of the
// same recipes is written as one text file.
//
// Search: the cookbook search over the folder (every book opened, every recipe read whole
// and checked, its named fields matched, each match written to the results file) for a
// word that only recipe names hold, against `grep -c -i` of that word over the export, run
// as a child process. Both scan every recipe; the figure is recipes scanned per second of each and
// the ratio of the times, search / grep (goal: at most 2).
//
// Filter: the filter over the one large cookbook (key 4 emptied, key 1 walked, every
// recipe read and matched, each match keyed), in milliseconds (goal: under 1,000).
//
// Each figure is the median of 5 runs with a warm page cache. The match counts of the
// two sides are printed too: the word is chosen so that they agree.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/cookbook_search.h"
#include "app/recipe_search.h"
#include "platform/base/folders.h"
#include "recipe/export/mealmaster_writer.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"

extern char** environ;

namespace {

using namespace storage;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kPageBuffers = 16;
constexpr const char* kWord = "chowder";  // only recipe names hold it

const char* const kDishes[] = {"Corn Chowder", "Apple Pie", "Beef Stew", "Pasta Bake",
                               "Lemon Cake", "Fish Tacos", "Bean Chili", "Rice Salad",
                               "Clam Chowder", "Onion Tart", "Pork Roast"};
const char* const kCategories[] = {"Soups", "Desserts", "Main Dish", "Salads", "Breads"};
const char* const kMains[] = {"Corn", "Apples", "Beef", "Pasta", "Lemons", "Fish", "Beans"};
const char* const kFoods[] = {"flour", "sugar", "salt", "butter", "onion", "garlic", "milk",
                              "eggs", "pepper", "olive oil", "parsley", "carrots"};
const char* const kUnits[] = {"cup", "tablespoon", "teaspoon", "pound", "ounce", ""};

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "search_bench: %s failed\n", what);
  std::exit(1);
}

template <size_t N>
const char* Pick(const char* const (&list)[N], int i) {
  return list[size_t(i) % N];
}

void SetText(char* into, size_t capacity, const std::string& text, char end) {
  const size_t n = std::min(text.size(), capacity - 1);
  std::copy(text.begin(), text.begin() + long(n), into);
  into[n] = end;
}

TRecipeRec MakeRecipe(int i) {
  TRecipeRec r{};
  r.RecipeName = std::string(Pick(kDishes, i)) + " " + std::to_string(i);
  r.Category = Pick(kCategories, i / 3);
  r.MainIng = Pick(kMains, i / 7);
  r.Servings = std::to_string(2 + i % 6);
  r.Yield = "Servings";
  r.PrepTime = i % 5 ? "00:" + std::to_string(10 + i % 50) : "";
  r.FormatLevel = "e";
  r.DateAdded = 150000 + i % 1000;
  const int lines = 4 + i % 6;
  for (int l = 0; l < lines; ++l) {
    r.OrigQty[size_t(l)] = std::to_string(1 + (i + l) % 4) + " " + Pick(kUnits, i + l);
    r.IngName[size_t(l)] = Pick(kFoods, i * 3 + l);
    r.Preparation[size_t(l)] = l % 2 ? "chopped" : "";
  }
  r.IngCount = uint16_t(lines);
  const std::string note = "Family recipe number " + std::to_string(i) + ".";
  SetText(r.Note.data(), r.Note.size(), note, '\0');
  r.NoteLen = uint16_t(note.size() + 1);
  const std::string directions =
      "Heat the oven. Mix the dry ingredients, then add the rest and stir well.\r\n"
      "Cook until done, about " + std::to_string(20 + i % 40) + " minutes. Serve warm.";
  SetText(r.Directions.data(), r.Directions.size(), directions, kDirectionsEnd);
  r.PrepLen = uint16_t(directions.size() + 1);
  return r;
}

// Creates a cookbook of recipes [from, to) and closes it.
void MakeBook(const std::string& path, int from, int to) {
  BTCreateFileBlock(path, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
  BTOpenFileBlock(CookbookFileBlock, path, false, false, false, false);
  if (!IsamStatus.Ok) Die("cookbook create");
  BTSetVariableRecBuffer(CookbookFileBlock);
  for (int i = from; i < to; ++i) {
    CurRecipe = MakeRecipe(i);
    int32_t ref = 0;
    if (!InsertRecipe(ref)) Die("insert");
  }
  BTCloseFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;
}

void WriteExport(const std::string& path, int n) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < n; ++i)
    for (const std::string& line : recipe::MealMasterLines(MakeRecipe(i))) out << line << "\r\n";
  if (!out) Die("export");
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double TimeMs(const std::function<void()>& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Runs grep -c -i over the file; the count it prints.
long GrepCount(const std::string& file) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) Die("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::string word = kWord;
  std::string path = file;
  char grep[] = "grep", count[] = "-c", nocase[] = "-i";
  char* argv[] = {grep, count, nocase, word.data(), path.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) != 0) Die("grep start");
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string output;
  char buf[64];
  for (ssize_t got; (got = ::read(pipeFds[0], buf, sizeof buf)) > 0;) output.append(buf, size_t(got));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return std::atol(output.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int books = std::max(1, argc > 2 ? std::atoi(argv[2]) : 10);
  const std::string folder = platform::MakeTempFolder("search-bench");
  if (folder.empty()) Die("temporary folder");
  setenv("BRIMVALE_HOME", folder.c_str(), 1);
  const std::string shelf = folder + "/shelf", single = folder + "/single";
  std::filesystem::create_directories(shelf);
  std::filesystem::create_directories(single);
  IsamUnitInit();
  IsamInit(0, kPageBuffers);
  if (!IsamStatus.Ok) Die("engine start");

  std::printf("building %d recipes in %d cookbooks, one cookbook of all, and the export...\n", n, books);
  std::fflush(stdout);
  for (int b = 0; b < books; ++b) {
    char name[32];
    std::snprintf(name, sizeof name, "/BOOK%02d.RWZ", b + 1);
    MakeBook(shelf + name, int(int64_t(n) * b / books), int(int64_t(n) * (b + 1) / books));
  }
  MakeBook(single + "/ALL.RWZ", 0, n);
  const std::string exportFile = folder + "/export.mmf";
  WriteExport(exportFile, n);

  app::SearchCriteria criteria = app::BlankCriteria();
  criteria.Recipe.RecipeName = kWord;
  const std::string results = folder + "/results.txt";

  std::vector<double> searchMs, grepMs, filterMs;
  int searchMatches = 0, filterMatches = 0;
  long grepMatches = 0;
  for (int run = 0; run < kRuns; ++run) {
    searchMs.push_back(TimeMs([&] {
      const app::CookbookSearchResult r = app::SearchCookbookFolder(criteria, false, shelf, results, nullptr);
      if (!r.ResultsWritten || int(r.Searched.size()) != books) Die("search");
      searchMatches = r.Matches;
    }));
    grepMs.push_back(TimeMs([&] { grepMatches = GrepCount(exportFile); }));
  }

  BTOpenFileBlock(CookbookFileBlock, single + "/ALL.RWZ", false, false, false, false);
  if (!IsamStatus.Ok) Die("open the large cookbook");
  BTSetVariableRecBuffer(CookbookFileBlock);
  for (int run = 0; run < kRuns; ++run)
    filterMs.push_back(TimeMs([&] {
      const app::SearchResult r = app::RunFilter(criteria);
      if (r.Outcome != app::SearchOutcome::Done) Die("filter");
      filterMatches = r.Matches;
    }));
  BTCloseFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;
  IsamExit();

  const double search = Median(searchMs), peer = Median(grepMs), filter = Median(filterMs);
  std::printf("\n%d recipes, medians of %d runs, warm cache\n", n, kRuns);
  std::printf("%-34s %10s %14s %10s\n", "", "ms", "recipes/s", "matches");
  std::printf("%-34s %10.1f %14.0f %10d\n", ("cookbook search (" + std::to_string(books) + " books)").c_str(), search, n / (search / 1000),
              searchMatches);
  std::printf("%-34s %10.1f %14.0f %10ld\n", "grep -c -i over Meal-Master export", peer, n / (peer / 1000),
              grepMatches);
  std::printf("search / grep time: %.2f (goal: at most 2)\n", search / peer);
  std::printf("%-34s %10.1f %14.0f %10d\n", "filter (one book)", filter, n / (filter / 1000), filterMatches);
  std::printf("filter: %.0f ms (goal: under 1000)\n", filter);
  std::filesystem::remove_all(folder);
  return 0;
}
