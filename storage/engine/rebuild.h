// Rebuilding a closed fileblock: a data pass that copies every live record into a fresh
// data file (converting it on the way), and an index pass that builds a new index file
// from the data file through the caller's key builder.
//
// Files beside the fileblock (names from the data part of the fileblock name):
//   name.SAV   the old data file, moved aside while the data pass runs; deleted after
//              success, moved back after a failure. A ".SAV" with no data file beside
//              it (an interrupted data pass) is taken as the source of the next run, and
//              so is one beside the unfinished new data file of a pass of the same
//              lengths that died (shorter than a header, or a header in state 1 naming
//              no keys and the new length, while the ".SAV" header names keys
//              and the old length): that file is deleted first. A ".SAV" together with
//              any other data file stops the data pass with 10465.
//   name.DMG   the old data file, kept after a data pass that left unreadable records out
//              or read a file that ends before its header's highest slot; also another
//              program's file found at the index's place by the index pass.
//   name.LOS   the loss report of a rebuild whose index pass has not finished (below).
//   name.MSG   the rebuild log, created on its first line (CR LF lines, 1252 text):
//                Key:<key> KeyNr: k Ref: r not added
//                Data record deleted - Dump follows      (only when the record is removed)
//                <the record's bytes as they are>
//                <empty line>
//   <data stem>_REBUILD.RWZ / <index stem>_REBUILD.IX   the index pass's scratch
//              fileblock: the new index is built under the scratch name and renamed into
//              place only after the fileblock closed cleanly. When files of that name
//              exist already, a number follows "_REBUILD" (the first one free). A pass
//              that is killed leaves them behind; IsRebuildScratchIndex tells the index's
//              name, and whoever lists the folder removes those no process holds.
//
// Safety: a rebuild that fails, is stopped or is killed after it changed anything never
// leaves files that the next open accepts as clean, and never loses what it reads from:
//   - the data pass checks the old file's record length before it moves anything (a
//     refusal leaves every file as it was); it creates its new data file "in use" (state
//     1, flushed before the first record) and closes it clean only when the old file had
//     no keys (else the index pass, which must follow, makes it clean); a failed data
//     pass deletes the new file and puts the old data file back beside its old index;
//   - a pass killed at any point leaves the ".SAV" file beside a keyless new file "in
//     use" (the next data pass starts again from the ".SAV" file), or the new data file
//     alone "in use", which the next rebuild reads;
//   - the index pass removes the old index before it starts and renames the new one
//     into place only after success; after a failure the data file is left in state 1.
//
// Both passes report through `IsamStatus`. `RebuildProgress`, when set, is called after
// each record; a failure status it leaves (Ok = 0) stops the rebuild. An exception thrown
// by one of the caller's procedures stops the rebuild too: it is cleaned up as a failure
// and the exception goes on to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "storage/engine/isam.h"

namespace storage {

// (key number: 0 in the data pass; records read so far in this pass; records written
// so far (data pass) or keys added so far in this key's pass; the record's length;
// the record).
using RebuildProgressProc = std::function<void(int keyNr, int32_t recordsRead, int32_t recordsDone,
                                               uint16_t length, const void* record)>;
extern RebuildProgressProc RebuildProgress;

// Builds the new record from the old one. `length` comes in as the old record's length
// and goes out as the new one's (at most `capacity`, the room of `newRecord`); false
// drops the record.
using RebuildConverter = std::function<bool(const uint8_t* oldRecord, uint8_t* newRecord,
                                            uint16_t& length, uint32_t capacity)>;
// Keeps a record exactly when its first four bytes are 0, unchanged.
bool RebuildDefaultConvert(const uint8_t* oldRecord, uint8_t* newRecord, uint16_t& length,
                           uint32_t capacity);

// The key number `keyNr` of a record of `length` bytes.
using RebuildKeyBuilder =
    std::function<std::string(const uint8_t* record, uint16_t length, int keyNr)>;

// True when the caller can use the record read (`length` bytes); a record it refuses
// counts as unreadable.
using RebuildRecordCheck = std::function<bool(const uint8_t* record, uint16_t length)>;

// Copies every live record of the closed fileblock `name` into a new data file of
// record (section) length `newLength`, reading the old one with `oldLength`.
// `hookProcedure` (may be null) sees each record read (mode 1) and each record about to
// be written (mode 0). For variable-length records the converted record has room for
// the old record's length + `sizeAdjust` bytes, or -`sizeAdjust` when that is negative.
// Records come out renumbered densely from 1 in their old order.
//
// A damaged file is rebuilt from what can be read: a variable record whose chain is
// broken or too long, a slot that is neither a record, a continuation nor a free slot,
// and a record that `readable` (when given) refuses are left out and counted (a
// continuation that lost its marker is counted with the record it belongs to; behind an
// old index that lists every record read, a slot it does not list is left out but not
// counted: it held no record, only what damage wrote over it). A slot the
// old index lists whose first four bytes differ from zero in one bit is read as a record
// when it reads whole with them taken as zeros; otherwise it
// counts as freed since the index was written when it holds what the engine leaves in a
// freed slot (the link, then zeros) or a continuation's marker, and as left out when not.
// When any was left out, the old data file is kept as "<name>.DMG" (the first free of
// "<name>_1.DMG", "<name>_2.DMG", ... when that exists) in place of being deleted; so it
// is when the file ends before the highest slot its header names (records past the end
// are lost without a trace to count), and when its first slot is no header the engine
// writes (BTIsDataHeader): then none of its numbers is taken as a count. A slot past that highest slot that the old index
// does not list was never a record (zeros or junk that a crash or a tool left): it is
// not counted. The old index's pages are walked before the pass (BTListedReferences): a
// record it lists past the file's end makes the file short too, however stale the header.
void RebuildDataFile(const std::string& name, int32_t newLength, int32_t oldLength,
                     void* hookArgument, IsamRecordHook hookProcedure,
                     const RebuildConverter& convert, int32_t sizeAdjust, bool variable,
                     const RebuildRecordCheck& readable = {});
// After a data pass that succeeded: the records it left out as unreadable, the records it
// wrote, and the name the old data file was kept under ("" when it was not kept).
int32_t RebuildUnreadableRecords();
int32_t RebuildRecordsWritten();
std::string RebuildKeptFile();
// After a data pass that succeeded: the records the old index listed (its pages walked,
// less the slots the data file shows freed since: records deleted by a session that
// died before it wrote the index; -1 when it had none that could be walked), and for a file cut short whose index could
// not tell, an estimate of the records that stood past the end (0 otherwise).
int32_t RebuildListedRecords();
int32_t RebuildRecordsPastTheEnd();

// What a rebuild lost of a book: the records the old index listed (-1 when unknown), the
// records left out as unreadable, an estimate of those past the end of a file cut short,
// the name the old data file was kept under ("" when it was not), and the highest slot of
// the data file the pass made (which a later run over it recognises it by).
struct RebuildReport {
  int32_t Listed = -1;
  int32_t Unreadable = 0;
  int32_t PastTheEnd = 0;
  std::string KeptFile;
  int32_t Slots = -1;
};
// The report of a rebuild whose index pass has not finished ("<data part>.LOS" beside the
// book; see rebuild_report.cpp): the data pass saves it (flushed) before the old data file
// goes, the index pass forgets it once the new index stands. A data pass that cannot
// list the old index (it went with the killed run) and reads the file that run made (as
// many slots) takes the counts over from it. The
// caller of a rebuild forgets a report that a run killed after its index pass left.
bool RebuildSavePendingReport(const std::string& name, const RebuildReport& report);
std::optional<RebuildReport> RebuildPendingReport(const std::string& name);
void RebuildForgetPendingReport(const std::string& name);

// How many variable records of section length `sectionLength` start in the first few
// thousand slots of the data file `dataFile` (any name, a ".SAV" file too) and read as
// whole chains that `readable` (when given) accepts: what a data pass would bring back of
// them when reading the file with that length. -1 when the file cannot be read. Leaves a
// clear status.
int32_t RebuildCountRecords(const std::string& dataFile, int32_t sectionLength,
                            const RebuildRecordCheck& readable);

// Builds a new index file of `keyCount` keys (`keyTable` as for BTCreateFileBlock) over
// the closed fileblock `name`. An entry that cannot be added (its key already stands in
// an index without duplicates) is logged; with `deleteUnkeyable` its record is removed
// and dumped into the log. `logWritten` becomes true when the log was written.
void RebuildIndexFile(const std::string& name, int keyCount, const IsamKeyDescrArr& keyTable,
                      void* hookArgument, IsamRecordHook hookProcedure, bool& logWritten,
                      bool deleteUnkeyable, const RebuildKeyBuilder& keyBuilder, bool variable);
// After an index pass: the name another program's file that stood at the index's place
// (no key header where one belongs, and not only zeros) was kept under, as "<index
// part>.DMG" or the first free "<index part>_<n>.DMG"; "" when the pass found the book's
// own index, a damaged one or none (those are replaced).
std::string RebuildKeptIndexFile();

// True when `fileName` (a name without folder, in any letter case) is the name of a
// scratch index an index pass over the index part `part` may make: "<stem>_REBUILD.IX",
// or with a number after "_REBUILD". Only the name is tested: a file of that name with a
// data file of its own name beside it is a fileblock, not a pass's scratch.
bool IsRebuildScratchIndex(const std::string& part, const std::string& fileName);

}  // namespace storage
