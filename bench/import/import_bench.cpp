// Recipe import benchmark. A Meal-Master file of N recipes is made from the recipes of
// the shared Meal-Master files (each copy gets a title of its own) and imported into a
// fresh cookbook, headless. The peer is the cookbook store alone: the same recipes,
// already parsed, stored through InsertRecipe into another fresh cookbook. Each run is a
// child process, so its peak resident memory is its own.
//
// Printed for 10,000 and 100,000 recipes: import seconds and recipes per second (goal
// at least 5,000), store-only seconds, import / store (goal at most 1.5: reading costs
// less than half of storing), and the import's peak RSS (flat memory: the two should be
// close).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/folders.h"
#include "recipe/import/import_host.h"
#include "recipe/import/import_session.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"

namespace {

using namespace storage;
using Clock = std::chrono::steady_clock;

constexpr int kSizes[] = {10000, 100000};

void Die(const std::string& what) {
  std::fprintf(stderr, "import_bench: %s\n", what.c_str());
  std::exit(1);
}

// The recipes of every Meal-Master file in the folder, each as its lines (header to end
// line), with the index of its title line.
struct Sample {
  std::vector<std::string> lines;
  size_t title = 0;
};

std::vector<Sample> LoadSamples(const std::string& folder) {
  std::vector<Sample> out;
  const std::regex header("^(-----|MMMMM).*[Mm][Ee][Aa][Ll]-[Mm][Aa][Ss][Tt][Ee][Rr].*");
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string line;
    Sample cur;
    bool open = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (std::regex_match(line, header)) {
        if (open && cur.title) out.push_back(cur);
        cur = Sample{};
        open = true;
      }
      if (!open) continue;
      if (!cur.title && line.find("Title:") != std::string::npos) cur.title = cur.lines.size();
      cur.lines.push_back(line);
    }
    if (open && cur.title) out.push_back(cur);
  }
  return out;
}

void WriteFile(const std::string& path, const std::vector<Sample>& samples, int n) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < n; ++i) {
    const Sample& s = samples[size_t(i) % samples.size()];
    for (size_t l = 0; l < s.lines.size(); ++l) {
      if (l == s.title) out << "      Title: Recipe " << i << " " << s.lines[l].substr(s.lines[l].find("Title:") + 7, 40);
      else out << s.lines[l];
      out << "\r\n";
    }
    // A recipe that ended without its end line gets one, so each copy stands alone.
    const std::string& last = s.lines.back();
    if (last.rfind("-----", 0) != 0 && last.rfind("MMMMM", 0) != 0) out << "-----\r\n";
  }
}

void OpenFreshBook(const std::string& path) {
  BTCreateFileBlock(path, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
  BTOpenFileBlock(CookbookFileBlock, path, false, false, false, false);
  if (!IsamStatus.Ok) Die("cookbook " + path);
  BTSetVariableRecBuffer(CookbookFileBlock);
}

void CloseBook() {
  BTCloseFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;
}

class BenchHost : public recipe::FixedAnswersHost {
 public:
  BenchHost() {
    yes = {"Do you want to accept recipes with no ingredients?\r(might indicate a formatting "
           "error)"};
  }
};

// Keeps each recipe's stored form instead of storing it.
class KeepingHost : public BenchHost {
 public:
  std::string StoreRecipe(TRecipeRec& r, int32_t&) override {
    r.IngCount = uint16_t(CountIngredientLines(r));
    TPackedRecipeRec packed;
    PackRecipeRecord(r, packed);
    kept.emplace_back(packed.begin(), packed.begin() + StoredRecipeLength(r));
    return "";
  }
  std::vector<std::vector<uint8_t>> kept;
};

struct Result {
  double importSeconds = 0, storeSeconds = 0;
  long peakKb = 0;
  int accepted = 0, rejected = 0, storedOnly = 0;
};

double Seconds(Clock::time_point a) {
  return std::chrono::duration<double>(Clock::now() - a).count();
}

// Child 1: the import, timed, with its own peak memory.
Result RunImport(const std::string& folder, const std::string& file) {
  Result r;
  OpenFreshBook(folder + "/IMPORT.RWZ");
  BenchHost host;
  const auto t0 = Clock::now();
  const recipe::ImportSummary s = recipe::ImportRecipes(file, host);
  r.importSeconds = Seconds(t0);
  CloseBook();
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  r.peakKb = use.ru_maxrss;
  r.accepted = s.Accepted;
  r.rejected = s.Rejected;
  return r;
}

// Child 2: the same recipes parsed first (not timed), then stored alone (timed).
Result RunStoreOnly(const std::string& folder, const std::string& file) {
  Result r;
  KeepingHost host;
  OpenFreshBook(folder + "/PARSE.RWZ");
  recipe::ImportRecipes(file, host);
  CloseBook();
  OpenFreshBook(folder + "/STORE.RWZ");
  double seconds = 0;
  for (const auto& bytes : host.kept) {
    if (!UnpackRecipeRecord(bytes.data(), bytes.size(), CurRecipe)) Die("unpack");
    int32_t ref = 0;
    const auto t0 = Clock::now();
    if (!InsertRecipe(ref)) Die("insert");
    seconds += Seconds(t0);
    ++r.storedOnly;
  }
  CloseBook();
  r.storeSeconds = seconds;
  return r;
}

template <typename Run>
Result InChild(Run run) {
  int fds[2];
  if (pipe(fds) != 0) Die("pipe");
  const pid_t pid = fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    close(fds[0]);
    IsamUnitInit();
    IsamInit(0, 256);
    if (!IsamStatus.Ok) Die("engine start");
    const Result r = run();
    if (write(fds[1], &r, sizeof r) != ssize_t(sizeof r)) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  Result r;
  const bool got = read(fds[0], &r, sizeof r) == ssize_t(sizeof r);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("child run failed");
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string data = argc > 1 ? argv[1] : BRIMVALE_SHARED_DATA;
  const std::vector<Sample> samples = LoadSamples(data + "/recipes/mealmaster");
  if (samples.empty()) Die("no Meal-Master recipes under " + data);
  const std::string folder = platform::MakeTempFolder("import-bench");
  if (folder.empty()) Die("temporary folder");
  setenv("BRIMVALE_HOME", folder.c_str(), 1);
  std::printf("%zu sample recipes from the shared Meal-Master files\n", samples.size());
  std::printf("%8s %9s %10s %9s %12s %12s %9s\n", "recipes", "import s", "recipes/s",
              "store s", "import/store", "peak RSS MB", "rejected");
  for (const int n : kSizes) {
    const std::string file = folder + "/BENCH" + std::to_string(n) + ".MMF";
    WriteFile(file, samples, n);
    const Result imp = InChild([&] { return RunImport(folder, file); });
    const Result store = InChild([&] { return RunStoreOnly(folder, file); });
    if (imp.accepted + imp.rejected != n) Die("recipes lost");
    std::printf("%8d %9.2f %10.0f %9.2f %12.2f %12.1f %9d\n", n, imp.importSeconds,
                imp.accepted / imp.importSeconds, store.storeSeconds,
                imp.importSeconds / store.storeSeconds, imp.peakKb / 1024.0, imp.rejected);
    std::fflush(stdout);
    std::filesystem::remove(file);
  }
  std::printf("goals: at least 5,000 recipes/s; import / store at most 1.5; peak RSS flat\n");
  std::filesystem::remove_all(folder);
  return 0;
}
