// The files of whole cookbooks as the main window's cookbook commands handle them: the
// names that belong to one cookbook, telling whether two names are one file on disk,
// erasing, copying a cookbook whole under a new name, the references of an index in key
// order, and the comparison of two cookbooks' recipe names.
//
// A cookbook "name.RWZ" owns "name.IX" (index), "name.IX2" (information) and "name.ZIP"
// (its packed copy). Names are program names (1252, `\` or `/`), as the dialogs give them.
//
// The comparison file (CR LF lines; "B" stands for five blanks):
//   B + "          Brimvale Cookbook Comparison"
//   ""
//   then, for the open cookbook against the other and again the other way round:
//     B + "The following recipes are in " + first + " but NOT in " + second + "..."
//     ""
//     B + "    " + key, trimmed      (each key of the first's index 1 that the
//                                     second's index 1 does not hold, in key order)
//     ""
//     B + 59 asterisks
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/engine/isam.h"

namespace app {

struct CookbookFiles {
  std::string Data;     // name.RWZ (or whatever extension the cookbook was given)
  std::string Index;    // name.IX
  std::string Info;     // name.IX2
  std::string Archive;  // name.ZIP
  std::vector<std::string> All() const { return {Data, Index, Info, Archive}; }
};
CookbookFiles FilesOfCookbook(const std::string& dataFile);

// True when the last part of `name` holds a dot.
bool HasExtension(const std::string& name);
// The data file for a name typed as a cookbook's: a name holding ".ZIP" (any case) gets
// the extension ".RWZ" instead, a name without an extension gets ".RWZ" appended.
std::string CookbookDataName(const std::string& chosen);
// True when the name holds "USDA.RWZ" in any case (the nutrient database).
bool IsNutrientDatabase(const std::string& name);

// True when the two names lead to one file: existing files are compared as the system
// sees them (links followed, hard links found), other names by their canonical form.
bool SameFile(const std::string& a, const std::string& b);
// True when any file of cookbook `a` is a file of cookbook `b` (both given by their data
// file): writing one would overwrite the other.
bool CookbooksShareFiles(const std::string& a, const std::string& b);

// Erases those of `names` that exist; the ones that could not be erased.
std::vector<std::string> EraseFiles(const std::vector<std::string>& names);

// The result of copying a cookbook: on failure, the file that failed and the system's
// error number (Windows numbering, see platform/base/winfile.h).
struct CopyResult {
  bool Ok = true;
  std::string FailedFile;
  uint32_t Error = 0;
};
// Copies the closed cookbook `from` (data, index and, when there, information file) to
// the cookbook `to`. Every copy is written under a temporary name beside its target and
// put in place only once all of them are whole; when one cannot be put in place, those
// already in place are taken back and the target's old files restored, so a failure leaves
// the target's files as they were. A target information file the source lacks is removed.
CopyResult CopyCookbook(const std::string& from, const std::string& to);

// References of index `keyNr` in key order, at most `limit` of them (collected before
// anything is done with them); false when the walk failed.
bool CollectRefs(storage::IsamFileBlockPtr fileBlock, int keyNr, size_t limit, std::vector<int32_t>& refs);

enum class CompareOutcome { Written, OtherNotOpened, OutputNotCreated, OutputNotWritten };
// Opens the cookbook `otherName` as a second fileblock (read only), writes the comparison
// of `open` (named `openName`) with it into `outputPath` and closes it again.
CompareOutcome WriteCookbookComparison(storage::IsamFileBlockPtr open, const std::string& openName,
                                       const std::string& otherName, const std::string& outputPath);

}  // namespace app
