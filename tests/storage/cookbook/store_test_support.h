// Helpers of the cookbook store tests: a scratch data folder with the engine started,
// scripted dialogs and a fixed clock; stand-ins for the zip kit, the rebuild and the
// progress window; a reader of raw data files; and the store's invariant check. The
// scratch folder, the failing OS layer and the whole-file helpers are the engine tests'.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/dialogs.h"
#include "storage/cookbook/cookbook_services.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"
#include "storage/engine/osfiles.h"
#include "tests/storage/engine/test_support.h"

namespace storage::testing {

bool FileThere(const std::string& path);
// Sets a file's modification time to `secondsAgo` before now.
void AgeFile(const std::string& path, int secondsAgo);

// Live records of a closed or open data file, read without the engine: reference and
// bytes of every chain that starts with four zero bytes.
struct RawRecord {
  int32_t Ref;
  std::vector<uint8_t> Bytes;
};
std::vector<RawRecord> ReadRawRecords(const std::string& dataPath);

// Zip kit stand-in: archives are kept in memory; saving writes a marker file under the
// archive's name so that the files on disk tell which archives exist. A file that exists
// but was never saved through the kit reads as a damaged archive.
class MemoryZipKit : public CookbookZipKit {
 public:
  // An entry keeps its file's time, and extracting gives the file that time again.
  struct Entry {
    std::string Name;
    std::vector<uint8_t> Bytes;
    std::filesystem::file_time_type Time;
  };
  void SetBaseDirectory(const std::string& folder) override { base_ = folder; }
  void SetFileName(const std::string& archive) override;
  int Count() const override { return open_ ? int(current_.size()) : 0; }
  std::string EntryName(int index) const override { return current_.at(size_t(index)).Name; }
  void AddFiles(const std::string& name) override;
  void FreshenFiles(const std::string& name) override;
  void ExtractFiles(const std::string& name) override;
  void Save() override;
  bool MatchesWildcard(const std::string& name, const std::string& pattern) const override;
  void SetMeterVisible(bool visible) override { meterShown_ += visible ? 1 : 0; }

  // Puts an archive with these files (read from disk now) in place, as if saved.
  void MakeArchive(const std::string& archive, const std::vector<std::string>& files);
  const std::vector<Entry>* Archive(const std::string& archive) const;

  bool FailSave = false;
  bool FailExtract = false;
  // Freshening leaves the entry as it was without raising (a kit that only reports the
  // failed item through its event).
  bool FreshenFailsQuietly = false;
  int Saves = 0;
  int Extracts = 0;
  int meterShown_ = 0;

 private:
  Entry ReadFromBase(const std::string& name) const;
  std::map<std::string, std::vector<Entry>> archives_;  // by OS path
  std::vector<Entry> current_;
  std::string currentPath_;
  std::string base_;
  bool open_ = false;
};

// Rebuild stand-in: reads the live records of the data file without the engine and
// writes a fresh fileblock with them (converted in the data pass, keyed in the index
// pass). Records come out renumbered densely from 1.
class StandInRebuilder : public CookbookRebuilder {
 public:
  bool RebuildDataFile(const std::string& name, int32_t newLength, int32_t oldLength,
                       const RecordConverter& convert, int32_t sizeAdjust, bool variable,
                       const RebuildProgressHook& progress, const RecordCheck& readable = {}) override;
  bool RebuildIndexFile(const std::string& name, int keyCount, const IsamKeyDescrArr& keys,
                        bool& logWritten, bool deleteUnkeyable,
                        const RecordKeyBuilder& keyBuilder, bool variable,
                        const RebuildProgressHook& progress) override;
  int DataPasses = 0;
  int IndexPasses = 0;
  bool FailDataPass = false;

 private:
  bool Rewrite(const std::string& name, int32_t length, int keyCount, const IsamKeyDescrArr& keys,
               const std::vector<std::vector<uint8_t>>& records, const RecordKeyBuilder* keyBuilder,
               const RebuildProgressHook& progress, int keyNr);
};

class RecordingProgress : public RebuildProgressView {
 public:
  void Show(const std::string& caption, const std::string& title) override {
    shown.push_back(caption + "|" + title);
  }
  void SetLabels(const std::string& a, const std::string& b, const std::string& c) override {
    labels.push_back(a + "|" + b + "|" + c);
  }
  bool StopPressed() override { return ++polls > stopAfter; }
  void Hide() override { ++hidden; }
  std::vector<std::string> shown, labels;
  int hidden = 0;
  int polls = 0;
  int stopAfter = 1 << 30;
};

class RecordingHost : public CookbookHost {
 public:
  void ShowBookName(const std::string& path) override { bookNames.push_back(path); }
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  void SetBusyCursor(bool busy) override { busyDepth += busy ? 1 : -1; }
  std::vector<std::string> bookNames, statuses;
  int busyDepth = 0;
};

// The engine started in a scratch data folder ($BRIMVALE_HOME), the store's state reset,
// dialogs scripted (every expected dialog must have come at the end), a fixed clock, and
// the stand-ins installed.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The data folder as the program writes it (ends with '/').
  std::string Data(const std::string& name = "") const;

  ScratchDir dir_;
  std::unique_ptr<platform::ScriptedDialogs> dialogs_;
  platform::FakeClock clock_{155000, 43200};
  std::unique_ptr<platform::ScopedClock> clockScope_;
  MemoryZipKit zip_;
  StandInRebuilder rebuilder_;
  RecordingProgress progress_;
  RecordingHost host_;
};

// A recipe as the editor leaves it: trimmed fields, notes closed by a zero byte, and
// directions closed by Ctrl-Z.
TRecipeRec MakeRecipe(const std::string& name, const std::string& category,
                      const std::string& mainIng, int lines = 3,
                      const std::string& notes = "A note", const std::string& directions = "Mix.");

// Checks that every live record of the open fileblock carries exactly keys 1-3 built
// from it and that the indexes hold nothing else. "" when it holds, else what is wrong.
std::string CheckKeysMatchRecords(IsamFileBlockPtr fb);

// A recipe of an open cookbook in the order of key 1: its reference, and whether its
// record read and unpacked whole.
struct KeyedRecipe {
  int32_t Ref = 0;
  bool Read = false;
  TRecipeRec Recipe;
};
std::vector<KeyedRecipe> ReadByFirstKey(IsamFileBlockPtr fb);

// Creates a cookbook of `recipes` through the store's insert and closes it.
void MakeCookbook(const std::string& path, const std::vector<TRecipeRec>& recipes);

}  // namespace storage::testing
