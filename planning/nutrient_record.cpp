/*
 * Converts nutrient items to and from their fixed 447-byte stored image, builds the two index
 * keys, hands out new item numbers and compares an edited item with its stored copy.
 * EncodeNutrient and DecodeNutrient share the offset constants below, so a field moved in one must
 * be moved in the other. Numbers are written byte by byte, lowest byte first, and each text is
 * written as a length byte followed by its characters.
 */
#include "planning/nutrient_record.h"

#include <cstring>

namespace planning {
namespace {

// Each offset is the previous offset plus that field's size, and a text takes its capacity plus
// one length byte: ItemNumber 4 + 1 + 5 = 10, Description 10 + 1 + 60 = 71.
constexpr int kOffReserved = 0;
constexpr int kOffItemNumber = 4;
constexpr int kOffDescription = 10;
// 31 floats of 4 bytes each, so 71 + 124 = 195 for the gram weight.
constexpr int kOffNutrients = 71;
constexpr int kOffGramWeight = 195;
constexpr int kOffHousehold = 199;
constexpr int kOffAltGrams = 320;
constexpr int kOffAltEquivalent = 324;
constexpr int kOffRefuse = 445;
constexpr int kOffLocked = 446;
constexpr std::size_t kMaxKeyText = 100;
constexpr int kKeyDigits = 4;
constexpr int kLastNumber = 9999;
const char* const kNoNumberLeft = "00000";

// Shifting out one byte at a time gives the same little-endian image whatever the host's byte
// order.
void PutU32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return v;
}
// memcpy moves the float's bit pattern into an integer without converting the value.
void PutFloat(uint8_t* at, float f) {
  uint32_t v;
  std::memcpy(&v, &f, sizeof v);
  PutU32(at, v);
}
float GetFloat(const uint8_t* at) {
  uint32_t v = GetU32(at);
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}
template <std::size_t N>
void PutText(uint8_t* at, const storage::ShortString<N>& s) {
  // Only size() characters are copied. The rest of the field keeps the zeros of the
  // value-initialised image.
  at[0] = static_cast<uint8_t>(s.size());
  std::memcpy(at + 1, s.view().data(), s.size());
}
template <std::size_t N>
void GetText(const uint8_t* at, storage::ShortString<N>& s) {
  // A length byte above N is clamped, so assign reads no more than the field's own capacity.
  std::size_t n = at[0] > N ? N : at[0];
  s.assign(std::string_view(reinterpret_cast<const char*>(at + 1), n));
}

}  // namespace

NutrientImage EncodeNutrient(const TNutrientRecord& rec) {
  // The braces zero all 447 bytes, which keeps unused text bytes and gaps at zero.
  NutrientImage image{};
  PutU32(image.data() + kOffReserved, static_cast<uint32_t>(rec.Reserved));
  PutText(image.data() + kOffItemNumber, rec.ItemNumber);
  PutText(image.data() + kOffDescription, rec.Description);
  for (int k = 0; k < kNutrientCount; ++k) PutFloat(image.data() + kOffNutrients + 4 * k, rec.Nutrients[k]);
  PutFloat(image.data() + kOffGramWeight, rec.GramWeight);
  PutText(image.data() + kOffHousehold, rec.HouseholdEquivalent);
  PutFloat(image.data() + kOffAltGrams, rec.AltGrams);
  PutText(image.data() + kOffAltEquivalent, rec.AltEquivalent);
  // The signed byte is stored as its two's complement: -1 becomes 255, and the int8_t cast in
  // DecodeNutrient reads it back as -1.
  image[kOffRefuse] = static_cast<uint8_t>(rec.RefusePercent);
  image[kOffLocked] = rec.Locked;
  return image;
}

TNutrientRecord DecodeNutrient(const uint8_t* image) {
  TNutrientRecord rec;
  rec.Reserved = static_cast<int32_t>(GetU32(image + kOffReserved));
  GetText(image + kOffItemNumber, rec.ItemNumber);
  GetText(image + kOffDescription, rec.Description);
  for (int k = 0; k < kNutrientCount; ++k) rec.Nutrients[k] = GetFloat(image + kOffNutrients + 4 * k);
  rec.GramWeight = GetFloat(image + kOffGramWeight);
  GetText(image + kOffHousehold, rec.HouseholdEquivalent);
  rec.AltGrams = GetFloat(image + kOffAltGrams);
  GetText(image + kOffAltEquivalent, rec.AltEquivalent);
  rec.RefusePercent = static_cast<int8_t>(image[kOffRefuse]);
  rec.Locked = image[kOffLocked];
  return rec;
}

std::string BuildNutrientKey(const TNutrientRecord& rec, int keyNr) {
  std::string key = storage::TrimBlanks(keyNr == kItemNumberKey ? rec.ItemNumber.view()
                                                                : rec.Description.view());
  if (key.size() > kMaxKeyText) key.resize(kMaxKeyText);
  return key;
}

// Worked values: "A0041" gives "A0042", "B9999" rolls over to "C0001", and "Z9999" gives "00000".
// A prefix below 'A', as in "00000", starts the series at "A0001". A non-digit in any of the four
// number places returns "00000".
std::string NextNutrientKey(const std::string& lastKey) {
  std::string padded = storage::PadCh(lastKey, '0', 1 + kKeyDigits);
  char prefix = padded[0];
  int number = 0;
  for (int i = 1; i <= kKeyDigits; ++i) {
    if (padded[i] < '0' || padded[i] > '9') return kNoNumberLeft;
    number = number * 10 + (padded[i] - '0');
  }
  if (prefix < 'A') {
    prefix = 'A';
    number = 0;
  }
  if (number == kLastNumber) {
    if (prefix >= 'Z') return kNoNumberLeft;
    ++prefix;
    number = 0;
  }
  // Pads to four digits: 42 becomes "0042".
  std::string digits = std::to_string(number + 1);
  return std::string(1, prefix) + std::string(kKeyDigits - digits.size(), '0') + digits;
}

// Early returns leave unlockRequested false, because it is reset first.
bool RecordsEqual(const TNutrientRecord& a, const TNutrientRecord& b, bool lockChecked,
                  bool& unlockRequested) {
  unlockRequested = false;
  if (a.Reserved != b.Reserved || a.ItemNumber != b.ItemNumber || a.Description != b.Description)
    return false;
  for (int k = 0; k < kNutrientCount; ++k)
    if (a.Nutrients[k] != b.Nutrients[k]) return false;
  if (a.GramWeight != b.GramWeight || a.HouseholdEquivalent != b.HouseholdEquivalent ||
      a.AltGrams != b.AltGrams || a.AltEquivalent != b.AltEquivalent ||
      a.RefusePercent != b.RefusePercent)
    return false;
  // When only Locked differs, a checked box counts the items as equal. An unchecked box makes them
  // unequal and raises unlockRequested.
  if (a.Locked == b.Locked) return true;
  if (!lockChecked) unlockRequested = true;
  return lockChecked;
}

}  // namespace planning
