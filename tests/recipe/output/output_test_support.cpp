/*
 * Helpers shared by the recipe output tests. Utf8 turns 1252 bytes into the UTF-8 that LibreOffice
 * and Chromium give back, so expected text can be compared with what they produce. MakeRecipe
 * fills a TRecipeRec with the note and directions laid into their fixed arrays and the length
 * fields set to match. ReadFile and WriteFile work in binary mode, so "\r\n" stays as written, and
 * FreshDir gives each test an emptied folder under the build tree.
 */
#include "tests/recipe/output/output_test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace recipe::testing {

// 1252 text as UTF-8 (what LibreOffice's text export writes).
std::string Utf8(std::string_view text) {
  static const char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                   0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
  std::string out;
  for (char ch : text) {
    unsigned c = static_cast<unsigned char>(ch);
    // Bytes 0x80 to 0x9F are looked up in the 32-entry table, and every other byte is its own code
    // point. For 0xE8 this gives 0xC0|(0xE8>>6) = 0xC3, then 0x80|(0xE8&0x3F) = 0xA8. Every table
    // entry is below 0x10000, so three bytes are always enough.
    if (c >= 0x80 && c < 0xA0) c = k80[c - 0x80];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}


storage::TRecipeRec MakeRecipe(const std::string& name, const std::string& servings, const std::string& recalc,
                               const std::string& yield, const std::vector<Line>& lines,
                               const std::string& directions, const std::string& note) {
  storage::TRecipeRec r;
  r.RecipeName = name;
  r.Servings = servings;
  r.ReCalc = recalc;
  r.Yield = yield;
  r.Category = "Desserts";
  r.MainIng = "Eggs";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    r.OrigQty[i] = lines[i].qty;
    r.IngName[i] = lines[i].name;
  }
  r.IngCount = static_cast<uint16_t>(lines.size());
  std::copy(note.begin(), note.end(), r.Note.begin());
  // An empty note still gets a NoteLen of 1.
  r.NoteLen = static_cast<uint16_t>(std::max<std::size_t>(1, note.size()));
  std::copy(directions.begin(), directions.end(), r.Directions.begin());
  // The end marker follows the directions and PrepLen counts it, so readers take PrepLen - 1
  // characters as the text.
  r.Directions[directions.size()] = storage::kDirectionsEnd;
  r.PrepLen = static_cast<uint16_t>(directions.size() + 1);
  return r;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string FreshDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(BRIMVALE_BINARY_DIR) / "recipe-output" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

}  // namespace recipe::testing
