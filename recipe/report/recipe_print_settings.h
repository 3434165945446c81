// What a recipe printout is laid out with: the report fonts, the page and card margins,
// the wrap widths and the printing switches of the settings, the options of a cookbook
// run, and the questions and messages the print run hands to its host (the windows, or a
// test).
#pragma once

#include "platform/base/program_hook.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace recipe {

// Where a recipe is laid out: a whole page, or one index card of a sheet.
enum class PaperMode { Page, Card3x5, Card4x6 };

struct PrintFont {
  std::string Name = "Arial";
  double Size = 8;  // points
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  std::uint32_t Color = 0;  // 0x00BBGGRR
};

// The six report fonts: title and detail of the page, the 3x5 card and the 4x6 card.
enum PrintFontRole {
  kPageTitleFont, kPageDetailFont, kCard3x5TitleFont, kCard3x5DetailFont, kCard4x6TitleFont,
  kCard4x6DetailFont, kPrintFontRoles
};

// Margins in inches: page top, bottom, right, left; then the 3x5 and 4x6 card adjustments
// in the same order.
enum PrintMarginSlot {
  kMarginTop, kMarginBottom, kMarginRight, kMarginLeft,
  kTweak3x5Top, kTweak3x5Bottom, kTweak3x5Right, kTweak3x5Left,
  kTweak4x6Top, kTweak4x6Bottom, kTweak4x6Right, kTweak4x6Left,
  kPrintMarginSlots
};

// Alignment of the notes and directions (the report engine's justify codes).
enum class PrepAlign { Left, Center, Right, Block };

inline constexpr int kWrapMin = 10;
// A wrap width as the layout uses it: the stored width, but no narrower than the least
// that always leaves room for a "-" and a piece of a word. A width wider than a column
// holds is no trouble: the rows are wrapped again to the column's printed width.
inline int ClampWrapWidth(int width) { return width < kWrapMin ? kWrapMin : width; }

struct RecipePrintSettings {
  std::array<PrintFont, kPrintFontRoles> Fonts{};
  bool AutoSize = false;        // "Auto Size Fonts To Paper"
  bool PrintSubtitle = true;    // PSubtitle
  std::string Subtitle;         // at most 80 characters
  bool PrintCategory = false;   // "Category && Main Ingredient"
  bool PrintCookbookLine = false;
  bool PrintNotes = true;
  bool ItalicNotes = true;
  bool BothQuantities = false;  // "Both Serving Quantities": the three-column table
  bool Borders = false;         // "Borders Around Ingredients"
  bool OrigQty = false;         // "Default to Orig Qty"
  PrepAlign Prep = PrepAlign::Left;
  std::array<double, kPrintMarginSlots> Margins{0.5, 0.5, 0.5, 0.7, 0.1, 0, 0, 0.15, 0.1, 0, 0, 0.15};
  int Wrap8x11 = 66, Wrap3x5 = 66, Wrap4x6 = 66;
  bool CutLines3x5 = false, CutLines4x6 = false;  // "Print Margin Lines"
  bool MultiplePerPage = false;
  std::string ThirdKeyHeading = "Main Ing";
  std::string CookbookPath;
  std::string VersionText = "Brimvale 5.0";
};

enum class BookSort { Name, Category, MainIngredient };
enum class BookRecipes { All, Marked, Filtered };

// The cookbook options of a whole-cookbook run.
struct BookOptions {
  bool TableOfContents = true;
  bool BreakOnSort = true;
  BookSort Sort = BookSort::Category;
  bool PageNumbers = true;
  std::string Header, Footer;
  bool Pictures = true;
  BookRecipes Which = BookRecipes::All;
  bool OriginalQty = true;  // "Original Qty" (else "ReCalc Qty")
};

// What the run asks of the program around it. An empty question answers no, an empty
// message or status shows nothing.
struct PrintRunHost {
  platform::ProgramHook<bool(const std::string& question)> Ask{"recipe::PrintRunHost::Ask"};
  platform::ProgramHook<void(const std::string& text)> Message{"recipe::PrintRunHost::Message"};
  // The run's steps ("Writing out ...", "Sorting...", "Building Report...").
  platform::ProgramHook<void(const std::string& text)> Status{"recipe::PrintRunHost::Status"};
  // The quantity question: true when the recalculated quantities were chosen.
  platform::ProgramHook<bool(const std::string& title, const std::string& servings, const std::string& recalc)>
      AskRecalc{"recipe::PrintRunHost::AskRecalc"};
  // The mouse cursor as an hourglass while a card run works.
  platform::ProgramHook<void(bool busy)> Busy{"recipe::PrintRunHost::Busy"};
};

}  // namespace recipe
