// Helpers of the rebuild tests: a cookbook-like fileblock (variable records, four keys of
// 62 characters with duplicates, keys taken from "^"-separated fields), a small fixed-record
// fileblock, and readers that list what a closed fileblock holds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/engine/isam.h"
#include "storage/engine/rebuild.h"
#include "tests/storage/engine/test_support.h"

namespace storage::testing {

inline constexpr int kBookSection = 1024;
inline constexpr int kBookKeys = 4;
inline constexpr int kBookKeyLength = 62;

// A record of the cookbook: four zero bytes, then name^category^ingredient^source^text.
inline std::string BookRecord(int id, int textLength) {
  static const char* const kCategories[] = {"Bread", "Soup", "Cake", "Sauce"};
  std::string r(4, '\0');
  r += "Recipe " + std::to_string(id) + "^" + kCategories[id % 4] + "^Flour " +
       std::to_string(id % 7) + "^Kitchen^";
  for (int i = 0; int(r.size()) < textLength; ++i) r += char('a' + (id + i) % 26);
  return r;
}

// Key k of a cookbook record: its field k, cut to 62 characters.
inline std::string BookKey(const uint8_t* record, uint16_t length, int keyNr) {
  if (length <= 4) return "";
  const std::string text(reinterpret_cast<const char*>(record) + 4, length - 4u);
  size_t start = 0;
  for (int k = 1; k < keyNr && start != std::string::npos; ++k) {
    start = text.find('^', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return "";
  return text.substr(start, std::min<size_t>(text.find('^', start) - start, kBookKeyLength));
}

inline std::string BookKeyOf(const std::string& record, int keyNr) {
  return BookKey(reinterpret_cast<const uint8_t*>(record.data()), uint16_t(record.size()), keyNr);
}

// Adds a record with its keys to an open cookbook.
inline int32_t AddBookRecord(IsamFileBlockPtr fb, const std::string& record) {
  int32_t ref = 0;
  BTAddVariableRec(fb, ref, record.data(), uint16_t(record.size()));
  if (!IsamStatus.Ok) return 0;
  for (int k = 1; k <= kBookKeys; ++k) {
    BTAddKey(fb, k, ref, BookKeyOf(record, k));
    if (!IsamStatus.Ok) return 0;
  }
  return ref;
}

inline bool DeleteBookRecord(IsamFileBlockPtr fb, int32_t ref, const std::string& record) {
  for (int k = 1; k <= kBookKeys; ++k) {
    BTDeleteKey(fb, k, ref, BookKeyOf(record, k));
    if (!IsamStatus.Ok) return false;
  }
  BTDeleteVariableRec(fb, ref);
  return IsamStatus.Ok;
}

inline IsamKeyDescrArr BookKeyTable() { return Keys(kBookKeys, kBookKeyLength, true); }


// Every record of a closed fileblock, in slot order (variable or fixed).
inline std::vector<std::string> RecordsOf(const std::string& name, bool variable) {
  std::vector<std::string> out;
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, name, false, false, false, true);
  if (!IsamStatus.Ok) {
    ADD_FAILURE() << "open failed with " << IsamStatus.Error;
    return out;
  }
  if (variable) BTSetVariableRecBuffer(fb);
  std::vector<uint8_t> buffer(65535);
  int32_t ref = 0;
  for (BTNextUsedRec(fb, ref); IsamStatus.Ok; BTNextUsedRec(fb, ref)) {
    uint16_t length = 0;
    if (variable) {
      BTGetVariableRec(fb, ref, buffer.data(), uint32_t(buffer.size()), length);
    } else {
      BTGetRec(fb, ref, buffer.data());
      length = uint16_t(BTRecordLength(fb));
    }
    EXPECT_EQ(IsamStatus.Ok, 1);
    out.emplace_back(reinterpret_cast<const char*>(buffer.data()), length);
  }
  BTCloseFileBlock(fb);
  return out;
}

// A closed cookbook `base` holding `count` records of assorted lengths; with
// `deleteEvery`, every such record (from the second on) is deleted again. Returns the
// records kept, in the order of their slots (a slot a delete gave up is taken again only
// after the next sync, so that order need not be the order they were added in).
inline std::vector<std::string> MakeBook(const std::string& base, int count, int deleteEvery = 0) {
  BTCreateFileBlock(base, kBookSection, kBookKeys, BookKeyTable());
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, base, false, false, false, true);
  BTSetVariableRecBuffer(fb);
  std::vector<std::string> kept;
  for (int i = 0; i < count; ++i) {
    const std::string r = BookRecord(i, 20 + (i * 977) % 3500);
    const int32_t ref = AddBookRecord(fb, r);
    EXPECT_NE(ref, 0);
    if (deleteEvery && i % deleteEvery == 1)
      EXPECT_TRUE(DeleteBookRecord(fb, ref, r));
    else
      kept.push_back(r);
  }
  BTCloseFileBlock(fb);
  EXPECT_EQ(IsamStatus.Ok, 1);
  std::vector<std::string> stored = RecordsOf(base, true), added = kept;
  std::sort(added.begin(), added.end());
  std::vector<std::string> sorted = stored;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_TRUE(sorted == added) << "the book holds every record kept";
  return stored;
}

// The status of an attempt to open (and at once close) a fileblock.
inline int32_t OpenError(const std::string& name) {
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, name, false, false, false, true);
  const int32_t error = IsamStatus.Error;
  if (IsamStatus.Ok) BTCloseFileBlock(fb);
  return error;
}

// Runs both passes as the cookbook store does.
inline bool RebuildBook(const std::string& name, bool* logWritten = nullptr) {
  RebuildDataFile(name, kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  if (!IsamStatus.Ok) return false;
  bool written = false;
  RebuildIndexFile(name, kBookKeys, BookKeyTable(), nullptr, nullptr, written, true, BookKey, true);
  if (logWritten) *logWritten = written;
  return IsamStatus.Ok;
}

// Every index of a closed fileblock is sound and lists exactly (key of record, ref).
inline void ExpectIndexesMatch(const std::string& base, bool variable, int keys,
                               const RebuildKeyBuilder& keyOf) {
  ASSERT_EQ(CheckDataFile(base + ".RWZ"), "");
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, base, false, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  if (variable) BTSetVariableRecBuffer(fb);
  std::vector<std::vector<IndexEntry>> expected(size_t(keys) + 1);
  std::vector<uint8_t> buffer(65535);
  int32_t ref = 0;
  for (BTNextUsedRec(fb, ref); IsamStatus.Ok; BTNextUsedRec(fb, ref)) {
    uint16_t length = uint16_t(BTRecordLength(fb));
    if (variable)
      BTGetVariableRec(fb, ref, buffer.data(), uint32_t(buffer.size()), length);
    else
      BTGetRec(fb, ref, buffer.data());
    for (int k = 1; k <= keys; ++k) expected[size_t(k)].push_back({keyOf(buffer.data(), length, k), ref});
  }
  BTCloseFileBlock(fb);
  for (int k = 1; k <= keys; ++k) {
    std::vector<IndexEntry> entries;
    ASSERT_EQ(CheckIndex(base + ".RWZ", base + ".IX", k, &entries), "") << "key " << k;
    std::sort(expected[size_t(k)].begin(), expected[size_t(k)].end());
    EXPECT_EQ(entries, expected[size_t(k)]) << "key " << k;
  }
}

inline bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace storage::testing
