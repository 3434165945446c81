// The recipe: the working record `TRecipeRec` kept in memory, and its stored form, the
// content of one variable-length record of a cookbook's data file.
//
// Stored form (`TPackedRecipeRec`, little-endian, at most 11,470 bytes):
//   0    int32          Reserved (0)
//   4    71  string[70] RecipeName      (length byte + 70 bytes; unused bytes zero)
//   75   16  string[15] Category
//   91   16  string[15] MainIng
//   107  4   string[3]  Servings
//   111  11  string[10] Yield
//   122  4   string[3]  ReCalc
//   126  2   string[1]  FormatLevel     ("e" in every record written)
//   128  21  string[20] BmpFile
//   149  21  string[20] WavFile
//   170  6   string[5]  PrepTime        ("hh:mm")
//   176  int32          DateAdded       (day number from 1 January 1600)
//   180  uint16         NoteLen         (1..1024)
//   182  uint16         IngCount        (0..50)
//   184  uint16         PrepLen         (bytes of directions with their closing Ctrl-Z)
//   186  variable area, at most 11,284 bytes, without gaps:
//          NoteLen bytes of the notes,
//          IngCount groups of 114 bytes: OrigQty slot (26), IngName (41),
//            Preparation (41), NutriLink (6), each with its length byte and all positions,
//          PrepLen bytes of the directions.
// The record is written with exactly 186 + NoteLen + 114 * IngCount + PrepLen bytes.
//
// Reading trusts nothing: bytes past what was actually fetched read as zero, counts above
// their fields give the "Decompression Error" record, a line slot past the variable area
// reads empty, and directions that would pass its end fail the unpacking.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/exception.h"
#include "storage/util/shortstring.h"

namespace storage {

inline constexpr int kMaxIngredientLines = 50;
inline constexpr int kNoteSize = 1024;
inline constexpr int kDirectionsSize = 8160;
inline constexpr int kRecipeHeaderSize = 186;
inline constexpr int kPackedVariableArea = 11284;
inline constexpr int kPackedRecipeSize = kRecipeHeaderSize + kPackedVariableArea;  // 11470
inline constexpr int kIngredientGroupSize = 26 + 41 + 41 + 6;                       // 114
inline constexpr char kDirectionsEnd = 26;                                          // Ctrl-Z
// The FormatLevel of every recipe of the current format.
inline constexpr const char* kCurrentFormatLevel = "e";

struct TRecipeRec {
  int32_t Reserved = 0;
  ShortString<70> RecipeName;
  ShortString<15> Category;
  ShortString<15> MainIng;
  ShortString<3> Servings;
  ShortString<10> Yield;
  ShortString<3> ReCalc;
  ShortString<1> FormatLevel;
  ShortString<20> BmpFile;
  ShortString<20> WavFile;
  ShortString<5> PrepTime;
  int32_t DateAdded = 0;
  uint16_t NoteLen = 0;
  uint16_t IngCount = 0;
  uint16_t PrepLen = 0;
  std::array<char, kNoteSize> Note{};
  // Line i of the recipe (1-based) is entry i - 1 of each array.
  std::array<ShortString<25>, kMaxIngredientLines> OrigQty{};
  std::array<ShortString<40>, kMaxIngredientLines> IngName{};
  std::array<ShortString<40>, kMaxIngredientLines> Preparation{};
  std::array<ShortString<5>, kMaxIngredientLines> NutriLink{};
  std::array<char, kDirectionsSize> Directions{};
};

using TPackedRecipeRec = std::array<uint8_t, kPackedRecipeSize>;

// The recipe does not fit its stored form (notes, lines and directions too long).
class ERecipeTooLong : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The recipe being shown, edited, imported, printed or searched; the criteria of filter,
// find and search; the buffer records are fetched into.
extern TRecipeRec CurRecipe;
extern TRecipeRec SearchRecipe;
extern TPackedRecipeRec PackedBuf;

// The highest line (1..50) whose quantity or name is not empty; 0 when none is.
int CountIngredientLines(const TRecipeRec& rec);
// 186 + NoteLen + 114 * IngCount + PrepLen.
int StoredRecipeLength(const TRecipeRec& rec);

// Empty when the recipe fits its stored form, else the reason it does not.
std::string RecipeFitError(const TRecipeRec& rec);
// Builds the stored form (IngCount as set by the caller, lowered to 50). Raises
// ERecipeTooLong, before anything is written, when the recipe does not fit.
void PackRecipeRecord(const TRecipeRec& rec, TPackedRecipeRec& packed);

// Rebuilds a working record from the first `fetched` bytes of a stored one (the rest
// reads as zero). False when the directions would pass the end of the variable area;
// `rec` is then left as it was.
bool UnpackRecipeRecord(const uint8_t* packed, size_t fetched, TRecipeRec& rec);
// Whether a stored record of `length` bytes is as long as the counts in its header say
// (every record is packed to exactly that length): a record put together from sections
// of two different writes of it (a power cut in the middle of a rewrite) mostly is not.
// A record whose counts are damaged (read as "Decompression Error") is not judged here.
bool HasItsPackedLength(const uint8_t* packed, size_t length);

// The header fields of a recipe as views: into a working record, or into a stored one
// read in place (as UnpackRecipeRecord would give them), so that criteria on the header
// can be matched without building the whole recipe.
struct RecipeHeaderView {
  int32_t Reserved = 0;
  std::string_view RecipeName, Category, MainIng, Servings, Yield, ReCalc, FormatLevel, BmpFile,
      WavFile, PrepTime;
  int32_t DateAdded = 0;
};
RecipeHeaderView HeaderOf(const TRecipeRec& rec);
// The header of a stored recipe of at least kRecipeHeaderSize bytes, read in place.
RecipeHeaderView StoredRecipeHeader(const uint8_t* packed);
// Whether UnpackRecipeRecord reads the stored recipe (of at least kRecipeHeaderSize bytes);
// only the header's counts decide it.
bool StoredRecipeUnpacks(const uint8_t* packed);

// The n - 1 character bytes of the slot whose length byte stands at 1-based position
// `pos` of the variable area; empty when the slot passes the area's end.
std::string FetchPackedBytes(const uint8_t* variableArea, int pos, int n);

bool SameRecipe(const TRecipeRec& a, const TRecipeRec& b);
bool SameIngredients(const TRecipeRec& a, const TRecipeRec& b);
// Compares n bytes as unsigned values: -1, 0 or 1.
int CompareBlock(const void* a, const void* b, size_t n);

}  // namespace storage
