// Opening one line of the search results: "<cookbook file> -> <recipe name>". The
// cookbook is taken in the folder of the open cookbook; when it is another one, the open
// cookbook is closed and that one opened (the old one again when that fails). The recipe
// is looked up in name order with its name padded or cut to the 35 characters a key
// holds, and the name of the recipe found must be the one on the line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "storage/cookbook/recipe_record.h"

namespace app {

enum class ResultOpen {
  Opened,           // the recipe is in CurRecipe; reference and key 1 set
  NotARecipeLine,   // "Not a valid recipe line..."
  NutrientBook,     // the nutrient database is refused
  BookMissing,      // "Unable to find " + name
  ReopenFailed,     // the cookbook could not be opened; the old one is open again
  RecipeGone,       // the recipe is no longer in the cookbook
  FormatError,      // "Format error in the datafile."
};

struct ResultLine {
  std::string Book;    // as on the line
  std::string Recipe;  // as on the line, trimmed
};
// False when the line holds no " -> " (also the heading, empty and failure lines).
bool ParseResultLine(const std::string& line, ResultLine& out);

struct ResultTarget {
  ResultOpen Outcome = ResultOpen::NotARecipeLine;
  std::string BookPath;  // the cookbook's full name
  int32_t Reference = 0;
  std::string Message;   // what the viewer shows when not Opened
};

// Resolves, switches the cookbook when needed and reads the recipe into CurRecipe.
// `beforeSwitch` runs just before the open cookbook is closed for another one.
ResultTarget OpenResultLine(const std::string& line, const std::function<void()>& beforeSwitch = {});

inline constexpr int kResultNameKeyLength = 35;
inline constexpr const char* kMsgNotRecipeLine = "Not a valid recipe line...";
inline constexpr const char* kMsgNutrientBook =
    "USDA is the nutritional database,\rit can't be opened as a cookbook.";
inline constexpr const char* kMsgFormatError = "Format error in the datafile.";
inline constexpr const char* kMsgRecipeGone = " is no longer in the cookbook.";

}  // namespace app
