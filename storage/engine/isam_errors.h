// The engine's error codes, as IsamStatus.Error carries them. The numbers are part of the
// engine's interface (callers test them and the program shows them), so they never change.
// IsamErrorClass (isam.cpp) sorts them into the classes the callers act on.
#pragma once

#include <cstdint>

namespace storage {

enum IsamError : int32_t {
  // Operating-system failures mapped to their own codes.
  kIsamPathNotFound = 9900,      // create, open, delete, rename
  kIsamTooManyOpenFiles = 9901,  // create, open
  kIsamFileNotFound = 9903,      // open, delete, rename
  kIsamInvalidHandle = 9904,     // close, seek, size, read, write, flush
  kIsamInvalidAccess = 9908,     // open

  kIsamNoPageBuffers = 10000,  // fewer than 8 page buffers could be allocated
  // Journal mode: a failed change whose undo failed too (class 3).
  kIsamAddRecordNotUndone = 10001,
  kIsamDeleteRecordNotUndone = 10002,
  kIsamAddKeyNotUndone = 10003,
  kIsamDeleteKeyNotUndone = 10004,
  kIsamEmptyIndexNotUndone = 10005,
  // Open: the data file was not closed cleanly, or the index file cannot be opened.
  kIsamFileBlockDefective = 10010,
  kIsamRecordTooShort = 10020,        // create: record length below 21
  kIsamSectionBufferMissing = 10040,  // variable-length record buffer missing or too small
  kIsamTooManyKeys = 10050,           // create: more than 100 keys
  kIsamKeyLengthOutOfRange = 10055,   // create: a key length outside 1..100
  kIsamHeaderTooManyKeys = 10060,     // open: the data header names more than 100 keys
  kIsamReadOnly = 10065,              // a writing call on a fileblock opened read-only
  kIsamShortRead = 10070,             // a read returned fewer bytes than asked
  kIsamShortWrite = 10075,            // a write wrote fewer bytes, or a copy failed
  kIsamNotOpen = 10080,               // close: not in the list of open fileblocks
  kIsamPageSizeNotWhole = 10120,      // open: a page size that fits no whole key length
  kIsamStoredKeyLengthBad = 10121,    // open: a stored key length outside 1..100
  kIsamTooManyItemsPerPage = 10122,   // open: more than 62 items per page
  kIsamKeyTooLong = 10125,            // add key: longer than the index's key length
  kIsamHeaderSlot = 10130,            // put: reference 0, the header slot
  kIsamReferenceOutOfRange = 10135,   // reference not in 1..highest slot
  kIsamOsFailure = 10140,             // any other OS failure
  kIsamCloseFailed = 10160,           // closing the data or index file failed
  kIsamKeyNumberOutOfRange = 10164,   // key number 0 or above the number of keys
  kIsamFreeChainBroken = 10170,       // a file's free-slot chain is broken
  kIsamJournalReplayFailed = 10180,
  // Not found (class 1: 10200-10299).
  kIsamKeyNotFound = 10200,           // find: no equal key (and reference)
  kIsamNoKeyAtOrAfter = 10210,        // search: no key at or after the given one
  kIsamDataFileInconsistent = 10215,  // index pass: the data file's size or header
  kIsamKeyEntryMissing = 10220,       // delete key: no entry with that key and reference
  kIsamKeyEntryExists = 10230,        // add key: the entry is there already
  kIsamPastLastKey = 10250,           // next key: already at the last key
  kIsamBeforeFirstKey = 10260,        // previous key: already at the first key
  kIsamNoEqualKey = 10270,            // locate with step 0 found no equal key
  kIsamNoUsedRecord = 10275,          // record scan: no used record that way
  kIsamScaleOfEmptyIndex = 10280,     // scale to key: the index is empty
  kIsamPositionInEmptyIndex = 10285,  // key to scale: the index is empty
  kIsamScanReadFailed = 10390,        // record scan: an OS failure while reading
  kIsamReadOnlyOsFailure = 10397,     // an OS failure on a fileblock opened read-only
  // Rebuild.
  kIsamMoveAsideFailed = 10399,     // renaming the data file aside: unmapped OS error
  kIsamCannotSetAside = 10410,      // the data file can neither be moved nor copied
  kIsamNoSectionBuffer = 10411,     // the section buffer cannot be allocated
  kIsamRecordTooLong = 10412,       // above 65,535 (fixed) or 65,520 (variable)
  kIsamChainBroken = 10415,         // a variable record's chain is broken or too long
  kIsamScaleBelowPosition = 10420,  // scale 0, or a position above the scale
  kIsamScaleZero = 10425,           // scale 0
  kIsamJournalOnReadOnly = 10430,   // a journal to replay on a read-only fileblock
  kIsamJournalMissing = 10440,      // the open mode needs a journal file
  kIsamNotAFileBlock = 10445,
  kIsamAlreadyInitialised = 10450,
  kIsamTooFewPageBuffers = 10451,  // IsamInit with fewer than 8 page buffers
  kIsamNotInitialised = 10455,
  kIsamSetAsideExists = 10465,  // both the "SAV" file and the data file exist
};

// The class ranges: not found (class 1) and a change left undone (class 3).
inline constexpr int32_t kIsamNotFoundFirst = 10200, kIsamNotFoundLast = 10299;
inline constexpr int32_t kIsamNotUndoneFirst = 10001, kIsamNotUndoneLast = 10009;
inline bool IsamNotFoundCode(int32_t e) {
  return e >= kIsamNotFoundFirst && e <= kIsamNotFoundLast;
}

// Codes of the multi-user layer, which this engine does not have: never produced here,
// they keep their place in the open rules and in the lock class for callers that test
// them.
inline constexpr int32_t kIsamNetOpenRefused = 10110;
inline constexpr int32_t kIsamNetLockCodes[] = {10306, 10330, 10332, 10335, 10355, 10360};

}  // namespace storage
