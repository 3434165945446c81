// Packing a recipe into its stored form and reading it back; the equality tests.
#include "storage/cookbook/recipe_record.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

namespace storage {

// Shared buffers. PackedBuf holds a whole stored record of kPackedRecipeSize bytes.
TRecipeRec CurRecipe;
TRecipeRec SearchRecipe;
TPackedRecipeRec PackedBuf;

namespace {

// Header offsets of the stored form.
constexpr int kOffName = 4, kOffCategory = 75, kOffMainIng = 91, kOffServings = 107,
              kOffYield = 111, kOffReCalc = 122, kOffFormat = 126, kOffBmp = 128,
              kOffWav = 149, kOffPrepTime = 170, kOffDate = 176, kOffNoteLen = 180,
              kOffIngCount = 182, kOffPrepLen = 184;

// Least significant byte first: 0x01020304 is written as 04 03 02 01. Going through uint32_t keeps
// the bit pattern of negative values.
void PutI32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(u >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// Reverses PutI32: the four bytes are assembled unsigned and then reinterpreted as signed.
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Writes N + 1 bytes, the length byte and all N character positions. For example, RecipeName (N =
// 70) fills offsets 4 to 74, and Category starts at 75.
template <size_t N>
void PutSlot(uint8_t* p, const ShortString<N>& s) {
  s.WriteImage(std::span<unsigned char, N + 1>(p, N + 1));
}
template <size_t N>
ShortString<N> GetSlot(const uint8_t* p) {
  return ShortString<N>::FromImage(std::span<const unsigned char, N + 1>(p, N + 1));
}

// Accepts an optional sign followed by at least one digit, with no blanks: "+12" passes, while "",
// "-" and "1 2" fail. The limit is checked after every digit, so the int64_t never overflows, and
// "-2147483648" fails because its magnitude is above INT32_MAX.
bool IsDecimalInteger(const std::string& s) {
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (i == s.size()) return false;
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
    if (value > INT32_MAX) return false;
  }
  return true;
}

// The length byte is clipped to N, so a damaged length of 200 in a 3-character slot still views
// only 3 bytes.
template <size_t N>
std::string_view SlotView(const uint8_t* p) {
  return std::string_view(reinterpret_cast<const char*>(p) + 1, std::min<size_t>(p[0], N));
}

// A servings text that is no whole number reads as one serving.
constexpr std::string_view kDefaultServings = "1";

struct StoredCounts {
  uint16_t NoteLen, IngCount, PrepLen;
  // Counts beyond their fields: the record reads as the "Decompression Error" recipe.
  bool Damaged() const {
    // For example, IngCount 51 or NoteLen 1025 makes the record damaged. UnpackRecipeRecord then
    // keeps only the header.
    return IngCount > kMaxIngredientLines || NoteLen > kNoteSize || PrepLen > kDirectionsSize;
  }
  // Offset of the directions inside the variable area. NoteLen 100 with 3 lines gives 100 + 342 =
  // 442.
  int DirectionsAt() const { return NoteLen + kIngredientGroupSize * IngCount; }
  // Sound counts whose directions would pass the end of the variable area.
  bool Overrun() const { return !Damaged() && DirectionsAt() + PrepLen > kPackedVariableArea; }
};

// Reads the three uint16 counts from header offsets 180, 182 and 184.
StoredCounts CountsOf(const uint8_t* h) {
  return {GetU16(h + kOffNoteLen), GetU16(h + kOffIngCount), GetU16(h + kOffPrepLen)};
}

int VariableLength(const TRecipeRec& rec, int lines) {
  return rec.NoteLen + kIngredientGroupSize * lines + rec.PrepLen;
}

}  // namespace

int CountIngredientLines(const TRecipeRec& rec) {
  for (int i = kMaxIngredientLines; i >= 1; --i)
    if (!rec.OrigQty[i - 1].empty() || !rec.IngName[i - 1].empty()) return i;
  return 0;
}

// Uses IngCount as set, without the clipping to 50 that PackRecipeRecord applies.
int StoredRecipeLength(const TRecipeRec& rec) {
  return kRecipeHeaderSize + VariableLength(rec, rec.IngCount);
}

// Checks run in order: notes, then directions, then total size. Each is sound on its own, yet
// together they can overflow. For example, 1024 + 50 * 114 + 8160 = 14884 is more than 11284.
std::string RecipeFitError(const TRecipeRec& rec) {
  const int lines = std::min<int>(rec.IngCount, kMaxIngredientLines);
  if (rec.NoteLen > kNoteSize)
    return "The recipe's notes are longer than " + std::to_string(kNoteSize - 1) + " characters.";
  if (rec.PrepLen > kDirectionsSize)
    return "The recipe's directions are longer than " + std::to_string(kDirectionsSize - 1) +
           " characters.";
  const int need = VariableLength(rec, lines);
  if (need > kPackedVariableArea)
    return "The recipe is too long to be stored: its notes, ingredient lines and directions "
           "need " + std::to_string(need) + " bytes, a recipe holds " +
           std::to_string(kPackedVariableArea) + ".";
  return "";
}

// The recipe is built in a local buffer and copied out only at the end, so `packed` is unchanged
// when ERecipeTooLong is thrown.
void PackRecipeRecord(const TRecipeRec& rec, TPackedRecipeRec& packed) {
  if (std::string why = RecipeFitError(rec); !why.empty()) throw ERecipeTooLong(why);
  // Starting from zeros leaves unused slot positions and the space past the record zero.
  TPackedRecipeRec out{};
  uint8_t* h = out.data();
  PutI32(h, rec.Reserved);
  PutSlot(h + kOffName, rec.RecipeName);
  PutSlot(h + kOffCategory, rec.Category);
  PutSlot(h + kOffMainIng, rec.MainIng);
  PutSlot(h + kOffServings, rec.Servings);
  PutSlot(h + kOffYield, rec.Yield);
  PutSlot(h + kOffReCalc, rec.ReCalc);
  PutSlot(h + kOffFormat, rec.FormatLevel);
  PutSlot(h + kOffBmp, rec.BmpFile);
  PutSlot(h + kOffWav, rec.WavFile);
  PutSlot(h + kOffPrepTime, rec.PrepTime);
  PutI32(h + kOffDate, rec.DateAdded);
  PutU16(h + kOffNoteLen, rec.NoteLen);
  // The same clipping RecipeFitError used, so the stored count matches the groups written.
  const int lines = std::min<int>(rec.IngCount, kMaxIngredientLines);
  PutU16(h + kOffIngCount, uint16_t(lines));
  PutU16(h + kOffPrepLen, rec.PrepLen);

  uint8_t* v = h + kRecipeHeaderSize;
  // Notes and directions are copied as raw bytes. Only the ingredient fields go through slots.
  std::memcpy(v, rec.Note.data(), rec.NoteLen);
  v += rec.NoteLen;
  for (int i = 0; i < lines; ++i) {
    // Field offsets inside a group are 0, 26, 67 and 108, the running sums of the slot widths 26,
    // 41, 41 and 6.
    PutSlot(v, rec.OrigQty[i]);
    PutSlot(v + 26, rec.IngName[i]);
    PutSlot(v + 67, rec.Preparation[i]);
    PutSlot(v + 108, rec.NutriLink[i]);
    v += kIngredientGroupSize;
  }
  std::memcpy(v, rec.Directions.data(), rec.PrepLen);
  packed = out;
}

// `pos` is the 1-based position of the length byte, so 0-based index `pos` is the first character
// byte. The length byte is not consulted: all n - 1 positions are returned. For example, pos 1 and
// n 26 give bytes 1 to 25, the characters of the first OrigQty. An n of 1 gives an empty string.
std::string FetchPackedBytes(const uint8_t* variableArea, int pos, int n) {
  if (n < 1 || pos < 0 || pos + 1 > kPackedVariableArea || pos + n - 1 > kPackedVariableArea)
    return "";
  return std::string(reinterpret_cast<const char*>(variableArea) + pos, size_t(n - 1));
}

// The text of a stored field with its blanks and control characters cut off both ends.
std::string_view TrimmedField(const uint8_t* at, size_t n) {
  // Any byte up to and including a blank is cut, which removes the zero padding of unused slot
  // positions.
  std::string_view s(reinterpret_cast<const char*>(at), n);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  return s;
}

// Reads the stored form in place; only a record shorter than the bytes its header claims
// is read from a zero-padded copy, so that what is missing reads as zeros.
bool UnpackRecipeRecord(const uint8_t* packed, size_t fetched, TRecipeRec& out) {
  // Filled only on demand, so a full-length fetch is read straight from the caller's bytes.
  std::unique_ptr<TPackedRecipeRec> padded;
  const uint8_t* h = packed;
  // Copies at most one full record and points `h` at the copy. A second call does nothing, because
  // the copy already holds every fetched byte.
  auto padShortRecord = [&] {
    if (padded) return;
    padded = std::make_unique<TPackedRecipeRec>();
    if (fetched != 0) std::memcpy(padded->data(), packed, std::min<size_t>(fetched, padded->size()));
    h = padded->data();
  };
  // Even the counts lie past what was fetched, so padding has to come before they are read.
  if (fetched < size_t(kRecipeHeaderSize)) padShortRecord();

  const StoredCounts counts = CountsOf(h);
  const uint16_t noteLen = counts.NoteLen, ingCount = counts.IngCount, prepLen = counts.PrepLen;
  const bool damaged = counts.Damaged();
  const int directionsAt = counts.DirectionsAt();
  // Returns before `out` is cleared, which leaves the caller's record as it was.
  if (counts.Overrun()) return false;  // `out` untouched

  // Clearing first leaves every line past the stored count empty, and leaves all lines empty on
  // the damaged path.
  out = TRecipeRec{};
  TRecipeRec& r = out;
  r.Reserved = GetI32(h);
  r.RecipeName = GetSlot<70>(h + kOffName);
  r.Category = GetSlot<15>(h + kOffCategory);
  r.MainIng = GetSlot<15>(h + kOffMainIng);
  r.Servings = GetSlot<3>(h + kOffServings);
  // A servings text such as "abc" or "" becomes "1". " 4 " passes the trimmed check and is kept
  // with its blanks.
  if (!IsDecimalInteger(TrimBlanks(r.Servings.view()))) r.Servings = kDefaultServings;
  r.Yield = GetSlot<10>(h + kOffYield);
  r.ReCalc = GetSlot<3>(h + kOffReCalc);
  r.FormatLevel = GetSlot<1>(h + kOffFormat);
  r.BmpFile = GetSlot<20>(h + kOffBmp);
  r.WavFile = GetSlot<20>(h + kOffWav);
  r.PrepTime = GetSlot<5>(h + kOffPrepTime);
  r.DateAdded = GetI32(h + kOffDate);

  // The counts stay zero here, so the result shows the header plus one line carrying the error
  // name.
  if (damaged) {
    r.IngName[0] = "Decompression Error";
    return true;
  }
  // A second check for a record whose header arrived whole but whose variable area was cut short.
  if (fetched < size_t(kRecipeHeaderSize + directionsAt + prepLen)) padShortRecord();
  const uint8_t* v = h + kRecipeHeaderSize;

  r.NoteLen = noteLen;
  r.IngCount = ingCount;
  r.PrepLen = prepLen;
  // Zero bytes in the notes become blanks. Other bytes are kept as they are.
  for (int i = 0; i < noteLen; ++i) r.Note[i] = v[i] == 0 ? ' ' : char(v[i]);
  // Each field is read from the byte after its length byte, as many bytes as it holds.
  const uint8_t* line = v + noteLen + 1;
  // Each field is read at its full width and trimmed, so a stored length byte shorter than the
  // text does not shorten the result.
  for (int i = 0; i < ingCount; ++i, line += kIngredientGroupSize) {
    r.OrigQty[i].assign(TrimmedField(line, 25));
    r.IngName[i].assign(TrimmedField(line + 26, 40));
    r.Preparation[i].assign(TrimmedField(line + 67, 40));
    r.NutriLink[i].assign(TrimmedField(line + 108, 5));
  }
  // The directions are copied unchanged, including their closing Ctrl-Z when it is stored.
  std::memcpy(r.Directions.data(), v + directionsAt, prepLen);
  return true;
}

// For example, NoteLen 10, IngCount 2 and PrepLen 5 require exactly 186 + 10 + 228 + 5 = 429
// bytes. Damaged counts always pass.
bool HasItsPackedLength(const uint8_t* packed, size_t length) {
  if (length < size_t(kRecipeHeaderSize)) return false;
  const StoredCounts counts = CountsOf(packed);
  return counts.Damaged() || length == size_t(kRecipeHeaderSize + counts.DirectionsAt() + counts.PrepLen);
}

// The views point into `r` and stay valid only while it lives unchanged.
RecipeHeaderView HeaderOf(const TRecipeRec& r) {
  return {r.Reserved,           r.RecipeName.view(), r.Category.view(),   r.MainIng.view(),
          r.Servings.view(),    r.Yield.view(),      r.ReCalc.view(),     r.FormatLevel.view(),
          r.BmpFile.view(),     r.WavFile.view(),    r.PrepTime.view(),   r.DateAdded};
}

// The views point into the stored bytes, except for a replaced Servings, which points at a
// constant.
RecipeHeaderView StoredRecipeHeader(const uint8_t* h) {
  RecipeHeaderView v;
  v.Reserved = GetI32(h);
  v.RecipeName = SlotView<70>(h + kOffName);
  v.Category = SlotView<15>(h + kOffCategory);
  v.MainIng = SlotView<15>(h + kOffMainIng);
  v.Servings = SlotView<3>(h + kOffServings);
  if (!IsDecimalInteger(TrimBlanks(v.Servings))) v.Servings = kDefaultServings;
  v.Yield = SlotView<10>(h + kOffYield);
  v.ReCalc = SlotView<3>(h + kOffReCalc);
  v.FormatLevel = SlotView<1>(h + kOffFormat);
  v.BmpFile = SlotView<20>(h + kOffBmp);
  v.WavFile = SlotView<20>(h + kOffWav);
  v.PrepTime = SlotView<5>(h + kOffPrepTime);
  v.DateAdded = GetI32(h + kOffDate);
  return v;
}

// Damaged counts also return true, because Overrun excludes them and UnpackRecipeRecord then gives
// the error record.
bool StoredRecipeUnpacks(const uint8_t* packed) { return !CountsOf(packed).Overrun(); }

// An n of zero returns 0 without calling memcmp. Any sign memcmp returns is narrowed to -1 or 1.
int CompareBlock(const void* a, const void* b, size_t n) {
  const int c = n ? std::memcmp(a, b, n) : 0;
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Compares Reserved, the name and three fields of all 50 lines. Counts, NutriLink and every other
// header field are ignored.
bool SameIngredients(const TRecipeRec& a, const TRecipeRec& b) {
  if (a.Reserved != b.Reserved || a.RecipeName.view() != b.RecipeName.view()) return false;
  for (int i = 0; i < kMaxIngredientLines; ++i)
    if (a.OrigQty[i].view() != b.OrigQty[i].view() || a.IngName[i].view() != b.IngName[i].view() ||
        a.Preparation[i].view() != b.Preparation[i].view())
      return false;
  return true;
}

// FormatLevel, DateAdded, NoteLen and IngCount are not compared. The notes are compared over all
// 1024 bytes, whatever NoteLen says.
bool SameRecipe(const TRecipeRec& a, const TRecipeRec& b) {
  if (a.Reserved != b.Reserved) return false;
  if (a.RecipeName.view() != b.RecipeName.view() || a.Category.view() != b.Category.view() ||
      a.MainIng.view() != b.MainIng.view() || a.Servings.view() != b.Servings.view() ||
      a.Yield.view() != b.Yield.view() || a.ReCalc.view() != b.ReCalc.view() ||
      a.WavFile.view() != b.WavFile.view() || a.BmpFile.view() != b.BmpFile.view() ||
      a.PrepTime.view() != b.PrepTime.view())
    return false;
  if (a.PrepLen != b.PrepLen) return false;
  if (CompareBlock(a.Note.data(), b.Note.data(), kNoteSize) != 0) return false;
  for (int i = 0; i < kMaxIngredientLines; ++i)
    if (a.OrigQty[i].view() != b.OrigQty[i].view() || a.IngName[i].view() != b.IngName[i].view() ||
        a.Preparation[i].view() != b.Preparation[i].view() ||
        a.NutriLink[i].view() != b.NutriLink[i].view())
      return false;
  // The directions are compared only over PrepLen bytes, clipped to the array's size.
  const size_t n = std::min<size_t>(a.PrepLen, kDirectionsSize);
  return CompareBlock(a.Directions.data(), b.Directions.data(), n) == 0;
}

}  // namespace storage
