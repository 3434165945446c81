// Finding recipes by example: criteria typed into a recipe record, one matcher that
// decides whether a stored recipe satisfies them, and the three walks over the open
// cookbook that use it: the filter (key 4 holds every match), find next, and replace.
//
// Criteria terms: a term is trimmed; when longer than two characters a leading and a
// trailing ".." are dropped and a leading "-" negates it. A term matches a field that
// contains it, letter case ignored; "BLANK" also matches an empty field. A negated term
// found in any field excludes the recipe.
//
// Replace changes one field. It first collects the references of every matching recipe
// (walking key 1), and only then rewrites them, so a recipe whose changed name moves its
// key is neither met twice nor skipped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/cookbook/recipe_record.h"

namespace app {

// The criteria and the three criteria boxes of the editor.
struct SearchCriteria {
  storage::TRecipeRec Recipe{};
  bool MarkedOnly = false;   // "Marked"
  bool PictureOnly = false;  // only recipes with a picture file
  bool SoundOnly = false;    // only recipes with a sound file
  // The search across cookbooks has no marks: it switches the "Marked" test off.
  bool IgnoreMarks = false;
};

// A blank criteria record: zero-filled, directions closed by Ctrl-Z (PrepLen 1).
SearchCriteria BlankCriteria();
// True when no criterion is filled and no box is checked.
bool CriteriaBlank(const SearchCriteria& criteria);

// Minutes of a "h:mm" text (a text without ':' is minutes only).
int PrepTimeMinutes(const std::string& text);

// Matches one term against one field; sets `excluded` when a negated term is found.
bool MatchField(std::string criteria, std::string value, bool& excluded);
// Whether the recipe stored at `reference` satisfies the criteria.
bool MatchRecipe(const SearchCriteria& criteria, const storage::TRecipeRec& candidate,
                 int32_t reference);

// The criteria made ready for matching many recipes: every term trimmed, cut and put in
// capitals once, the letter-case table taken once. It answers as MatchRecipe does.
class CriteriaMatcher {
 public:
  explicit CriteriaMatcher(const SearchCriteria& criteria);
  bool Matches(const storage::TRecipeRec& candidate, int32_t reference) const;
  // True when the criteria look at nothing but header fields (no notes, ingredient lines
  // or directions): then MatchesHeader answers for the whole recipe.
  bool HeaderOnly() const { return headerOnly_; }
  bool MatchesHeader(const storage::RecipeHeaderView& header, int32_t reference) const;

 private:
  // One criteria term as MatchField reads it.
  struct Term {
    bool Given = false;    // the criterion is not blank
    bool Negated = false;  // "-term"
    bool BlankWord = false;  // "BLANK" also matches an empty field
    std::string Capitals;  // empty: matches anything
  };
  Term Prepare(std::string_view criterion) const;
  bool Contains(std::string_view text, const std::string& capitals) const;
  bool TermMatches(const Term& term, std::string_view value, bool& excluded) const;
  bool IngredientsMatch(const storage::TRecipeRec& r, bool& excluded) const;

  bool markedOnly_ = false, pictureOnly_ = false, soundOnly_ = false;
  std::array<char, 256> upper_{};
  Term name_, servings_, category_, mainIng_;
  bool prepGiven_ = false;
  int prepLimit_ = 0;
  int32_t dateFrom_ = 0;  // added on or after this day
  std::string noteTerm_;
  bool directionsGiven_ = false;
  std::string directionsTerm_;
  struct IngredientLine {
    Term Columns[3];  // quantity, ingredient, preparation
  };
  std::vector<IngredientLine> ingredientLines_;  // the criteria lines that ask something
  bool headerOnly_ = true;
};

// The field a replace changes.
enum class ReplaceKind {
  None = 0,
  Name = 1,
  Category = 2,
  MainIngredient = 3,
  Servings = 4,
  ReCalc = 5,
  PrepTime = 6,   // counts as filled, cannot be replaced
  DateAdded = 7,  // counts as filled, cannot be replaced
  Quantity = 8,
  Ingredient = 9,
  Directions = 10,  // counts as filled, cannot be replaced
  Several = 11,
};
struct ReplaceField {
  ReplaceKind Kind = ReplaceKind::None;
  std::string Text;  // the search text of that field
};
// The one filled field of the criteria; None or Several otherwise.
ReplaceField SingleReplaceField(const SearchCriteria& criteria);
// Empty when the criteria can be used for a replace, else the message that refuses it.
std::string ReplaceRefusal(const ReplaceField& field);
// The first occurrence of `search` (letter case ignored) replaced by `replacement`; a
// blank field with the search text "Blank" becomes the replacement.
std::string ReplaceInText(const std::string& field, const std::string& search,
                          const std::string& replacement);
// Applies the replace to one recipe (cut to the field's capacity); the replacement's line
// breaks, tabs and Ctrl-Z go in as blanks.
void ReplaceInRecipe(storage::TRecipeRec& recipe, const ReplaceField& field,
                     const std::string& replacement);

// Called after each recipe visited: visited, total, matches so far. False stops.
using SearchProgress = std::function<bool(int32_t visited, int32_t total, int32_t matches)>;

enum class SearchOutcome { Done, Stopped, Failed };
struct SearchResult {
  SearchOutcome Outcome = SearchOutcome::Done;
  int32_t Matches = 0;
  int32_t FirstRef = 0;
  std::string FirstKey;          // key 4 of the first match
  std::vector<std::string> Errors;  // messages for records that could not be read
  // The walk of the name key ended on damage, not at its end: recipes past it were not
  // reached (the engine marked the book for its rebuild).
  bool IndexDamaged = false;
};

// Fills key 4 of the open cookbook with every matching recipe.
SearchResult RunFilter(const SearchCriteria& criteria, const SearchProgress& progress = {});

// How a find ended.
enum class FindOutcome {
  Found,     // position set, the recipe read
  NoMore,    // no match after the position
  Vanished,  // the last match is no longer there under its key
  Stopped,   // Stop was pressed
  Failed,    // the walk could not start
};
// The next match in key-1 order after (`ref`, `key1`); start with ref 0 and an empty key.
// When one is found the position moves to it and `found` (when given) holds the recipe.
FindOutcome FindNextMatch(const SearchCriteria& criteria, int32_t& ref, std::string& key1,
                          const SearchProgress& progress = {}, storage::TRecipeRec* found = nullptr);

// The references of every match, in key-1 order.
SearchResult CollectMatches(const SearchCriteria& criteria, std::vector<int32_t>& refs,
                            const SearchProgress& progress = {});

// Replaces in every match. `confirm` is asked after the first replacement ("One
// replacement made, replace all?"); false stops there. Result: replacements made.
SearchResult ReplaceMatches(const SearchCriteria& criteria, const std::string& replacement,
                            const std::function<bool()>& confirm = {},
                            const SearchProgress& progress = {});

inline constexpr const char* kMsgNoMatches = "No matching recipes found.";
inline constexpr const char* kMsgReplaceFields =
    "More than one field (or none) contained search data.";
inline constexpr const char* kMsgReplaceKind =
    "Prep time, date and directions criteria cannot be replaced.";
inline constexpr const char* kMsgReadError = "BTGetVariableRec error, filter may be incomplete.";
inline constexpr const char* kMsgStartError = "Error fl001, unable to continue.";

}  // namespace app
