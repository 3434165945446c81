// Linking recipe ingredients to nutrient items by name. The aisle list remembers, for
// each grocery item, the number of the nutrient item it was linked to: its lines are
// "name^item number^" followed by the store cells (twelve "^"-separated cells), the first
// line being the headings. An ingredient is looked up there by its base name: the name in
// capitals without a part in parentheses and without the longest descriptive word of
// "descr.lst" it holds ("CHOPPED", "FRESH" ...).
#pragma once

#include <string>
#include <vector>

#include "planning/aisle_grid.h"

namespace planning {

std::string IngredientBaseName(const std::string& name, const std::vector<std::string>& descriptions);

// The item number kept for `baseName` (compared in capitals with each item line's first
// cell, the first match wins), or "" when there is no such line or it keeps none.
std::string AisleLinkFor(const std::vector<std::string>& aisle, const std::string& baseName);

// Keeps `itemNumber` for `baseName`: the matching item line gets it as its second cell,
// otherwise a new line is added. An empty list gets the headings line first, so the item
// never becomes the headings.
void RememberAisleLink(std::vector<std::string>& aisle, const std::string& baseName,
                       const std::string& itemNumber);

// What "Find" proposes for an ingredient text: the text before its first comma, then
// before its first blank ("Butter, unsalted" proposes "Butter").
std::string FindProposal(const std::string& ingredient);

}  // namespace planning
