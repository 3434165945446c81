// The monkey run: the whole program started in-process headless over its own data, settings
// and work folders, with a cookbook of the real Meal-Master recipes, driven by random
// menu commands, clicks, keys and typing over every form it shows, every dialog answered at
// random. It must not crash (the sanitizer build runs it longest) or hang (the watchdog), and
// afterwards the run's cookbook must open clean with every recipe of every index readable
// (the other cookbooks the monkey made are checked too and their problems printed), and the
// line files the forms wrote (custom.rpt, the settings file) must keep their shape whatever
// was pasted into the forms. The run restarts the program whenever the monkey ends it.
//
// BRIMVALE_MONKEY_SECONDS sets the length, BRIMVALE_MONKEY_SEED replays a run. The process
// puts itself in a network namespace of its own first: typed host names must never reach a
// real name server.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/cookbook_zip.h"
#include "app/program_state.h"
#include "app/ui/browser.h"
#include "app/ui/program.h"
#include "platform/base/textlines.h"
#include "platform/testing/ui_testing.h"
#include "recipe/import/import_host.h"
#include "recipe/import/import_session.h"
#include "recipe/report/custom_report_settings.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/app/monkey/monkey_answers.h"
#include "tests/app/monkey/monkey_driver.h"
#include "tests/app/monkey/monkey_log.h"
#include "tests/app/monkey/monkey_watchdog.h"

#ifndef BRIMVALE_MONKEY_DEFAULT_SECONDS
#define BRIMVALE_MONKEY_DEFAULT_SECONDS 45
#endif

// The font configuration and D-Bus libraries keep their caches to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

namespace app::testing {
namespace {

namespace fs = std::filesystem;
using namespace storage;

// The watchdog's patience: one step may be slow under the sanitizers (a long print, an import).
constexpr int64_t kHangMs = 120'000;
// After the time is up the forms are closed and the program ended within this time.
constexpr int64_t kWindDownMs = 150'000;
// The cookbook a start with no cookbook names, and declines to make.
constexpr const char* kMissingBook = "NOBOOK.RWZ";
// The engine's number for a file that is not open, as error messages show it.
constexpr const char* kNoFileOpenError = "10445";

// How long a start with no cookbook open runs: a sixth of the run, at least five seconds.
int64_t NoBookSliceMs(int64_t seconds) { return std::max<int64_t>(5'000, seconds * 1000 / 6); }

int64_t EnvNumber(const char* name, int64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  return std::strtoll(v, nullptr, 10);
}

std::vector<std::string> SharedRecipeFiles() {
  const std::string folder = std::string(BRIMVALE_SHARED_DATA) + "/recipes/mealmaster";
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// A command that does nothing and succeeds, standing in for the desktop's mail program and
// sound player.
void WriteQuietCommand(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  std::ofstream(path) << "#!/bin/sh\nexit 0\n";
  ::chmod(path.c_str(), 0755);
}

// Key-1 walk of one cookbook, and the same over the other indexes: every key leads to a
// record that reads and unpacks. Answers the number of recipes; failures are reported.
// A cookbook marked as needing a rebuild (a rebuild the monkey stopped, the rebuild the
// program offered refused) gets the program's own rebuild first, which must recover it.
int CheckCookbook(const std::string& path) {
  IsamFileBlockPtr block = nullptr;
  BTOpenFileBlock(block, path, true, false, false, false);
  if (!IsamStatus.Ok && IsamStatus.Error == kIsamFileBlockDefective) {
    std::printf("monkey: FINDING: %s needs a rebuild; rebuilding it as the program offers\n", path.c_str());
    CookbookComponents kit;
    kit.Install();
    EXPECT_TRUE(RunRebuild(path, CookbookRecordKey, CookbookKeyTable())) << path << ": the rebuild fails";
    BTOpenFileBlock(block, path, true, false, false, false);
  }
  EXPECT_EQ(IsamStatus.Ok, 1) << path << ": open error " << IsamStatus.Error;
  if (!IsamStatus.Ok) return -1;
  if (BTRecordLength(block) != kCookbookRecordLength) {  // the nutrient table, not a cookbook
    BTCloseFileBlock(block);
    return -1;
  }
  int recipes = 0;
  for (int keyNr = 1; keyNr <= kCookbookKeyCount; ++keyNr) {
    int count = 0;
    BTClearKey(block, keyNr);
    for (;;) {
      int32_t ref = 0;
      std::string key;
      BTNextKey(block, keyNr, ref, key);
      if (!IsamStatus.Ok) break;
      TPackedRecipeRec buf{};
      uint16_t length = 0;
      BTGetVariableRec(block, ref, buf.data(), uint32_t(buf.size()), length);
      EXPECT_EQ(IsamStatus.Ok, 1) << path << ": index " << keyNr << " key '" << key << "' record " << ref
                                  << " error " << IsamStatus.Error;
      TRecipeRec r{};
      EXPECT_TRUE(UnpackRecipeRecord(buf.data(), length, r))
          << path << ": index " << keyNr << " record " << ref << " does not unpack";
      ++count;
    }
    if (keyNr == 1) recipes = count;
  }
  EXPECT_EQ(block->Defective, 0) << path << ": the engine found damage";
  BTCloseFileBlock(block);
  EXPECT_EQ(IsamStatus.Ok, 1) << path << ": close error " << IsamStatus.Error;
  return recipes;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The cookbook packed in `archive` ("<base>.RWZ" and "<base>.IX") unpacked into `folder`;
// "" when the archive holds none (another kind of zip the run wrote) or cannot be read,
// which is a failure for the run's own cookbook and a finding for the others: the monkey
// may have chosen an archive as the file to export into.
std::string UnpackCookbook(const fs::path& archive, const std::string& folder, bool own) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string base = Upper(archive.stem().string());
  CookbookComponents kit;
  try {
    kit.Zip.SetBaseDirectory(folder + "/");
    kit.Zip.SetFileName(archive.string());
    bool found = false;
    for (int i = 0; i < kit.Zip.Count(); ++i) found = found || Upper(kit.Zip.EntryName(i)) == base + ".RWZ";
    if (!found) return "";
    kit.Zip.ExtractFiles(base + ".RWZ");
    kit.Zip.ExtractFiles(base + ".IX");
  } catch (const std::exception& e) {
    if (own) ADD_FAILURE() << archive << ": the packed cookbook does not unpack: " << e.what();
    else std::printf("monkey: FINDING: %s does not unpack: %s\n", archive.filename().string().c_str(), e.what());
    return "";
  }
  return folder + "/" + base + ".RWZ";
}

void ReportNutrientDatabase(const std::string& path) {
  IsamFileBlockPtr block = nullptr;
  BTOpenFileBlock(block, path, true, false, false, false);
  if (!IsamStatus.Ok) {
    std::printf("monkey: FINDING: the nutrient database does not open clean: error %d\n", int(IsamStatus.Error));
    return;
  }
  BTCloseFileBlock(block);
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// custom.rpt, when the run wrote it, holds exactly its eight lines, each ended.
void CheckCustomReportFile(const std::string& dataFolder, uint32_t seed) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dataFolder, ec)) {
    if (Upper(e.path().filename().string()) != Upper(recipe::kCustomReportFile)) continue;
    const std::string text = FileText(e.path());
    EXPECT_EQ(platform::SplitTextLines(text).size(), size_t(recipe::kCustomReportLines))
        << e.path() << " (seed " << seed << "): " << text.substr(0, 400);
    EXPECT_TRUE(text.ends_with("\r\n")) << e.path() << " (seed " << seed << ")";
    std::printf("monkey: %s holds its %d lines\n", e.path().filename().string().c_str(), recipe::kCustomReportLines);
  }
}

// Every line of the settings file is a section header, a key with its value, a comment or
// blank: no value spilled onto a line of its own.
void CheckSettingsFile(const std::string& path, uint32_t seed) {
  if (!fs::exists(path)) return;
  const std::string text = FileText(path);
  EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << path << " (seed " << seed << ")";
  int keys = 0;
  for (const std::string& line : platform::SplitTextLines(text)) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';') continue;
    const bool header = line[first] == '[' && line.find(']') != std::string::npos;
    const bool key = !header && line.find('=') != std::string::npos;
    EXPECT_TRUE(header || key) << path << " has a stray line (seed " << seed << "): " << line.substr(0, 200);
    EXPECT_EQ(line.find('\r'), std::string::npos) << path << " (seed " << seed << "): " << line.substr(0, 200);
    keys += key;
  }
  std::printf("monkey: the settings file holds %d keys, each on its own line\n", keys);
}

class MonkeyRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("BRIMVALE_RESOURCES", BRIMVALE_BINARY_DIR "/data", 1);
    ::setenv("CUPS_SERVER", (folders.work.path() + "/no-printers.sock").c_str(), 1);
    const std::string bin = folders.work.path() + "/bin";
    fs::create_directories(bin);
    for (const char* name : {"xdg-email", "xdg-open", "aplay"}) WriteQuietCommand(bin, name);
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    fs::create_directories(folders.Data("out"));
    fs::create_directories(folders.Data("import"));
  }

  // "MONKEY.RWZ" with every recipe the shared Meal-Master files hold; false without them.
  bool MakeCookbook() {
    const std::vector<std::string> files = SharedRecipeFiles();
    if (files.empty()) return false;
    for (const std::string& f : files)
      if (f.find("mealmaster.mmf") != std::string::npos || f.find("two_columns") != std::string::npos)
        fs::copy_file(f, folders.Data("import/" + fs::path(f).filename().string()));
    IsamInit(0, 64);
    const std::string book = folders.Data("MONKEY.RWZ");
    BTCreateFileBlock(book, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
    BTOpenFileBlock(CookbookFileBlock, book, false, false, false, false);
    EXPECT_EQ(IsamStatus.Ok, 1);
    BTSetVariableRecBuffer(CookbookFileBlock);
    recipe::FixedAnswersHost host;
    int accepted = 0;
    for (const std::string& f : files) accepted += recipe::ImportRecipes(f, host).Accepted;
    BTCloseFileBlock(CookbookFileBlock);
    CookbookFileBlock = nullptr;
    IsamExit();
    BTFreeVariableRecBuffer();
    ResetCookbookState();
    std::printf("monkey: cookbook of %d imported recipes\n", accepted);
    return accepted > 0;
  }

  SavedEnvironment saved{"BRIMVALE_RESOURCES", "CUPS_SERVER", "PATH"};
  AppFolders folders;
};

TEST_F(MonkeyRun, EveryFormSurvivesRandomUse) {
  if (!MakeCookbook()) GTEST_SKIP() << "shared Meal-Master files missing under " BRIMVALE_SHARED_DATA;
  const int64_t seconds = EnvNumber("BRIMVALE_MONKEY_SECONDS", BRIMVALE_MONKEY_DEFAULT_SECONDS);
  const auto seed = uint32_t(EnvNumber("BRIMVALE_MONKEY_SEED", int64_t(std::random_device{}())));
  std::printf("monkey: seed %u, %lld seconds (replay with BRIMVALE_MONKEY_SEED=%u)\n", seed,
              static_cast<long long>(seconds), seed);
  std::fflush(stdout);

  std::mt19937 random(seed);
  MonkeyLog log(seed);
  const int64_t endMs = MonkeyLog::NowMs() + seconds * 1000;
  MonkeyAnswers answers(random, log, folders.Data(), folders.Data("out"), folders.work.path());
  MonkeyDriver driver(random, log, endMs);
  int starts = 0, noBookStarts = 0;
  {
    MonkeyWatchdog watchdog(log, kHangMs, endMs + kWindDownMs);
    std::vector<std::string> args{folders.Data("MONKEY.RWZ")};
    for (;;) {
      log.Touch();
      // Every third start names a cookbook that is not there and declines making it: that
      // start runs a slice of the time with no cookbook open.
      const int64_t now = MonkeyLog::NowMs();
      const bool noBook = starts % 3 == 2 && endMs - now > 2 * NoBookSliceMs(seconds);
      answers.KeepNoCookbook(noBook ? folders.Data(kMissingBook) : "");
      driver.BeginRun(noBook ? now + NoBookSliceMs(seconds) : INT64_MAX);
      if (noBook) args = {folders.Data(kMissingBook)};
      log.Add(noBook ? "start the program with no cookbook" : "start the program");
      ++starts;
      noBookStarts += noBook;
      Program program;
      try {
        program.Create(args);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "the program could not start: " << e.what() << " (seed " << seed << ")";
        break;
      }
      driver.Start();
      program.Run();
      const bool opened = program.Browser->ShownOnce();
      program.Finish();
      platform::testing::ProcessPending();
      if (driver.TimeUp()) break;
      // A new start reads everything afresh, as a new process would; a start that could not
      // open its cookbook is followed by one that names it again.
      ResetProgramState();
      ResetCookbookState();
      if (opened && !noBook) args.clear();
      else args = {folders.Data("MONKEY.RWZ")};
    }
    driver.Stop();
    log.Add("the run is over");
  }

  std::printf("monkey: %lld steps, %d program starts (%d with no cookbook), loops nested %d deep at most\n"
              "actions per form:\n",
              static_cast<long long>(driver.Steps()), starts, noBookStarts, driver.MaxDepth());
  for (const auto& [form, count] : driver.Actions()) std::printf("  %-24s %d\n", form.c_str(), count);
  std::printf("forms never reached:");
  for (const std::string& form : driver.NeverReached()) std::printf(" %s", form.c_str());
  std::printf("\ndialogs answered:\n");
  for (const auto& [kind, count] : answers.Counts()) std::printf("  %-24s %d\n", kind.c_str(), count);
  std::printf("error messages shown:\n");
  for (const auto& [text, count] : answers.Errors()) {
    std::printf("  %4d  %s\n", count, text.c_str());
    // A command that reached the engine with no cookbook open.
    EXPECT_EQ(text.find(kNoFileOpenError), std::string::npos) << text << " (seed " << seed << ")";
  }
  EXPECT_FALSE(fs::exists(folders.Data(kMissingBook))) << "the cookbook the run declined to make was made";
  // Not a failure by itself (the run went on): a form a person could not close is printed
  // for a look at the stack dumped with it.
  for (const auto& [form, count] : driver.Stuck())
    std::printf("monkey: FINDING: form %s would not close (%d times; seed %u)\n", form.c_str(), count, seed);

  CheckCustomReportFile(folders.Data(), seed);
  CheckSettingsFile(folders.Ini(), seed);

  // Every cookbook the run left behind opens clean, and every recipe of every index reads.
  IsamInit(0, 64);
  BTEnsureVariableRecBuffer(uint16_t(kPackedRecipeSize));
  int books = 0;
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(folders.Data(), ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string ext = Upper(file.extension().string());
    std::string book = file.string();
    if (Upper(file.filename().string()) == "USDA.RWZ") {  // the nutrient database: its state is printed
      ReportNutrientDatabase(book);
      continue;
    }
    // A packed cookbook is checked as unpacked into a scratch folder by the program's zip kit.
    // The run's own cookbook must pass; the others the monkey made (save as, new, packed
    // copies) are checked the same way and what is wrong with them is printed as findings.
    const bool own = Upper(file.stem().string()) == "MONKEY";
    if (ext == ".ZIP") book = UnpackCookbook(file, folders.work.path() + "/unpacked", own);
    else if (ext != ".RWZ") continue;
    if (book.empty()) continue;
    int recipes = -1;
    if (own) {
      recipes = CheckCookbook(book);
    } else {
      ::testing::TestPartResultArray problems;
      {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &problems);
        recipes = CheckCookbook(book);
      }
      for (int i = 0; i < problems.size(); ++i)
        std::printf("monkey: FINDING: %s: %s\n", file.filename().string().c_str(), problems.GetTestPartResult(i).message());
    }
    if (recipes < 0) continue;
    std::printf("monkey: %s holds %d recipes\n", file.filename().string().c_str(), recipes);
    ++books;
  }
  IsamExit();
  BTFreeVariableRecBuffer();
  if (books == 0) {
    std::string names;
    for (const auto& e : fs::recursive_directory_iterator(folders.Data(), ec)) names += " " + e.path().filename().string();
    ADD_FAILURE() << "no cookbook left in the data folder (seed " << seed << "); it holds" << names;
  }
  if (::testing::Test::HasFailure()) log.Dump("the run failed");
}

}  // namespace
}  // namespace app::testing

// Outside input typed into the mail forms must not reach a name server: the run goes into a
// network namespace of its own (nothing but a loopback), or is skipped when it cannot.
namespace {

constexpr int kSkipExit = 77;
constexpr const char* kIsolatedMark = "BRIMVALE_MONKEY_ISOLATED";

bool OnlyLoopback() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool only = true;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next)
    if (a->ifa_name != nullptr && std::string(a->ifa_name) != "lo") only = false;
  freeifaddrs(list);
  return only;
}

QtMessageHandler originalHandler = nullptr;

void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains("does not support raise()") || message.contains("does not support grabbing")) return;
  if (originalHandler != nullptr) {
    originalHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!OnlyLoopback()) {
    if (std::getenv(kIsolatedMark) == nullptr) {
      ::setenv(kIsolatedMark, "1", 1);
      std::error_code ec;
      std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
      std::vector<char*> args{const_cast<char*>("unshare"), const_cast<char*>("--net"), const_cast<char*>("--"),
                              self.data()};
      for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
      args.push_back(nullptr);
      ::execvp("unshare", args.data());
    }
    std::printf("monkey run skipped: no network namespace of its own could be made (needs root and unshare)\n");
    return kSkipExit;
  }
  originalHandler = qInstallMessageHandler(QuietMessages);
  platform::testing::StartUiForTests(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
