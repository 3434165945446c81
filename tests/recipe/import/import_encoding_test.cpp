// The character set of imported text: what the program writes reads back unchanged, and
// Windows, DOS and UTF-8 recipes read right alone and put together in one file.
#include <gtest/gtest.h>

#include "platform/base/codepage.h"
#include "recipe/import/latin_fold.h"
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

// Every character 1252 holds, written in UTF-8, is stored as its 1252 byte wherever it
// stands in a word: first, inside, last, or beside another such character.
TEST_F(ImportEncoding, EveryCharacterReadsFromUtf8) {
  for (const int from : {0x80, 0xA0, 0xC0, 0xE0}) {
    std::string words = WordsOf(from, from + 0x20) + " ";
    for (int c = std::max(from, 0xA0); c < from + 0x20 && c < 0xFF; ++c)
      words += std::string("a") + char(c) + "b" + char(c) + char(c + 1) + " ";
    const std::string text = words.substr(1, words.size() - 2);  // no blank at either end
    EXPECT_EQ(DirectionsRead(MealMaster("Test", Utf8(text))), std::vector<std::string>{text})
        << std::hex << from;
  }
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


// The closing message's line on characters 1252 cannot hold, or "" when there was none.
std::string LostCharactersTold(const std::vector<std::string>& told) {
  for (const std::string& text : told) {
    const size_t at = text.find("lost characters that Windows-1252 cannot hold");
    if (at == std::string::npos) continue;
    const size_t line = text.rfind('\r', at);  // the line follows the message's others
    return line == std::string::npos ? text : text.substr(line + 1);
  }
  return "";
}

std::string OwnFile(const std::string& directions) {
  return "*****Brimvale V5.0 Import File\r\nATest\r\nH1 Cup\r\nIFlour\r\nJ" + directions +
         "\r\nZ.....End of recipe definition\r\n";
}

std::string MealMasterFromHere(const std::string& title, const std::string& directions) {
  return "MMMMM----- Recipe via Meal-Master (tm) v8.05 from Brimvale\r\n\r\n      Title: " + title +
         "\r\n Categories: Misc\r\n      Yield: 2\r\n\r\n      1 c  Flour\r\n\r\n" + directions +
         "\r\nMMMMM\r\n\r\n";
}

// Single lines of directions, each in a file of its own: the bytes, the character set
// they were written in, what is stored, and whether the import says characters were lost.
TEST_F(ImportEncoding, SingleLinesAreStoredInTheirOwnSetAndLossesAreTold) {
  // A DOS recipe before the line: the file's sum is clearly DOS.
  const std::string dosFirst = MealMaster("A Dos", "Cr\x8Ame br\x96l\x82" "e, ma\xA4" "ana.");
  const struct {
    const char* what;
    std::string file;  // the line's recipe is titled "Test"
    std::string stored;
    bool told;
  } table[] = {
      {"DOS >= and <=: signs 1252 cannot hold", MealMaster("Test", "\xF2 160 and \xF3 220"),
       "? 160 and ? 220", true},
      {"DOS approximately, superscript two", MealMaster("Test", "\xF7 1 m\xFD"), "? 1 m\xB2", true},
      {"DOS pi, superscript, approximately", MealMaster("Test", "\xE3 r\xFD \xF7"), "? r\xB2 ?", true},
      {"DOS superscript two alone", MealMaster("Test", "Roll 1 m\xFD of pastry."),
       "Roll 1 m\xB2 of pastry.", false},
      {"1252 em dash between words in a DOS file",
       dosFirst + MealMaster("Test", "Knead the bread\x97or use a machine."),
       "Knead the bread\x97or use a machine.", false},
      {"1252 French a before a number", MealMaster("Test", "Cuire 2 \xE0 3 minutes."),
       "Cuire 2 \xE0 3 minutes.", false},
      {"UTF-8 Polish", MealMaster("Test", "\xC5\xBBurek \xC5\x81\xC3\xB3" "dzki"),
       "Zurek L\xF3" "dzki", true},
      {"UTF-8 Greek", MealMaster("Test", "\xCE\xA3\xCF\x80\xCE\xB1\xCE\xBD\xCE\xB1\xCE\xBA"),
       "??????", true},
      {"UTF-8 Vietnamese", MealMaster("Test", "Ph\xE1\xBB\x9F b\xC3\xB2"), "Pho b\xF2", true},
      {"UTF-8 accent written after its letter", MealMaster("Test", "Cre\xCC\x80me"), "Cr\xE8me",
       false},
      {"own file saved again as UTF-8", OwnFile("Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e"),
       "Cr\xE8me br\xFBl\xE9" "e", false},
      {"own Meal-Master saved again as UTF-8", MealMasterFromHere("Test", "Cr\xC3\xA8me"),
       "Cr\xE8me", false},
      {"own file in 1252", OwnFile("Cr\xE8me br\xFBl\xE9" "e"), "Cr\xE8me br\xFBl\xE9" "e", false},
  };
  for (const auto& t : table) {
    FreshCookbook("T" + std::to_string(++round_) + ".RWZ");
    host_.told.clear();
    ImportText(t.file);
    std::string stored = "(not stored)";
    for (const TRecipeRec& r : Stored())
      if (r.RecipeName.str() == "Test") stored = DirectionsOf(r);
    EXPECT_EQ(stored, t.stored) << t.what;
    EXPECT_EQ(!LostCharactersTold(host_.told).empty(), t.told) << t.what;
  }
}

// The recipes that lost characters are counted and named at the end and noted in
// REJECTED.TXT; the others are not.
TEST_F(ImportEncoding, RecipesThatLostCharactersAreNamedAndNoted) {
  const std::string file = MealMaster("\xC5\xBBurek \xC5\x81\xC3\xB3" "dzki", "Simmer.") +
                           MealMaster("Plain", "Bake at 350\xC2\xB0" "F.") +
                           MealMaster("Pie", "\xCE\xA3\xCF\x80\xCE\xB1 pie, \xC5\x82" "atwe.");
  const ImportSummary s = ImportText(file);
  EXPECT_EQ(s.Accepted, 3);
  EXPECT_EQ(LostCharactersTold(host_.told),
            "2 recipes lost characters that Windows-1252 cannot hold (letters kept without "
            "their accents, other characters as \"?\"; see REJECTED.TXT):\r\"Zurek L\xF3" "dzki\"\r"
            "\"Pie\"");
  const std::string rejected = Rejected();
  EXPECT_NE(rejected.find("Import Note -> Characters Windows-1252 cannot hold: 2 kept without "
                          "their accents: Zurek L\xF3" "dzki"),
            std::string::npos)
      << rejected;
  EXPECT_NE(rejected.find("Import Note -> Characters Windows-1252 cannot hold: 1 kept without "
                          "their accents, 3 replaced by \"?\": Pie"),
            std::string::npos)
      << rejected;
  EXPECT_EQ(rejected.find("Plain"), std::string::npos) << rejected;
}

// Letters of the Latin Extended ranges keep their base letter in their own case.
TEST(LatinFold, LettersKeepTheirBaseLetterAndCase) {
  const std::pair<char32_t, char> table[] = {
      {0x0141, 'L'}, {0x0142, 'l'}, {0x017B, 'Z'}, {0x017C, 'z'}, {0x0150, 'O'}, {0x0151, 'o'},
      {0x0130, 'I'}, {0x0131, 'i'}, {0x0218, 'S'}, {0x021B, 't'}, {0x01DA, 'u'}, {0x01A0, 'O'},
      {0x1EC7, 'e'}, {0x1EF8, 'Y'}, {0x1E9B, 0},   {0x03C0, 0},   {0x0416, 0},   {0x4E2D, 0}};
  for (const auto& [u, base] : table) {
    const std::optional<unsigned char> got = UnaccentedLetter(u);
    EXPECT_EQ(got.value_or(0), static_cast<unsigned char>(base)) << std::hex << uint32_t(u);
  }
}

}  // namespace
}  // namespace recipe::testing
