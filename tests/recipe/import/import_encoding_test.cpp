// The character set of imported text: what the program writes reads back unchanged, and
// Windows, DOS and UTF-8 recipes read right alone and put together in one file.
#include <gtest/gtest.h>

#include "platform/base/codepage.h"
#include "recipe/export/recipe_export.h"
#include "tests/recipe/import/import_test_support.h"

namespace recipe::testing {
namespace {

using storage::TRecipeRec;

using ExportOne = void (RecipeExportFile::*)(const TRecipeRec&);
const std::pair<const char*, ExportOne> kWriters[] = {
    {"own", &RecipeExportFile::ExportOwnFile}, {"Meal-Master", &RecipeExportFile::ExportMealMaster}};

class ImportEncoding : public ImportTest {
 protected:
  // `book` written by `exportOne` and imported into a new cookbook.
  std::vector<TRecipeRec> WrittenAndRead(const std::vector<TRecipeRec>& book, ExportOne exportOne) {
    const std::string name = "W" + std::to_string(++round_);
    RecipeExportFile out;
    EXPECT_TRUE(out.Open(Data(name + ".TXT"), false));
    for (const TRecipeRec& r : book) (out.*exportOne)(r);
    EXPECT_TRUE(out.Close());
    FreshCookbook(name + ".RWZ");
    const ImportSummary s = ImportFile(Data(name + ".TXT"));
    EXPECT_EQ(s.Rejected + s.Unknown, 0) << Rejected();
    return Stored();
  }

  // The directions of every recipe the file holds, in name order.
  std::vector<std::string> DirectionsRead(const std::string& file) {
    FreshCookbook("D" + std::to_string(++round_) + ".RWZ");
    ImportText(file);
    std::vector<std::string> out;
    for (const TRecipeRec& r : Stored()) out.push_back(DirectionsOf(r));
    return out;
  }

  int round_ = 0;
};

std::string MealMaster(const std::string& title, const std::string& directions) {
  return "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: " + title +
         "\r\n Categories: Misc\r\n      Yield: 2\r\n\r\n      1 c  Flour\r\n\r\n" + directions +
         "\r\nMMMMM\r\n\r\n";
}

std::string Utf8(const std::string& cp1252) { return platform::Cp1252ToUtf8(cp1252); }

// Words of the characters from..to-1, eight to a word.
std::string WordsOf(int from, int to) {
  std::string words;
  for (int c = from; c < to; ++c)
    if (c != '~' && c != 0x7F && c != 0xFF) words += std::string(c % 8 == 0 ? " " : "") + char(c);
  return words;
}

// Every character a record holds, 0x20-0xFF, a quarter of the high ones to a file so that
// no file is balanced by the others: the high ones in an ingredient name, all of them in
// words of the note and the directions (the import keeps neither "~" nor DEL in
// directions and ends them at 0xFF, so those three are left out there).
TEST_F(ImportEncoding, EveryCharacterComesBackFromEachWriter) {
  for (int band = 0x80; band < 0x100; band += 0x20) {
    std::string high;
    for (int c = band; c < band + 0x20; ++c) high += char(c);
    const std::string words = WordsOf(0x21, 0x80) + WordsOf(band, band + 0x20);
    const TRecipeRec every = Recipe("Every Character", "Misc", "", {{"1", high}}, words, words);
    for (const auto& [format, exportOne] : kWriters) {
      const std::vector<TRecipeRec> back = WrittenAndRead({every}, exportOne);
      ASSERT_EQ(back.size(), 1u) << format;
      EXPECT_EQ(LinesOf(back[0]), LinesOf(every)) << format << " " << band;
      EXPECT_EQ(Words(NoteOf(back[0])), Words(words)) << format << " " << band;
      EXPECT_EQ(Words(DirectionsOf(back[0])), Words(words)) << format << " " << band;
    }
  }
}

// Three recipes read from UTF-8, written by each writer and read again: one trademark sign
// must not turn the degree and pound signs of the others into DOS text.
TEST_F(ImportEncoding, RecipesReadFromUtf8ComeBackFromEachWriter) {
  const std::string texts[] = {"Bake at 350\xB0" "F.", "Roast at 400\xB0" "F.",
                               "Fold in 8 oz Cool Whip\x99. Costs about \xA3" "2 \x85 180\xB0" "C."};
  std::string file;
  char title = 'A';
  for (const std::string& t : texts) file += MealMaster(std::string(1, title++), Utf8(t));
  const std::vector<std::string> read = DirectionsRead(file);
  ASSERT_EQ(read, std::vector<std::string>(std::begin(texts), std::end(texts)));
  const std::vector<TRecipeRec> book = Stored();
  for (const auto& [format, exportOne] : kWriters) {
    const std::vector<TRecipeRec> back = WrittenAndRead(book, exportOne);
    ASSERT_EQ(back.size(), book.size()) << format;
    for (size_t i = 0; i < book.size(); ++i)
      EXPECT_EQ(DirectionsOf(back[i]), DirectionsOf(book[i])) << format;
  }
}

// One recipe per file, its directions in one character set: how they are stored.
TEST_F(ImportEncoding, EachCharacterSetReadsAsItself) {
  const struct {
    const char* what;
    std::string bytes, stored;
  } table[] = {
      {"Windows signs, few letters", "Whip\x99 \x80" "3, \xA3" "2, \xA5" "9 \x93hot\x94 \x96 don\x92t",
       "Whip\x99 \x80" "3, \xA3" "2, \xA5" "9 \x93hot\x94 \x96 don\x92t"},
      {"Windows no-break spaces", "Bake at 350\xB0" "F\xA0" "for 30\xA0min.",
       "Bake at 350\xB0" "F\xA0" "for 30\xA0min."},
      {"Windows no-break spaces only", "Bake at 350 F\xA0" "for 30\xA0min.",
       "Bake at 350 F\xA0" "for 30\xA0min."},
      {"Windows letters", "Cr\xE8me br\xFBl\xE9" "e, Sm\xF8rrebr\xF8" "d, \xC9" "CLAIR",
       "Cr\xE8me br\xFBl\xE9" "e, Sm\xF8rrebr\xF8" "d, \xC9" "CLAIR"},
      {"DOS degree signs only", "Bake at 350\xF8" "F, then at 300\xF8 F.",
       "Bake at 350\xB0" "F, then at 300\xB0 F."},
      {"DOS letters and fractions", "Cr\x8Ame br\x96l\x82" "e, 1\xAB c, \xAC t, ma\xA4" "ana, \x9C" "2",
       "Cr\xE8me br\xFBl\xE9" "e, 1\xBD c, \xBC t, ma\xF1" "ana, \xA3" "2"},
      {"UTF-8 signs", Utf8("Bake at 350\xB0" "F with Cool Whip\x99."),
       "Bake at 350\xB0" "F with Cool Whip\x99."},
  };
  for (const auto& t : table)
    EXPECT_EQ(DirectionsRead(MealMaster("Test", t.bytes)), std::vector<std::string>{t.stored})
        << t.what;
}

// A file put together from recipes of different sources reads each one in its own set.
TEST_F(ImportEncoding, MergedFileReadsEachRecipeInItsOwnSet) {
  const std::string merged = MealMaster("A", Utf8("Cr\xEApe Suzette, flamb\xE9" ".")) +
                             MealMaster("B", "Bake at 350\xB0" "F\xA0" "for 30\xA0min.") +
                             MealMaster("C", "Bake at 350\xF8" "F until caf\x82 brown.");
  EXPECT_EQ(DirectionsRead(merged),
            (std::vector<std::string>{"Cr\xEApe Suzette, flamb\xE9" ".",
                                      "Bake at 350\xB0" "F\xA0" "for 30\xA0min.",
                                      "Bake at 350\xB0" "F until caf\xE9 brown."}));
}

// What the writers write is 1252 as it stands, even a line that is valid UTF-8 by chance
// beside one that is not; a file saved again as UTF-8 by another program (with a
// byte-order mark, or every high-byte line of the recipe well-formed UTF-8) is UTF-8.
TEST_F(ImportEncoding, OwnFilesTrustedUntilSavedAgainAsUtf8) {
  const std::string own = "*****Brimvale V5.0 Import File\r\nATest\r\nH1 Cup\r\nIFlour\r\nJ";
  const std::string end = "\r\nZ.....End of recipe definition\r\n";
  // "Ã©" and "Â½" in 1252: valid UTF-8 by chance, but "ô" on the next line is not.
  EXPECT_EQ(DirectionsRead(own + "Caf\xC3\xA9 \xC2\xBD~\r\nJCr\xF4pe" + end),
            std::vector<std::string>{"Caf\xC3\xA9 \xC2\xBD\r\nCr\xF4pe"});
  EXPECT_EQ(DirectionsRead("\xEF\xBB\xBF" + own + "Caf\xC3\xA9 \xC2\xBD" + end),
            std::vector<std::string>{"Caf\xE9 \xBD"});
  EXPECT_EQ(DirectionsRead(own + "Caf\xC3\xA9 \xC2\xBD" + end), std::vector<std::string>{"Caf\xE9 \xBD"});
}

}  // namespace
}  // namespace recipe::testing
