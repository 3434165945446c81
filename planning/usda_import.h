// Importing the USDA condensed food table into the nutrient database.
//
// The whole file is read and checked before anything changes: every line must have the
// field count of the first line (which picks the layout, see usda_layout.h) and a valid
// refuse percentage. Only then are the unlocked items deleted and the file's items added;
// locked items stay, and an item whose number is held by a locked item is skipped and
// counted. The file is closed on every path.
#pragma once

#include <string>

#include "planning/nutrient_database.h"

namespace planning {

struct UsdaImportResult {
  bool Ok = false;
  int LinesRead = 0;   // food lines of the file (empty lines are not counted)
  int Added = 0;
  int SkippedCount = 0;
  int Deleted = 0;
};

// The import file in `dataDir`: "abbrev.txt" in whatever case the folder holds it.
std::string AbbrevFilePath(const std::string& dataDir);

// The whole import command from `path`. `rebuilder` (may be null) compacts the files
// after the deletions. `dataDir` only appears in the message for a missing file.
UsdaImportResult ImportAbbrevFile(NutrientDatabase& db, const std::string& path,
                                  const std::string& dataDir, const NutrientPrompts& prompts,
                                  storage::CookbookRebuilder* rebuilder = nullptr);

// Deletes every item whose Locked is 0; false after a failed deletion.
bool DeleteUnlockedNutrients(NutrientDatabase& db, const NutrientPrompts& prompts, int& deleted);

}  // namespace planning
