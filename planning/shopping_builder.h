// The shopping list builder: turns the free-text shopping list into a list for one store,
// in aisle order. Lines of the list:
//
//   item line          name;quantity (the name before the first ";")
//   plain line         any text without ";": processing makes it an item line
//   store heading      "    Store (" n ") - " store name           (n = 1..5)
//   aisle line         "Aisle " aisle "-" item line                 (aisles 1..9 as 01..09)
//   unmatched line     " " item line
//
// Processing cleans every line up (old headings and aisle prefixes go, so a processed list
// can be processed again), splits plain lines into name and quantity with the unit words of
// "units.lst", merges lines that name the same item by adding their quantities, asks for
// the store, looks every item up in that store's aisle column and sorts the list so it
// reads heading, unmatched items, then the aisles in order.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "planning/aisle_grid.h"
#include "recipe/quantity_context.h"

namespace planning {

inline constexpr const char* kUnitWordsFile = "units.lst";
// What marks a store heading; a list whose first line lacks it has not been processed.
inline constexpr std::string_view kStoreHeadingMark = "Store (";
inline constexpr std::size_t kItemLineLength = 80;
inline constexpr std::size_t kQuantityLength = 40;
inline constexpr std::size_t kChooserChoices = 10;

// The first number of `text` (digits with the blanks, "." and "/" that follow them) moved
// out of it into `number` (at most 40 characters). A digit counts when it starts the text,
// follows a blank or follows another digit. `text` becomes what stood before the number
// (trimmed, one blank after it when not empty) joined with what followed it, trimmed.
// Without such a digit `number` is empty and `text` unchanged.
void ExtractNumber(std::string& text, std::string& number);

// Both names upper-cased, one trailing "S" removed from each, equal.
bool SameItemName(std::string_view a, std::string_view b);

// The shared chooser dialog as the builder uses it: four caption lines and ten choices
// (a blank choice is not offered). `Checked` is 1..10, or 0 when none is checked.
struct ChooserAnswer {
  bool Ok = false;
  int Checked = 0;
};
class ShopChooser {
 public:
  virtual ~ShopChooser() = default;
  virtual ChooserAnswer Choose(const std::array<std::string, 4>& lines,
                               const std::array<std::string, kChooserChoices>& choices) = 0;
};

// The store a list is made for; kept between runs while the program runs.
struct ShopStore {
  std::string Name;
  int Number = 1;
  int Column = AisleColumnOf(1);
};

// Up to ten candidate aisle rows of one item, each "ingredient [aisle]".
class AisleCandidates {
 public:
  void Reset();
  // Beyond ten, each further candidate replaces the tenth.
  void Add(const std::string& candidate);
  int Count() const { return count_; }
  // The aisle of the candidate that fits `itemLine` (asking through `chooser` when the
  // name and the aisles do not decide); nothing after Cancel.
  std::optional<std::string> Choose(const std::string& itemLine, ShopChooser& chooser) const;

 private:
  std::array<std::string, kChooserChoices> choices_;
  int count_ = 0;
};

// The steps of processing, in order (each works on the list in place).
void CleanUpLines(std::vector<std::string>& lines, const std::vector<std::string>& units);
void FirstSort(std::vector<std::string>& lines);
void MergeLines(std::vector<std::string>& lines, recipe::QuantityContext& ctx);
// Asks for the store when more than one is defined.
void ChooseStore(const AisleGrid& grid, ShopStore& store, ShopChooser& chooser);
std::string StoreHeading(const ShopStore& store);
// Puts each item's aisle in front of it; false when the person cancelled a choice (the
// lines after it keep no aisle).
bool PutAisles(std::vector<std::string>& lines, const AisleGrid& grid, const ShopStore& store,
               ShopChooser& chooser);
// Without regard to case; equal lines all stay (two recipes may both need "2 eggs").
void FinalSort(std::vector<std::string>& lines);

// The whole run over a list that is not empty.
void ProcessShoppingList(std::vector<std::string>& lines, const AisleGrid& grid,
                         const std::vector<std::string>& units, ShopStore& store, ShopChooser& chooser,
                         recipe::QuantityContext& ctx);

}  // namespace planning
