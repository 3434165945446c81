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

// What the program finds in the files a cut left: the recipes read back by name (their
// Content), and whether a loss or damage was said (the rebuild's report or a recipe
// that could not be read).
struct BackAfterCut {
  bool opened = false;
  bool said = false;
  std::map<std::string, std::string> back;
};

BackAfterCut OpenAsTheProgramDoes() {
  YesToAll user;
  BackAfterCut result;
  bool unreadable = false;
  if (OpenCookbook() == OpenOutcome::Opened) {
    result.opened = true;
    for (const KeyedRecipe& k : ReadByFirstKey(CookbookFileBlock)) {
      if (!k.Read) unreadable = true;
      else result.back[k.Recipe.RecipeName.str()] = Content(k.Recipe);
    }
    CloseCookbook();
  }
  result.said = unreadable;
  for (const std::string& a : user.asked)
    result.said = result.said || a.find("could not be read") != std::string::npos ||
                  a.find("came back") != std::string::npos || a.find("cut short") != std::string::npos;
  return result;
}

struct Figures {
  int states = 0, torn = 0, refused = 0, committed = 0;
  int asCommitted = 0, asLaterVersion = 0;  // committed recipes back whole
  int lostSaid = 0, lostUnsaid = 0, neitherSaid = 0, neitherUnsaid = 0, neitherUnsaidUntorn = 0;
  int newGarbageUnsaid = 0;
};

// What a session does: the shares (in percent) of adds and deletes among its operations
// (the rest rewrite a recipe), and the share of operations that rewrite every recipe in
// one batch, as the whole-cookbook commands do.
struct SessionMix {
  int adds = 15, deletes = 15, batchedRewrites = 0;
  int recipes = 40, operations = 30;
};

class PowerCutTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    StoreServices().Rebuilder = &engine_;
  }
  void RemoveAllFiles() {
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
  }
  // Sessions of `mix`, each recorded, then `states` cuts of them opened and judged.
  Figures Replay(int states, uint32_t seed, const SessionMix& mix);
  EngineRebuilder engine_;
};

// Every recipe of the book rewritten in one batch: an operation each, ended by the
// batch's end (its first sections are written only then).
void RewriteAllInOneBatch(int n, std::mt19937& random, std::vector<Operation>& operations,
                          const RecordingOsFiles& recording) {
  const size_t began = recording.events.size(), first = operations.size();
  BTBeginBatch(CookbookFileBlock);
  ASSERT_TRUE(IsamStatus.Ok);
  for (const KeyedRecipe& k : ReadByFirstKey(CookbookFileBlock)) {
    ASSERT_TRUE(k.Read);
    TRecipeRec changed = Version(k.Recipe.RecipeName.str(), n + 2, random);
    changed.Category = k.Recipe.Category;
    changed.MainIng = k.Recipe.MainIng;
    ASSERT_TRUE(UpdateRecipe(changed, k.Recipe, k.Ref));
    operations.push_back({k.Recipe.RecipeName.str(), Content(changed), began, 0});
  }
  BTEndBatch(CookbookFileBlock);
  ASSERT_TRUE(IsamStatus.Ok);
  for (size_t i = first; i < operations.size(); ++i) operations[i].ended = recording.events.size();
}

Figures PowerCutTest::Replay(int states, uint32_t seed, const SessionMix& mix) {
  constexpr int kSessions = 4;
  std::mt19937 random(seed);
  Figures f;
  for (int session = 0; session < kSessions; ++session) {
    // The book as the last clean close left it.
    RemoveAllFiles();
    std::map<std::string, std::string> current;  // name -> content
    std::vector<TRecipeRec> list;
    for (int i = 0; i < mix.recipes; ++i) {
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
    EXPECT_EQ(OpenCookbook(), OpenOutcome::Opened);
    std::vector<Operation> operations;
    int added = 0;
    for (int n = 0; n < mix.operations && !::testing::Test::HasFailure(); ++n) {
      const int pick = int(random() % 100);
      if (pick < mix.batchedRewrites) {
        RewriteAllInOneBatch(n, random, operations, recording);
        continue;
      }
      Operation op;
      op.began = recording.events.size();
      std::vector<KeyedRecipe> all = ReadByFirstKey(CookbookFileBlock);
      if (pick < mix.batchedRewrites + mix.adds || all.empty()) {
        op.name = "New " + std::to_string(session) + "-" + std::to_string(added++);
        CurRecipe = Version(op.name, 1, random);
        int32_t ref = 0;
        EXPECT_TRUE(InsertRecipe(ref));
        op.content = Content(CurRecipe);
      } else {
        const KeyedRecipe& k = all[random() % all.size()];
        EXPECT_TRUE(k.Read);
        op.name = k.Recipe.RecipeName.str();
        if (pick < mix.batchedRewrites + mix.adds + mix.deletes) {
          CurRecipe = k.Recipe;
          EXPECT_TRUE(RemoveRecipe(k.Ref));
        } else {
          TRecipeRec changed = Version(op.name, n + 2, random);
          changed.Category = k.Recipe.Category;
          changed.MainIng = k.Recipe.MainIng;
          EXPECT_TRUE(UpdateRecipe(changed, k.Recipe, k.Ref));
          op.content = Content(changed);
        }
      }
      op.ended = recording.events.size();
      operations.push_back(op);
    }
    CloseCookbook();
    IsamSetOsFileApi(nullptr);
    EXPECT_FALSE(recording.renamedOrDeleted);
    if (::testing::Test::HasFailure()) return f;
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

      RemoveAllFiles();
      for (const auto& [name, bytes] : files) WriteWholeFile(Data(name), bytes);
      ++f.states;
      f.torn += torn;
      const BackAfterCut cutResult = OpenAsTheProgramDoes();
      if (!cutResult.opened) ++f.refused;
      const bool said = cutResult.said;
      const std::map<std::string, std::string>& back = cutResult.back;
      for (const auto& [name, content] : committed) {
        ++f.committed;
        const auto found = back.find(name);
        if (found == back.end()) {
          if (versions[name].count("")) continue;  // being deleted
          ++(said ? f.lostSaid : f.lostUnsaid);
        } else if (found->second == content) {
          ++f.asCommitted;
        } else if (versions[name].count(found->second)) {
          ++f.asLaterVersion;
        } else {
          ++(said ? f.neitherSaid : f.neitherUnsaid);
          if (!said && !torn) ++f.neitherUnsaidUntorn;
        }
      }
      for (const auto& [name, content] : back)
        if (!committed.count(name) && !versions[name].count(content) && !said) ++f.newGarbageUnsaid;
    }
  }
  std::printf("power cuts: %d states (%d with the last write torn, %d refused), %d committed recipes met:\n"
              "  back as at the last sync %d, as a later version %d; lost and said %d, lost unsaid %d;\n"
              "  neither version and said %d, unsaid %d (%d with no write torn);\n"
              "  recipes added since the last sync back as garbage, unsaid: %d\n",
              f.states, f.torn, f.refused, f.committed, f.asCommitted, f.asLaterVersion, f.lostSaid,
              f.lostUnsaid, f.neitherSaid, f.neitherUnsaid, f.neitherUnsaidUntorn, f.newGarbageUnsaid);
  return f;
}

void ExpectEveryLossSaid(const Figures& f) {
  EXPECT_EQ(f.refused, 0);
  EXPECT_EQ(f.lostUnsaid, 0);
  EXPECT_EQ(f.neitherUnsaid, 0);
  EXPECT_EQ(f.newGarbageUnsaid, 0);
}

int StatesAsked(int fallback) {
  const char* asked = std::getenv("BRIMVALE_POWER_CUT_STATES");
  return asked ? std::atoi(asked) : fallback;
}

TEST_F(PowerCutTest, EveryCommittedRecipeComesBackAsAVersionOrTheLossIsSaid) {
  ExpectEveryLossSaid(Replay(StatesAsked(40), 20261214, SessionMix{}));
}

// Sessions rich in deletes and rewrites followed by adds (which take the slots these
// freed), and whole-book rewrites in batches of more than one sync.
TEST_F(PowerCutTest, AddsIntoFreedSlotsAndBatchedRewritesKeepEveryLossSaid) {
  SessionMix mix;
  mix.adds = 35;
  mix.deletes = 25;
  mix.batchedRewrites = 4;
  mix.recipes = kIsamBatchRecords + 16;
  ExpectEveryLossSaid(Replay(StatesAsked(40), 20261215, mix));
}

// The continuations of a data file's record, read from its bytes (slots of `slot` bytes).
std::vector<int32_t> ContinuationsOf(const std::vector<uint8_t>& data, int32_t ref, uint32_t slot) {
  std::vector<int32_t> chain;
  int32_t link = ref;
  for (;;) {
    const uint8_t* s = data.data() + size_t(link) * slot;
    std::memcpy(&link, s + slot - 4, sizeof link);
    if (link == 0) return chain;
    chain.push_back(link);
  }
}

// The files as a cut leaves them when every write has reached the disk except those into
// the data file's `slots` after its last sync (a disk writes its cache back in any order).
std::map<std::string, std::vector<uint8_t>> StateWithSlotsUnwritten(
    const std::map<std::string, std::vector<uint8_t>>& base, const std::vector<FileEvent>& events,
    const std::string& dataFile, const std::vector<int32_t>& slots, uint32_t slotSize) {
  std::map<std::string, std::vector<uint8_t>> all = base, synced = base;
  size_t lastSync = 0;
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].kind == FileEvent::Sync && events[i].file == dataFile) lastSync = i;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == FileEvent::Sync) continue;
    Apply(all[events[i].file], events[i], 0, events[i].bytes.size());
    if (events[i].file == dataFile && i < lastSync) Apply(synced[dataFile], events[i], 0, events[i].bytes.size());
  }
  std::vector<uint8_t>& data = all[dataFile];
  for (const int32_t slot : slots) {
    const size_t at = size_t(slot) * slotSize;
    for (size_t b = at; b < at + slotSize && b < data.size(); ++b) data[b] = b < synced[dataFile].size() ? synced[dataFile][b] : 0;
  }
  return all;
}

// A recipe added after a sync that freed the continuations of another recipe's old version
// takes those slots. A cut that keeps the add's first section but none of its writes into
// those slots must not give it back made of the old text they held: it is lost, and said.
TEST_F(PowerCutTest, AnAddCutShortNeverComesBackAsAnotherRecipesText) {
  const auto recipe = [](const std::string& name, char letter) {
    return MakeRecipe(name, "Cat", "Main", 3, "Note", name + ": " + std::string(2500, letter));
  };
  MakeCookbook(Data("BOOK.RWZ"), {recipe("Recipe A", 'a'), recipe("Recipe B", 'b')});
  CookbookPath = "BOOK.RWZ";
  const std::map<std::string, std::vector<uint8_t>> base = {
      {"BOOK.RWZ", ReadWholeFile(Data("BOOK.RWZ"))}, {"BOOK.IX", ReadWholeFile(Data("BOOK.IX"))}};

  RecordingOsFiles recording;
  IsamSetOsFileApi(&recording);
  ASSERT_EQ(OpenCookbook(), OpenOutcome::Opened);
  const std::vector<KeyedRecipe> stored = ReadByFirstKey(CookbookFileBlock);
  ASSERT_EQ(stored.size(), 2u);
  const std::vector<int32_t> oldSlotsOfA =
      ContinuationsOf(base.at("BOOK.RWZ"), stored[0].Ref, uint32_t(kCookbookRecordLength));
  ASSERT_EQ(oldSlotsOfA.size(), 2u);
  // A rewritten (its old continuations wait), B rewritten (its sync frees them), then the
  // add of a recipe as long as A was, which takes them.
  TRecipeRec a2 = recipe("Recipe A", 'c'), b2 = recipe("Recipe B", 'd');
  ASSERT_TRUE(UpdateRecipe(a2, stored[0].Recipe, stored[0].Ref));
  ASSERT_TRUE(UpdateRecipe(b2, stored[1].Recipe, stored[1].Ref));
  CurRecipe = recipe("Recipe Y", 'y');
  int32_t ref = 0;
  ASSERT_TRUE(InsertRecipe(ref));
  const std::string added = Content(CurRecipe);
  IsamSetOsFileApi(nullptr);
  CloseCookbook();  // the cut came before this close

  RemoveAllFiles();
  for (const auto& [name, bytes] :
       StateWithSlotsUnwritten(base, recording.events, "BOOK.RWZ", oldSlotsOfA, uint32_t(kCookbookRecordLength)))
    WriteWholeFile(Data(name), bytes);
  const BackAfterCut found = OpenAsTheProgramDoes();
  ASSERT_TRUE(found.opened);
  EXPECT_EQ(found.back.count("Recipe A"), 1u);
  EXPECT_EQ(found.back.count("Recipe B"), 1u);
  const auto y = found.back.find("Recipe Y");
  if (y != found.back.end() && y->second != added) {
    EXPECT_NE(y->second.find(std::string(100, 'a')), std::string::npos) << "garbage of another kind";
    ADD_FAILURE() << "the add came back made of recipe A's old directions";
  }
  if (y == found.back.end() || y->second != added) {
    EXPECT_TRUE(found.said) << "the loss of the add is not said";
  }
}

}  // namespace
}  // namespace storage::testing
