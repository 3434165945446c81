// The stored form of a recipe: exact bytes of a sample, random round trips, damaged and
// short records, and the limits.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "storage/cookbook/recipe_record.h"

namespace storage {
namespace {

std::string LatinText(std::mt19937& rng, size_t maxLength, bool trimmed) {
  std::uniform_int_distribution<size_t> len(0, maxLength);
  std::uniform_int_distribution<int> ch(33, 255);
  std::string s(len(rng), ' ');
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] = char(ch(rng));
    if (!trimmed && i % 7 == 3) s[i] = ' ';
  }
  return s;
}

TRecipeRec SampleRecipe() {
  TRecipeRec r{};
  r.RecipeName = "Apple Crisp";
  r.Category = "Dessert";
  r.MainIng = "Apples";
  r.Servings = "6";
  r.Yield = "Pans";
  r.ReCalc = "12";
  r.FormatLevel = "e";
  r.BmpFile = "crisp.bmp";
  r.PrepTime = "01:15";
  r.DateAdded = 155000;
  std::memcpy(r.Note.data(), "Warm", 4);
  r.NoteLen = 4;
  r.OrigQty[0] = "2 cups";
  r.IngName[0] = "Apples";
  r.Preparation[0] = "sliced";
  r.NutriLink[0] = "09003";
  r.IngName[1] = "Butter";
  std::memcpy(r.Directions.data(), "Bake.\x1A", 6);
  r.PrepLen = 6;
  r.IngCount = uint16_t(CountIngredientLines(r));
  return r;
}

TEST(RecipeRecordTest, SamplePacksToTheLayoutBytes) {
  TPackedRecipeRec packed;
  const TRecipeRec r = SampleRecipe();
  ASSERT_EQ(r.IngCount, 2);
  PackRecipeRecord(r, packed);
  EXPECT_EQ(StoredRecipeLength(r), 424);
  // Every byte that is not zero, by offset, as the layout table lays it out.
  const std::vector<std::pair<size_t, std::string>> golden = {
      {4, "\x0B" "Apple Crisp"}, {75, "\x07" "Dessert"}, {91, "\x06" "Apples"},
      {107, "\x01" "6"}, {111, "\x04" "Pans"}, {122, "\x02" "12"}, {126, "\x01" "e"},
      {128, "\x09" "crisp.bmp"}, {170, "\x05" "01:15"}, {176, "\x78\x5D\x02"},
      {180, "\x04"}, {182, "\x02"}, {184, "\x06"}, {186, "Warm"},
      {190, "\x06" "2 cups"}, {216, "\x06" "Apples"}, {257, "\x06" "sliced"},
      {298, "\x05" "09003"}, {330, "\x06" "Butter"}, {418, "Bake.\x1A"}};
  std::vector<uint8_t> expected(packed.size(), 0);
  for (const auto& [offset, bytes] : golden) std::memcpy(expected.data() + offset, bytes.data(), bytes.size());
  EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.end()), expected);
}

TEST(RecipeRecordTest, RandomRecipesRoundTrip) {
  std::mt19937 rng(20261212);
  for (int round = 0; round < 300; ++round) {
    TRecipeRec r{};
    r.RecipeName = LatinText(rng, 70, false);
    r.Category = LatinText(rng, 15, false);
    r.MainIng = LatinText(rng, 15, false);
    r.Servings = std::to_string(rng() % 1000);
    r.Yield = LatinText(rng, 10, false);
    r.ReCalc = LatinText(rng, 3, false);
    r.FormatLevel = "e";
    r.BmpFile = LatinText(rng, 20, false);
    r.WavFile = LatinText(rng, 20, false);
    r.PrepTime = LatinText(rng, 5, false);
    r.DateAdded = int32_t(rng());
    const int lines = int(rng() % 51);
    for (int i = 0; i < lines; ++i) {
      if (rng() % 4 == 0) continue;  // empty lines between used ones stay empty
      r.OrigQty[i] = LatinText(rng, 25, true);
      r.IngName[i] = LatinText(rng, 40, true);
      r.Preparation[i] = LatinText(rng, 40, true);
      r.NutriLink[i] = LatinText(rng, 5, true);
    }
    r.IngCount = uint16_t(CountIngredientLines(r));
    r.NoteLen = uint16_t(1 + rng() % 1024);
    for (int i = 0; i < r.NoteLen; ++i) r.Note[i] = char(1 + rng() % 255);
    const int room = kPackedVariableArea - r.NoteLen - kIngredientGroupSize * r.IngCount;
    r.PrepLen = uint16_t(1 + rng() % std::min(room, kDirectionsSize));
    for (int i = 0; i < r.PrepLen; ++i) r.Directions[i] = char(rng());

    TPackedRecipeRec packed;
    PackRecipeRecord(r, packed);
    const int length = StoredRecipeLength(r);
    TRecipeRec back;
    ASSERT_TRUE(UnpackRecipeRecord(packed.data(), size_t(length), back));
    ASSERT_TRUE(SameRecipe(r, back)) << "round " << round;
    EXPECT_EQ(back.NoteLen, r.NoteLen);
    EXPECT_EQ(back.IngCount, r.IngCount);
    EXPECT_EQ(back.DateAdded, r.DateAdded);
    EXPECT_EQ(back.FormatLevel.str(), "e");
    TPackedRecipeRec again;
    PackRecipeRecord(back, again);
    ASSERT_EQ(0, std::memcmp(packed.data(), again.data(), size_t(length))) << "round " << round;
  }
}

TEST(RecipeRecordTest, DamagedOrShortRecordsNeverReadPastTheirBytes) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    // Exactly the fetched bytes on the heap, so reading one more trips the sanitizer.
    const size_t fetched = rng() % (kPackedRecipeSize + 1);
    std::vector<uint8_t> bytes(fetched);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    if (fetched >= kRecipeHeaderSize && round % 2) {  // plausible counts more often
      bytes[180] = uint8_t(rng() % 200), bytes[181] = uint8_t(rng() % 5);
      bytes[182] = uint8_t(rng() % 55), bytes[183] = 0;
      bytes[184] = uint8_t(rng()), bytes[185] = uint8_t(rng() % 40);
    }
    TRecipeRec r;
    if (UnpackRecipeRecord(bytes.data(), bytes.size(), r)) {
      EXPECT_LE(r.IngCount, kMaxIngredientLines);
      EXPECT_LE(r.NoteLen, kNoteSize);
      EXPECT_LE(r.PrepLen, kDirectionsSize);
    }
  }
}

TEST(RecipeRecordTest, EdgeCasesOfUnpacking) {
  TPackedRecipeRec packed;
  TRecipeRec r = SampleRecipe(), back;

  // A short fetch: the bytes after it read as zero, not as what the buffer held before.
  PackRecipeRecord(r, packed);
  packed[420] = 'X';  // inside the directions, past the fetched length below
  ASSERT_TRUE(UnpackRecipeRecord(packed.data(), 419, back));
  EXPECT_EQ(back.Directions[0], 'B');
  EXPECT_EQ(back.Directions[2], 0);

  // Servings: not a whole number reads as "1"; a number keeps its stored text.
  const std::pair<const char*, const char*> servings[] = {
      {"", "1"}, {" ", "1"}, {"a", "1"}, {"2 ", "2 "}, {" 12", " 12"}, {"1x", "1"}};
  for (const auto& [stored, read] : servings) {
    r.Servings = stored;
    PackRecipeRecord(r, packed);
    ASSERT_TRUE(UnpackRecipeRecord(packed.data(), packed.size(), back));
    EXPECT_EQ(back.Servings.str(), read) << "'" << stored << "'";
  }

  // Stale characters after a slot's length byte are read: only the character bytes count.
  r = SampleRecipe();
  PackRecipeRecord(r, packed);
  packed[190] = 1;  // "2 cups" with length 1
  ASSERT_TRUE(UnpackRecipeRecord(packed.data(), packed.size(), back));
  EXPECT_EQ(back.OrigQty[0].str(), "2 cups");

  // Zero bytes of the notes become blanks; an empty note is one blank.
  r.NoteLen = 1;
  r.Note.fill(0);
  PackRecipeRecord(r, packed);
  ASSERT_TRUE(UnpackRecipeRecord(packed.data(), packed.size(), back));
  EXPECT_EQ(back.NoteLen, 1);
  EXPECT_EQ(back.Note[0], ' ');

  // Counts above their fields: the header and a "Decompression Error" line, nothing more.
  r = SampleRecipe();
  PackRecipeRecord(r, packed);
  for (const std::pair<size_t, int>& bad : {std::pair<size_t, int>{182, 60}, {180, 1025}, {184, 8161}}) {
    TPackedRecipeRec damaged = packed;
    damaged[bad.first] = uint8_t(bad.second);
    damaged[bad.first + 1] = uint8_t(bad.second >> 8);
    ASSERT_TRUE(UnpackRecipeRecord(damaged.data(), damaged.size(), back));
    EXPECT_EQ(back.RecipeName.str(), "Apple Crisp");
    EXPECT_EQ(back.DateAdded, 155000);
    EXPECT_EQ(back.IngName[0].str(), "Decompression Error");
    EXPECT_EQ(back.NoteLen + back.IngCount + back.PrepLen, 0);
    EXPECT_TRUE(back.OrigQty[0].empty());
  }

  // A target that held a longer recipe keeps nothing of it: unused lines, the rest of
  // the notes and of the directions read as a fresh record's.
  TRecipeRec longer = SampleRecipe();
  for (int i = 0; i < kMaxIngredientLines; ++i) {
    longer.OrigQty[i] = "9 lb";
    longer.IngName[i] = "Stale";
    longer.Preparation[i] = "old";
    longer.NutriLink[i] = "99999";
  }
  longer.Note.fill('n');
  longer.Directions.fill('d');
  longer.Servings = "12";
  PackRecipeRecord(SampleRecipe(), packed);
  const int sampleLength = StoredRecipeLength(SampleRecipe());
  TRecipeRec fresh;
  ASSERT_TRUE(UnpackRecipeRecord(packed.data(), size_t(sampleLength), fresh));
  ASSERT_TRUE(UnpackRecipeRecord(packed.data(), size_t(sampleLength), longer));
  EXPECT_TRUE(SameRecipe(fresh, longer));
  auto sameBytes = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  EXPECT_TRUE(sameBytes(fresh.Note, longer.Note));
  EXPECT_TRUE(sameBytes(fresh.Directions, longer.Directions));
  EXPECT_TRUE(sameBytes(fresh.OrigQty, longer.OrigQty));
  EXPECT_TRUE(sameBytes(fresh.IngName, longer.IngName));
  EXPECT_TRUE(sameBytes(fresh.Preparation, longer.Preparation));
  EXPECT_TRUE(sameBytes(fresh.NutriLink, longer.NutriLink));
  EXPECT_TRUE(longer.IngName[2].empty());
  EXPECT_EQ(longer.Note[4], 0);
  EXPECT_EQ(longer.Directions[6], 0);

  // Directions that would pass the end of the record fail; the target stays as it was.
  TPackedRecipeRec damaged = packed;
  damaged[180] = 0x00, damaged[181] = 0x04;  // notes 1024
  damaged[182] = 50;                         // 50 lines
  damaged[184] = 0xE0, damaged[185] = 0x1F;  // directions 8160
  back = SampleRecipe();
  back.RecipeName = "untouched";
  EXPECT_FALSE(UnpackRecipeRecord(damaged.data(), damaged.size(), back));
  EXPECT_EQ(back.RecipeName.str(), "untouched");
}

TEST(RecipeRecordTest, LinesAndLimitsOfPacking) {
  TRecipeRec r = SampleRecipe();
  // A line with only a quantity counts; empty lines after the last used one do not.
  r.OrigQty[6] = "1 tsp";
  EXPECT_EQ(CountIngredientLines(r), 7);
  r.OrigQty[6].clear();
  r.IngName[1].clear();
  EXPECT_EQ(CountIngredientLines(r), 1);
  r.IngName[0].clear();
  r.OrigQty[0].clear();
  EXPECT_EQ(CountIngredientLines(r), 0);

  // The editor's limits exceed the record: such a recipe is refused before anything is
  // written, with a message that says why.
  r = SampleRecipe();
  for (int i = 0; i < kMaxIngredientLines; ++i) r.IngName[i] = "Flour";
  r.IngCount = kMaxIngredientLines;
  r.NoteLen = 1024;
  r.PrepLen = 8160;
  EXPECT_FALSE(RecipeFitError(r).empty());
  TPackedRecipeRec packed{};
  packed[0] = 0x5A;
  EXPECT_THROW(PackRecipeRecord(r, packed), ERecipeTooLong);
  EXPECT_EQ(packed[0], 0x5A);
  r.PrepLen = uint16_t(kPackedVariableArea - 1024 - kIngredientGroupSize * 50);
  EXPECT_NO_THROW(PackRecipeRecord(r, packed));
  EXPECT_EQ(StoredRecipeLength(r), kPackedRecipeSize);
  r.NoteLen = 1025;
  EXPECT_THROW(PackRecipeRecord(r, packed), ERecipeTooLong);
}

TEST(RecipeRecordTest, EqualityTests) {
  const TRecipeRec a = SampleRecipe();
  TRecipeRec b = a;
  b.DateAdded = 1;
  b.FormatLevel = "d";
  b.IngCount = 9;
  EXPECT_TRUE(SameRecipe(a, b)) << "dates, format and counts take no part";
  b = a;
  b.NutriLink[0] = "09004";
  EXPECT_FALSE(SameRecipe(a, b));
  EXPECT_TRUE(SameIngredients(a, b));
  b = a;
  b.Directions[7] = 'x';  // past PrepLen
  EXPECT_TRUE(SameRecipe(a, b));
  b.Directions[4] = '!';
  EXPECT_FALSE(SameRecipe(a, b));
  b = a;
  b.Preparation[49] = "diced";
  EXPECT_FALSE(SameIngredients(a, b));
  const uint8_t x[] = {1, 0x80}, y[] = {1, 0x7F};
  EXPECT_EQ(CompareBlock(x, y, 2), 1);
  EXPECT_EQ(CompareBlock(y, x, 2), -1);
  EXPECT_EQ(CompareBlock(x, y, 1), 0);
}

}  // namespace
}  // namespace storage
