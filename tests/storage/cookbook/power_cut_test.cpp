// Power cuts in a session of adds, updates and deletes: every write and sync the session
// makes is recorded, and the states a cut can leave are rebuilt from them (the writes up
// to each file's last sync, a random part of the later ones, the last write torn at a
// sector) and opened as the program opens a book. Every recipe that stood at the last sync
// must come back as one of its versions (or stay away when it was being deleted); one that
// comes back otherwise, or not at all, must have been said.
//
// The test runs a few dozen states; BRIMVALE_POWER_CUT_STATES=n runs n and prints the
// figures (the replay as a tool).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/engine_rebuilder.h"
#include "tests/storage/cookbook/store_test_support.h"
#include "tests/storage/engine/test_support.h"

namespace storage::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kSector = 512;

// One thing the session did to its files.
struct FileEvent {
  enum Kind { Write, Sync, Truncate } kind;
  std::string file;
  uint64_t position = 0;  // Write: where; Truncate: the new size
  std::vector<uint8_t> bytes;
};

// Passes every call on and records the writes, syncs and cuts of the files it sees.
class RecordingOsFiles final : public PassingOsFiles {
 public:
  std::vector<FileEvent> events;
  bool renamedOrDeleted = false;

  uint32_t Open(const std::string& n, bool ro, bool sh, int32_t& h) override {
    const uint32_t e = real_.Open(n, ro, sh, h);
    if (e == 0) names_[h] = fs::path(n).filename().string();
    return e;
  }
  uint32_t Create(const std::string& n, int32_t& h) override {
    const uint32_t e = real_.Create(n, h);
    if (e == 0) {
      names_[h] = fs::path(n).filename().string();
      events.push_back({FileEvent::Truncate, names_[h], 0, {}});
    }
    return e;
  }
  uint32_t Seek(int32_t h, uint64_t p) override {
    position_[h] = p;
    return real_.Seek(h, p);
  }
  uint32_t Read(int32_t h, void* b, uint32_t n, uint32_t& d) override {
    const uint32_t e = real_.Read(h, b, n, d);
    position_[h] += d;
    return e;
  }
  uint32_t Write(int32_t h, const void* b, uint32_t n, uint32_t& d) override {
    const uint32_t e = real_.Write(h, b, n, d);
    const auto* p = static_cast<const uint8_t*>(b);
    events.push_back({FileEvent::Write, names_[h], position_[h], std::vector<uint8_t>(p, p + d)});
    position_[h] += d;
    return e;
  }
  uint32_t Flush(int32_t h) override {
    events.push_back({FileEvent::Sync, names_[h], 0, {}});
    return real_.Flush(h);
  }
  uint32_t Truncate(int32_t h, uint64_t s) override {
    events.push_back({FileEvent::Truncate, names_[h], s, {}});
    return real_.Truncate(h, s);
  }
  uint32_t Rename(const std::string& a, const std::string& b) override {
    renamedOrDeleted = true;
    return real_.Rename(a, b);
  }
  uint32_t Delete(const std::string& n) override {
    renamedOrDeleted = true;
    return real_.Delete(n);
  }

 private:
  std::map<int32_t, std::string> names_;
  std::map<int32_t, uint64_t> position_;
};

void Apply(std::vector<uint8_t>& file, const FileEvent& e, uint64_t from, uint64_t to) {
  if (e.kind == FileEvent::Truncate) {
    file.resize(e.position);
    return;
  }
  if (file.size() < e.position + to) file.resize(e.position + to, 0);
  std::copy(e.bytes.begin() + long(from), e.bytes.begin() + long(to), file.begin() + long(e.position + from));
}

// The files as a cut after the first `cut` events leaves them.
std::map<std::string, std::vector<uint8_t>> StateAfterCut(const std::map<std::string, std::vector<uint8_t>>& base,
                                                          const std::vector<FileEvent>& events, size_t cut,
                                                          std::mt19937& random, bool& torn) {
  std::map<std::string, std::vector<uint8_t>> files = base;
  std::map<std::string, size_t> lastSync;
  for (size_t i = 0; i < cut; ++i)
    if (events[i].kind == FileEvent::Sync) lastSync[events[i].file] = i;
  torn = false;
  for (size_t i = 0; i < cut; ++i) {
    const FileEvent& e = events[i];
    if (e.kind == FileEvent::Sync) continue;
    const auto synced = lastSync.find(e.file);
    if (synced != lastSync.end() && i < synced->second) {
      Apply(files[e.file], e, 0, e.bytes.size());
      continue;
    }
    if (random() % 2 == 0) continue;  // this one never reached the disk
    if (i + 1 == cut && e.kind == FileEvent::Write && e.bytes.size() > 1) {
      // The write under way when the power went: whole sectors of it on one side of a cut.
      const uint64_t start = e.position, end = e.position + e.bytes.size();
      const uint64_t firstBoundary = (start / kSector + 1) * kSector;
      if (firstBoundary < end) {
        const uint64_t boundaries = (end - 1 - firstBoundary) / kSector + 1;
        const uint64_t at = firstBoundary + (random() % boundaries) * kSector - start;
        torn = true;
        if (random() % 2 == 0)
          Apply(files[e.file], e, 0, at);
        else
          Apply(files[e.file], e, at, e.bytes.size());
        continue;
      }
    }
    Apply(files[e.file], e, 0, e.bytes.size());
  }
  return files;
}

// What a recipe holds that tells its versions apart.
std::string Content(const TRecipeRec& r) {
  return r.RecipeName.str() + "|" + std::string(r.Note.data(), r.NoteLen) + "|" +
         std::string(r.Directions.data(), r.PrepLen) + "|" + std::to_string(r.IngCount);
}

TRecipeRec Version(const std::string& name, int version, std::mt19937& random) {
  const size_t length = 30 + random() % 5000;
  std::string directions = name + " version " + std::to_string(version) + ": ";
  while (directions.size() < length) directions += char('a' + random() % 26);
  return MakeRecipe(name, "Cat " + std::to_string(version % 4), "Main", 1 + int(random() % 12),
                    "Note " + std::to_string(version), directions);
}

// One operation of the session: which recipe, the content it leaves (none: deleted), and
// the events that had been made when it began and when it ended.
struct Operation {
  std::string name;
  std::optional<std::string> content;
  size_t began = 0, ended = 0;
};

class YesToAll : public platform::ScriptedDialogs {
 public:
  platform::DialogResult MessageBox(const std::string& text, const std::string&, platform::MessageKind,
                                    platform::MessageButtons buttons) override {
    asked.push_back(text);
    if (asked.size() > 10) throw std::runtime_error("the questions do not end");
    return buttons == platform::MessageButtons::OK ? platform::DialogResult::OK : platform::DialogResult::Yes;
  }
  std::optional<std::string> OpenFile(const platform::FileDialogOptions&) override { return std::nullopt; }
  std::vector<std::string> asked;
};

struct Figures {
  int states = 0, torn = 0, refused = 0, committed = 0;
  int lostSaid = 0, lostUnsaid = 0, neitherSaid = 0, neitherUnsaid = 0, neitherUnsaidUntorn = 0;
  int newGarbageUnsaid = 0;
};

class PowerCutTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    StoreServices().Rebuilder = &engine_;
  }
  EngineRebuilder engine_;
};

TEST_F(PowerCutTest, EveryCommittedRecipeComesBackAsAVersionOrTheLossIsSaid) {
  const char* asked = std::getenv("BRIMVALE_POWER_CUT_STATES");
  const int states = asked ? std::atoi(asked) : 40;
  constexpr int kSessions = 4, kRecipes = 40, kOperations = 30;
  std::mt19937 random(20261214);
  Figures f;
  for (int session = 0; session < kSessions; ++session) {
    // The book as the last clean close left it.
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
    std::map<std::string, std::string> current;  // name -> content
    std::vector<TRecipeRec> list;
    for (int i = 0; i < kRecipes; ++i) {
      const std::string name = "Recipe " + std::to_string(session) + "-" + std::to_string(i);
      list.push_back(Version(name, 0, random));
      current[name] = Content(list.back());
    }
    MakeCookbook(Data("BOOK.RWZ"), list);
    CookbookPath = "BOOK.RWZ";
    const std::map<std::string, std::vector<uint8_t>> base = {
        {"BOOK.RWZ", ReadWholeFile(Data("BOOK.RWZ"))}, {"BOOK.IX", ReadWholeFile(Data("BOOK.IX"))}};
    const std::map<std::string, std::string> atStart = current;

    // The session, recorded.
    RecordingOsFiles recording;
    IsamSetOsFileApi(&recording);
    ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
    std::vector<Operation> operations;
    int added = 0;
    for (int n = 0; n < kOperations; ++n) {
      const int pick = int(random() % 100);
      Operation op;
      op.began = recording.events.size();
      std::vector<KeyedRecipe> all = ReadByFirstKey(CookbookFileBlock);
      if (pick < 15 || all.empty()) {
        op.name = "New " + std::to_string(session) + "-" + std::to_string(added++);
        CurRecipe = Version(op.name, 1, random);
        int32_t ref = 0;
        ASSERT_TRUE(InsertRecipe(ref));
        op.content = Content(CurRecipe);
      } else {
        const KeyedRecipe& k = all[random() % all.size()];
        ASSERT_TRUE(k.Read);
        op.name = k.Recipe.RecipeName.str();
        if (pick < 30) {
          CurRecipe = k.Recipe;
          ASSERT_TRUE(RemoveRecipe(k.Ref));
        } else {
          TRecipeRec changed = Version(op.name, n + 2, random);
          changed.Category = k.Recipe.Category;
          changed.MainIng = k.Recipe.MainIng;
          ASSERT_TRUE(UpdateRecipe(changed, k.Recipe, k.Ref));
          op.content = Content(changed);
        }
      }
      op.ended = recording.events.size();
      operations.push_back(op);
    }
    CloseCookbook();
    IsamSetOsFileApi(nullptr);
    ASSERT_FALSE(recording.renamedOrDeleted);
    const std::vector<FileEvent> events = recording.events;

    // The states a cut leaves, each opened as the program opens a book.
    for (int s = 0; s < states / kSessions; ++s) {
      const size_t cut = 1 + random() % events.size();
      bool torn = false;
      const auto files = StateAfterCut(base, events, cut, random, torn);
      size_t lastDataSync = 0;
      for (size_t i = 0; i < cut; ++i)
        if (events[i].kind == FileEvent::Sync && events[i].file == "BOOK.RWZ") lastDataSync = i + 1;
      // Committed: what the operations finished by the last sync of the data file left.
      std::map<std::string, std::string> committed = atStart;
      std::map<std::string, std::set<std::string>> versions;  // also "" for gone
      for (const auto& [name, content] : atStart) versions[name].insert(content);
      for (const Operation& op : operations) {
        if (op.began >= cut) break;
        if (op.ended <= lastDataSync) {
          if (op.content) committed[op.name] = *op.content;
          else committed.erase(op.name);
        }
        versions[op.name].insert(op.content.value_or(""));
      }
      for (const auto& [name, content] : committed) versions[name].insert(content);

      for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
      for (const auto& [name, bytes] : files) WriteWholeFile(Data(name), bytes);
      ++f.states;
      f.torn += torn;
      YesToAll user;
      std::map<std::string, std::string> back;
      bool unreadable = false;
      if (OpenCookbook() == OpenOutcome::Opened) {
        for (const KeyedRecipe& k : ReadByFirstKey(CookbookFileBlock)) {
          if (!k.Read) unreadable = true;
          else back[k.Recipe.RecipeName.str()] = Content(k.Recipe);
        }
        CloseCookbook();
      } else {
        ++f.refused;
      }
      bool said = unreadable;
      for (const std::string& a : user.asked)
        said = said || a.find("could not be read") != std::string::npos || a.find("came back") != std::string::npos ||
               a.find("cut short") != std::string::npos;
      for (const auto& [name, content] : committed) {
        ++f.committed;
        const auto found = back.find(name);
        if (found == back.end()) {
          if (versions[name].count("")) continue;  // being deleted
          ++(said ? f.lostSaid : f.lostUnsaid);
        } else if (!versions[name].count(found->second)) {
          ++(said ? f.neitherSaid : f.neitherUnsaid);
          if (!said && !torn) ++f.neitherUnsaidUntorn;
        }
      }
      for (const auto& [name, content] : back)
        if (!committed.count(name) && !versions[name].count(content) && !said) ++f.newGarbageUnsaid;
    }
  }
  std::printf("power cuts: %d states (%d with the last write torn, %d refused), %d committed recipes met;\n"
              "  lost and said %d, lost unsaid %d; neither version and said %d, unsaid %d (%d with no write torn);\n"
              "  recipes added since the last sync back as garbage, unsaid: %d\n",
              f.states, f.torn, f.refused, f.committed, f.lostSaid, f.lostUnsaid, f.neitherSaid,
              f.neitherUnsaid, f.neitherUnsaidUntorn, f.newGarbageUnsaid);
  EXPECT_EQ(f.refused, 0);
  EXPECT_EQ(f.lostUnsaid, 0);
  EXPECT_EQ(f.neitherUnsaid, 0);
  EXPECT_EQ(f.newGarbageUnsaid, 0);
}

}  // namespace
}  // namespace storage::testing
