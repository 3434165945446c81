#include "tests/recipe/output/output_test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace recipe::testing {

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
  r.NoteLen = static_cast<uint16_t>(std::max<std::size_t>(1, note.size()));
  std::copy(directions.begin(), directions.end(), r.Directions.begin());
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
