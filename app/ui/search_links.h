// The search area's forms as the main window and the other areas reach them: the text
// file viewer (search results, also the cookbook comparison), the glossary, the
// "Multiple Cookbook Search" dialog and the progress window the walks show. Each entry
// is filled when the forms are made (program_search.cpp) and stays empty without them;
// a command finding its entry empty says it is not available.
#pragma once

#include <string>

#include "app/recipe_search.h"
#include "platform/base/program_hook.h"

namespace app {

class TStatForm;

struct SearchLinks {
  // Shows a text file in the results viewer (a data-folder name such as "results.txt").
  platform::ProgramHook<void(const std::string& fileName)> ShowTextFile{"app::SearchLinks::ShowTextFile"};
  platform::ProgramHook<void()> ShowGlossary{"app::SearchLinks::ShowGlossary"};
  platform::ProgramHook<void()> CookbookSearch{"app::SearchLinks::CookbookSearch"};
  // The progress window with its Stop button (the "Rebuild Status" window).
  platform::ProgramHook<TStatForm*()> ProgressForm{"app::SearchLinks::ProgressForm"};
};
SearchLinks& TheSearchLinks();

// Forgets the criteria and the last match (a new run of the program starts blank).
void ResetSearchCommands();
// The criteria of filter, find, replace and the cookbook search, kept between them.
SearchCriteria& SearchRecipe();
// Set by "Reset" during the cookbook search's criteria entry: the next one starts blank.
bool& CriteriaReset();

}  // namespace app
