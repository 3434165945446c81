// Upgrading a recipe record of the earlier format to the stored form of today.
//
// Earlier record (variable-length, little-endian):
//   0     4 bytes, 0 in a live record
//   4     string[70] name            75   string[15] category
//   91    string[15] main ingredient 107  string[3] servings
//   111   string[3] servings to recalculate for
//   115   2 bytes, not used
//   117   string[70] first notes line
//   188   string[70] characters 1-60 second notes line, 61-70 yield
//   259   50 x string[15] quantities (16 bytes each)
//   1059  50 x string[40] ingredient texts (41 bytes each)
//   3109  uint16 directions length
//   3111  directions bytes
// Every field is read from a zero-filled copy of the bytes actually read, so a short
// or damaged record never reads past them; the directions are bounded by the bytes read,
// by 8160, and by the room the stored form leaves after the notes and lines.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/codepage.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/util/shortstring.h"

namespace storage {

namespace {

constexpr size_t kOffDirectionsLength = 3109, kOffDirections = 3111;

// The text of the string slot at `at`, its length byte clamped to the capacity.
std::string Slot(const std::vector<uint8_t>& rec, size_t at, size_t capacity) {
  const size_t n = std::min<size_t>(rec[at], capacity);
  return std::string(reinterpret_cast<const char*>(rec.data()) + at + 1, n);
}

// Takes the first "name.EXT" out of `notes`: it runs back from the extension to just after
// the nearest blank or '=' (or the start).
std::string TakeFileName(std::string& notes, const char* ext) {
  const size_t at = platform::AnsiUpperCase(notes).find(ext);
  if (at == std::string::npos) return "";
  const size_t cut = notes.find_last_of(" =", at == 0 ? 0 : at - 1);
  const size_t start = (cut == std::string::npos || at == 0) ? 0 : cut + 1;
  const size_t end = at + 4;
  std::string name = notes.substr(start, end - start);
  notes.erase(start, end - start);
  return name;
}

void SplitIngredientText(const std::string& text, std::string& name, std::string& prep) {
  const size_t at = text.find_first_of(",:;");
  if (at == std::string::npos) {
    name = TrimBlanks(text);
    prep.clear();
    return;
  }
  name = TrimBlanks(text.substr(0, at));
  prep = TrimBlanks(text.substr(at + 1));
}

// The string slots of the earlier record (offset of the length byte, capacity), up to
// the directions.
struct EarlierSlot {
  size_t at, capacity;
};
constexpr EarlierSlot kEarlierHeadSlots[] = {{4, 70}, {75, 15}, {91, 15}, {107, 3}, {111, 3},
                                             {117, 70}, {188, 70}};
constexpr size_t kOffQuantities = 259, kQuantityStride = 16, kQuantityCapacity = 15;
constexpr size_t kOffIngredients = 1059, kIngredientStride = 41, kIngredientCapacity = 40;
// A record holds at least the name, category, main ingredient and servings slots.
constexpr size_t kEarlierShortest = 115;

}  // namespace

bool LooksLikeEarlierRecipe(const uint8_t* record, uint16_t length) {
  if (length < kEarlierShortest || record[0] || record[1] || record[2] || record[3]) return false;
  const auto fits = [&](size_t at, size_t capacity) { return at >= length || record[at] <= capacity; };
  for (const EarlierSlot& slot : kEarlierHeadSlots)
    if (!fits(slot.at, slot.capacity)) return false;
  for (size_t i = 0; i < size_t(kMaxIngredientLines); ++i)
    if (!fits(kOffQuantities + kQuantityStride * i, kQuantityCapacity) ||
        !fits(kOffIngredients + kIngredientStride * i, kIngredientCapacity))
      return false;
  return true;
}

bool ConvertRecipeRecord(const uint8_t* earlier, uint8_t* packed, uint16_t& length,
                         uint32_t capacity) {
  const size_t read = length;
  if (read < 4 || earlier[0] || earlier[1] || earlier[2] || earlier[3]) return false;
  if (capacity < uint32_t(kPackedRecipeSize)) return false;
  std::vector<uint8_t> rec(std::max(read, kOffDirections), 0);
  std::memcpy(rec.data(), earlier, read);

  TRecipeRec r{};
  r.RecipeName = Slot(rec, 4, 70);
  r.Category = Slot(rec, 75, 15);
  r.MainIng = Slot(rec, 91, 15);
  r.Servings = Slot(rec, 107, 3);
  r.ReCalc = Slot(rec, 111, 3);
  const std::string line1 = Slot(rec, 117, 70), line2 = Slot(rec, 188, 70);
  r.Yield = TrimBlanks(line2.size() > 60 ? line2.substr(60, 10) : "");
  if (r.Yield.empty()) r.Yield = "Servings";
  r.FormatLevel = kCurrentFormatLevel;

  std::string notes = TrimBlanks(TrimBlanks(line1) + " " + TrimBlanks(line2.substr(0, 60)));
  r.BmpFile = TakeFileName(notes, ".BMP");
  r.WavFile = TakeFileName(notes, ".WAV");
  notes = TrimBlanks(notes);
  std::memcpy(r.Note.data(), notes.data(), notes.size());
  r.NoteLen = uint16_t(notes.size());

  for (int i = 0; i < kMaxIngredientLines; ++i) {
    r.OrigQty[i] = Slot(rec, 259 + 16 * size_t(i), 15);
    std::string name, prep;
    SplitIngredientText(Slot(rec, 1059 + 41 * size_t(i), 40), name, prep);
    r.IngName[i] = name;
    r.Preparation[i] = prep;
  }
  r.PrepTime = "00:00";
  r.DateAdded = platform::CurrentClock().Today();
  r.IngCount = uint16_t(CountIngredientLines(r));

  const size_t stored = size_t(rec[kOffDirectionsLength]) | size_t(rec[kOffDirectionsLength + 1]) << 8;
  const size_t available = read > kOffDirections ? read - kOffDirections : 0;
  const size_t room = size_t(kPackedVariableArea) - r.NoteLen - kIngredientGroupSize * r.IngCount;
  const size_t prepLen = std::min({stored, available, size_t(kDirectionsSize), room});
  std::memcpy(r.Directions.data(), rec.data() + kOffDirections, prepLen);
  r.PrepLen = uint16_t(prepLen);

  TPackedRecipeRec out;
  PackRecipeRecord(r, out);
  length = uint16_t(StoredRecipeLength(r));
  std::memcpy(packed, out.data(), length);
  return true;
}

}  // namespace storage
