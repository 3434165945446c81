// The state shared by the quantity routines: the switches the recipe editor and the
// settings hand them, and what the last call left behind.
//
// One `QuantityContext` stands for the program's quantity module. The switches are plain
// fields that the editor (U.S./metric buttons, capitalise-words menu item), the keyboard
// (Caps Lock) and the settings (`Cvt2Gals`, `Cvt2Can10`) fill; the program refreshes them
// through `TakeSwitches` as each outermost operation begins, so every caller (editor,
// printing, shopping, import) writes with the switches in force at that moment. The
// notice hook shows a plain message box. Every call overwrites the result fields, so a
// caller reads them right after its own call.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace recipe {

struct QuantityContext {
  // Switches.
  bool USButton = true;        // true: write U.S. units; false: metric (the editor's choice)
  bool Menucapword = false;    // capitalise each word of a written quantity
  bool CapsLockOn = false;     // Caps Lock toggled: written quantities in capitals
  bool Cvt2Gals = false;       // U.S. volumes over a quart as gallons and quarts
  bool Cvt2Can10 = false;      // U.S. volumes over a gallon as #10 cans
  std::function<void(std::string_view)> ShowNotice;  // a plain message box; may be empty
  // Fills the switches above from their owners; run as an outermost operation begins.
  std::function<void(QuantityContext&)> TakeSwitches;

  // Left by the last call.
  double MeasureAmount = 0;    // amount in base units after the factor (a 6-byte real)
  std::string MeasureUnit;     // "Tsp", "Mil", "Oz" or "Unk"
  double MeasureFactor = 1.0;  // the factor the writers multiply by (a 6-byte real)
  std::string MeasureWords;    // the words of the last quantity read
  bool USMeasures = true;      // the unit system the writers use

  // Bookkeeping of `QuantityOperation`.
  int operationDepth = 0;
  bool qtyLimitPending = false;
  int qtyLimitCount = 0;  // quantities read over the limit so far (never reset)
};

// The program's own quantity context.
QuantityContext& ProgramQuantityContext();

// One user operation over quantities (a servings switch over every line, an import, a
// shopping merge). A quantity over the limit inside it is noticed once, when the
// outermost operation ends. Every public quantity routine opens one itself, so a single
// call outside any operation notices at its own end.
class QuantityOperation {
 public:
  explicit QuantityOperation(QuantityContext& ctx);
  ~QuantityOperation();
  QuantityOperation(const QuantityOperation&) = delete;
  QuantityOperation& operator=(const QuantityOperation&) = delete;

 private:
  QuantityContext& ctx_;
};

// Quantities worked out only to be shown (a table cell painted): one over the limit reads
// as 0 as always, but the notice is left to the operations that change something, so a
// repaint never brings up a message box. An operation around it keeps its own notice.
class QuantityDisplay {
 public:
  explicit QuantityDisplay(QuantityContext& ctx);
  ~QuantityDisplay();
  QuantityDisplay(const QuantityDisplay&) = delete;
  QuantityDisplay& operator=(const QuantityDisplay&) = delete;

 private:
  QuantityContext& ctx_;
  bool pendingBefore_;
};

inline constexpr std::string_view kQtyLimitNotice = "Qty limit is 10,000.";
inline constexpr double kQtyLimit = 10000.0;

// Marks the limit notice as due for the current operation.
void NoteQtyLimitExceeded(QuantityContext& ctx);

// `value` rounded as a 6-byte real stores it; values a 6-byte real cannot hold stay as
// they are.
double StoredReal(double value);

}  // namespace recipe
