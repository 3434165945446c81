// Filter, find next and replace over a generated cookbook of 10,000 recipes, compared
// with a plain model of each criterion written here.
#include "app/recipe_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/cookbook_files.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace {

using namespace storage;
using namespace storage::testing;
using app::SearchCriteria;

constexpr int kRecipeCount = 10000;
// The dish is picked by i % 8, so each dish appears exactly kRecipeCount / 8 = 1,250 times. Index
// 1 is the only dish with "apple" or "Pie" in it, and the replace test's counts depend on that.
const char* const kDishes[] = {"Chicken Soup", "Apple Pie", "Beef Stew", "Pasta Bake",
                               "Lemon Cake", "Fish Tacos", "Bean Chili", "Rice Salad"};
// The category is picked by (i / 3) % 5. The empty entry gives the recipes that the "Blank"
// criterion must find, and "Main Dish" is the only entry that contains "dish".
const char* const kCategories[] = {"Soups", "Desserts", "Main Dish", "", "Salads"};
// The main ingredient is picked by (i / 7) % 6. "bea" is inside "Beans" but not "Beef", and the
// empty entry gives recipes with no main ingredient.
const char* const kMains[] = {"Chicken", "Apples", "Beef", "Pasta", "", "Beans"};
// Every non-empty entry has two hour digits, a colon and the minutes, which the prep-time model
// below relies on. "00:31" sits one minute past the half-hour bound.
const char* const kPrep[] = {"00:15", "00:30", "01:00", "", "00:45", "00:31"};
// The mixed letter case makes ingredient search prove that it ignores case: "BUTTER" must be found
// by "butter".
const char* const kFoods[] = {"flour", "Sugar", "salt", "BUTTER", "onion", "garlic"};

std::string Up(std::string s) {
  // The cast keeps bytes above 127 from reaching std::toupper as negative values.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
bool Has(const std::string& text, const std::string& term) {
  // Models a search term as a case-blind substring test. An empty term always matches, since
  // find("") returns 0.
  return Up(text).find(Up(term)) != std::string::npos;
}

// Each field is drawn with its own divisor, so the fields vary independently and every combination
// tested occurs. For example, i = 10 gives "Beef Stew 10", category index 3 (empty), main
// "Apples", 3 as the servings argument, "Family recipe" (10 % 11 is not 0), "Stir well.", prep
// "00:31", ingredient "onion" and date 150010.
TRecipeRec Generated(int i) {
  const std::string dish = kDishes[i % 8];
  TRecipeRec r = MakeRecipe(dish + " " + std::to_string(i), kCategories[(i / 3) % 5],
                            kMains[(i / 7) % 6], 1 + i % 4, i % 11 ? "Family recipe" : "Quick",
                            i % 13 ? "Stir well." : "Bake at 350.");
  r.PrepTime = kPrep[(i / 2) % 6];
  r.IngName[0] = kFoods[i % 6];
  // Dates cycle through 150000 to 150099, so the criterion 150090 selects the last ten values: one
  // recipe in ten.
  r.DateAdded = 150000 + i % 100;
  return r;
}

// Each test gets its own copy of the generated cookbook at path_, opened into the global
// CookbookFileBlock. The app calls below get no file handle, and the checks read the same block.
class RecipeSearchTest : public StoreTest {
 protected:
  // Making the cookbook is most of a test's time (under the sanitizers above all): it is
  // made once, kept aside, and each test starts from a copy of it.
  static void TearDownTestSuite() { made_.reset(); }
  void SetUp() override {
    StoreTest::SetUp();
    path_ = Data("GEN.RWZ");
    // made_ is null only in the suite's first test. That test builds the 10,000 recipes into path_
    // and then keeps a copy aside; each later test copies that copy over its fresh path_.
    if (made_) {
      ASSERT_TRUE(app::CopyCookbook(made_->File("GEN.RWZ"), path_).Ok);
    } else {
      std::vector<TRecipeRec> recipes;
      for (int i = 0; i < kRecipeCount; ++i) recipes.push_back(Generated(i));
      MakeCookbook(path_, recipes);
      made_ = std::make_unique<ScratchDir>();
      ASSERT_TRUE(app::CopyCookbook(path_, made_->File("GEN.RWZ")).Ok);
    }
    // Opening comes after the copy or build, so the block sees the finished file.
    Reopen();
  }
  void TearDown() override {
    // Clearing the pointer after closing keeps Reopen and a later TearDown from closing the same
    // block twice.
    if (CookbookFileBlock) BTCloseFileBlock(CookbookFileBlock);
    CookbookFileBlock = nullptr;
    StoreTest::TearDown();
  }
  void Reopen() {
    if (CookbookFileBlock) BTCloseFileBlock(CookbookFileBlock);
    BTOpenFileBlock(CookbookFileBlock, path_, false, false, false, false);
    // The open reports only through the global IsamStatus, so the check is made there.
    ASSERT_EQ(IsamStatus.Ok, 1);
    BTSetVariableRecBuffer(CookbookFileBlock);
  }
  // Every stored recipe with its reference.
  std::vector<std::pair<int32_t, TRecipeRec>> All() {
    std::vector<std::pair<int32_t, TRecipeRec>> out;
    // Records come in first-key order. The filter test takes this order as the one that FirstRef
    // and find next must follow. EXPECT rather than ASSERT lets an unreadable record be reported
    // while the rest are still listed.
    for (const KeyedRecipe& k : ReadByFirstKey(CookbookFileBlock)) {
      EXPECT_TRUE(k.Read) << "record " << k.Ref;
      out.emplace_back(k.Ref, k.Recipe);
    }
    return out;
  }
  // Collects every reference held in key 4. The filter test expects that key to hold exactly the
  // matches after RunFilter.
  std::set<int32_t> FilterKeys() {
    std::set<int32_t> refs;
    // Clearing the key starts the walk at its first entry. The loop ends when BTNextKey leaves
    // IsamStatus not Ok, and the set removes duplicates.
    BTClearKey(CookbookFileBlock, 4);
    for (;;) {
      int32_t ref = 0;
      std::string key;
      BTNextKey(CookbookFileBlock, 4, ref, key);
      if (!IsamStatus.Ok) break;
      refs.insert(ref);
    }
    return refs;
  }
  // A static inline member, so the kept copy lives across all the tests of the suite until
  // TearDownTestSuite.
  static inline std::unique_ptr<ScratchDir> made_;
  std::string path_;
};

// One criterion under test: a name for the trace, a setter that fills the criteria form, and a
// plain predicate over a stored recipe that must give the same answer.
struct Case {
  const char* what;
  std::function<void(SearchCriteria&)> set;
  std::function<bool(const TRecipeRec&)> model;
};

std::vector<Case> Cases() {
  auto name = [](const TRecipeRec& r) { return r.RecipeName.str(); };
  // The typed criterion differs from the model's term in case, blanks or dots, so each case also
  // checks that the search normalises its input. A leading "-" negates a term.
  return {
      {"name word, other case", [](SearchCriteria& c) { c.Recipe.RecipeName = "soup"; },
       [=](const TRecipeRec& r) { return Has(name(r), "SOUP"); }},
      // Terms are found inside words and across them: no whole-word rule.
      {"part of a word", [](SearchCriteria& c) { c.Recipe.RecipeName = "ake"; },
       [=](const TRecipeRec& r) { return Has(name(r), "AKE"); }},
      {"phrase of whole words", [](SearchCriteria& c) { c.Recipe.RecipeName = "bean chili"; },
       [=](const TRecipeRec& r) { return Has(name(r), "Bean Chili"); }},
      {"name with dots both sides", [](SearchCriteria& c) { c.Recipe.RecipeName = "..Pie.."; },
       [=](const TRecipeRec& r) { return Has(name(r), "pie"); }},
      {"negated name", [](SearchCriteria& c) { c.Recipe.RecipeName = "-cake"; },
       [=](const TRecipeRec& r) { return !Has(name(r), "cake"); }},
      {"category BLANK", [](SearchCriteria& c) { c.Recipe.Category = "Blank"; },
       [](const TRecipeRec& r) { return r.Category.empty(); }},
      {"category word", [](SearchCriteria& c) { c.Recipe.Category = "DISH"; },
       [](const TRecipeRec& r) { return Has(r.Category.str(), "dish"); }},
      {"main ingredient", [](SearchCriteria& c) { c.Recipe.MainIng = "bea"; },
       [](const TRecipeRec& r) { return Has(r.MainIng.str(), "bea"); }},
      {"half an hour", [](SearchCriteria& c) { c.Recipe.PrepTime = "0:30"; },
       [](const TRecipeRec& r) {
         // Models "0:30" as any time up to 30 minutes. An empty time never matches, so "00:15" and
         // "00:30" match while "00:31" and "01:00" do not.
         const std::string t = r.PrepTime.str();
         if (t.empty()) return false;
         const int m = std::stoi(t.substr(0, 2)) * 60 + std::stoi(t.substr(3));
         // The m > 0 test also keeps a zero-minute time out.
         return m > 0 && m <= 30;
       }},
      {"date added", [](SearchCriteria& c) { c.Recipe.DateAdded = 150090; },
       [](const TRecipeRec& r) { return r.DateAdded >= 150090; }},
      {"ingredient name", [](SearchCriteria& c) { c.Recipe.IngName[0] = "butter"; },
       [](const TRecipeRec& r) {
         // A criterion typed in the first ingredient line is sought in every ingredient line of
         // the recipe.
         for (const auto& n : r.IngName)
           if (Has(n.str(), "butter")) return true;
         return false;
       }},
      {"notes", [](SearchCriteria& c) {
         // The term is wrapped in line breaks and blanks that the model leaves out, so matching
         // must trim them. NoteLen is set to the text length plus one.
         const std::string n = "\r\n  quick \r\n";
         std::copy(n.begin(), n.end(), c.Recipe.Note.begin());
         c.Recipe.NoteLen = uint16_t(n.size() + 1);
       },
       [](const TRecipeRec& r) { return Has(std::string(r.Note.data()), "quick"); }},
      {"directions", [](SearchCriteria& c) {
         // Directions end with kDirectionsEnd, and PrepLen counts that marker. The dots around the
         // term must be trimmed like those in a name.
         const std::string d = "..bake..";
         std::copy(d.begin(), d.end(), c.Recipe.Directions.begin());
         c.Recipe.Directions[d.size()] = kDirectionsEnd;
         c.Recipe.PrepLen = uint16_t(d.size() + 1);
       },
       [](const TRecipeRec& r) { return Has(std::string(r.Directions.data(), r.PrepLen), "bake"); }},
      {"two fields", [](SearchCriteria& c) {
         // Criteria on two fields combine with AND, each with its own negation. The dish and
         // main-ingredient divisors differ, so some stews have another main ingredient.
         c.Recipe.RecipeName = "stew";
         c.Recipe.MainIng = "-beef";
       },
       [=](const TRecipeRec& r) { return Has(name(r), "stew") && !Has(r.MainIng.str(), "beef"); }},
  };
}

TEST_F(RecipeSearchTest, FilterAndFindAgreeWithModel) {
  const auto all = All();
  // Every generated recipe must be readable before the cases can trust the model.
  ASSERT_EQ(int(all.size()), kRecipeCount);
  for (const Case& tc : Cases()) {
    SCOPED_TRACE(tc.what);
    SearchCriteria c = app::BlankCriteria();
    tc.set(c);
    // Guards each case against setting a field that the criteria check treats as empty.
    ASSERT_FALSE(app::CriteriaBlank(c));
    std::set<int32_t> expected;
    std::vector<int32_t> expectedOrder;
    // The expected matches are gathered in first-key order, so their front is the first match the
    // filter must report.
    for (const auto& [ref, r] : all)
      if (tc.model(r)) {
        expected.insert(ref);
        expectedOrder.push_back(ref);
      }
    const app::SearchResult res = app::RunFilter(c);
    EXPECT_EQ(res.Outcome, app::SearchOutcome::Done);
    EXPECT_TRUE(res.Errors.empty());
    EXPECT_EQ(res.Matches, int32_t(expected.size()));
    // The filter's output key must hold the same set as the model.
    EXPECT_EQ(FilterKeys(), expected);
    if (!expectedOrder.empty()) {
      EXPECT_EQ(res.FirstRef, expectedOrder.front());
    }
    // Find next walks the same matches in name order (the first few).
    int32_t ref = 0;
    std::string key;
    for (size_t i = 0; i < std::min<size_t>(5, expectedOrder.size()); ++i) {
      ASSERT_EQ(app::FindNextMatch(c, ref, key), app::FindOutcome::Found);
      EXPECT_EQ(ref, expectedOrder[i]);
    }
    // "NoMore" is checked only when five or fewer matches exist, since otherwise a sixth would
    // still be found.
    if (expectedOrder.size() <= 5) {
      EXPECT_EQ(app::FindNextMatch(c, ref, key), app::FindOutcome::NoMore);
    }
  }
}

TEST_F(RecipeSearchTest, ReplaceChangesEveryMatchOnce) {
  // The replacement sorts the changed names after every other: a walk that changed the
  // index under itself would meet them again.
  SearchCriteria c = app::BlankCriteria();
  // "apple" matches only the 1,250 "Apple Pie n" names. Recipes whose main ingredient is "Apples"
  // are untouched, because only the name is searched.
  c.Recipe.RecipeName = "apple";
  int asked = 0;
  // The confirmation is asked once for the whole run, not once per match, as asked == 1 shows.
  const app::SearchResult res =
      app::ReplaceMatches(c, "Zz apple", [&] { return ++asked, true; });
  ASSERT_EQ(res.Outcome, app::SearchOutcome::Done);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(res.Matches, kRecipeCount / 8);
  int changed = 0;
  for (const auto& [ref, r] : All()) {
    const std::string n = r.RecipeName.str();
    // The replacement itself contains "apple", so a record changed twice would read "Zz Zz apple".
    EXPECT_FALSE(n.find("Zz Zz") != std::string::npos) << n;
    // Each match loses "Apple" and gains the replacement as typed, keeping " Pie " and its number.
    // No other name may contain "apple".
    if (n.rfind("Zz apple Pie ", 0) == 0) {
      ++changed;
    } else {
      EXPECT_FALSE(Has(n, "apple")) << n;
    }
  }
  EXPECT_EQ(changed, kRecipeCount / 8);
  // An empty report means every key still agrees with its record after the renames.
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
}

TEST_F(RecipeSearchTest, ReplaceStopsAfterFirstWhenDeclined) {
  SearchCriteria c = app::BlankCriteria();
  // "blank" selects the empty categories. Declining the confirmation leaves only the first match
  // changed, so exactly one "Misc" appears.
  c.Recipe.Category = "blank";
  const app::SearchResult res = app::ReplaceMatches(c, "Misc", [] { return false; });
  EXPECT_EQ(res.Matches, 1);
  int misc = 0;
  for (const auto& [ref, r] : All()) misc += r.Category == std::string_view("Misc");
  EXPECT_EQ(misc, 1);
}

TEST_F(RecipeSearchTest, ReplaceRefusesUnusableCriteria) {
  struct Refused {
    const char* what;
    std::function<void(SearchCriteria&)> set;
    const char* message;
  };
  // A replacement needs exactly one criterion, and it must be on a text field. Giving none or two
  // yields kMsgReplaceFields; prep time, date or directions yield kMsgReplaceKind.
  const Refused table[] = {
      {"nothing", [](SearchCriteria&) {}, app::kMsgReplaceFields},
      {"two fields", [](SearchCriteria& c) { c.Recipe.RecipeName = "a"; c.Recipe.Category = "b"; },
       app::kMsgReplaceFields},
      {"prep time", [](SearchCriteria& c) { c.Recipe.PrepTime = "0:30"; }, app::kMsgReplaceKind},
      {"date", [](SearchCriteria& c) { c.Recipe.DateAdded = 5; }, app::kMsgReplaceKind},
      {"directions", [](SearchCriteria& c) {
         c.Recipe.Directions[0] = 'x';
         c.Recipe.Directions[1] = kDirectionsEnd;
         c.Recipe.PrepLen = 2;
       }, app::kMsgReplaceKind},
  };
  const auto before = All();
  for (const Refused& tc : table) {
    SCOPED_TRACE(tc.what);
    SearchCriteria c = app::BlankCriteria();
    tc.set(c);
    // Each refusal must come back as Failed with exactly one message.
    const app::SearchResult res = app::ReplaceMatches(c, "X");
    EXPECT_EQ(res.Outcome, app::SearchOutcome::Failed);
    ASSERT_EQ(res.Errors.size(), 1u);
    EXPECT_EQ(res.Errors[0], tc.message);
  }
  // Only the record count is compared afterwards.
  EXPECT_EQ(All().size(), before.size());
}

TEST_F(RecipeSearchTest, MarkedOnlyAndStop) {
  SearchCriteria c = app::BlankCriteria();
  c.MarkedOnly = true;
  // With MarkedOnly set and no marks, the filter has nothing to match.
  EXPECT_EQ(app::RunFilter(c).Matches, 0);  // nothing marked: nothing matches
  const auto all = All();
  // Marks the eighth record through the global mark table. The filter must then find it alone and
  // report it as FirstRef.
  MarkTable[0] = all[7].first;
  MarkCount = 1;
  const app::SearchResult one = app::RunFilter(c);
  EXPECT_EQ(one.Matches, 1);
  EXPECT_EQ(one.FirstRef, all[7].first);
  // With IgnoreMarks set, the marks no longer limit the search, so the name criterion alone
  // decides.
  c.IgnoreMarks = true;
  c.Recipe.RecipeName = "pie";
  const app::SearchResult stopped =
      app::RunFilter(c, [](int32_t visited, int32_t, int32_t) { return visited < 100; });
  EXPECT_EQ(stopped.Outcome, app::SearchOutcome::Stopped);
  EXPECT_LE(stopped.Matches, 100);
}

TEST(RecipeSearchTerms, MatchFieldAndHelpers) {
  struct T {
    const char* crit;
    const char* value;
    bool match;
    bool excluded;
  };
  // Blanks around a term are trimmed, and "blank" matches only an empty value. excluded is set
  // only when a negated term is found in the value. A lone "-" or ".." matches nothing, even an
  // empty value.
  const T table[] = {
      {"", "anything", true, false},      {"  soup ", "Chicken SOUP", true, false},
      {"-soup", "Chicken Soup", false, true}, {"-soup", "Pie", true, false},
      {"blank", "", true, false},         {"blank", "x", false, false},
      {"..pie..", "Apple PIE", true, false}, {"-", "x", false, false},
      {"..", "", false, false},
  };
  for (const T& t : table) {
    bool excluded = false;
    EXPECT_EQ(app::MatchField(t.crit, t.value, excluded), t.match) << t.crit << "|" << t.value;
    EXPECT_EQ(excluded, t.excluded) << t.crit;
  }
  // Surrounding blanks are ignored, so "1:15" gives 60 + 15 = 75. A bare number counts as minutes,
  // and a lone colon gives 0.
  EXPECT_EQ(app::PrepTimeMinutes(" 1:15 "), 75);
  EXPECT_EQ(app::PrepTimeMinutes("40"), 40);
  EXPECT_EQ(app::PrepTimeMinutes(":"), 0);
  // Only the first case-blind occurrence is replaced, so the lower-case "apple" is left as it was.
  EXPECT_EQ(app::ReplaceInText("Apple apple", "APPLE", "Pear"), "Pear apple");
  // The "Blank" criterion matches an empty text, so the replacement becomes the whole value.
  EXPECT_EQ(app::ReplaceInText("", "Blank", "Misc"), "Misc");
  EXPECT_EQ(app::ReplaceInText("Soup", "x", "y"), "Soup");
  TRecipeRec r{};
  r.RecipeName = std::string(70, 'a');
  // Replacing the first "a" of 70 with "bbbb" would give 73 characters, so the result is cut back
  // to the 70-character field.
  app::ReplaceInRecipe(r, {app::ReplaceKind::Name, "a"}, "bbbb");
  EXPECT_EQ(r.RecipeName.size(), 70u);  // cut to the field
}

// Letter case is ignored for every 1252 letter, not only for A..Z: the criteria form
// capitalises what is typed ("..\xE9lange" goes in as "..\xC9lange"), and a stored
// "M\xE9lange" must still be found, filtered and replaced by it.
TEST(RecipeSearchTerms, CaseOfAccentedLettersIsIgnored) {
  const std::string stored = "M\xE9lange ma\xEEtre";  // lower-case e acute, i circumflex
  // The same stored text is tried against a dotted, an upper-case and a negated criterion, all
  // typed in capitals.
  for (const char* crit : {"..\xC9lange..", "MA\xCETRE", "-\xC9LANGE"}) {
    bool excluded = false;
    const bool negated = crit[0] == '-';
    EXPECT_EQ(app::MatchField(crit, stored, excluded), !negated) << crit;
    EXPECT_EQ(excluded, negated) << crit;
  }
  TRecipeRec r{};
  r.Category = stored;
  app::SearchCriteria c = app::BlankCriteria();
  // The dots are trimmed and the phrase runs across the word break, so it still matches the
  // accented stored text.
  c.Recipe.Category = "..\xC9lange Ma";
  EXPECT_TRUE(app::MatchRecipe(c, r, 0));
  // Only the matched word is replaced. The stored case of the rest of the text is kept.
  EXPECT_EQ(app::ReplaceInText(stored, "MA\xCETRE", "Chef"), "M\xE9lange Chef");
}

// A replacement never puts a line break into a one-line field of the recipe: each break
// (CR LF once), tab and Ctrl-Z goes in as one blank, whatever way the text was entered.
TEST(CriteriaMatcherTest, AReplacementGoesInOnOneLine) {
  struct Case {
    app::ReplaceKind kind;
    const char* replacement;
    const char* result;
  } cases[] = {
      {app::ReplaceKind::Name, "Delta one\nEpsilon two\r\nZeta three", "Delta one Epsilon two Zeta three"},
      {app::ReplaceKind::Category, "Soups\rand\tStews", "Soups and Stews"},
      {app::ReplaceKind::MainIngredient, "Beans\x1A", "Beans "},
      {app::ReplaceKind::Ingredient, "red\r\nlentils", "red lentils"},
      {app::ReplaceKind::Servings, "4\n6", "4 6"},
  };
  for (const Case& c : cases) {
    // The text fields hold "Old", so the criterion "Old" finds something to replace in each of
    // them.
    TRecipeRec r{};
    r.RecipeName = "Old";
    r.Category = "Old";
    r.MainIng = "Old";
    r.IngName[0] = "Old";
    app::ReplaceInRecipe(r, {c.kind, "Old"}, c.replacement);
    // The field read back is picked by the kind that was replaced; any other kind reads Servings.
    const std::string got = c.kind == app::ReplaceKind::Name           ? r.RecipeName.str()
                            : c.kind == app::ReplaceKind::Category       ? r.Category.str()
                            : c.kind == app::ReplaceKind::MainIngredient ? r.MainIng.str()
                            : c.kind == app::ReplaceKind::Ingredient     ? r.IngName[0].str()
                                                                         : r.Servings.str();
    EXPECT_EQ(got, c.result) << static_cast<int>(c.kind);
  }
}

// Criteria on the header alone are matched on the stored bytes: the answer must be the
// one the whole unpacked recipe gives, for odd stored values too.
TEST(CriteriaMatcherTest, StoredHeaderAnswersAsTheWholeRecipe) {
  std::vector<TRecipeRec> recipes;
  auto add = [&](const std::string& name, const std::string& category, const std::string& main,
                 const char* servings, const char* prep, int32_t date) {
    TRecipeRec r = MakeRecipe(name, category, main);
    r.Servings = servings;
    r.PrepTime = prep;
    r.DateAdded = date;
    recipes.push_back(r);
  };
  add("Chicken Soup", "Soups", "Chicken", "4", "00:30", 150000);
  add("  apple pie  ", "", "Apples", "x", "1:15", 149000);  // servings no number: "1"
  add("Cr\xe8me Soup", "Desserts", "", "12", "", 151000);
  add("Blank Check", "Soups", " ", "", "0:45", 150500);
  recipes.back().WavFile = "ding.wav";
  // A copy of the first recipe differing only in Reserved. The header check must answer for it as
  // the whole recipe does.
  recipes.push_back(recipes[0]);
  recipes.back().Reserved = 7;
  // A copy of the second recipe with a picture file name and a blank sound name, for the picture
  // and sound criteria.
  recipes.push_back(recipes[1]);
  recipes.back().BmpFile = "pie.bmp";
  recipes.back().WavFile = " ";
  std::vector<TPackedRecipeRec> stored(recipes.size());
  // Each recipe is packed into its stored form; the raw edits below then work on those bytes.
  for (size_t i = 0; i < recipes.size(); ++i) PackRecipeRecord(recipes[i], stored[i]);
  stored.push_back(stored[0]);
  stored.back()[4] = 0xFF;  // a name length beyond the field reads as 70 bytes
  stored.push_back(stored[2]);
  stored.back()[182] = 60;  // too many lines: the "Decompression Error" recipe, same header

  struct Case {
    const char* what;
    std::function<void(SearchCriteria&)> set;
  };
  // Every criterion here touches only header fields, so the matcher must decide from the stored
  // header alone.
  const Case cases[] = {
      {"name", [](SearchCriteria& c) { c.Recipe.RecipeName = "SOUP"; }},
      {"name negated", [](SearchCriteria& c) { c.Recipe.RecipeName = "-soup"; }},
      {"name dotted", [](SearchCriteria& c) { c.Recipe.RecipeName = "..pie.."; }},
      {"name high letter", [](SearchCriteria& c) { c.Recipe.RecipeName = "cr\xe8me"; }},
      {"blank category", [](SearchCriteria& c) { c.Recipe.Category = "blank"; }},
      {"blank main", [](SearchCriteria& c) { c.Recipe.MainIng = " Blank "; }},
      {"servings", [](SearchCriteria& c) { c.Recipe.Servings = "1"; }},
      {"category and main", [](SearchCriteria& c) { c.Recipe.Category = "soups"; c.Recipe.MainIng = "chick"; }},
      {"prep time", [](SearchCriteria& c) { c.Recipe.PrepTime = "00:45"; }},
      {"date", [](SearchCriteria& c) { c.Recipe.DateAdded = 150000; }},
      {"picture", [](SearchCriteria& c) { c.PictureOnly = true; }},
      {"sound", [](SearchCriteria& c) { c.SoundOnly = true; }},
      {"nothing", [](SearchCriteria&) {}},
  };
  for (const Case& k : cases) {
    SearchCriteria c = app::BlankCriteria();
    k.set(c);
    const app::CriteriaMatcher matcher(c);
    ASSERT_TRUE(matcher.HeaderOnly()) << k.what;
    int matches = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
      TRecipeRec whole{};
      // Each stored record, the edited ones too, must unpack. The whole-recipe MatchRecipe is then
      // the reference answer.
      ASSERT_TRUE(UnpackRecipeRecord(stored[i].data(), stored[i].size(), whole));
      ASSERT_TRUE(StoredRecipeUnpacks(stored[i].data()));
      const bool expected = app::MatchRecipe(c, whole, 1);
      EXPECT_EQ(matcher.MatchesHeader(StoredRecipeHeader(stored[i].data()), 1), expected)
          << k.what << ", recipe " << i;
      // The header must also give the same name as the unpacked recipe, for the long-length record
      // as well.
      EXPECT_EQ(StoredRecipeHeader(stored[i].data()).RecipeName, whole.RecipeName.view());
      matches += expected;
    }
    // Each criterion must match at least one record, so agreement cannot come from every record
    // failing.
    EXPECT_GT(matches, 0) << k.what;
  }
  // Criteria on notes, lines or directions need the whole recipe.
  for (auto set : {+[](SearchCriteria& c) { c.Recipe.Note[0] = 'x'; c.Recipe.NoteLen = 2; },
                   +[](SearchCriteria& c) { c.Recipe.IngName[3] = "salt"; },
                   +[](SearchCriteria& c) { c.Recipe.Directions[0] = 'x'; c.Recipe.Directions[1] = kDirectionsEnd; c.Recipe.PrepLen = 2; }}) {
    SearchCriteria c = app::BlankCriteria();
    set(c);
    EXPECT_FALSE(app::CriteriaMatcher(c).HeaderOnly());
  }
  // Counts that send the directions past the end fail the unpacking: the header check agrees.
  TPackedRecipeRec overrun = stored[0];
  overrun[180] = 0;
  overrun[181] = 4;  // 1,024 bytes of notes
  overrun[182] = 50;
  overrun[184] = 0xE0;
  overrun[185] = 0x1F;  // 8,160 bytes of directions
  TRecipeRec whole{};
  // Both checks must refuse the record, so the header path never accepts a record that the full
  // unpacking rejects.
  EXPECT_FALSE(UnpackRecipeRecord(overrun.data(), overrun.size(), whole));
  EXPECT_FALSE(StoredRecipeUnpacks(overrun.data()));
}

}  // namespace
