// Recipe import benchmark. A Meal-Master file of N recipes is made from the recipes of
// the shared Meal-Master files (each copy gets a title of its own) and imported into a
// fresh cookbook, headless. The peer is the cookbook store alone: the same recipes,
// already parsed, stored through InsertRecipe into another fresh cookbook. Beside them
// the program's own Import command runs in the real main window on an X server (Xvfb,
// through xvfb-run), answered as a person would (no preview, no mixed case, no
// reformatting, no marks, no duplicate check). Every figure includes closing the book.
// Each run is a child process, so its peak resident memory is its own.
//
// Printed for 10,000 and 100,000 recipes: headless import seconds and recipes per
// second, store-only seconds, import / store (goal at most 1.5: reading costs less than
// half of storing), the window's seconds and recipes per second, window / headless (goal
// at most 2.0: the window costs at most what the import itself costs), and peak RSS of
// both imports (flat memory: 10,000 and 100,000 should be close). The headless import
// and the window take turns, three runs each (the window first every other turn); their
// times are the medians, so a busier second on the machine moves one run, not the ratio.
// The three books must hold the same records (a digest of each, in name order) and the
// window must count what the headless import counted; otherwise the program exits 1.
// Then the parse alone (the whole import with storing left out) against the same parse
// without the character plan (every line taken as it stands): the medians of nine
// alternating runs of each, and their ratio (goal at most 1.10: deciding the character
// sets costs at most a tenth of reading). Both must count the same recipes. The parse is
// timed in the process's CPU time: it runs on one thread from the page cache, so that is
// its time on a quiet machine, and other load on the machine moves it less.
//
//   import_bench [shared data folder]
//   import_bench --parse [shared data folder]   (only the parse against the plan-free parse)
//   import_bench --accents [shared data folder] (the same on text rich in accented letters)
//   import_bench --window FILE BOOK    (the window run, inside xvfb-run)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <optional>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/browser.h"
#include "app/ui/program.h"
#include "controls/browser/fvc_browser.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "storage/cookbook/cookbook_open.h"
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

// Text rich in accented letters, for --accents: each recipe's text (its title, and the
// lines after its yield line) with every fourth "e" as "é", in 1252 or in UTF-8, or
// ("dense") with every "a" and "e" as "à" and "é" in 1252.
enum class Accents { kNone, k1252, kUtf8, kDense1252 };

std::string Accented(const std::string& text, Accents accents) {
  if (accents == Accents::kNone) return text;
  std::string out;
  int es = 0;
  for (const char c : text) {
    if (accents == Accents::kDense1252 && (c == 'a' || c == 'e')) out += c == 'a' ? "\xE0" : "\xE9";
    else if (accents != Accents::kDense1252 && c == 'e' && ++es % 4 == 0)
      out += accents == Accents::k1252 ? "\xE9" : "\xC3\xA9";
    else out += c;
  }
  return out;
}

void WriteFile(const std::string& path, const std::vector<Sample>& samples, int n,
               Accents accents = Accents::kNone) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < n; ++i) {
    const Sample& s = samples[size_t(i) % samples.size()];
    for (size_t l = 0; l < s.lines.size(); ++l) {
      if (l == s.title)
        out << "      Title: Recipe " << i << " "
            << Accented(s.lines[l].substr(s.lines[l].find("Title:") + 7, 40), accents);
      else if (l > s.title + 2) out << Accented(s.lines[l], accents);  // past the yield line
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

// Parses without storing; with or without the character plan.
class ParseHost : public BenchHost {
 public:
  explicit ParseHost(bool plan) : plan_(plan) {}
  std::string StoreRecipe(TRecipeRec&, int32_t& ref) override {
    ref = ++stored;
    return "";
  }
  bool PlanCharacterSets() const override { return plan_; }
  int32_t stored = 0;

 private:
  bool plan_;
};

constexpr int kParsePairs = 9;

struct Result {
  double importSeconds = 0, storeSeconds = 0, parseSeconds = 0, planFreeSeconds = 0;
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
  CloseBook();
  r.importSeconds = Seconds(t0);
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  r.peakKb = use.ru_maxrss;
  r.accepted = s.Accepted;
  r.rejected = s.Rejected;
  return r;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Child 3: the parse with and without the plan, in turns.
Result RunParse(const std::string& file) {
  Result r;
  std::vector<double> plan, planFree;
  for (int i = 0; i < 2 * kParsePairs; ++i) {
    const bool withPlan = i % 2 == 0;
    ParseHost host(withPlan);
    const double t0 = CpuSeconds();
    const recipe::ImportSummary s = recipe::ImportRecipes(file, host);
    (withPlan ? plan : planFree).push_back(CpuSeconds() - t0);
    (withPlan ? r.accepted : r.storedOnly) = s.Accepted;
  }
  r.parseSeconds = Median(plan);
  r.planFreeSeconds = Median(planFree);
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
  const auto t0 = Clock::now();
  CloseBook();
  r.storeSeconds = seconds + Seconds(t0);
  return r;
}


// ---- the program's own Import command ----------------------------------------------------

constexpr const char* kNoIngredientsQuestion =
    "Do you want to accept recipes with no ingredients?\r(might indicate a formatting error)";

// Answers the Import command's dialogs as the person timing it: the import file, Yes to
// accepting recipes without ingredients, "2" for the column layout, No to every other
// question. Any other dialog is a failure of the measurement.
class ImportAnswers : public platform::DialogService {
 public:
  explicit ImportAnswers(std::string file) : file_(std::move(file)) { platform::SetDialogService(this); }
  ~ImportAnswers() override { platform::SetDialogService(nullptr); }
  platform::DialogResult MessageBox(const std::string& text, const std::string&, platform::MessageKind,
                                    platform::MessageButtons buttons) override {
    if (buttons == platform::MessageButtons::OK) return platform::DialogResult::OK;
    return text == kNoIngredientsQuestion ? platform::DialogResult::Yes : platform::DialogResult::No;
  }
  std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
    return "2";
  }
  std::optional<std::string> OpenFile(const platform::FileDialogOptions&) override {
    ++opened;
    return file_;
  }
  std::optional<std::string> SaveFile(const platform::FileDialogOptions&) override { return Unexpected(); }
  bool ChooseFont(platform::FontChoice&) override { return Unexpected().has_value(); }
  bool ChooseColor(platform::ColorChoice&) override { return Unexpected().has_value(); }
  bool PrintSetup() override { return Unexpected().has_value(); }
  int opened = 0;
  bool unexpected = false;

 private:
  std::optional<std::string> Unexpected() {
    unexpected = true;
    return std::nullopt;
  }
  std::string file_;
};

// Inside xvfb-run: the program started on an empty cookbook, its Import command run from
// the menu, then the book closed as the window closes it. Prints seconds, recipes stored
// and peak RSS in KB.
int RunWindow(int argc, char** argv) {
  const std::string file = argv[2], book = argv[3];
  const std::string scratch = std::filesystem::path(book).parent_path().string() + "/window";
  std::filesystem::create_directories(scratch + "/data");
  std::filesystem::create_directories(scratch + "/config");
  std::filesystem::permissions(scratch + "/config", std::filesystem::perms::owner_all);  // settings stay private
  std::filesystem::create_directories(scratch + "/resources");
  std::ofstream(scratch + "/resources/VELL16.CAT") << "Soup\r\n";
  std::ofstream(scratch + "/resources/SERVINGS.LST") << "Servings\r\n";
  setenv("BRIMVALE_HOME", (scratch + "/data").c_str(), 1);
  setenv("BRIMVALE_CONFIG", (scratch + "/config").c_str(), 1);
  setenv("BRIMVALE_RESOURCES", (scratch + "/resources").c_str(), 1);
  std::filesystem::permissions(scratch, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
  IsamUnitInit();
  IsamInit(0, 64);
  OpenFreshBook(book);
  CloseBook();
  IsamExit();
  platform::TApplication::Initialize(argc, argv);
  ImportAnswers answers(file);
  double seconds = 0;
  int32_t stored = 0;
  {
    app::Program program;
    program.Create({book});
    app::TBrowser& window = *program.Browser;
    window.Show();
    while (!window.ShownOnce() && !platform::Application().Terminated()) platform::Application().ProcessMessages();
    platform::TMenuItem* import = window.MainMenu1->FindItem("Import1");
    if (import == nullptr) Die("the window has no Import command");
    const auto t0 = Clock::now();
    import->Click();
    stored = BTUsedKeys(CookbookFileBlock, 1);
    window.FvcBrowser1->AttachBrowseList(nullptr);
    storage::CloseCookbook();
    seconds = Seconds(t0);
  }
  if (answers.opened != 1 || answers.unexpected) Die("the Import command did not run as answered");
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  std::printf("window %.6f %d %ld\n", seconds, int(stored), long(use.ru_maxrss));
  return 0;
}

struct WindowResult {
  bool ran = false;
  double seconds = 0;
  int stored = 0;
  long peakKb = 0;
};

// The window run in its own X server; not run (and said) when xvfb-run is missing.
WindowResult RunWindowChild(const std::string& self, const std::string& file, const std::string& book) {
  WindowResult w;
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) return w;
  const std::string command = "xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' env QT_QPA_PLATFORM=xcb '" +
                              self + "' --window '" + file + "' '" + book + "'";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) Die("xvfb-run");
  char line[256];
  while (std::fgets(line, sizeof line, out) != nullptr)
    if (std::sscanf(line, "window %lf %d %ld", &w.seconds, &w.stored, &w.peakKb) == 3) w.ran = true;
  if (pclose(out) != 0 || !w.ran) Die("the window run failed");
  return w;
}

constexpr const char* kBlankPrepTime = "  :  ";

// A digest of a closed book: every recipe in name order as the program reads it (FNV-1a
// over its stored form written anew from the unpacked recipe), and their count.
std::pair<uint64_t, int> BookDigest(const std::string& path) {
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, path, true, false, false, false);
  if (!IsamStatus.Ok || !BTSetVariableRecBuffer(fb)) Die("reopening " + path);
  std::vector<uint8_t> buffer(kIsamMaxVariableRead);
  uint64_t h = 1469598103934665603ull;
  int count = 0;
  BTClearKey(fb, 1);
  std::string key;
  int32_t ref = 0;
  for (;;) {
    BTNextKey(fb, 1, ref, key);
    if (!IsamStatus.Ok && IsamErrorClass() == 1) break;
    if (!IsamStatus.Ok) Die("walking " + path);
    uint16_t len = 0;
    BTGetVariableRec(fb, ref, buffer.data(), uint32_t(buffer.size()), len);
    TRecipeRec recipe;
    if (!IsamStatus.Ok || !UnpackRecipeRecord(buffer.data(), len, recipe)) Die("reading " + path);
    recipe.IngCount = uint16_t(CountIngredientLines(recipe));
    // The editor's time field leaves an empty preparation time as its blank mask; the
    // normal form without a window leaves it empty.
    if (recipe.PrepTime.str() == kBlankPrepTime) recipe.PrepTime = "";
    TPackedRecipeRec packed;
    PackRecipeRecord(recipe, packed);
    for (int i = 0; i < StoredRecipeLength(recipe); ++i) h = (h ^ packed[size_t(i)]) * 1099511628211ull;
    if (getenv("DUMPDIR")) { static std::map<std::string, FILE*> fs; FILE*& f = fs[path]; if (!f) f = fopen((std::string(getenv("DUMPDIR")) + "/" + std::to_string(fs.size())).c_str(), "w");
      for (int i = 0; i < StoredRecipeLength(recipe); ++i) fprintf(f, "%02x", packed[size_t(i)]);
      fprintf(f, "\n"); fflush(f); }
    ++count;
  }
  BTCloseFileBlock(fb);
  return {h, count};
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

constexpr int kWindowTurns = 3;

struct Turns {
  Result import;        // the last run's counts; the median time, the highest peak
  WindowResult window;  // likewise
};

// The headless import and the window's, in turns (the window first every other turn).
Turns ImportAndWindowInTurns(const std::string& self, const std::string& folder, const std::string& file) {
  Turns t;
  std::vector<double> headless, window;
  long importPeak = 0, windowPeak = 0;
  for (int turn = 0; turn < kWindowTurns; ++turn) {
    for (int side = 0; side < 2; ++side) {
      if ((side + turn) % 2 == 0) {
        t.import = InChild([&] { return RunImport(folder, file); });
        headless.push_back(t.import.importSeconds);
        importPeak = std::max(importPeak, t.import.peakKb);
      } else {
        std::filesystem::remove_all(folder + "/window");
        t.window = RunWindowChild(self, file, folder + "/WINDOW.RWZ");
        if (t.window.ran) window.push_back(t.window.seconds);
        windowPeak = std::max(windowPeak, t.window.peakKb);
      }
    }
  }
  t.import.importSeconds = Median(headless);
  t.import.peakKb = importPeak;
  if (t.window.ran) t.window.seconds = Median(window);
  t.window.peakKb = windowPeak;
  return t;
}

}  // namespace

// --accents: the parse against the plan-free parse on 100,000 recipes whose text is rich in
// accented letters.
int RunAccents(const std::vector<Sample>& samples, const std::string& folder) {
  const struct {
    const char* name;
    Accents accents;
  } kinds[] = {{"1252", Accents::k1252}, {"UTF-8", Accents::kUtf8}, {"1252 dense", Accents::kDense1252}};
  std::printf("\nparse without storing, 100,000 recipes, median of %d runs each, taking turns:\n", kParsePairs);
  std::printf("%-12s %9s %13s %17s\n", "text", "parse s", "plan-free s", "parse/plan-free");
  for (const auto& kind : kinds) {
    const std::string file = folder + "/ACCENTS.MMF";
    WriteFile(file, samples, kSizes[1], kind.accents);
    const Result r = InChild([&] { return RunParse(file); });
    if (r.accepted != r.storedOnly) Die("the parse with and without the plan count other recipes");
    std::printf("%-12s %9.3f %13.3f %17.3f\n", kind.name, r.parseSeconds, r.planFreeSeconds,
                r.parseSeconds / r.planFreeSeconds);
    std::fflush(stdout);
    std::filesystem::remove(file);
  }
  std::filesystem::remove_all(folder);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--window") == 0) return RunWindow(argc, argv);
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const bool parseOnly = argc > 1 && std::strcmp(argv[1], "--parse") == 0;
  const bool accents = argc > 1 && std::strcmp(argv[1], "--accents") == 0;
  const int dataArg = parseOnly || accents ? 2 : 1;
  const std::string data = argc > dataArg ? argv[dataArg] : BRIMVALE_SHARED_DATA;
  const std::vector<Sample> samples = LoadSamples(data + "/recipes/mealmaster");
  if (samples.empty()) Die("no Meal-Master recipes under " + data);
  const std::string folder = platform::MakeTempFolder("import-bench");
  if (folder.empty()) Die("temporary folder");
  setenv("BRIMVALE_HOME", folder.c_str(), 1);
  std::printf("%zu sample recipes from the shared Meal-Master files; every time includes closing the book;\n"
              "import and window: medians of %d runs each, taking turns\n",
              samples.size(), kWindowTurns);
  if (accents) return RunAccents(samples, folder);
  if (!parseOnly)
    std::printf("%8s %9s %10s %9s %12s %9s %10s %15s %9s %9s %9s\n", "recipes", "import s", "recipes/s", "store s",
                "import/store", "window s", "recipes/s", "window/headless", "RSS MB", "window MB", "rejected");
  std::vector<Result> parses;
  for (const int n : kSizes) {
    const std::string file = folder + "/BENCH" + std::to_string(n) + ".MMF";
    WriteFile(file, samples, n);
    if (parseOnly) {
      parses.push_back(InChild([&] { return RunParse(file); }));
      std::filesystem::remove(file);
      continue;
    }
    const Turns turns = ImportAndWindowInTurns(self, folder, file);
    const Result& imp = turns.import;
    const WindowResult& win = turns.window;
    const Result store = InChild([&] { return RunStoreOnly(folder, file); });
    const Result parse = InChild([&] { return RunParse(file); });
    if (parse.accepted != imp.accepted || parse.storedOnly != imp.accepted)
      Die("the parse with and without the plan count other recipes than the import");
    if (imp.accepted + imp.rejected != n) Die("recipes lost");
    IsamUnitInit();
    IsamInit(0, 64);
    const auto imported = BookDigest(folder + "/IMPORT.RWZ");
    if (imported.second != imp.accepted || BookDigest(folder + "/STORE.RWZ") != imported)
      Die("the headless import and the store alone hold different records");
    if (win.ran && (win.stored != imp.accepted || BookDigest(folder + "/WINDOW.RWZ") != imported))
      Die("the window's import and the headless import hold different records");
    IsamExit();
    if (win.ran)
      std::printf("%8d %9.2f %10.0f %9.2f %12.2f %9.2f %10.0f %15.2f %9.1f %9.1f %9d\n", n, imp.importSeconds,
                  imp.accepted / imp.importSeconds, store.storeSeconds, imp.importSeconds / store.storeSeconds,
                  win.seconds, win.stored / win.seconds, win.seconds / imp.importSeconds, imp.peakKb / 1024.0,
                  win.peakKb / 1024.0, imp.rejected);
    else
      std::printf("%8d %9.2f %10.0f %9.2f %12.2f %9s %10s %15s %9.1f %9s %9d\n", n, imp.importSeconds,
                  imp.accepted / imp.importSeconds, store.storeSeconds, imp.importSeconds / store.storeSeconds,
                  "-", "-", "-", imp.peakKb / 1024.0, "-", imp.rejected);
    parses.push_back(parse);
    std::fflush(stdout);
    std::filesystem::remove(file);
    for (const char* book : {"IMPORT", "PARSE", "STORE", "WINDOW"})
      for (const char* ext : {".RWZ", ".IX", ".IX2"}) std::filesystem::remove(folder + "/" + book + ext);
    std::filesystem::remove_all(folder + "/window");
  }
  std::printf("\nparse without storing, median of %d runs each, taking turns:\n", kParsePairs);
  std::printf("%8s %9s %13s %17s\n", "recipes", "parse s", "plan-free s", "parse/plan-free");
  for (size_t i = 0; i < parses.size(); ++i)
    std::printf("%8d %9.3f %13.3f %17.3f\n", kSizes[i], parses[i].parseSeconds,
                parses[i].planFreeSeconds, parses[i].parseSeconds / parses[i].planFreeSeconds);
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    std::printf("the window was not timed: xvfb-run is missing (package xvfb)\n");
  std::printf("goals: window / headless at most 2.0; import / store at most 1.5; "
              "parse / plan-free at most 1.10; peak RSS flat\n");
  std::filesystem::remove_all(folder);
  return 0;
}
