// The import driver: its questions and messages, format detection and hand-over,
// unknown and ignored lines, the rejection file, line ends, character sets, and files
// that are empty, cut short or no text at all.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/dialogs.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/recipe/import/import_test_support.h"

namespace recipe::testing {
namespace {

using platform::DialogResult;

// One recipe in the letter-tagged own format, ended by its "Z" line; the "A" line gives the stored
// name, as the own-file cases elsewhere show.
const std::string kOwn =
    "*****Brimvale V5.0 Import File\r\nACake\r\nBDessert\r\nH1 Cup\r\nIFlour\r\nJBake.\r\n"
    "Z.....End of recipe definition\r\n";

// Builds one whole Meal-Master recipe with one ingredient and "Mix." as directions, closed by the
// "MMMMM" line, so several calls joined make a file of several recipes.
std::string MmRecipe(const std::string& title) {
  return "MMMMM----- Recipe via Meal-Master (tm) v8.02\r\n\r\n      Title: " + title +
         "\r\n Categories: Misc\r\n      Yield: 2\r\n\r\n      1 c  Flour\r\n\r\nMix.\r\nMMMMM\r\n";
}

using ImportDriver = ImportTest;

// The questions and the closing message, word for word, through the dialog service.
TEST_F(ImportDriver, AsksItsQuestionsAndReportsRejections) {
  // The scripted dialogs expect these messages in this order with these answers; Pending() counts
  // expectations never reached and Failures() records mismatches.
  platform::ScriptedDialogs dialogs;
  dialogs
      .ExpectMessage("You can preview each recipe as it's imported\rto decide if you want to add "
                     "it to your cookbook or not.\rDo you want to preview them?",
                     DialogResult::No)
      .ExpectMessage("Force the note & preparations text to mixed case?", DialogResult::No)
      .ExpectMessage("Do you want the preparations text structure reformatted?", DialogResult::No)
      .ExpectMessage("Do you want the imported recipes marked?", DialogResult::Yes)
      .ExpectMessage("Some recipes were rejected or unknown.\rSee the REJECTED.TXT file for more "
                     "information.",
                     DialogResult::OK);
  // The stray line between the two recipes is what makes the closing rejection message appear.
  DialogImportHost host;
  WriteFileText(Data("IN.TXT"), kOwn + "a stray line\r\n" + MmRecipe("Bread"));
  // Both recipes are stored and the stray line is counted as unknown and copied to REJECTED.TXT
  // unchanged, with its CRLF.
  const ImportSummary s = ImportRecipes(Data("IN.TXT"), host);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
  EXPECT_EQ(s.Accepted, 2);
  EXPECT_EQ(s.Unknown, 1);
  // Answering Yes to the marking question marks each stored recipe, so both mark entries are set.
  EXPECT_EQ(storage::MarkCount, 2);
  EXPECT_NE(storage::MarkTable[0], 0);
  EXPECT_NE(storage::MarkTable[1], 0);
  EXPECT_EQ(Rejected(), "a stray line\r\n");
}

// Import notes (a text left out of its recipe, a default put in) are counted and said
// at the end like rejections, one line for each kind, in the same message.
TEST_F(ImportDriver, ImportNotesAreSaidAtTheEnd) {
  // Has no Yield line, so the import puts in a default and writes a note about it.
  const std::string noYield =
      "MMMMM----- Recipe via Meal-Master\r\n      Title: No Yield\r\n Categories: Misc\r\n"
      "      1 c  Flour\r\n\r\nMix.\r\nMMMMM\r\n";
  // With one note the message is only the note line; with notes and a stray line both lines share
  // one message; the own recipe alone must give no closing message at all.
  const struct {
    std::string file, message;
  } cases[] = {
      {noYield, "1 import note about a stored recipe written."},
      {noYield + noYield + "a stray line\r\n",
       "Some recipes were rejected or unknown.\r2 import notes about stored recipes written."},
      {kOwn, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    platform::ScriptedDialogs dialogs;
    for (const char* question :
         {"You can preview each recipe as it's imported\rto decide if you want to add it to your "
          "cookbook or not.\rDo you want to preview them?",
          "Force the note & preparations text to mixed case?",
          "Do you want the preparations text structure reformatted?",
          "Do you want the imported recipes marked?"})
      dialogs.ExpectMessage(question, DialogResult::No);
    // Only cases with a message queue the closing one, so any unexpected closing message in the
    // last case shows up in Failures().
    if (!c.message.empty())
      dialogs.ExpectMessage(c.message + "\rSee the REJECTED.TXT file for more information.",
                            DialogResult::OK);
    DialogImportHost host;
    WriteFileText(Data("IN.TXT"), c.file);
    ImportRecipes(Data("IN.TXT"), host);
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
  }
}

// A file that does not exist: nothing runs, and the only thing told is the open failure.
TEST_F(ImportDriver, MissingFileTellsAndStoresNothing) {
  const ImportSummary s = ImportFile(Data("NONE.TXT"));
  EXPECT_FALSE(s.Ran);
  EXPECT_EQ(host_.told, std::vector<std::string>{"Unable to open the import file."});
}

// Keeps only the last progress text, which carries the final counts.
TEST_F(ImportDriver, FormatsAreDetectedAndSwitchedLineByLine) {
  class Progress : public QuietHost {
   public:
    void ShowProgress(const std::string& s) override { last = s; }
    std::string last;
  } host;
  // Three recipes in two formats, with lines that are not recipes between them. The blank line,
  // the "> " line and the old error header are expected to be passed over silently; only the two
  // plain text lines count as unknown.
  const std::string text = kOwn + "\r\n" + MmRecipe("Bread") + "after the recipe\r\n" +
                           "> a comment line\r\n" + "- - - - Brimvale Import Error -> old\r\n" +
                           kOwn + "Joe's own words\r\n";
  WriteFileText(Data("MIX.TXT"), text);
  const ImportSummary s = ImportRecipes(Data("MIX.TXT"), host);
  EXPECT_EQ(s.Accepted, 3);
  EXPECT_EQ(s.Rejected, 0);
  EXPECT_EQ(s.Unknown, 2);  // the stray line after the Meal-Master recipe, and after Z
  EXPECT_EQ(host.last, "A-3 R-0 U-2");
  EXPECT_EQ(Rejected(), "after the recipe\r\nJoe's own words\r\n");
}

// The running counts are shown when a quarter second has passed since they were last
// shown, not after every recipe, and always once more with the final figures.
TEST_F(ImportDriver, ProgressIsShownAFewTimesASecondAndAtTheEnd) {
  // The driver polls AbortPressed while it works; each poll moves the fake clock on by a fixed
  // step, so the step decides how much time seems to pass per recipe.
  class Ticking : public QuietHost {
   public:
    Ticking(platform::FakeClock& clock, uint32_t msPerPoll) : clock_(clock), ms_(msPerPoll) {}
    bool AbortPressed() override {
      clock_.Advance(ms_);
      return false;
    }
    void ShowProgress(const std::string& s) override { shown.push_back(s); }
    std::vector<std::string> shown;

   private:
    platform::FakeClock& clock_;
    uint32_t ms_;
  };
  std::string text;
  for (int i = 0; i < 20; ++i) text += MmRecipe("Bread " + std::to_string(i));
  WriteFileText(Data("MANY.TXT"), text);

  // With a step of 0 the clock never moves: the test expects the count shown once at the first
  // recipe and once with the final figures.
  Ticking still(clock_, 0);
  EXPECT_EQ(ImportRecipes(Data("MANY.TXT"), still).Accepted, 20);
  EXPECT_EQ(still.shown, (std::vector<std::string>{"A-1 R-0 U-0", "A-20 R-0 U-0"}));

  // A new cookbook for the second run, so the same twenty recipes are stored again into an empty
  // book.
  FreshCookbook("SLOW.RWZ");
  // A 250 ms step reaches the quarter second at each poll, so every recipe's count is expected to
  // be shown.
  Ticking slow(clock_, 250);
  EXPECT_EQ(ImportRecipes(Data("MANY.TXT"), slow).Accepted, 20);
  // At least twenty, because the final figures may be shown once more after the twentieth count.
  ASSERT_GE(slow.shown.size(), 20u);
  for (int i = 1; i <= 20; ++i)
    EXPECT_EQ(slow.shown[size_t(i - 1)], "A-" + std::to_string(i) + " R-0 U-0");
  EXPECT_EQ(slow.shown.back(), "A-20 R-0 U-0");
}

TEST_F(ImportDriver, ReimportingTheRejectionFileReadsTheRecipesAgain) {
  std::string body;
  // 51 ingredient lines get the recipe rejected, while the mended copy with 50 is accepted below.
  for (int i = 0; i < 51; ++i) body += "      1 c  Item\r\n";
  const std::string bad = "MMMMM----- Meal-Master\r\n      Title: Big\r\n Categories: A\r\n"
                          "      Yield: 1\r\n\r\n" + body + "\r\nGo.\r\nMMMMM\r\n";
  EXPECT_EQ(ImportText(bad).Rejected, 1);
  // The user mends the file (drops one line) and imports it again.
  std::string rejected = Rejected();
  // 17 is the length of one ingredient line: six spaces, "1 c  Item" (nine) and CRLF.
  rejected.erase(rejected.find("      1 c  Item\r\n"), 17);
  // Mended in place and imported from where it is: read whole, then written anew.
  WriteFileText(Data("REJECTED.TXT"), rejected);
  // Imports REJECTED.TXT itself. The error header line the import wrote there is passed over, not
  // counted as unknown, and after success the file is left empty.
  const ImportSummary s = ImportFile(Data("REJECTED.TXT"));
  EXPECT_EQ(s.Accepted, 1);
  EXPECT_EQ(s.Unknown, 0);
  EXPECT_EQ(CountIngredientLines(StoredOne()), 50);
  EXPECT_EQ(Rejected(), "");
}

// The same recipe with LF, CRLF and CR line ends must store the same lines; "c" and "t" are
// expected to read as "Cup" and "Tsp".
TEST_F(ImportDriver, LineEndsOfEveryKindReadAlike) {
  std::string lf = "MMMMM----- Meal-Master\n      Title: Soup\n Categories: A\n"
                         "      Yield: 2\n\n      1 c  Water\n      2 t  Salt\n\nBoil.\nServe.\nMMMMM\n";
  std::string crlf, cr;
  for (char c : lf) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  for (std::string* text : {&lf, &crlf, &cr}) {
    FreshCookbook("B" + std::to_string(text->size()) + ".RWZ");
    // A Ctrl-Z and text after it are appended; the text is read on, but the one recipe must still
    // be accepted.
    ASSERT_EQ(ImportText(*text + "\x1A garbage after the end").Accepted, 1);
    const auto r = StoredOne();
    EXPECT_EQ(LinesOf(r), (std::vector<std::string>{"1 Cup|Water|", "2 Tsp|Salt|"}));
    EXPECT_EQ(DirectionsOf(r), "Boil.\r\nServe.");
  }
}

// A Ctrl-Z ends the line it stands in; where a line starts it makes none, so the DOS
// end mark adds nothing while the text of files joined after one is read on.
TEST(ImportLines, CtrlZEndsALineAndTheTextGoesOn) {
  // A Ctrl-Z at a line start, together with the line end after it, gives no line:
  // "one\r\n\x1A\r\n\r\ntwo" yields one empty line between. Each line's character set is judged
  // alone, so the last case's 1252 line and UTF-8 line end in the same 1252 byte.
  const struct {
    std::string bytes, lines;
  } cases[] = {
      {"one\r\ntwo\r\n\x1A", "one|two"},
      {"one\r\ntwo\x1A", "one|two"},
      {"one\r\n\x1A\x1A\x1A\x1A", "one"},
      {"one\r\n\x1A\r\n", "one"},
      {"one\r\n\x1Atwo\r\n", "one|two"},
      {"one\x1A\r\ntwo\r\n", "one|two"},
      {"one\x1Atwo\x1A\x1A\nthree\r", "one|two|three"},
      {"one\r\n\x1A\r\n\r\ntwo\r\n", "one||two"},
      {"on\xE9\x1A" "caf\xC3\xA9\n", "on\xE9|caf\xE9"},
  };
  storage::testing::ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const std::string path = dir.File("LINES.TXT");
    WriteFileText(path, c.bytes);
    ImportLineReader reader;
    ASSERT_EQ(reader.Open(path), ImportLineReader::OpenResult::Opened);
    std::string line, lines;
    // Joins the lines read with "|" so an empty line shows as "||".
    for (bool first = true; reader.ReadLine(line); first = false) lines += (first ? "" : "|") + line;
    EXPECT_EQ(lines, c.lines);
    EXPECT_TRUE(reader.AtEnd());
  }
}

// Text after a Ctrl-Z is read on: two DOS files joined, a Ctrl-Z inside a directions
// line; the final end mark stays harmless.
TEST_F(ImportDriver, RecipesAfterACtrlZAreRead) {
  // A Ctrl-Z inside a directions line splits it, but the recipe still reads whole once its words
  // are joined.
  const std::string cut = "MMMMM----- Recipe via Meal-Master (tm) v8.02\r\n\r\n      Title: Cut\r\n"
                          " Categories: Misc\r\n      Yield: 2\r\n\r\n      1 c  Flour\r\n\r\n"
                          "Bake at\x1A 350 degrees.\r\nServe.\r\nMMMMM\r\n";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"last byte", MmRecipe("First") + "\x1A", {"First"}},
      {"padded end", MmRecipe("First") + std::string(100, '\x1A'), {"First"}},
      {"between", MmRecipe("First") + "\x1A" + MmRecipe("Second"), {"First", "Second"}},
      {"between lines", MmRecipe("First") + "\x1A\r\n" + MmRecipe("Second") + "\x1A",
       {"First", "Second"}},
      {"in directions", cut + MmRecipe("Second"), {"Cut", "Second"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshCookbook(std::string(c.what).substr(0, 4) + ".RWZ");
    // Clears what earlier cases told, so only this case's messages are checked.
    host_.told.clear();
    const ImportSummary s = ImportText(c.text);
    EXPECT_EQ(s.Rejected + s.Unknown, 0);
    EXPECT_EQ(Rejected(), "");
    EXPECT_TRUE(host_.told.empty()) << host_.told.front();
    const auto book = Stored();
    std::vector<std::string> names;
    for (const auto& r : book) names.push_back(r.RecipeName.str());
    EXPECT_EQ(names, c.names);
    if (names.front() == "Cut") {
      EXPECT_EQ(Words(DirectionsOf(book.front())), "Bake at 350 degrees. Serve.");
    }
  }
}

// Each of the three files must store the same 1252 bytes for the name and for the directions word,
// whatever set it was written in.
TEST_F(ImportDriver, AccentedNamesReadFromEachCharacterSet) {
  // "Crème brûlée" with "purée" in the directions, in 1252, 437 and UTF-8.
  const struct {
    const char* set;
    std::string name, word;
  } files[] = {
      {"1252", "Cr\xE8me Br\xFBl\xE9\x65", "pur\xE9\x65"},
      {"437", "Cr\x8Ame Br\x96l\x82\x65", "pur\x82\x65"},
      {"utf8", "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9\x65", "pur\xC3\xA9\x65"},
  };
  for (const auto& f : files) {
    FreshCookbook(std::string(f.set) + ".RWZ");
    ImportText("MMMMM----- Meal-Master\r\n      Title: " + f.name +
               "\r\n Categories: A\r\n      Yield: 2\r\n\r\n      1 c  Cream\r\n\r\nA " + f.word +
               ".\r\nMMMMM\r\n");
    const auto r = StoredOne();
    EXPECT_EQ(r.RecipeName.str(), "Cr\xE8me Br\xFBl\xE9\x65") << f.set;
    EXPECT_EQ(DirectionsOf(r), "A pur\xE9\x65.") << f.set;
  }
}

TEST_F(ImportDriver, EmptyBinaryAndCutFilesEndClearly) {
  // An empty file stores nothing, tells nothing and leaves no rejection text.
  EXPECT_EQ(ImportText("").Accepted, 0);
  EXPECT_TRUE(host_.told.empty());
  EXPECT_EQ(Rejected(), "");

  std::string binary(3000, '\0');
  // Since 131 is odd, every 256 bytes run through all byte values, NUL included, so the file
  // cannot pass as text.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = char((i * 131) & 0xFF);
  const ImportSummary b = ImportText(binary, "PIC.BMP");
  EXPECT_FALSE(b.Ran);
  EXPECT_EQ(host_.told.back(), "Unable to open the import file: it is not a text file.");

  const std::string whole = MmRecipe("First") + MmRecipe("Second");
  // A recipe cut off by the end of the file is stored with what it holds.
  const ImportSummary cut = ImportText(whole.substr(0, whole.size() - 20));
  EXPECT_EQ(cut.Accepted, 2);
  EXPECT_EQ(cut.Rejected, 0);
  ASSERT_EQ(Stored().size(), 2u);
  EXPECT_EQ(Stored()[0].RecipeName.str(), "First");
  EXPECT_EQ(Stored()[1].RecipeName.str(), "Second");
  EXPECT_EQ(Rejected(), "");
}

TEST_F(ImportDriver, AbortButtonStopsAfterConfirmation) {
  // Reports the abort button pressed only on the first poll.
  class Aborting : public QuietHost {
   public:
    bool AbortPressed() override { return ++polls == 1; }
    int polls = 0;
  } host;
  // Queues Yes for the confirmation, so the import stops; the test expects one recipe stored by
  // then.
  host.yes.push_back("Abort Import?");
  WriteFileText(Data("TWO.TXT"), MmRecipe("One") + MmRecipe("Two") + MmRecipe("Three"));
  const ImportSummary s = ImportRecipes(Data("TWO.TXT"), host);
  EXPECT_TRUE(s.Aborted);
  EXPECT_EQ(s.Accepted, 1);

  // "No" lets the import go on where it stood.
  FreshCookbook("GOON.RWZ");
  // A second host of the same kind with no Yes queued, so the confirmation is answered No and all
  // three recipes are stored.
  Aborting goOn;
  const ImportSummary all = ImportRecipes(Data("TWO.TXT"), goOn);
  EXPECT_FALSE(all.Aborted);
  EXPECT_EQ(all.Accepted, 3);
}

TEST_F(ImportDriver, PreviewDecidesEachRecipe) {
  class Previewing : public QuietHost {
   public:
    // Renames "One" before answering, so the stored record shows that edits made in preview are
    // kept; "Two" is turned down and is not counted as accepted.
    PreviewAnswer Preview(storage::TRecipeRec& r) override {
      ++shown;
      if (r.RecipeName.str() == "One") r.RecipeName = "One Edited";
      return r.RecipeName.str() == "Two" ? PreviewAnswer::Reject : PreviewAnswer::Accept;
    }
    void SetPreviewButtons(bool on) override { buttons.push_back(on); }
    int shown = 0;
    std::vector<bool> buttons;
  } host;
  // Yes to the preview question; the buttons are expected on for the import and off at its end.
  host.yes.push_back(
      "You can preview each recipe as it's imported\rto decide if you want to add it to your "
      "cookbook or not.\rDo you want to preview them?");
  WriteFileText(Data("P.TXT"), MmRecipe("One") + MmRecipe("Two"));
  const ImportSummary s = ImportRecipes(Data("P.TXT"), host);
  EXPECT_EQ(host.shown, 2);
  EXPECT_EQ(s.Accepted, 1);
  EXPECT_EQ(StoredOne().RecipeName.str(), "One Edited");
  EXPECT_EQ(host.buttons, (std::vector<bool>{true, false}));
}

TEST_F(ImportDriver, StoreFailuresGoToTheRejectionFileWithoutAMessageEach) {
  class Failing : public QuietHost {
   public:
    // A non-empty returned text is taken as the store's error; only "Two" fails.
    std::string StoreRecipe(storage::TRecipeRec& r, int32_t& ref) override {
      if (r.RecipeName.str() == "Two") return "the cookbook is full";
      return QuietHost::StoreRecipe(r, ref);
    }
  } host;
  WriteFileText(Data("F.TXT"), MmRecipe("One") + MmRecipe("Two") + MmRecipe("Three"));
  const ImportSummary s = ImportRecipes(Data("F.TXT"), host);
  EXPECT_EQ(s.Accepted, 2);
  EXPECT_EQ(s.Rejected, 1);
  EXPECT_EQ(host.told.size(), 1u);  // only the closing summary
  // The error header with the store's text must open REJECTED.TXT, followed at once by the
  // recipe's own lines.
  EXPECT_EQ(Rejected().find("- - - - Brimvale Import Error -> Error importing data: the cookbook is full\r\n"
                            "MMMMM----- Recipe via Meal-Master"),
            0u);
}

TEST_F(ImportDriver, TooLongRecipesAreRejectedNotCut) {
  std::string directions;
  // Each line takes 43 to 45 bytes, about 8,890 in all, well over the 8159 limit named in the
  // error.
  for (int i = 0; i < 200; ++i) directions += "Stir the pot well and keep going, line " + std::to_string(i) + ".\r\n";
  const ImportSummary s = ImportText("MMMMM----- Meal-Master\r\n      Title: Long\r\n Categories: A\r\n"
                                     "      Yield: 2\r\n\r\n      1 c  Water\r\n\r\n" + directions + "MMMMM\r\n");
  EXPECT_EQ(s.Rejected, 1);
  EXPECT_NE(Rejected().find("Error -> Directions longer than 8159 characters"), std::string::npos);
  // The last line is found in REJECTED.TXT, so the whole recipe went there rather than a cut one
  // into the book.
  EXPECT_NE(Rejected().find("line 199.\r\n"), std::string::npos);
}

TEST_F(ImportDriver, MarkingStopsAtFiveHundredAfterOneQuestion) {
  // Yes to marking and Yes to going on once the mark table is full.
  host_.yes.push_back("Do you want the imported recipes marked?");
  host_.yes.push_back("Maximum number of recipes marked, continue?");
  std::string text;
  // 503 recipes: all are stored, 500 are marked, and the question about the full table is asked
  // only once.
  for (int i = 0; i < 503; ++i) text += MmRecipe("R" + std::to_string(i));
  const ImportSummary s = ImportText(text);
  EXPECT_EQ(s.Accepted, 503);
  EXPECT_EQ(storage::MarkCount, 500);
  int asked = 0;
  for (const auto& q : host_.asked) asked += q == "Maximum number of recipes marked, continue?";
  EXPECT_EQ(asked, 1);
}

// A small file system of its own under the scratch folder, filled up by the import:
// mounted for the test (root only) and taken away at its end.
class SmallDisk {
 public:
  // mkdir's result is not checked, so a folder left from an earlier run is reused; only root can
  // mount, and otherwise mounted_ stays false and the test skips.
  SmallDisk(const std::string& path, const char* size) : path_(path) {
    ::mkdir(path.c_str(), 0700);
    const std::string options = std::string("size=") + size;
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    // MNT_DETACH lets the mount go even while files on it are still open.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

// On a full disk the import stops at the first recipe the cookbook cannot store and
// says so; what REJECTED.TXT (on the same disk) could not take is said in the message.
TEST_F(ImportDriver, FullDiskStopsAtTheFirstFailedStoreAndSaysWhatWasNotWritten) {
  // A 192k disk against 400 recipes of more than 1500 bytes each, so storing must fail part way.
  SmallDisk disk(Data("small"), "192k");
  if (!disk.Mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
  // Points BRIMVALE_HOME at the small disk, where REJECTED.TXT is expected too; it is pointed back
  // at the scratch folder at the end.
  setenv("BRIMVALE_HOME", Data("small").c_str(), 1);
  FreshCookbook("small/BOOK.RWZ");
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += "MMMMM----- Recipe via Meal-Master (tm) v8.02\r\n\r\n      Title: R" + std::to_string(1000 + i) +
            "\r\n Categories: Misc\r\n      Yield: 2\r\n\r\n      1 c  Flour\r\n\r\n" +
            std::string(1500, 'm') + "\r\nMMMMM\r\n";
  WriteFileText(Data("BIG.TXT"), text);
  const ImportSummary s = ImportRecipes(Data("BIG.TXT"), host_);
  ASSERT_GT(s.Accepted, 0);
  ASSERT_LT(s.Accepted, 400) << "the disk must fill";
  EXPECT_LE(s.Rejected, 2) << "no recipe is tried after the first failed store";
  ASSERT_EQ(host_.told.size(), 1u);
  const std::string& said = host_.told[0];
  // Recipes are stored in order, so the first one that failed is numbered 1000 plus the count
  // stored: after 57 stored, "R1057".
  const std::string failed = "R" + std::to_string(1000 + s.Accepted);
  EXPECT_EQ(said.find("The import stopped: \"" + failed + "\" could not be stored.\r"
                      "the cookbook could not store it (engine error "), 0u) << said;
  EXPECT_NE(said.find("The disk is full.\r" + std::to_string(s.Accepted) + " recipes were imported before it."),
            std::string::npos) << said;
  EXPECT_NE(said.find("REJECTED.TXT could not be written in full: There is not enough space on the disk."),
            std::string::npos) << said;
  EXPECT_NE(said.find("\r\"" + failed + "\": Error importing data"), std::string::npos) << said;
  // The cookbook's key count must still match every recipe stored before the failure.
  EXPECT_EQ(storage::BTUsedKeys(storage::CookbookFileBlock, 1), s.Accepted) << "what was stored stays";
  // On the full disk the close cannot write back the failed change's pages: the
  // fileblock is let go as the program does, its files left "in use" for a rebuild.
  storage::BTCloseFileBlock(storage::CookbookFileBlock);
  // Abandons the fileblock only if closing it left it open.
  if (storage::CookbookFileBlock != nullptr) storage::BTAbandonFileBlock(storage::CookbookFileBlock);
  setenv("BRIMVALE_HOME", dir_.path().c_str(), 1);
}

}  // namespace
}  // namespace recipe::testing
