// The search across cookbooks: one set of criteria applied to every cookbook in a folder
// (and, when asked, to the cookbooks packed in its zip archives), one line per match in
// the results file.
//
// Results file "results.txt" in the data folder, CP1252 lines closed by CR LF:
//   "     ----- Results of Cookbook Search -----", two empty lines, then
//   per match:               <cookbook file name> " -> " <recipe name>
//   per unsearchable book:   <cookbook file name> " <> " <reason>
// The cookbook file name carries no folder and is in the program's text (CP1252, as the
// viewer reads the line), not the system's; the viewer resolves it against the folder of
// the open cookbook.
//
// The open cookbook is closed for the whole search and opened again afterwards, so a
// book is never open twice. A packed cookbook ("NAME.ZIP" without a loose "NAME.RWZ") is
// extracted by its base name ("NAME.RWZ", "NAME.IX") into a private scratch folder made
// under the search folder for this search, and the folder is removed at the end. The
// nutrient database ("USDA.RWZ") is never searched.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/recipe_search.h"
#include "storage/cookbook/cookbook_services.h"

namespace app {

inline constexpr const char* kResultsFileName = "results.txt";
inline constexpr const char* kResultsHeading = "     ----- Results of Cookbook Search -----";
inline constexpr const char* kResultSeparator = " -> ";
inline constexpr const char* kFailureSeparator = " <> ";

struct CookbookSearchResult {
  int Matches = 0;
  bool Stopped = false;
  bool ResultsWritten = false;  // false: the results file could not be created
  std::vector<std::string> Searched;  // file names searched, in order
};

// How far the search is into the book at hand: records visited x 100 / the book's
// records (0 for an empty book); 0 again before each book.
using SearchMeter = std::function<void(int percent)>;

// Searches the folder's cookbooks ("*.RWZ", then "*.ZIP" when `includeZipped`) and writes
// `resultsPath`. `progress` (may be null) shows the labels and offers Stop; `meter` (may
// be empty) shows the percentage.
CookbookSearchResult SearchCookbookFolder(const SearchCriteria& criteria, bool includeZipped,
                                          const std::string& folder,
                                          const std::string& resultsPath,
                                          storage::RebuildProgressView* progress,
                                          const SearchMeter& meter = {});

// The command: closes the open cookbook, searches the folder of CookbookPath into the
// data folder's "results.txt" and opens the cookbook again. The criteria's "Marked" box
// asks for the zipped cookbooks. Messages as the command shows them go to the dialogs.
CookbookSearchResult SearchAcrossCookbooks(const SearchCriteria& criteria,
                                           storage::RebuildProgressView* progress,
                                           const SearchMeter& meter = {});

// Writes a results file holding the heading alone; false when it cannot be written.
bool WriteResultsHeading(const std::string& resultsPath);

// The data folder's results file.
std::string ResultsFilePath();

}  // namespace app
