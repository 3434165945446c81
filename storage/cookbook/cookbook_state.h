// The open cookbook's program-wide state, kept in one place: the fileblock, the key the
// browser shows, the marks, the change and zip flags, the names and the zip settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "storage/engine/isam.h"

namespace storage {

inline constexpr int kCookbookKeyCount = 4;
inline constexpr int kCookbookKeyLength = 62;
inline constexpr int32_t kCookbookRecordLength = 1024;
inline constexpr int kMaxMarks = 500;
inline constexpr const char* kDefaultThirdKeyHeading = "Main Ing";

extern IsamFileBlockPtr CookbookFileBlock;
extern int16_t SortKeyNr;                           // 1..4, the key the browser shows
extern std::array<int32_t, kMaxMarks> MarkTable;    // record references, 0 = free entry
extern int MarkCount;
extern bool BookChanged;       // an insert, update or remove ran, or the book was created
extern bool LockRetryFlag;     // the last guarded step failed with a lock conflict
extern std::string ThirdKeyHeading;  // at most 11 characters

extern std::string CookbookPath;  // as entered (255)
extern std::string OpenName;      // the full name opened
extern bool ForceZip;             // the next close packs even when nothing changed
extern bool NoRezip;              // closing does not pack
extern bool QuietOpen;            // an unpacking failure ends the open silently
extern bool CreateWithoutAsking;  // a missing cookbook is created without asking

// The two zip settings: "ZIP files when closing" and "Use ZIP files only".
struct CookbookZipSettings {
  bool ZipOnClose = false;
  bool ZipOnly = false;
};
extern CookbookZipSettings ZipSettings;

// Puts every value above back to its start value (the fileblock pointer is dropped, not
// closed).
void ResetCookbookState();

}  // namespace storage
