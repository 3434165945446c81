// Small text helpers shared by the recipe importers, the recipe writers and the reports:
// word capitals, the ingredient splitter, and the note and directions texts of a record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/cookbook/recipe_record.h"

namespace recipe {

// Leading and trailing characters of code 0..32 removed (any length).
std::string TrimText(std::string_view s);
// Letter case of A-Z ignored (for the markers and labels of recipe files).
bool StartsNoCase(std::string_view s, std::string_view prefix);
bool ContainsNoCase(std::string_view s, std::string_view what);

// A text that is blank (only characters of code 0..32) comes back unchanged. Otherwise it
// is lower-cased and every character that stands first or follows one of
// blank ! " % & ( ) + , - . / ? { } is upper-cased.
std::string CapitalizeWords(std::string_view s);

// An ingredient taken apart into prefix, amount, unit word, name and preparation.
//   amount  the run from the first digit of the quantity text over digits, blanks, ".",
//           "/" and the "-" of a range ("1-2") (at most 20 characters); prefix  what
//           stands before that digit (15)
//   unit    the rest of the quantity text, trimmed (20); the whole trimmed quantity text
//           when it holds no digit
//   name    the name text before its first "," ":" or ";", trimmed; the whole name text
//           when it holds none of them
//   prep    the name text after that separator, trimmed (40)
struct IngredientParts {
  std::string Prefix, Qty, Unit, Name, Prep;
};
IngredientParts SplitIngredientText(std::string_view quantity, std::string_view name);

// The record's yield word for `count` servings: without its plural "s" (either case) when
// the count, trimmed, is "1".
std::string YieldWord(const storage::TRecipeRec& rec, std::string_view count);

// The note of a record: its first NoteLen bytes up to a zero byte, without Ctrl-Z.
std::string NoteText(const storage::TRecipeRec& rec);
// The directions of a record: the first PrepLen bytes up to the closing Ctrl-Z.
std::string DirectionsText(const storage::TRecipeRec& rec);

// For a closing message: "\r<n> recipe(s)" + `heading`, then the first
// kRecipesListed items one a line and "... and <rest> more."; "" for no items.
inline constexpr size_t kRecipesListed = 10;
std::string RecipeListText(const std::vector<std::string>& items, std::string_view heading);

}  // namespace recipe
