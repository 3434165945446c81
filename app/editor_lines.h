// The recipe editor's working copy of the ingredient lines: five arrays of 50 lines
// (1-based; entry 0 is unused) that the ingredient grid edits in place, the record
// transfer fills and reads, and printing reads. Also the picture and sound names the
// editor holds for the recipe, and the line operations of the editor's commands.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "recipe/quantity_context.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

inline constexpr int kEditorLines = storage::kMaxIngredientLines;  // 50
inline constexpr int kQtyWidth = 25;
inline constexpr int kNameWidth = 40;
inline constexpr int kPrepWidth = 40;
inline constexpr int kLinkWidth = 5;

template <std::size_t N>
using LineArray = std::array<storage::ShortString<N>, kEditorLines + 1>;

extern LineArray<kQtyWidth> EditQty;        // original quantity
extern LineArray<kNameWidth> EditIngName;   // ingredient name
extern LineArray<kPrepWidth> EditPrep;      // preparation
extern LineArray<kQtyWidth> EditReCalc;     // scaled quantity (never stored)
extern LineArray<kLinkWidth> EditLink;      // nutrient item number
extern storage::ShortString<20> PictureName;
extern storage::ShortString<20> SoundName;

// Empties every line of the five arrays.
void ClearEditorLines();
// True when the line's quantity, name and preparation all have length 0.
bool LineIsEmpty(int line);
// True when they are all blank after trimming.
bool LineIsBlank(int line);
// Removes every empty line; the used lines then stand together from line 1.
void CompactEditorLines();
// Moves lines line+1..50 up one place; line 50 becomes empty.
void DeleteEditorLine(int line);
// Moves lines line..49 down one place (line 50 is lost); `line` becomes empty.
void InsertEditorLine(int line);
// Rebuilds the lines from a copy of the old ones: new line k takes old line order[k-1]
// (quantity, name, preparation, link); the lines the order does not name follow in their
// old order. Entries outside 1..50 and repeated ones are ignored.
void ApplyLineOrder(const std::vector<int>& order);

// "^" separates the fields of the aisle list; in a typed name it is replaced by this.
inline constexpr char kCaretReplacement = '-';
std::string WithoutFieldSeparators(std::string text);

// True for a servings text that gives no scaling: blank, "0", "00" or "000".
bool NoServings(const std::string& servings);
// The factor ReCalc / servings, 0 when either is blank or servings is zero.
double ServingsFactor(const std::string& servings, const std::string& recalc);
// The ReCalc text of a quantity: empty for factor 0, else ScaleQuantity cut to 25.
std::string ReCalcText(recipe::QuantityContext& ctx, const std::string& quantity, double factor);
// Fills EditReCalc for every line from EditQty and the factor.
void RecalculateLines(recipe::QuantityContext& ctx, double factor);

}  // namespace app
