// What the cookbook store needs around it, as small interfaces so the store runs without
// windows: the zip kit that packs a cookbook into its archive, the whole-file rebuild of
// the record engine, the rebuild progress window, and the main window's panels and cursor.
// The program installs the real components; tests install stand-ins.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "storage/engine/isam.h"

namespace storage {

// The archive component. Names are program names (1252). Failures raise exceptions
// (the zip library's errors), also for a single item that could not be added, freshened
// or extracted; the store catches std::exception around every call. Extracting gives a
// file the time its entry holds.
class CookbookZipKit {
 public:
  virtual ~CookbookZipKit() = default;
  // The folder entries are extracted into and added files are taken from.
  virtual void SetBaseDirectory(const std::string& folder) = 0;
  // Opens the archive of that name, or starts a new one with no entries.
  virtual void SetFileName(const std::string& archive) = 0;
  // Entries of the open archive (0 when none is open) and their stored names.
  virtual int Count() const = 0;
  virtual std::string EntryName(int index) const = 0;
  // Adds / replaces / extracts entries by file name (from / into the base folder).
  virtual void AddFiles(const std::string& name) = 0;
  virtual void FreshenFiles(const std::string& name) = 0;
  virtual void ExtractFiles(const std::string& name) = 0;
  // Writes the archive.
  virtual void Save() = 0;
  // The zip library's wildcard test of an entry name ("*.RWZ").
  virtual bool MatchesWildcard(const std::string& name, const std::string& pattern) const = 0;
  // Shows or hides the progress meter of packing.
  virtual void SetMeterVisible(bool visible) = 0;
};

// Converts one record of a data pass: `length` holds the bytes read of `oldRecord` and
// gets the new record's length; `newRecord` has room for `newCapacity` bytes. False
// drops the record.
using RecordConverter = std::function<bool(const uint8_t* oldRecord, uint8_t* newRecord,
                                           uint16_t& length, uint32_t newCapacity)>;
// Builds key `keyNr` of a record of `length` bytes.
using RecordKeyBuilder =
    std::function<std::string(const uint8_t* record, uint16_t length, int keyNr)>;
// Called after each record; false stops the rebuild.
using RebuildProgressHook = std::function<bool(int keyNr, int32_t read, int32_t written)>;

// True when a record read by a data pass can be used; a refused one counts as unreadable.
using RecordCheck = std::function<bool(const uint8_t* record, uint16_t length)>;

// The record engine's whole-file rebuild. Both leave IsamStatus and return its Ok flag.
class CookbookRebuilder {
 public:
  virtual ~CookbookRebuilder() = default;
  // An empty converter keeps live records unchanged. sizeAdjust as the engine takes it
  // (a negative value is the size of the conversion buffer). Records that cannot be read
  // (or that `readable` refuses) are left out; see UnreadableRecords.
  virtual bool RebuildDataFile(const std::string& name, int32_t newLength, int32_t oldLength,
                               const RecordConverter& convert, int32_t sizeAdjust,
                               bool variable, const RebuildProgressHook& progress,
                               const RecordCheck& readable = {}) = 0;
  // After a data pass that succeeded: the records left out, and the name the old data
  // file was kept under when there were any.
  virtual int32_t UnreadableRecords() const { return 0; }
  virtual std::string KeptFile() const { return ""; }
  // After a data pass that succeeded: the records it wrote (-1 when not known), the
  // records the old index listed (-1 when not known), and an estimate of the records
  // lost past the end of a file cut short that the index could not count (0: none).
  virtual int32_t RecordsWritten() const { return -1; }
  virtual int32_t ListedRecords() const { return -1; }
  virtual int32_t RecordsPastTheEnd() const { return 0; }
  virtual bool RebuildIndexFile(const std::string& name, int keyCount,
                                const IsamKeyDescrArr& keys, bool& logWritten,
                                bool deleteUnkeyable, const RecordKeyBuilder& keyBuilder,
                                bool variable, const RebuildProgressHook& progress) = 0;
  // After an index pass: the name another program's file found at the index's place was
  // kept under ("" when there was none).
  virtual std::string KeptIndexFile() const { return ""; }
};

// The "Rebuild Status" window.
class RebuildProgressView {
 public:
  virtual ~RebuildProgressView() = default;
  // Hides the meter, sets the caption and the title line, shows the window.
  virtual void Show(const std::string& caption, const std::string& title) = 0;
  virtual void SetLabels(const std::string& keyLine, const std::string& readLine,
                         const std::string& writtenLine) = 0;
  // Processes pending window messages; true when "Stop" was pressed.
  virtual bool StopPressed() = 0;
  // Shows the meter again and closes the window.
  virtual void Hide() = 0;
};

// The main window's parts the store writes to.
class CookbookHost {
 public:
  virtual ~CookbookHost() = default;
  virtual void ShowBookName(const std::string& /*path*/) {}
  virtual void SetStatus(const std::string& /*text*/) {}
  virtual void SetBusyCursor(bool /*busy*/) {}
};

struct CookbookServices {
  CookbookZipKit* Zip = nullptr;
  CookbookRebuilder* Rebuilder = nullptr;
  RebuildProgressView* Progress = nullptr;
  CookbookHost* Host = nullptr;
};

// The services in use (each may be null: no zip kit means no archives, no progress view
// means no window, no host means nothing is shown).
CookbookServices& StoreServices();

}  // namespace storage
