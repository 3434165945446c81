// Recipes made for the output tests, and small file helpers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/cookbook/recipe_record.h"

namespace recipe::testing {

struct Line {
  std::string qty, name;
};

// A recipe with the given fields; `directions` uses "\r\n" between lines.
storage::TRecipeRec MakeRecipe(const std::string& name, const std::string& servings, const std::string& recalc,
                               const std::string& yield, const std::vector<Line>& lines,
                               const std::string& directions, const std::string& note = "");

// 1252 text as UTF-8 (what LibreOffice and browsers give back).
std::string Utf8(std::string_view text);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
// A fresh folder under the build tree, ending with "/".
std::string FreshDir(const std::string& name);

}  // namespace recipe::testing
