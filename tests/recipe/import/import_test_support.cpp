// Helpers of the import and export tests.
#include "tests/recipe/import/import_test_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "recipe/import/import_clean.h"
#include "recipe/recipe_text.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "storage/util/shortstring.h"

namespace recipe::testing {

using namespace storage;

// Joins the compile-time shared data folder and `relative`. A missing path prints its reason and
// gives "", which the callers test to skip rather than fail.
std::string SharedData(const std::string& relative) {
  const std::string path = std::string(BRIMVALE_SHARED_DATA) + "/" + relative;
  if (!std::filesystem::exists(path)) {
    std::printf("shared test data missing: %s\n", path.c_str());
    return "";
  }
  return path;
}

// Reads the whole file as raw bytes, so "\r\n" and high bytes come back unchanged. A file that
// cannot be opened gives "".
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes in binary mode so the import sees exactly these bytes, with no line-end translation.
void WriteFileText(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The question must match the import's text byte for byte, "\r" included, or the host answers No
// to it.
QuietHost::QuietHost() {
  yes = {"Do you want to accept recipes with no ingredients?\r(might indicate a formatting "
         "error)"};
}

// Order matters: the home variable is set before the engine starts, the state is reset before any
// cookbook is opened, and the fake clock is in scope before the cookbook is created, so every test
// starts on an empty book in its own scratch folder.
void ImportTest::SetUp() {
  setenv("BRIMVALE_HOME", dir_.path().c_str(), 1);
  IsamSetOsFileApi(nullptr);
  IsamUnitInit();
  IsamInit(0, 64);
  ASSERT_EQ(IsamStatus.Ok, 1);
  ResetCookbookState();
  clockScope_ = std::make_unique<platform::ScopedClock>(clock_);
  FreshCookbook("BOOK.RWZ");
}

// Any open cookbook is closed first, so a test can switch to a new empty book between an export
// and the import that reads it back. A failed ASSERT here returns from this helper only.
void ImportTest::FreshCookbook(const std::string& name) {
  if (CookbookFileBlock && BTIsOpen(CookbookFileBlock)) BTCloseFileBlock(CookbookFileBlock);
  const std::string path = Data(name);
  BTCreateFileBlock(path, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  BTOpenFileBlock(CookbookFileBlock, path, false, false, false, false);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  BTSetVariableRecBuffer(CookbookFileBlock);
}

// Undoes SetUp in reverse: the cookbook is closed and its pointer cleared before the engine exits,
// then the record buffer, the clock and the home variable go.
void ImportTest::TearDown() {
  if (CookbookFileBlock && BTIsOpen(CookbookFileBlock)) BTCloseFileBlock(CookbookFileBlock);
  CookbookFileBlock = nullptr;
  IsamExit();
  BTFreeVariableRecBuffer();
  clockScope_.reset();
  unsetenv("BRIMVALE_HOME");
}

ImportSummary ImportTest::ImportText(const std::string& text, const std::string& name) {
  WriteFileText(Data(name), text);
  return ImportFile(Data(name));
}

ImportSummary ImportTest::ImportFile(const std::string& path) {
  return ImportRecipes(path, host_);
}

// Walks key 1 from before its first entry until the engine reports no next key. Each record is
// read into a buffer of the largest packed size and then cut to the length the engine returned, so
// the strings hold exactly the stored bytes.
std::vector<std::string> ImportTest::StoredBytes() const {
  std::vector<std::string> out;
  BTClearKey(CookbookFileBlock, 1);
  for (;;) {
    int32_t ref = 0;
    std::string key;
    BTNextKey(CookbookFileBlock, 1, ref, key);
    if (!IsamStatus.Ok) break;
    std::string buf(kPackedRecipeSize, '\0');
    uint16_t length = 0;
    BTGetVariableRec(CookbookFileBlock, ref, reinterpret_cast<uint8_t*>(buf.data()), uint32_t(buf.size()), length);
    EXPECT_EQ(IsamStatus.Ok, 1);
    buf.resize(length);
    out.push_back(buf);
  }
  return out;
}

// Unpacking reads from a zero-filled buffer of the full packed size, but is passed the real stored
// length.
std::vector<TRecipeRec> ImportTest::Stored() const {
  std::vector<TRecipeRec> out;
  for (const std::string& bytes : StoredBytes()) {
    std::vector<uint8_t> buf(kPackedRecipeSize, 0);
    std::memcpy(buf.data(), bytes.data(), bytes.size());
    TRecipeRec r;
    EXPECT_TRUE(UnpackRecipeRecord(buf.data(), bytes.size(), r));
    out.push_back(r);
  }
  return out;
}

// A missing record gives an empty one after the failed expectation, so the calling test goes on
// and reports its own mismatches.
TRecipeRec ImportTest::StoredOne() const {
  const std::vector<TRecipeRec> all = Stored();
  EXPECT_EQ(all.size(), 1u);
  return all.empty() ? TRecipeRec{} : all.front();
}

std::string ImportTest::Rejected() const { return ReadFileText(dir_.File("REJECTED.TXT")); }

TRecipeRec Recipe(const std::string& name, const std::string& category,
                  const std::string& mainIng, const std::vector<std::vector<std::string>>& lines,
                  const std::string& note, const std::string& directions) {
  // The fixed fields are the values the tests compare against. DateAdded 155000 is the fake
  // clock's first value.
  TRecipeRec r{};
  r.RecipeName = name;
  r.Category = category;
  r.MainIng = mainIng;
  r.Servings = "4";
  r.Yield = "Servings";
  r.FormatLevel = "e";
  r.DateAdded = 155000;
  std::memcpy(r.Note.data(), note.data(), note.size());
  // Even an empty note counts a length of 1.
  r.NoteLen = uint16_t(std::max<size_t>(note.size(), 1));
  // Fields missing from a shorter inner list stay "". Ingredient slots past `lines` keep their
  // default values.
  for (size_t i = 0; i < lines.size(); ++i) {
    r.OrigQty[i] = lines[i].size() > 0 ? lines[i][0] : "";
    r.IngName[i] = lines[i].size() > 1 ? lines[i][1] : "";
    r.Preparation[i] = lines[i].size() > 2 ? lines[i][2] : "";
  }
  // The directions end with the end marker, and PrepLen counts it: "Boil." gives a PrepLen of 6.
  const std::string d = directions + char(kDirectionsEnd);
  std::memcpy(r.Directions.data(), d.data(), d.size());
  r.PrepLen = uint16_t(d.size());
  return r;
}

TRecipeRec EveryKindOfLine() {
  std::string directions;
  // Eight repeats make directions long enough that the writer must wrap them at hyphens and after
  // full stops.
  for (int i = 0; i < 8; ++i) directions += "Stir in 1/2 cup of Coca-Cola and see www.bigfoot.com for more. ";
  return Recipe(
      "Every Kind Of Line", "Main Dish", "Beef",
      {{"1-2 Tbl", "Margarine"},
       {"8-10", "slices French bread", "1/2-inch thick, cut into strips"},
       {"3/4 C.", "granulated sugar"},
       {"2 Clove", "garlic", "minced"},
       {"1 Whole", "chicken"},
       {"2 20 Oz Can", "tomatoes"},
       {"About 2 Tbl", "oil"},
       {"", "", "(2 Tbsp. + 1 Tsp.)"},
       {"", "***Simmer 30 minutes***"},
       {"", "---FOR THE SAUCE:---"},
       {"", CenterCh(" FOR THE TOPPING: ", 40, '-')},
       {"1", "Parsley, fresh", "minced"},
       {"1", "Bread", "loaf; thin sliced"},
       {"", "Salt, kosher"},
       {"", "-10 slices"},
       {"1 Cup", "butter or margarine"},
       {"1 Cup", "Yellow, red (or green bell pepper)", "seeded and finely chopped"},
       {"2 Sprigs", "a name long enough to need two more lines", "and a preparation too"}},
      "Serves 4-6] or more; see [1].", directions + "Done.\r\nServe hot.");
}

std::string DirectionsOf(const TRecipeRec& r) { return DirectionsText(r); }
std::string NoteOf(const TRecipeRec& r) { return NoteText(r); }

std::string Words(const std::string& text) {
  std::istringstream in(text);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::vector<std::string> LinesOf(const TRecipeRec& r) {
  std::vector<std::string> out;
  // Only lines up to CountIngredientLines are listed, so unused slots never appear.
  for (int i = 0; i < CountIngredientLines(r); ++i)
    out.push_back(r.OrigQty[size_t(i)].str() + "|" + r.IngName[size_t(i)].str() + "|" +
                  r.Preparation[size_t(i)].str());
  return out;
}

}  // namespace recipe::testing
