// The recipe collections of the import tests and their outside writers.
#include "tests/recipe/import/import_collections.h"

#include <algorithm>
#include <array>
#include <map>
#include <sstream>

#include "platform/base/codepage.h"
#include "recipe/import/latin_fold.h"
#include "recipe/recipe_text.h"

namespace recipe::testing {

namespace {

// A fixed sequence of choices, the same on every run.
class Choices {
 public:
  // The seed fixes the whole sequence, so a given seed always yields the same recipes; the
  // collections below use 71 and 100.
  explicit Choices(uint32_t seed) : state_(seed) {}
  size_t Below(size_t n) {
    // One linear congruential step; the unsigned 32-bit arithmetic wraps modulo 2^32 by itself.
    // The shift drops the low 8 bits, whose period is short with a power-of-two modulus, before
    // taking the remainder. `n` must be nonzero.
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % n;
  }
  template <typename T, size_t N>
  const T& Of(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  uint32_t state_;
};

// One unit as each outside format spells it. `key` is the unit as the collections store it.
struct UnitForms {
  const char* key;
  const char* mealMaster;  // the two-character code
  const char* masterCook;  // the measure as MasterCook writes it
  const char* own;         // the unit word in the own file's quantity
};
// The first row, with the empty key, stands for "no unit". Its two-space Meal-Master code keeps
// the ingredient text in its column.
constexpr UnitForms kUnits[] = {
    {"", "  ", "", ""},           {"cup", "c ", "cup", "Cup"},
    {"tbsp", "T ", "tablespoon", "Tbl"}, {"tsp", "t ", "teaspoon", "Tsp"},
    {"oz", "oz", "ounce", "Oz"},  {"lb", "lb", "pound", "Lb"},
    {"g", "g ", "gram", "g"},     {"ml", "ml", "ml", "ml"},
    {"pinch", "pn", "pinch", "Pinch"},
};

// A linear search. A key not in the table falls back to the no-unit row, so an unknown unit is
// written as no unit at all. For example, "tbsp" gives "T ", "tablespoon" and "Tbl".
const UnitForms& Unit(const std::string& key) {
  for (const UnitForms& u : kUnits)
    if (key == u.key) return u;
  return kUnits[0];
}

// Characters (code points) of UTF-8 text.
size_t Width(const std::string& s) {
  size_t n = 0;
  // Every code point has exactly one byte that is not a continuation byte (10xxxxxx). So "é",
  // written C3 A9, counts 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
std::string PadLeft(const std::string& s, size_t width) {
  // Pads by characters, not bytes, and never cuts: text already at or over `width` comes back
  // unchanged. PadLeft("½", 7) adds 6 spaces, though "½" is two bytes.
  return std::string(width > Width(s) ? width - Width(s) : 0, ' ') + s;
}
std::string PadRight(const std::string& s, size_t width) {
  return s + std::string(width > Width(s) ? width - Width(s) : 0, ' ');
}

// Words of `text` in lines of at most `width` characters (a longer word stands alone).
std::vector<std::string> WrapWords(const std::string& text, size_t width) {
  // Splitting with `>>` collapses runs of spaces and line breaks. Text with no words gives an
  // empty vector.
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  for (std::string word; in >> word;) {
    // The 1 counts the joining space. With width 10, "aaa bbbb" is 8 characters; adding "cc" would
    // make 11, so "cc" starts a new line.
    if (!line.empty() && Width(line) + 1 + Width(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    // A word wider than `width` lands here on an empty line, so it stands alone rather than being
    // broken.
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The joiner is ", " for Meal-Master and " -- " for MasterCook, matching each format's ingredient
// column.
std::string IngredientText(const CollectionIngredient& i, const char* joiner) {
  return i.Preparation.empty() ? i.Name : i.Name + joiner + i.Preparation;
}

// ---- Meal-Master ----
constexpr size_t kMmText = 28;  // columns 12-39

// The amount is right-aligned in 7 characters, followed by a space, the two-character code and a
// space. That prefix is 11 characters, so the text starts at column 12.
std::string MmLine(const std::string& amount, const std::string& code, const std::string& text) {
  return PadLeft(amount, 7) + " " + code + " " + text;
}

void MmIngredientOneColumn(std::string& out, const CollectionIngredient& i) {
  // The text is wrapped to 27 characters, because continuation lines carry a leading "-". Such a
  // line is 11 spaces, the dash in column 12, and text in columns 13 to 39.
  const std::vector<std::string> parts = WrapWords(IngredientText(i, ", "), kMmText - 1);
  out += MmLine(i.Amount, Unit(i.Unit).mealMaster, parts.front()) + "\r\n";
  for (size_t p = 1; p < parts.size(); ++p) out += std::string(11, ' ') + "-" + parts[p] + "\r\n";
}

// True when the whole text fits the 28 columns without a continuation line, which a two-column
// line cannot hold.
bool FitsColumn(const CollectionIngredient& i) { return Width(IngredientText(i, ", ")) <= kMmText; }

void MealMaster(std::string& out, const CollectionRecipe& r, bool twoColumns) {
  out += "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: " + r.Name +
         "\r\n Categories: " + r.Category + "\r\n      Yield: " + r.Servings + " servings\r\n\r\n";
  const auto& ing = r.Ingredients;
  // The body advances k by 1 or 2 itself, so the loop header has no increment.
  for (size_t k = 0; k < ing.size();) {
    // A pair is written only when both ingredients fit. Otherwise the current one goes alone, and
    // the next is tried again as the left half of a new pair.
    if (twoColumns && k + 1 < ing.size() && FitsColumn(ing[k]) && FitsColumn(ing[k + 1])) {
      const std::string left = MmLine(ing[k].Amount, Unit(ing[k].Unit).mealMaster, IngredientText(ing[k], ", "));
      // A fitting left line is at most 11 + 28 = 39 characters. Padding it to 41 always leaves at
      // least two spaces, so the right ingredient's amount field starts at column 42.
      out += PadRight(left, 41) + MmLine(ing[k + 1].Amount, Unit(ing[k + 1].Unit).mealMaster,
                                         IngredientText(ing[k + 1], ", ")) + "\r\n";
      k += 2;
    } else {
      MmIngredientOneColumn(out, ing[k++]);
    }
  }
  out += "\r\n";
  for (const std::string& p : r.Paragraphs) {
    // Each paragraph is wrapped at 70, indented two spaces and followed by a blank line, so
    // paragraph breaks stay visible.
    for (const std::string& l : WrapWords(p, 70)) out += "  " + l + "\r\n";
    out += "\r\n";
  }
  if (!r.Wine.empty()) out += "  Suggested wine: " + r.Wine + "\r\n\r\n";
  if (!r.Note.empty()) {
    // The note goes into the running text behind a "Note:" label, wrapped like the directions.
    for (const std::string& l : WrapWords("Note: " + r.Note, 70)) out += "  " + l + "\r\n";
    out += "\r\n";
  }
  // The "MMMMM" line closes the recipe. The writer emits no Meal-Master field for it beyond this.
  out += "MMMMM\r\n\r\n";
}

// ---- MasterCook ----
void MasterCook(std::string& out, const CollectionRecipe& r) {
  // Padding to 20 + Width(name) always puts exactly 20 spaces before the title, whatever its
  // length.
  out += "\r\n                     *  Exported from  MasterCook  *\r\n\r\n" + PadLeft(r.Name, 20 + Width(r.Name)) +
         "\r\n\r\nRecipe By     : \r\nServing Size  : " + r.Servings +
         "     Preparation Time :0:00\r\nCategories    : " + r.Category + "\r\n\r\n"
         "  Amount  Measure       Ingredient -- Preparation Method\r\n"
         "--------  ------------  --------------------------------\r\n";
  // The amount is right-aligned in 8 characters and the measure padded to 12, the widths of the
  // two dash runs in the header above.
  for (const CollectionIngredient& i : r.Ingredients)
    out += PadLeft(i.Amount, 8) + "  " + PadRight(Unit(i.Unit).masterCook, 12) + "  " + IngredientText(i, " -- ") +
           "\r\n";
  out += "\r\n";
  for (const std::string& p : r.Paragraphs) {
    for (const std::string& l : WrapWords(p, 76)) out += l + "\r\n";
    out += "\r\n";
  }
  // The dashed line separates the directions from the wine and notes that follow it.
  out += "                   - - - - - - - - - - - - - - - - - - -\r\n\r\n";
  if (!r.Wine.empty()) out += "Suggested Wine : " + r.Wine + "\r\n\r\n";
  if (!r.Note.empty()) {
    // Wrapping includes the "NOTES : " label, so the first line carries 8 fewer characters of
    // note.
    const std::vector<std::string> lines = WrapWords("NOTES : " + r.Note, 78);
    for (const std::string& l : lines) out += l + "\r\n";
    out += "\r\n";
  }
}

// ---- the own letter-tagged file, as another program writes it ----
void OwnFile(std::string& out, const CollectionRecipe& r) {
  // Each line starts with its tag letter: A name, B category, D servings. F (note), H (quantity),
  // I (ingredient), K (preparation) and J (directions) follow below.
  out += "A" + r.Name + "\r\nB" + r.Category + "\r\nD" + r.Servings + "\r\n";
  // An empty note gives no F lines at all, because WrapWords returns nothing for it.
  for (const std::string& l : WrapWords(r.Note, 74)) out += "F" + l + "\r\n";
  if (!r.Wine.empty()) out += "FSuggested wine: " + r.Wine + "\r\n";
  for (const CollectionIngredient& i : r.Ingredients) {
    const std::string unit = Unit(i.Unit).own;
    out += "H" + TrimText(i.Amount + " " + unit) + "\r\nI" + i.Name + "\r\n";
    if (!i.Preparation.empty()) out += "K" + i.Preparation + "\r\n";
  }
  for (const std::string& p : r.Paragraphs) {
    const std::vector<std::string> lines = WrapWords(p, 73);
    // The "~" marks the last line of each paragraph, so paragraph breaks survive the wrap into J
    // lines.
    for (size_t k = 0; k < lines.size(); ++k) out += "J" + lines[k] + (k + 1 == lines.size() ? "~" : "") + "\r\n";
  }
  // This Z line closes each recipe.
  out += "Z.....End of recipe definition\r\n";
}

// ---- the collections ----
const char* const kFamilyCooks[] = {"Oma Brigitte",    "Tía Rosário",      "Babcia Łucja",  "Mormor Åse",
                                    "Bunica Ștefania", "Nagymama Zsófia",  "Tante Hélène",  "Nonna Giuseppina",
                                    "Avó Conceição",   "Büyükanne Gülşen", "Farbror Søren"};
const struct {
  const char* dish;
  const char* category;
} kFamilyDishes[] = {{"Crème Brûlée", "Desserts"},      {"Käsespätzle", "Pasta"},
                     {"Pierogi z Kapustą", "Dumplings"}, {"Gulyásleves", "Soups"},
                     {"Smørrebrød", "Breads"},           {"Paella Valenciana", "Rice"}};
// Amount and unit are left empty here; FamilyCollection fills them for each use. The field order
// is Amount, Unit, Name, Preparation.
const CollectionIngredient kFamilyIngredients[] = {
    {"", "", "crème fraîche", ""},          {"", "", "jalapeño peppers", "seeded and chopped"},
    {"", "", "gruyère cheese", "finely grated"}, {"", "", "kiełbasa sausage", "sliced thin"},
    {"", "", "papryka słodka", ""},         {"", "", "túró cheese", "crumbled"},
    {"", "", "brânză de burduf", ""},       {"", "", "sour cherries", "pitted"},
    {"", "", "butter", "softened at room temperature"}, {"", "", "flour", "sifted twice"},
    {"", "", "eggs", "beaten"},             {"", "", "vanilla bean", "split lengthwise"},
    {"", "", "piñon nuts", "toasted"},      {"", "", "pâte brisée", ""},
    {"", "", "fresh dill weed", "chopped"}, {"", "", "garlic cloves", "crushed"},
    {"", "", "chicken stock", "hot"},       {"", "", "saffron threads", "soaked in warm water"},
    {"", "", "smoked paprika", ""},         {"", "", "sea salt and ground black pepper", ""},
};
// The amounts include plain fractions, mixed numbers, single-character fractions, a range, a
// leading-dot decimal and an empty amount. The empty amount suppresses the unit.
const char* const kFamilyAmounts[] = {"1", "2", "3", "1/2", "1 1/2", "½", "¾", "2-3", "250", ".5", ""};
const char* const kFamilyUnits[] = {"", "cup", "tbsp", "tsp", "oz", "lb", "g", "ml", "pinch"};
// Names and notes carry letters such as ł and ș, which code page 1252 lacks. They exercise the
// folding of AsImported and the '?' replacement.
const char* const kFamilyNotes[] = {
    "This came from the old country in a tin box.",
    "Zsófia always doubled the paprika for Sunday dinners.",
    "Serve it warm with a glass of Tokaji.",
    "Łucja wrote this on the back of a postcard from Kraków.",
    "The café in Brașov served it every Thursday.",
    "Åse said the secret is patience — and good butter.",
    "Best made the day before; the flavours marry overnight.",
    "Gülşen's daughter still makes it for the Bayram table.",
};
const char* const kFamilyWines[] = {"Tokaji Aszú", "Johannisberg Riesling", "Rioja Crianza", "Grüner Veltliner"};
const char* const kFamilySteps[] = {
    "Preheat the oven to 180°C.",
    "Melt the butter in a heavy pan over low heat.",
    "Whisk the eggs with the sugar until pale and thick.",
    "Fold in the crème fraîche gently.",
    "Simmer for 25 minutes, stirring now and then.",
    "Season with salt and pepper to taste.",
    "Let it rest for ten minutes before serving.",
    "Roll the dough thin and cut into rounds.",
    "Bake until golden, about 35–40 minutes.",
    "Garnish with fresh dill and serve.",
    "Add the papryka słodka and stir well.",
    "Cover and chill overnight.",
};

// There are 5 adjectives × 20 dishes, giving 100 short recipes.
const char* const kCardAdjectives[] = {"Quick", "Easy", "Old", "Spicy", "Sweet"};
const struct {
  const char* dish;
  const char* category;
} kCardDishes[] = {{"Apple Crisp", "Desserts"}, {"Bean Dip", "Appetizers"}, {"Corn Bread", "Breads"},
                   {"Egg Salad", "Salads"},     {"Fish Tacos", "Main"},       {"Ham Loaf", "Main"},
                   {"Lemon Bars", "Desserts"},  {"Meat Loaf", "Main"},        {"Nut Bread", "Breads"},
                   {"Oat Cookies", "Cookies"},  {"Pea Soup", "Soups"},        {"Rice Pilaf", "Sides"},
                   {"Tuna Melt", "Sandwiches"}, {"Veal Stew", "Main"},        {"Wheat Rolls", "Breads"},
                   {"Beef Chili", "Main"},      {"Fruit Punch", "Drinks"},    {"Jalapeño Dip", "Appetizers"},
                   {"Fudge", "Candy"},          {"Crêpes", "Breakfast"}};
const char* const kCardIngredients[] = {"flour", "sugar", "butter", "eggs",   "milk",   "salt",
                                        "oats",  "beans", "ham",    "rice",   "tuna",   "cheese",
                                        "onion", "corn meal", "lemon juice", "baking soda"};
const char* const kCardAmounts[] = {"1", "2", "1/2", "1 1/2", "3", "4", "½"};
const char* const kCardUnits[] = {"", "cup", "tbsp", "tsp", "lb"};
const char* const kCardSteps[] = {"Mix all.", "Bake 30 min at 350°F.", "Chill and serve.", "Stir well.",
                                  "Done.",    "Fry 5 min a side.",     "Boil.",            "Serve hot.",
                                  "Bake ~20 minutes."};
const char* const kCardServings[] = {"4", "6", "8", "12", "6-8"};

}  // namespace

// There are 11 cooks × 6 dishes, giving 66 recipes in a fixed order. Each recipe consumes a
// variable number of draws from one shared Choices. Adding, removing or reordering any draw
// changes every recipe after it.
std::vector<CollectionRecipe> FamilyCollection() {
  std::vector<CollectionRecipe> out;
  Choices c(71);
  for (const char* cook : kFamilyCooks)
    for (const auto& dish : kFamilyDishes) {
      CollectionRecipe r;
      r.Name = std::string(cook) + "'s " + dish.dish;
      r.Category = dish.category;
      // Below(10) is 0 to 9, so servings run from 2 to 11.
      r.Servings = std::to_string(2 + c.Below(10));
      // `n` is drawn once in the initializer, giving 3 to 12 ingredients. The same entry may be
      // drawn twice.
      for (size_t k = 0, n = 3 + c.Below(10); k < n; ++k) {
        CollectionIngredient i = c.Of(kFamilyIngredients);
        i.Amount = c.Of(kFamilyAmounts);
        // No unit is drawn for an empty amount, so that case also skips a draw.
        i.Unit = i.Amount.empty() ? "" : c.Of(kFamilyUnits);
        r.Ingredients.push_back(i);
      }
      // One to three notes are joined by single spaces. Repeats are possible.
      for (size_t k = 0, n = 1 + c.Below(3); k < n; ++k) r.Note += (k ? " " : "") + std::string(c.Of(kFamilyNotes));
      // About one recipe in three gets a wine.
      if (c.Below(3) == 0) r.Wine = c.Of(kFamilyWines);
      // There are 2 to 4 paragraphs, each of 2 to 4 steps.
      for (size_t p = 0, n = 2 + c.Below(3); p < n; ++p) {
        std::string para;
        for (size_t k = 0, m = 2 + c.Below(3); k < m; ++k) para += (k ? " " : "") + std::string(c.Of(kFamilySteps));
        r.Paragraphs.push_back(para);
      }
      out.push_back(r);
    }
  return out;
}

// The seed is 100. Servings come from the list, there are 2 to 6 ingredients with no preparation,
// a note appears in about one recipe of three, and there is one paragraph of one or two steps.
std::vector<CollectionRecipe> CardCollection() {
  std::vector<CollectionRecipe> out;
  Choices c(100);
  for (const char* adjective : kCardAdjectives)
    for (const auto& dish : kCardDishes) {
      CollectionRecipe r;
      r.Name = std::string(adjective) + " " + dish.dish;
      r.Category = dish.category;
      r.Servings = c.Of(kCardServings);
      for (size_t k = 0, n = 2 + c.Below(5); k < n; ++k)
        r.Ingredients.push_back({c.Of(kCardAmounts), c.Of(kCardUnits), c.Of(kCardIngredients), ""});
      if (c.Below(3) == 0) r.Note = "From the card box.";
      std::string step = c.Of(kCardSteps);
      if (c.Below(2) == 0) step += " " + std::string(c.Of(kCardSteps));
      r.Paragraphs.push_back(step);
      out.push_back(r);
    }
  return out;
}

// The name is used only in the file descriptions. The final return is reached only for a value
// outside the four cases.
const char* OutsideFormatName(OutsideFormat format) {
  switch (format) {
    case OutsideFormat::kMealMasterOneColumn: return "Meal-Master one column";
    case OutsideFormat::kMealMasterTwoColumns: return "Meal-Master two columns";
    case OutsideFormat::kMasterCook: return "MasterCook";
    case OutsideFormat::kOwnFile: return "own file";
  }
  return "";
}

std::string WriteOutside(const std::vector<CollectionRecipe>& recipes, OutsideFormat format, bool utf8) {
  std::string out;
  // The own file gets a single header line before all its recipes. The other formats mark each
  // recipe themselves.
  if (format == OutsideFormat::kOwnFile) out += "*****Brimvale V5.0 Import File, written by another program\r\n";
  for (const CollectionRecipe& r : recipes) {
    switch (format) {
      case OutsideFormat::kMealMasterOneColumn: MealMaster(out, r, false); break;
      case OutsideFormat::kMealMasterTwoColumns: MealMaster(out, r, true); break;
      case OutsideFormat::kMasterCook: MasterCook(out, r); break;
      case OutsideFormat::kOwnFile: OwnFile(out, r); break;
    }
  }
  // Every writer builds UTF-8. The 1252 form converts the whole text once at the end, passing '?'
  // as Utf8ToCp1252's replacement character.
  return utf8 ? out : platform::Utf8ToCp1252(out, '?');
}

std::vector<OutsideFile> OutsideFiles() {
  const struct {
    const char* name;
    std::vector<CollectionRecipe> recipes;
  } collections[] = {{"family", FamilyCollection()}, {"cards", CardCollection()}};
  std::vector<OutsideFile> files;
  for (const auto& c : collections)
    for (const OutsideFormat format : kOutsideFormats)
      for (const bool utf8 : {true, false})
        files.push_back({std::string(c.name) + ", " + OutsideFormatName(format) + ", " + (utf8 ? "UTF-8" : "1252"),
                         c.recipes, format, utf8, WriteOutside(c.recipes, format, utf8)});
  return files;
}

namespace {

// UTF-8 text as the import keeps it in 1252: a letter 1252 has not becomes its base
// letter, any other such character "?".
std::string AsImported(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t u = 0;
    // DecodeUtf8's return value moves `i` past the bytes of one code point.
    i += platform::DecodeUtf8(utf8, i, u);
    // The 1252 byte is tried first, then the unaccented base letter, and '?' only when neither
    // exists.
    if (const int b = platform::UnicodeToCp1252(u); b >= 0) out += char(b);
    else if (const auto folded = UnaccentedLetter(u)) out += char(*folded);
    else out += '?';
  }
  return out;
}

// The fields a word is looked for in.
enum Field { kName, kCategory, kServings, kIngredients, kTexts, kFields };

// The words of `text`, upper-cased, without the punctuation around them.
std::vector<std::string> Words(const std::string& text, bool utf8) {
  // For 1252 files, the expected text is made with the same conversion WriteOutside used. For
  // UTF-8 files, it is made as the import keeps it.
  const std::string local = utf8 ? AsImported(text) : platform::Utf8ToCp1252(text, '?');
  std::vector<std::string> words;
  // Upper-casing on the 1252 bytes matches StoredFields, so the word search ignores case on both
  // sides.
  std::istringstream in(platform::AnsiUpperCase(local));
  for (std::string w; in >> w;) {
    while (!w.empty() && std::string_view(",;:.()").find(w.back()) != std::string_view::npos) w.pop_back();
    while (!w.empty() && std::string_view(",;:.()").find(w.front()) != std::string_view::npos) w.erase(0, 1);
    if (!w.empty()) words.push_back(w);
  }
  return words;
}

// The text of each field a recipe must keep. Unit words are left out (each format
// writes its own), and of the category only the first word (Meal-Master keeps no more);
// note and directions count as one (Meal-Master has no note of its own).
std::array<std::string, kFields> FieldTexts(const CollectionRecipe& r) {
  std::array<std::string, kFields> t;
  t[kName] = r.Name;
  // Without a space, find returns npos and the whole category is kept. "Main" stays "Main".
  t[kCategory] = r.Category.substr(0, r.Category.find(' '));
  t[kServings] = r.Servings;
  for (const CollectionIngredient& i : r.Ingredients) t[kIngredients] += " " + i.Amount + " " + i.Name + " " + i.Preparation;
  // The wine joins the note and directions, since every writer places it in one of them.
  t[kTexts] = r.Note + " " + r.Wine;
  for (const std::string& p : r.Paragraphs) t[kTexts] += " " + p;
  return t;
}

std::array<std::string, kFields> StoredFields(const storage::TRecipeRec& r) {
  std::array<std::string, kFields> t;
  t[kName] = r.RecipeName.str();
  t[kCategory] = r.Category.str();
  t[kServings] = r.Servings.str();
  for (int i = 0; i < storage::kMaxIngredientLines; ++i)
    t[kIngredients] += r.OrigQty[i].str() + " " + r.IngName[i].str() + " " + r.Preparation[i].str() + "|";
  // The "|" separator likewise keeps a match from spanning the end of the note and the start of
  // the directions.
  t[kTexts] = NoteText(r) + "|" + DirectionsText(r);
  for (std::string& f : t) f = platform::AnsiUpperCase(f);
  return t;
}

}  // namespace

CollectionResult CheckCollection(const std::vector<CollectionRecipe>& recipes,
                                 const std::vector<storage::TRecipeRec>& stored, const std::string& rejected,
                                 bool utf8) {
  static const char* const kFieldNames[kFields] = {"name", "category", "servings", "ingredients", "note or directions"};
  CollectionResult res;
  res.Recipes = int(recipes.size());
  res.Stored = int(stored.size());
  std::map<std::string, std::array<std::string, kFields>> byName;  // upper-cased name -> fields
  for (const storage::TRecipeRec& r : stored) {
    // Keys are the trimmed, upper-cased names. A repeated name counts as a phantom, and the later
    // recipe's fields replace the earlier ones.
    const std::string name = platform::AnsiUpperCase(TrimText(r.RecipeName.view()));
    if (byName.count(name)) ++res.Phantom;  // a second recipe of one name
    byName[name] = StoredFields(r);
  }
  std::map<std::string, bool> wanted;
  const std::string told = platform::AnsiUpperCase(rejected);
  for (const CollectionRecipe& r : recipes) {
    const std::string local = utf8 ? AsImported(r.Name) : platform::Utf8ToCp1252(r.Name, '?');
    // The expected name is converted first and then cut to its first 70 bytes, so the cut falls on
    // imported bytes, not on UTF-8.
    const std::string name = platform::AnsiUpperCase(TrimText(local.substr(0, 70)));
    wanted[name] = true;
    const auto it = byName.find(name);
    const std::array<std::string, kFields> want = FieldTexts(r);
    for (int f = 0; f < kFields; ++f) {
      for (const std::string& w : Words(want[size_t(f)], utf8)) {
        ++res.Words;
        // A word counts as kept when it occurs as a substring of the same stored field, so "EGG"
        // is found in "EGGS". If no recipe of that name was stored, each word can only be told or
        // lost.
        if (it != byName.end() && it->second[size_t(f)].find(w) != std::string::npos) continue;
        // Failing that, a word found anywhere in the upper-cased import notes counts as told.
        if (told.find(w) != std::string::npos) {
          ++res.Told;
          continue;
        }
        ++res.Lost;
        // Only the first 10 lost words are kept as examples; Lost still counts them all.
        if (res.LostWords.size() < 10) res.LostWords.push_back(r.Name + ": " + w + " (" + kFieldNames[f] + ")");
      }
    }
  }
  // Stored recipes whose name no source recipe asked for are counted as phantoms too.
  for (const auto& [name, fields] : byName)
    if (!wanted.count(name)) ++res.Phantom;
  return res;
}

}  // namespace recipe::testing
