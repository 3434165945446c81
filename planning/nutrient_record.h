// One item of the nutrient database and its stored image.
//
// Stored record, 447 bytes (little-endian; unused bytes of a text are zero):
//   offset size  field
//     0     4    reserved longint, always 0
//     4     6    ItemNumber           string[5]   key 2 (unique)
//    10    61    Description          string[60]  key 1 (duplicates allowed)
//    71   124    Nutrients            31 singles, amount per 100 g, record order below
//   195     4    GramWeight           single, grams in the household measure
//   199   121    HouseholdEquivalent  string[120]
//   320     4    AltGrams             single, grams in the alternate measure
//   324   121    AltEquivalent        string[120]
//   445     1    RefusePercent        signed byte
//   446     1    Locked               byte: 0 imported, 1 added or changed by the user
//
// Record order of the nutrients: water g, calories kcal, protein g, total fat g,
// carbohydrate g, fiber g, ash g, calcium mg, phosphorus mg, iron mg, sodium mg,
// potassium mg, magnesium mg, zinc mg, copper mg, manganese mg, selenium ug, vitamin A IU,
// vitamin E mg, thiamin mg, riboflavin mg, niacin mg, pantothenic acid mg, vitamin B6 mg,
// folate ug, vitamin B12 ug, vitamin C mg, saturated fat g, monounsaturated fat g,
// polyunsaturated fat g, cholesterol mg.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "storage/util/shortstring.h"

namespace planning {

inline constexpr int kNutrientCount = 31;
inline constexpr int32_t kNutrientRecordLength = 447;
inline constexpr int kNutrientKeyCount = 2;
inline constexpr int kDescriptionKey = 1;
inline constexpr int kItemNumberKey = 2;
inline constexpr int kDescriptionKeyLength = 60;
inline constexpr int kItemNumberKeyLength = 5;

// Indexes (0-based) into Nutrients, in record order.
enum NutrientIndex {
  kWater, kCalories, kProtein, kTotalFat, kCarbohydrate, kFiber, kAsh, kCalcium,
  kPhosphorus, kIron, kSodium, kPotassium, kMagnesium, kZinc, kCopper, kManganese,
  kSelenium, kVitaminA, kVitaminE, kThiamin, kRiboflavin, kNiacin, kPantothenicAcid,
  kVitaminB6, kFolate, kVitaminB12, kVitaminC, kSaturatedFat, kMonoFat, kPolyFat,
  kCholesterol
};

struct TNutrientRecord {
  int32_t Reserved = 0;
  storage::ShortString<5> ItemNumber;
  storage::ShortString<60> Description;
  std::array<float, kNutrientCount> Nutrients{};
  float GramWeight = 0;
  storage::ShortString<120> HouseholdEquivalent;
  float AltGrams = 0;
  storage::ShortString<120> AltEquivalent;
  int8_t RefusePercent = 0;
  uint8_t Locked = 0;
};

using NutrientImage = std::array<uint8_t, kNutrientRecordLength>;

// The stored image; every byte not holding a value is zero, so two images are equal
// exactly when the two items' values are.
NutrientImage EncodeNutrient(const TNutrientRecord& rec);
// The item of an image (texts whose length byte is too large are cut to their capacity).
TNutrientRecord DecodeNutrient(const uint8_t* image);

// Key 1 (trimmed description) or key 2 (trimmed item number), cut to 100 characters.
std::string BuildNutrientKey(const TNutrientRecord& rec, int keyNr);

// The number for a new item after `lastKey`, the highest number in use: A0001..Z9999;
// "00000" when no number is left or `lastKey` cannot be read.
std::string NextNutrientKey(const std::string& lastKey);

// Compares two items field by field in stored order. When everything but Locked is equal
// the result is `lockChecked`, and `unlockRequested` is set when the box is unchecked.
bool RecordsEqual(const TNutrientRecord& before, const TNutrientRecord& after, bool lockChecked,
                  bool& unlockRequested);

}  // namespace planning
