// Start-up to a painted main window, the way the program starts: the program block makes
// its forms and reads the settings, the main window is shown, opens the cookbook given
// on the command line, lists its first page and is painted. Measured on a cookbook of
// 100,000 recipes against the same program on 1,000 recipes (the peer: what the start
// costs without the size of the book). Each figure is the median of 21 starts in fresh
// settings and data folders, the two books taking turns; the program prints both times and large / small (goal:
// under 300 ms for the large book, and at most 1.3 times the small one).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/ui/browser.h"
#include "app/ui/program.h"
#include "platform/base/dialogs.h"
#include "platform/ui/dialogs_qt.h"
#include "platform/ui/forms.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
constexpr int kRuns = 21;

const char* const kWords[] = {"Apple", "Bean", "Carrot", "Date", "Egg", "Fig", "Garlic", "Honey",
                              "Lemon", "Mango", "Nut", "Onion", "Pear", "Quince", "Rice",
                              "Squash", "Tomato", "Vanilla", "Walnut", "Yam"};

storage::TRecipeRec MakeRecipe(std::mt19937& rng) {
  storage::TRecipeRec r{};
  const auto word = [&] { return std::string(kWords[rng() % 20]); };
  r.RecipeName = word() + " " + word() + " " + std::to_string(rng() % 100000);
  r.Category = word();
  r.MainIng = word();
  r.Servings = "4";
  r.FormatLevel = "e";
  for (int i = 0; i < 8; ++i) {
    r.OrigQty[i] = "1 cup";
    r.IngName[i] = word();
  }
  const std::string directions = "Mix everything and cook until done.\x1A";
  std::memcpy(r.Directions.data(), directions.data(), directions.size());
  r.PrepLen = uint16_t(directions.size());
  return r;
}

bool MakeBook(const std::string& path, int count) {
  std::mt19937 rng(7);
  storage::IsamInit(0, 64);
  storage::BTCreateFileBlock(path, storage::kCookbookRecordLength, storage::kCookbookKeyCount,
                             storage::CookbookKeyTable());
  storage::BTOpenFileBlock(storage::CookbookFileBlock, path, false, false, false, false);
  if (!storage::IsamStatus.Ok) return false;
  storage::BTSetVariableRecBuffer(storage::CookbookFileBlock);
  for (int i = 0; i < count; ++i) {
    storage::CurRecipe = MakeRecipe(rng);
    int32_t ref = 0;
    if (!storage::InsertRecipe(ref)) return false;
  }
  storage::BTCloseFileBlock(storage::CookbookFileBlock);
  storage::CookbookFileBlock = nullptr;
  storage::IsamExit();
  return storage::IsamStatus.Ok;
}

// One start: forms, settings, show, open, first page, paint. Milliseconds.
std::string lastCount;

double TimeStart(const std::string& book, const std::string& scratch) {
  fs::remove_all(scratch);
  fs::create_directories(scratch + "/data");
  fs::create_directories(scratch + "/config");
  fs::permissions(scratch + "/config", fs::perms::owner_all);  // settings stay private
  setenv("BRIMVALE_HOME", (scratch + "/data").c_str(), 1);
  setenv("BRIMVALE_CONFIG", (scratch + "/config").c_str(), 1);
  const auto t0 = Clock::now();
  double ms = -1;
  {
    app::Program program;
    program.Create({book});
    app::TBrowser& window = *program.Browser;
    window.Show();
    while (!window.ShownOnce() && !platform::Application().Terminated()) platform::Application().ProcessMessages();
    window.Repaint();
    platform::Application().ProcessMessages();
    ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    lastCount = window.Panel3->Caption();
    if (lastCount.rfind("Recipes: ", 0) != 0) ms = -1;
  }
  return ms;
}

double MedianOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int large = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int small = argc > 2 ? std::atoi(argv[2]) : 1000;
  platform::TApplication::Initialize(argc, argv);
  // A dialog during a start is a failure of the measurement.
  platform::ScriptedDialogs dialogs;
  const std::string work = (fs::temp_directory_path() / ("brimvale-startup-" + std::to_string(getpid()))).string();
  fs::create_directories(work + "/resources");
  std::ofstream(work + "/resources/VELL16.CAT") << "Soup\r\n";
  std::ofstream(work + "/resources/SERVINGS.LST") << "Servings\r\n";
  setenv("BRIMVALE_RESOURCES", (work + "/resources").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", work.c_str(), 1);
  const std::string largeBook = work + "/LARGE.RWZ", smallBook = work + "/SMALL.RWZ";
  std::printf("Making cookbooks of %d and %d recipes...\n", large, small);
  if (!MakeBook(largeBook, large) || !MakeBook(smallBook, small)) {
    std::fprintf(stderr, "could not make the cookbooks\n");
    return 1;
  }
  // Starts alternate between the books, so that both see the same machine.
  std::vector<double> smallTimes, largeTimes;
  std::string smallCount, largeCount;
  bool ok = true;
  for (int i = 0; i < kRuns && ok; ++i) {
    smallTimes.push_back(TimeStart(smallBook, work + "/run"));
    smallCount = lastCount;
    largeTimes.push_back(TimeStart(largeBook, work + "/run"));
    largeCount = lastCount;
    ok = smallTimes.back() >= 0 && largeTimes.back() >= 0;
  }
  const double smallMs = ok ? MedianOf(smallTimes) : -1;
  const double largeMs = ok ? MedianOf(largeTimes) : -1;
  fs::remove_all(work);
  if (smallMs < 0 || largeMs < 0 || !dialogs.Failures().empty()) {
    std::fprintf(stderr, "a start did not reach a painted main window\n");
    return 1;
  }
  std::printf("start-up to a painted main window (median of %d)\n", kRuns);
  std::printf("  %7d recipes: %8.1f ms   (status line: %s)\n", small, smallMs, smallCount.c_str());
  std::printf("  %7d recipes: %8.1f ms   (status line: %s; goal: under 300 ms)\n", large, largeMs,
              largeCount.c_str());
  std::printf("  large / small: %.2f   (goal: at most 1.30)\n", largeMs / smallMs);
  return 0;
}
