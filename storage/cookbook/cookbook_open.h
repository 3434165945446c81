// Opening, creating, converting, rebuilding and closing the cookbook named by
// CookbookPath, with its zip archive "name.ZIP" (holding name.RWZ, name.IX, name.IX2).
//
// A name without a folder is taken relative to the data folder. Extensions are the part
// of the last name after its last dot and are compared without letter case, so "x.zip"
// and "X.ZIP" name the same archive and "my.book.zip" has the base name "my.book".
// Unpacking never overwrites loose files when one of them differs from the archive's
// copy and is newer than it; loose files are removed (zip only) only once the archive's
// copies read back byte for byte. Copies are taken out into a scratch folder beside the
// book first.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/exception.h"
#include "storage/cookbook/cookbook_services.h"

namespace storage {

enum class OpenOutcome {
  Opened,     // a cookbook is open
  Abandoned,  // QuietOpen was set and the archive could not be unpacked
  Terminate,  // the user declined to pick another file: the application ends
};

// The engine could not close the cookbook: "<engine error> Unable to close <path>.", then
// after a line break the cause when one is known (see EngineFailureCause).
class ECookbookNotClosed : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The refusal said for a name that is no cookbook: a folder ("<path> is a folder, not a
// cookbook.") or an existing file of another extension, or without one and with no book
// beside it ("<path> is not a cookbook."); <path> is the resolved name. Empty otherwise (and for a blank name).
std::string NotACookbookText(const std::string& path);

OpenOutcome OpenCookbook();
// A new empty cookbook under OpenName; sets BookChanged.
void CreateCookbookFile();
// Closes the cookbook and packs it when due. A failed engine close lets the fileblock go
// with its files still marked "in use" (the next open offers the rebuild), packs and
// deletes nothing, and raises ECookbookNotClosed.
void CloseCookbook();

bool UnzipCookbook(std::string& path);
// Packs the cookbook `path` into its archive when due (may raise the zip kit's errors).
void ZipCookbook(const std::string& path);
bool ZipHasCookbook(const std::string& zipName);
bool ZipHasInfoFile(const std::string& zipName);

// Upgrades the open cookbook from the earlier record format and opens it again.
bool ConvertCookbook();
// The list of the open cookbook met an index entry that leads to no recipe of its own, or
// a page out of key order. The first time since the open, the book is marked for the
// rebuild (a close leaves it for the next open) and the open's rebuild question is asked,
// unless the open rebuilt the book already: a rebuild is offered once per book per open.
// Declined or not offered, the damage is said. True when the user chose to rebuild now
// (the caller closes the book and rebuilds it); later calls ask and say nothing.
bool OfferRebuildOfDamagedIndex();
// Rebuilds data and index of the (closed) cookbook OpenName.
bool RebuildCookbook();
bool RunRebuild(const std::string& name, const RecordKeyBuilder& keyBuilder,
                const IsamKeyDescrArr& keys);

// The rebuild window's counters, passed each record; false when "Stop" was pressed.
bool CookbookRebuildProgress(int keyNr, int32_t read, int32_t written);
void ShowRebuildProgress(const std::string& title);
void HideRebuildProgress();

// Converts one record of the earlier format (see cookbook_convert.cpp) into the stored
// form; `length` holds the bytes read and gets the new length.
bool ConvertRecipeRecord(const uint8_t* earlier, uint8_t* packed, uint16_t& length,
                         uint32_t capacity);
// True when `record` (`length` bytes) reads as a recipe of the earlier format: a live
// record whose string slots hold no more than they have room for.
bool LooksLikeEarlierRecipe(const uint8_t* record, uint16_t length);
// The cookbook key builder of the index rebuild: key `keyNr` of a stored recipe.
std::string CookbookRecordKey(const uint8_t* record, uint16_t length, int keyNr);

// Error dialog for an operating-system failure (copying cookbook files):
// "Error Code: <code>", a line break, "Error Description: <the system's text>".
void ShowSystemError(uint32_t code);
// The system's text for a Windows error number ("" when it has none).
std::string SystemErrorText(uint32_t code);
// Why the last engine call failed: a data file too short for its header (with what its
// index still lists), or from the OS failure behind it: the cookbook or its folder is
// read-only, the cookbook is in use by another program, the disk is full, or the
// system's text. "" when neither. `dataFile` names the cookbook.
std::string EngineFailureCause(const std::string& dataFile);

// The full name opened for `path` (the data folder put before a name without a folder).
std::string ResolveCookbookName(const std::string& path);

// The nutrient table ("USDA.RWZ") lies beside the cookbooks but is a fileblock of another
// shape: true for every name that holds its file name, in any case.
inline constexpr const char* kNutrientTableRefused =
    "USDA is the nutritional database,\rit can't be opened as a cookbook.";
bool IsNutrientTableName(const std::string& name);

}  // namespace storage
