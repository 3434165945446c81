// The store and row commands on the aisle grid, with their questions: the shopping list
// manager and the store aisle editor both run them. Each answers whether the grid changed.
// Questions and messages go through the dialog service; input boxes carry the program's
// name as caption.
#pragma once

#include "planning/aisle_grid.h"

namespace planning {

// "Add what store? (15 char max) " into the first free store; "No more store slots
// available." when all five are taken.
bool AddStoreCommand(AisleGrid& grid);
// "Delete which store? "; the name followed by " not found." when no store has it.
bool DeleteStoreCommand(AisleGrid& grid);
// "Rename which store? ", then "Rename <name> to what? ".
bool RenameStoreCommand(AisleGrid& grid);
// Removes item row `row` (1 on), asking "Delete <item> <link>?" when either is not blank.
bool DeleteRowCommand(AisleGrid& grid, int row);

}  // namespace planning
