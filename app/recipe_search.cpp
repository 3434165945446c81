/*
 * Matches the open cookbook's recipes against a criteria recipe to fill the filter index, step to
 * the next match, collect matches or replace one field's text in each of them. CriteriaMatcher
 * turns the criteria into trimmed, capitalised terms once, then tests either the stored header
 * bytes alone or the fully unpacked recipe. WalkNameOrder drives RunFilter and CollectMatches
 * through key 1 from its start, while FindNextMatch resumes after a remembered reference and key.
 * ReplaceMatches first collects every match and only then rewrites them inside one RewriteBatch.
 * All of these share the engine's position on key 1 and read the IsamStatus each engine call
 * leaves behind.
 */
#include "app/recipe_search.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "app/recipe_maintenance.h"
#include "platform/base/codepage.h"
#include "platform/base/textlines.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"

namespace app {

using storage::TRecipeRec;

namespace {

constexpr int kKeyName = 1;
// Key 4 is the filter index that RunFilter empties and refills with the matches.
constexpr int kKeyFilter = 4;
// A criterion that is this word in any letter case asks for an empty field.
constexpr const char* kBlankWord = "BLANK";
// A leading or trailing ".." on a field term is dropped; in notes and directions every ".." is
// removed.
constexpr const char* kEllipsis = "..";

// Every character at or below a space counts as blank, so tabs and control characters are trimmed
// too; an all-blank input gives an empty string.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

// True when the text holds nothing but blanks and control characters.
bool Blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Letter case as the program's text has it: every 1252 letter, not only A..Z (the criteria
// form capitalises accented letters too).
std::string Upper(std::string s) { return platform::AnsiUpperCase(s); }

// Both sides are capitalised on every call, which MatchField, AnyLineContains and the other
// one-off checks accept; CriteriaMatcher uses its own table instead.
bool Contains(const std::string& text, const std::string& term) {
  return Upper(text).find(Upper(term)) != std::string::npos;
}

// Lines of a text closed by `end` (or by its capacity), split at CR and LF.
std::vector<std::string> SplitLines(const char* data, size_t length, char end) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < length && data[i] != end; ++i) {
    if (data[i] == '\r' || data[i] == '\n') {
      // CR LF counts as one break, and a lone CR or LF also ends a line: "a\r\n\r\nb" gives "a",
      // "" and "b".
      if (data[i] == '\r' && i + 1 < length && data[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += data[i];
    }
  }
  // The last line is kept only when non-empty, so a trailing break adds no empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> NoteLines(const TRecipeRec& r) {
  // The stored length is capped at the array size, so the split never reads past the note.
  return SplitLines(r.Note.data(), std::min<size_t>(r.NoteLen, r.Note.size()), '\0');
}

std::vector<std::string> DirectionLines(const TRecipeRec& r) {
  return SplitLines(r.Directions.data(), std::min<size_t>(r.PrepLen, r.Directions.size()),
                    storage::kDirectionsEnd);
}

std::string RemoveAll(std::string s, const std::string& what) {
  // Each search starts again from the beginning, so pieces joined by an erase are removed too:
  // "a....b" becomes "a..b" and then "ab".
  for (size_t p; (p = s.find(what)) != std::string::npos;) s.erase(p, what.size());
  return s;
}

// The first non-blank line, trimmed, with every ".." removed; empty when none.
std::string FirstTerm(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::string t = Trim(line);
    // Trimming again after removing ".." turns ".. salt .." into "salt"; a line of just ".." gives
    // an empty term rather than moving on to the next line.
    if (!t.empty()) return Trim(RemoveAll(t, kEllipsis));
  }
  return {};
}

bool AnyLineContains(const std::vector<std::string>& lines, const std::string& term) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return Contains(l, term); });
}

bool IsMarked(int32_t reference) {
  // With no marks counted no recipe is marked; otherwise the whole MarkTable is scanned for the
  // reference.
  if (storage::MarkCount <= 0) return false;
  return std::find(storage::MarkTable.begin(), storage::MarkTable.end(), reference) !=
         storage::MarkTable.end();
}

bool PrepTimeGiven(const TRecipeRec& criteria) {
  const std::string t = Trim(criteria.PrepTime.view());
  // A prep time of only ":" counts as not given, so an empty hours:minutes entry sets no limit.
  return !t.empty() && t != ":";
}

bool HasIngredientCriteria(const TRecipeRec& c, int line) {
  return !Blank(c.OrigQty[line].view()) || !Blank(c.IngName[line].view()) || !Blank(c.Preparation[line].view());
}

std::string_view TrimmedView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// Non-digits are skipped, and n stops growing once it reaches 100000, which keeps it from
// overflowing: "1:30" gives 1*60+30 = 90, "45" gives 45 and "1h 5m" gives 15.
int MinutesOf(std::string_view text) {
  const std::string_view t = TrimmedView(text);
  auto number = [](std::string_view s) {
    int n = 0;
    for (char ch : TrimmedView(s))
      if (std::isdigit(static_cast<unsigned char>(ch)) && n < 100000) n = n * 10 + (ch - '0');
    return n;
  };
  const size_t colon = t.find(':');
  if (colon == std::string_view::npos) return number(t);
  return number(t.substr(0, colon)) * 60 + number(t.substr(colon + 1));
}

// Reads and unpacks the recipe at `ref`; false when it cannot be read.
bool ReadRecipe(int32_t ref, TRecipeRec& recipe) {
  // The packed buffer is thread_local and reused between calls; only the unpacked recipe goes to
  // the caller's object.
  static thread_local storage::TPackedRecipeRec buffer;
  uint16_t length = 0;
  storage::BTGetVariableRec(storage::CookbookFileBlock, ref, buffer.data(),
                            uint32_t(buffer.size()), length);
  if (!storage::IsamStatus.Ok) return false;
  return storage::UnpackRecipeRecord(buffer.data(), length, recipe);
}

// Reads the recipe at `ref` and matches it; false when it cannot be read. Criteria on the
// header alone are matched on the stored bytes, and `recipe` is then unpacked only for a
// match.
bool ReadAndMatch(const CriteriaMatcher& matcher, int32_t ref, TRecipeRec& recipe, bool& matched) {
  static thread_local storage::TPackedRecipeRec buffer;
  uint16_t length = 0;
  storage::BTGetVariableRec(storage::CookbookFileBlock, ref, buffer.data(),
                            uint32_t(buffer.size()), length);
  if (!storage::IsamStatus.Ok) return false;
  // The header shortcut needs a record at least a header long; a shorter one falls through to the
  // full unpack, which decides whether it can be read.
  if (matcher.HeaderOnly() && length >= storage::kRecipeHeaderSize) {
    if (!storage::StoredRecipeUnpacks(buffer.data())) return false;
    matched = matcher.MatchesHeader(storage::StoredRecipeHeader(buffer.data()), ref);
    // A non-match returns true without unpacking, so `recipe` then holds nothing of this record; a
    // match is unpacked so the caller gets the whole recipe.
    return !matched || storage::UnpackRecipeRecord(buffer.data(), length, recipe);
  }
  if (!storage::UnpackRecipeRecord(buffer.data(), length, recipe)) return false;
  matched = matcher.Matches(recipe, ref);
  return true;
}

// Walks key 1 from its start, calling `visit` for each readable recipe; false from visit
// stops the walk.
SearchResult WalkNameOrder(const SearchCriteria& criteria, const SearchProgress& progress,
                           const std::function<bool(int32_t, const std::string&,
                                                    const TRecipeRec&)>& onMatch) {
  SearchResult result;
  auto fb = storage::CookbookFileBlock;
  // total is counted before the walk and serves only the progress report.
  const int32_t total = storage::BTUsedKeys(fb, kKeyName);
  // Clearing the key puts the position before its first entry, so the first BTNextKey gives the
  // first name.
  storage::BTClearKey(fb, kKeyName);
  if (!storage::IsamStatus.Ok) {
    result.Outcome = SearchOutcome::Failed;
    result.Errors.push_back(kMsgStartError);
    return result;
  }
  static thread_local TRecipeRec recipe;
  const CriteriaMatcher matcher(criteria);
  int32_t visited = 0;
  for (;;) {
    int32_t ref = 0;
    std::string key;
    storage::BTNextKey(fb, kKeyName, ref, key);
    // The loop always leaves through a failing BTNextKey, whether the key ended or was damaged;
    // the difference is read after the loop.
    if (!storage::IsamStatus.Ok) break;
    ++visited;
    bool matched = false;
    if (!ReadAndMatch(matcher, ref, recipe, matched)) {
      // An unreadable recipe is recorded as an error, and the walk goes on.
      result.Errors.push_back(kMsgReadError);
    } else if (matched) {
      ++result.Matches;
      // onMatch returning false ends the walk with Outcome left Done and IndexDamaged unset.
      if (!onMatch(ref, key, recipe)) return result;
    }
    if (progress && !progress(visited, total, result.Matches)) {
      result.Outcome = SearchOutcome::Stopped;
      return result;
    }
  }
  // Only error class 1 after the last BTNextKey is taken as a clean end of the key; any other
  // class sets IndexDamaged.
  result.IndexDamaged = storage::IsamErrorClass() != 1;
  return result;
}

}  // namespace

SearchCriteria BlankCriteria() {
  SearchCriteria c;
  // A blank criteria recipe's directions hold only the end marker with PrepLen 1; the matcher
  // takes directions as given only from PrepLen 2.
  c.Recipe.Directions[0] = storage::kDirectionsEnd;
  c.Recipe.PrepLen = 1;
  return c;
}

bool CriteriaBlank(const SearchCriteria& criteria) {
  // Any of the three flags makes the criteria non-blank, even when every field is empty.
  if (criteria.MarkedOnly || criteria.PictureOnly || criteria.SoundOnly) return false;
  const TRecipeRec& c = criteria.Recipe;
  // Notes and directions count only through their first non-blank line with ".." removed, so a
  // note of just ".." is blank.
  if (!Trim(c.RecipeName.view()).empty() || !Trim(c.Servings.view()).empty() ||
      !Trim(c.Category.view()).empty() || !Trim(c.MainIng.view()).empty() ||
      PrepTimeGiven(c) || c.DateAdded > 0 || !FirstTerm(NoteLines(c)).empty() ||
      !FirstTerm(DirectionLines(c)).empty())
    return false;
  for (int i = 0; i < storage::kMaxIngredientLines; ++i)
    if (HasIngredientCriteria(c, i)) return false;
  return true;
}

int PrepTimeMinutes(const std::string& text) { return MinutesOf(text); }

// Applies the same term rules as CriteriaMatcher to one field: criteria "-nuts" against "Walnuts"
// returns false and sets excluded, and "BLANK" against an empty value returns true.
bool MatchField(std::string criteria, std::string value, bool& excluded) {
  std::string t = Trim(criteria);
  value = Trim(value);
  bool negated = false;
  // Terms of two characters or fewer are taken whole, so ".." or "-a" is searched for literally.
  if (t.size() > 2) {
    if (t.rfind(kEllipsis, 0) == 0) t.erase(0, 2);
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, kEllipsis) == 0) t.erase(t.size() - 2);
    if (!t.empty() && t[0] == '-') {
      t.erase(0, 1);
      negated = true;
    }
  }
  if (t.empty()) return true;
  if (negated) {
    if (Contains(value, t)) {
      excluded = true;
      return false;
    }
    return true;
  }
  if (Contains(value, t)) return true;
  return value.empty() && Upper(t) == kBlankWord;
}

bool MatchRecipe(const SearchCriteria& criteria, const TRecipeRec& r, int32_t reference) {
  return CriteriaMatcher(criteria).Matches(r, reference);
}

// The criteria are prepared once here, so testing each recipe needs only table look-ups and
// comparisons; IgnoreMarks switches markedOnly_ off.
CriteriaMatcher::CriteriaMatcher(const SearchCriteria& criteria)
    : markedOnly_(criteria.MarkedOnly && !criteria.IgnoreMarks),
      pictureOnly_(criteria.PictureOnly),
      soundOnly_(criteria.SoundOnly) {
  // upper_ maps every byte through AnsiUpper once, so Contains compares without letter case and
  // without building capitalised copies of each recipe's text.
  for (int ch = 0; ch < 256; ++ch) upper_[size_t(ch)] = char(platform::AnsiUpper(static_cast<unsigned char>(ch)));
  const TRecipeRec& c = criteria.Recipe;
  name_ = Prepare(c.RecipeName.view());
  servings_ = Prepare(c.Servings.view());
  category_ = Prepare(c.Category.view());
  mainIng_ = Prepare(c.MainIng.view());
  prepGiven_ = PrepTimeGiven(c);
  if (prepGiven_) prepLimit_ = MinutesOf(c.PrepTime.view());
  dateFrom_ = c.DateAdded;
  noteTerm_ = FirstTerm(NoteLines(c));
  // Directions count as given from PrepLen 2 even when their first term comes out empty; Matches
  // then turns down every recipe.
  directionsGiven_ = c.PrepLen >= 2;
  if (directionsGiven_) directionsTerm_ = FirstTerm(DirectionLines(c));
  for (int line = 0; line < storage::kMaxIngredientLines; ++line) {
    if (!HasIngredientCriteria(c, line)) continue;
    ingredientLines_.push_back({{Prepare(c.OrigQty[line].view()), Prepare(c.IngName[line].view()),
                                 Prepare(c.Preparation[line].view())}});
  }
  // Without note, directions or ingredient criteria every remaining test reads only header fields,
  // so ReadAndMatch can skip the full unpack.
  headerOnly_ = noteTerm_.empty() && !directionsGiven_ && ingredientLines_.empty();
}

// As MatchField takes the term apart: trimmed; when longer than two characters a leading
// and a trailing ".." dropped and a leading "-" negating.
CriteriaMatcher::Term CriteriaMatcher::Prepare(std::string_view criterion) const {
  Term term;
  term.Given = !Blank(criterion);
  std::string t = Trim(criterion);
  if (t.size() > 2) {
    if (t.rfind(kEllipsis, 0) == 0) t.erase(0, 2);
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, kEllipsis) == 0) t.erase(t.size() - 2);
    if (!t.empty() && t[0] == '-') {
      t.erase(0, 1);
      term.Negated = true;
    }
  }
  for (char& ch : t) ch = upper_[static_cast<unsigned char>(ch)];
  term.Capitals = t;
  // The word is compared after the ".." and "-" handling and the capitalising, so "blank" also
  // asks for an empty field.
  term.BlankWord = t == kBlankWord;
  return term;
}

bool CriteriaMatcher::Contains(std::string_view text, const std::string& capitals) const {
  const size_t n = capitals.size();
  // A term longer than the text never matches; capitals is never empty here, because TermMatches
  // returns first on an empty term.
  if (n > text.size()) return false;
  const char first = capitals[0];
  for (size_t at = 0; at + n <= text.size(); ++at) {
    // The first capitalised byte picks the candidate positions before the rest of the term is
    // compared.
    if (upper_[static_cast<unsigned char>(text[at])] != first) continue;
    size_t k = 1;
    while (k < n && upper_[static_cast<unsigned char>(text[at + k])] == capitals[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

bool CriteriaMatcher::TermMatches(const Term& term, std::string_view value, bool& excluded) const {
  if (term.Capitals.empty()) return true;
  const std::string_view v = TrimmedView(value);
  const bool found = Contains(v, term.Capitals);
  if (term.Negated) {
    if (found) excluded = true;
    return !found;
  }
  // A negated term passes when absent and sets excluded when present; a positive term also passes
  // on an empty value when it is the BLANK word.
  return found || (v.empty() && term.BlankWord);
}

// Each criteria line must be met by some candidate line: one of the criteria's filled
// columns is filled in the candidate too and matches.
bool CriteriaMatcher::IngredientsMatch(const TRecipeRec& r, bool& excluded) const {
  for (const IngredientLine& line : ingredientLines_) {
    bool met = false;
    // A criteria line with name "flour" is met by any recipe line whose name column holds flour; a
    // criteria column is tested only against a filled candidate column, so BLANK never meets an
    // empty ingredient column here.
    for (int rl = 0; rl < storage::kMaxIngredientLines && !met; ++rl) {
      const std::string_view cand[] = {r.OrigQty[rl].view(), r.IngName[rl].view(),
                                       r.Preparation[rl].view()};
      for (int col = 0; col < 3 && !met; ++col)
        met = line.Columns[col].Given && !Blank(cand[col]) &&
              TermMatches(line.Columns[col], cand[col], excluded);
    }
    // excluded is shared by every line and column, so once any negated term was found, the recipe
    // fails here.
    if (!met || excluded) return false;
  }
  return true;
}

bool CriteriaMatcher::MatchesHeader(const storage::RecipeHeaderView& h, int32_t reference) const {
  bool excluded = false;
  if (markedOnly_ && !IsMarked(reference)) return false;
  if (pictureOnly_ && TrimmedView(h.BmpFile).empty()) return false;
  if (soundOnly_ && TrimmedView(h.WavFile).empty()) return false;
  // A recipe whose Reserved field is not zero never matches.
  if (h.Reserved != 0) return false;
  auto fieldMatches = [&](const Term& term, std::string_view value) {
    return !term.Given || TermMatches(term, value, excluded);
  };
  if (!fieldMatches(name_, h.RecipeName) || !fieldMatches(servings_, h.Servings) ||
      !fieldMatches(category_, h.Category) || !fieldMatches(mainIng_, h.MainIng))
    return false;
  if (prepGiven_) {
    const int have = MinutesOf(h.PrepTime);
    // The limit is an upper bound in minutes, and a recipe with no prep time (0) fails: with a
    // limit of "1:00", "45" passes and "1:30" (90) does not.
    if (have == 0 || have > prepLimit_) return false;
  }
  // DateAdded is a lower bound; a criteria date of 0 sets none.
  return !(dateFrom_ > 0 && h.DateAdded < dateFrom_);
}

bool CriteriaMatcher::Matches(const TRecipeRec& r, int32_t reference) const {
  // The header is tested first, so a header mismatch never splits notes or directions into lines.
  if (!MatchesHeader(storage::HeaderOf(r), reference)) return false;
  if (!noteTerm_.empty() && !AnyLineContains(NoteLines(r), noteTerm_)) return false;
  bool excluded = false;
  if (!IngredientsMatch(r, excluded)) return false;
  if (directionsGiven_ && (directionsTerm_.empty() || !AnyLineContains(DirectionLines(r), directionsTerm_)))
    return false;
  return !excluded;
}

// Collects every filled criteria field; a replace works on exactly one, so none gives an empty
// field and two or more give Several, and ReplaceRefusal turns both down. Quantity and ingredient
// name count once per line, so filling two ingredient lines already gives Several.
ReplaceField SingleReplaceField(const SearchCriteria& criteria) {
  const TRecipeRec& c = criteria.Recipe;
  std::vector<ReplaceField> filled;
  auto take = [&](ReplaceKind kind, std::string_view text) {
    if (!Trim(text).empty()) filled.push_back({kind, Trim(text)});
  };
  take(ReplaceKind::Name, c.RecipeName.view());
  take(ReplaceKind::Category, c.Category.view());
  take(ReplaceKind::MainIngredient, c.MainIng.view());
  take(ReplaceKind::Servings, c.Servings.view());
  take(ReplaceKind::ReCalc, c.ReCalc.view());
  if (PrepTimeGiven(c)) filled.push_back({ReplaceKind::PrepTime, Trim(c.PrepTime.view())});
  if (c.DateAdded > 0) filled.push_back({ReplaceKind::DateAdded, {}});
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    take(ReplaceKind::Quantity, c.OrigQty[i].view());
    take(ReplaceKind::Ingredient, c.IngName[i].view());
  }
  const std::string directions = FirstTerm(DirectionLines(c));
  if (!directions.empty()) filled.push_back({ReplaceKind::Directions, directions});
  if (filled.empty()) return {};
  if (filled.size() > 1) return {ReplaceKind::Several, {}};
  return filled.front();
}

std::string ReplaceRefusal(const ReplaceField& field) {
  switch (field.Kind) {
    case ReplaceKind::None:
    case ReplaceKind::Several:
      return kMsgReplaceFields;
    case ReplaceKind::PrepTime:
    case ReplaceKind::DateAdded:
    case ReplaceKind::Directions:
      return kMsgReplaceKind;
    default:
      return {};
  }
}

std::string ReplaceInText(const std::string& field, const std::string& search,
                          const std::string& replacement) {
  // An empty field meets a BLANK search by taking the whole replacement.
  if (Upper(Trim(search)) == kBlankWord && Trim(field).empty()) return replacement;
  if (search.empty()) return field;
  // Capitalising keeps one byte for each byte, so a position found in the capitalised copy also
  // holds in field; only the first occurrence changes: "Salt, salt" with "SALT" and "pepper" gives
  // "pepper, salt".
  const size_t at = Upper(field).find(Upper(search));
  if (at == std::string::npos) return field;
  return field.substr(0, at) + replacement + field.substr(at + search.size());
}

void ReplaceInRecipe(TRecipeRec& r, const ReplaceField& f, const std::string& typed) {
  // Every field a replace reaches holds one line: a line break or tab in the replacement
  // would split the recipe's line in every file it is written to.
  const std::string replacement = platform::OneEntryLine(typed);
  switch (f.Kind) {
    case ReplaceKind::Name:
      r.RecipeName = ReplaceInText(r.RecipeName.str(), f.Text, replacement);
      break;
    case ReplaceKind::Category:
      r.Category = ReplaceInText(r.Category.str(), f.Text, replacement);
      break;
    case ReplaceKind::MainIngredient:
      r.MainIng = ReplaceInText(r.MainIng.str(), f.Text, replacement);
      break;
    case ReplaceKind::Servings:
      // Servings and ReCalc take the replacement whole rather than changing only the found text.
      r.Servings = replacement;
      break;
    case ReplaceKind::ReCalc:
      r.ReCalc = replacement;
      break;
    case ReplaceKind::Quantity:
      // Every ingredient line goes through ReplaceInText, so each line holding the text changes
      // once.
      for (auto& q : r.OrigQty) q = ReplaceInText(q.str(), f.Text, replacement);
      break;
    case ReplaceKind::Ingredient:
      for (auto& n : r.IngName) n = ReplaceInText(n.str(), f.Text, replacement);
      break;
    default:
      break;
  }
}

SearchResult RunFilter(const SearchCriteria& criteria, const SearchProgress& progress) {
  auto fb = storage::CookbookFileBlock;
  // The filter key is emptied first so that it ends up holding only this search's matches; if that
  // fails, nothing is walked.
  storage::BTEmptyIndex(fb, kKeyFilter);
  if (!storage::IsamStatus.Ok) {
    SearchResult failed;
    failed.Outcome = SearchOutcome::Failed;
    failed.Errors.push_back(kMsgStartError);
    return failed;
  }
  int32_t firstRef = 0;
  std::string firstKey;
  SearchResult result =
      WalkNameOrder(criteria, progress, [&](int32_t ref, const std::string&, const TRecipeRec& r) {
        const std::string key = storage::BuildBrowserKey(r, kKeyFilter);
        storage::BTAddKey(fb, kKeyFilter, ref, key);
        // The first match in name order is kept so the caller can place itself on it; firstRef 0
        // means nothing matched.
        if (firstRef == 0) {
          firstRef = ref;
          firstKey = key;
        }
        return true;
      });
  result.FirstRef = firstRef;
  result.FirstKey = firstKey;
  return result;
}

FindOutcome FindNextMatch(const SearchCriteria& criteria, int32_t& ref, std::string& key1,
                          const SearchProgress& progress, TRecipeRec* found) {
  auto fb = storage::CookbookFileBlock;
  // A ref of 0 starts from the first name; otherwise the walk resumes after the previous match,
  // found again by its key1 and reference.
  if (ref != 0) {
    // Back on the last match: it must still be there under the same key.
    int32_t at = ref;
    std::string key = key1;
    storage::BTLocateKey(fb, kKeyName, at, 0, key);
    if (!storage::IsamStatus.Ok || at != ref) return FindOutcome::Vanished;
  } else {
    storage::BTClearKey(fb, kKeyName);
    if (!storage::IsamStatus.Ok) return FindOutcome::Failed;
  }
  static thread_local TRecipeRec recipe;
  const CriteriaMatcher matcher(criteria);
  int32_t visited = 0;
  const int32_t total = storage::BTUsedKeys(fb, kKeyName);
  for (;;) {
    int32_t at = 0;
    std::string key;
    storage::BTNextKey(fb, kKeyName, at, key);
    // Any failure of BTNextKey, the key's end and damage alike, is told as NoMore.
    if (!storage::IsamStatus.Ok) return FindOutcome::NoMore;
    ++visited;
    bool matched = false;
    // A recipe that cannot be read is passed over without notice.
    if (ReadAndMatch(matcher, at, recipe, matched) && matched) {
      ref = at;
      key1 = key;
      if (found) *found = recipe;
      return FindOutcome::Found;
    }
    // Progress is told with 0 matches, since this step ends at its first match.
    if (progress && !progress(visited, total, 0)) return FindOutcome::Stopped;
  }
}

SearchResult CollectMatches(const SearchCriteria& criteria, std::vector<int32_t>& refs,
                            const SearchProgress& progress) {
  refs.clear();
  return WalkNameOrder(criteria, progress, [&](int32_t ref, const std::string&, const TRecipeRec&) {
    refs.push_back(ref);
    return true;
  });
}

SearchResult ReplaceMatches(const SearchCriteria& criteria, const std::string& replacement,
                            const std::function<bool()>& confirm,
                            const SearchProgress& progress) {
  const ReplaceField field = SingleReplaceField(criteria);
  SearchResult result;
  if (const std::string refusal = ReplaceRefusal(field); !refusal.empty()) {
    result.Outcome = SearchOutcome::Failed;
    result.Errors.push_back(refusal);
    return result;
  }
  // Every match is known before the first change: a changed key never moves a recipe
  // into or out of the part of the index still to be walked.
  std::vector<int32_t> refs;
  result = CollectMatches(criteria, refs, progress);
  // Matches is reset so that it counts the recipes actually rewritten rather than those found.
  result.Matches = 0;
  // A walk that met damage changes nothing: the recipes it did not reach would keep the
  // old text while the person is told the replacement was made.
  if (result.Outcome != SearchOutcome::Done || result.IndexDamaged) return result;
  TRecipeRec old;
  TRecipeRec changed;
  RewriteBatch batch;  // one sync for many recipes; ended before the result is told
  for (int32_t ref : refs) {
    // A recipe that was readable during the walk but is not now is reported and passed over; the
    // others are still changed.
    if (!ReadRecipe(ref, old)) {
      result.Errors.push_back(kMsgReadError);
      continue;
    }
    changed = old;
    ReplaceInRecipe(changed, field, replacement);
    // A failing update returns at once; the batch's destructor then ends the batch and keeps the
    // update's failure status for the caller.
    if (!storage::UpdateRecipe(changed, old, ref)) {
      result.Outcome = SearchOutcome::Failed;
      return result;
    }
    ++result.Matches;
    // After the first rewrite the caller may confirm; a refusal stops after that one recipe, which
    // stays changed, and the batch is still ended.
    if (result.Matches == 1 && confirm && !confirm()) break;
  }
  // A failing final sync makes the result Failed even though every update succeeded.
  if (!batch.End()) result.Outcome = SearchOutcome::Failed;
  return result;
}

}  // namespace app
