/*
 * Checks the nutrient record on its own, then a NutrientDatabase kept in a scratch folder. The
 * record tests cover the key sequence NextNutrientKey steps through, the byte image EncodeNutrient
 * writes and DecodeNutrient reads, and the RecordsEqual rule with its unlock flag. The database
 * test opens it through scripted prompts, then adds, looks up, modifies and deletes items,
 * checking the B-tree's key and record counts so a refused change is seen to leave nothing behind.
 */
#include <gtest/gtest.h>

#include "planning/nutrient_database.h"
#include "planning/nutrient_record.h"
#include "tests/planning/nutrition_fixture.h"

namespace planning {
namespace {

using testing::NutritionTest;

// A letter and four digits count up: A9999 rolls to B0001, Z9999 gives 00000, and an empty or
// digit-led key starts again at A0001.
TEST(NutrientRecord, NextKeyTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "A0001"},      {"09999", "A0001"}, {"A0009", "A0010"}, {"A9999", "B0001"},
      {"Z9999", "00000"}, {"A12", "A1201"},   {"AB12C", "00000"},
  };
  for (const auto& [last, next] : cases) EXPECT_EQ(NextNutrientKey(last), next) << last;
}

TEST(NutrientRecord, ImageIsZeroFilledAndRoundTrips) {
  TNutrientRecord a;
  a.ItemNumber = "01001";
  a.Description = "butter,with salt and a longer tail";
  a.Description = "butter";  // the longer text must leave no bytes behind
  a.Nutrients[kCalories] = 717;
  a.GramWeight = 227;
  a.HouseholdEquivalent = "1 cup";
  a.RefusePercent = -5;
  a.Locked = 1;
  TNutrientRecord b;
  b.ItemNumber = "01001";
  b.Description = "butter";
  b.Nutrients[kCalories] = 717;
  b.GramWeight = 227;
  b.HouseholdEquivalent = "1 cup";
  b.RefusePercent = -5;
  b.Locked = 1;
  NutrientImage image = EncodeNutrient(a);
  EXPECT_EQ(image, EncodeNutrient(b));
  EXPECT_EQ(image[4], 5);
  EXPECT_EQ(image[10], 6);
  // 0xFB is -5 as a two's-complement byte, the RefusePercent set above, which decoding turns back
  // into -5.
  EXPECT_EQ(image[445], 0xFB);
  EXPECT_EQ(image[446], 1);
  TNutrientRecord back = DecodeNutrient(image.data());
  EXPECT_EQ(EncodeNutrient(back), image);
  EXPECT_EQ(back.RefusePercent, -5);
}

TEST(NutrientRecord, RecordsEqualAndTheLockBox) {
  TNutrientRecord a;
  a.Description = "x";
  TNutrientRecord b = a;
  // unlock starts true so each call is seen to set it rather than leave it.
  bool unlock = true;
  EXPECT_TRUE(RecordsEqual(a, b, false, unlock));
  EXPECT_FALSE(unlock);
  b.Locked = 1;
  EXPECT_TRUE(RecordsEqual(a, b, true, unlock));
  EXPECT_FALSE(unlock);
  // When the records differ only in Locked and the third argument is false, they are unequal and
  // unlock turns true; with it true the lock is ignored.
  EXPECT_FALSE(RecordsEqual(a, b, false, unlock));
  EXPECT_TRUE(unlock);
  // A difference in a nutrient makes them unequal with unlock false.
  b.Nutrients[kWater] = 1;
  EXPECT_FALSE(RecordsEqual(a, b, false, unlock));
  EXPECT_FALSE(unlock);
}

TEST_F(NutritionTest, OpenMissingAnsweredNoStaysClosed) {
  // Prompts(false) answers no to the question that offers to create the missing database.
  NutrientDatabase db(DataDir(), Prompts(false));
  EXPECT_FALSE(db.OpenNutrientDatabase());
  EXPECT_FALSE(db.IsOpen());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Nutritional database doesn't exist. Create?");
}

TEST_F(NutritionTest, AddModifyDeleteAndLookUps) {
  NutrientDatabase db(DataDir(), Prompts());
  ASSERT_TRUE(db.OpenNutrientDatabase());
  int32_t r1 = 0, r2 = 0, r3 = 0;
  ASSERT_TRUE(db.AddNutrient(Item("01001", "butter,salted"), &r1));
  ASSERT_TRUE(db.AddNutrient(Item("01002", "butter,salted"), &r2));  // same description kept
  // A repeated item number is refused and sets DuplicateKeyFlag, while two items may share a
  // description.
  EXPECT_FALSE(db.AddNutrient(Item("01001", "other"), &r3));
  EXPECT_TRUE(db.DuplicateKeyFlag);
  EXPECT_EQ(db.ItemCount(), 2);
  EXPECT_EQ(storage::BTUsedKeys(db.FileBlock(), kDescriptionKey), 2);
  EXPECT_EQ(storage::BTRecordsInUse(db.FileBlock()), 2);  // the refused record was removed

  // The number look-up ignores the blanks around the key and leaves the found item in CurNutrient;
  // the name look-up matches a leading part.
  EXPECT_EQ(db.FindNutrientByNumber(" 01002 "), "butter,salted");
  EXPECT_EQ(db.CurNutrient.ItemNumber.str(), "01002");
  EXPECT_EQ(db.FindNutrientByNumber("09999"), "");
  EXPECT_EQ(db.FindNutrientByName("butt"), "butter,salted");
  EXPECT_EQ(db.FindNutrientByName("cheese"), "");
  db.SuppressNutrientLookup = true;
  EXPECT_EQ(db.FindNutrientByNumber("01002"), "");
  db.SuppressNutrientLookup = false;

  // Only the description changes: key 1 is replaced, key 2 stays.
  TNutrientRecord before = Item("01002", "butter,salted");
  TNutrientRecord after = Item("01002", "butter,whipped");
  ASSERT_TRUE(db.ModifyNutrient(r2, before, after));
  EXPECT_EQ(db.FindNutrientByName("butter,w"), "butter,whipped");
  EXPECT_EQ(db.FindNutrientByNumber("01002"), "butter,whipped");
  // A change to a number already in use is refused and leaves everything as it was.
  TNutrientRecord clash = after;
  clash.ItemNumber = "01001";
  EXPECT_FALSE(db.ModifyNutrient(r2, after, clash));
  EXPECT_EQ(db.FindNutrientByNumber("01002"), "butter,whipped");
  EXPECT_EQ(storage::BTUsedKeys(db.FileBlock(), kDescriptionKey), 2);

  ASSERT_TRUE(db.DeleteNutrient(r1, Item("01001", "butter,salted")));
  EXPECT_EQ(db.ItemCount(), 1);
  EXPECT_EQ(db.FindNutrientByNumber("01001"), "");
  // With 01001 gone the last key is the digit-led 01002, which NextNutrientKey follows with A0001.
  EXPECT_EQ(db.LastItemNumber(), "01002");
  EXPECT_EQ(NextNutrientKey(db.LastItemNumber()), "A0001");
}

}  // namespace
}  // namespace planning
