// The HTML pages of a printout in HTML mode: the index page and each recipe's sections, as
// markup handed to the report's PrintData (the HTML writer copies it into its document).
//
// Index page:
//   <CENTER><FONT SIZE=+2><A NAME="TOP"></A>Recipe Index</FONT><BR><BR><FONT SIZE=+1>
//   <A HREF="#1">name</A><BR>            one per marked recipe, anchors counting from 1
//   </FONT></CENTER> and a footer naming the program, its web address and the time made.
// A recipe: a rule, the title (with <A NAME="n"></A> when recipes are marked), subtitle,
// category, cookbook and yield lines, each centred in the title font; the notes quoted in
// the detail font; the ingredients as a three-column table (original quantity, ingredient,
// recalculated quantity) or a two-column list; the directions, and a link back to the top.
// A section's font opens as <FONT FACE="name"><FONT COLOR="#RRGGBB"> with <B>/<I> inside
// when its style asks. Every value taken from a recipe or a setting is escaped (&, <, >, ")
// so that nothing in a recipe can become markup.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/wintypes.h"

namespace reports {
class TBaseReport;
class TMemoBuf;
}  // namespace reports

namespace recipe {

// The font of a section of the HTML pages.
struct HtmlSectionFont {
  std::string Name = "Arial";
  platform::TColor Color = 0;
  bool Bold = false, Italic = false;
};

// "RRGGBB" (upper-case hexadecimal) of a colour.
std::string HtmlColor(platform::TColor color);
// Text escaped for HTML (&, <, >, ").
std::string HtmlEscape(const std::string& text);
// A day number and seconds of the day as the index footer shows them: the short date, "-"
// and the short time, in the formats of the program's [intl] settings.
std::string HtmlPageStamp(std::int32_t day, std::int32_t seconds);

inline constexpr const char* kHtmlWebAddress = "https://brimvale.invalid/";

// One row of the three-column ingredient table.
struct HtmlIngredientRow {
  std::string Original, Ingredient, Recalculated;
};

class TRecipeHtmlWriter {
 public:
  explicit TRecipeHtmlWriter(reports::TBaseReport& report) : report_(report) {}

  HtmlSectionFont TitleFont, DetailFont;
  // The anchor of the recipe being written (1 for the first of a run).
  int IndexAnchor = 1;

  // The index page: one link per marked recipe name, in mark order; `stamp` is the time
  // the page is made. Leaves IndexAnchor at 1 for the recipes that follow.
  void WriteIndex(const std::vector<std::string>& names, const std::string& stamp);

  // The sections of one recipe, each called where the paper layout prints it.
  void Title(const std::string& name, bool marksExist);
  void Subtitle(const std::string& subtitle);
  void CategoryLine(const std::string& category, const std::string& heading, const std::string& mainIngredient);
  void CookbookLine(const std::string& cookbookPath);
  void YieldLine(const std::string& yieldText);
  // The notes, line by line as the memo wraps them.
  void Notes(reports::TMemoBuf& memo, bool italicize);
  void IngredientTable(bool borders, const std::string& servings, const std::string& yieldWord,
                       const std::string& recalcCount, const std::vector<HtmlIngredientRow>& rows);
  void IngredientList(bool borders, const std::vector<std::pair<std::string, std::string>>& rows);
  void DirectionsHeading();
  void Directions(reports::TMemoBuf& memo);
  // After a recipe: the next one gets the next anchor.
  void EndRecipe() { ++IndexAnchor; }

 private:
  void Put(const std::string& text);
  static std::string FontOpen(const HtmlSectionFont& font);
  static std::string StyleOpen(const HtmlSectionFont& font);
  static std::string StyleClose(const HtmlSectionFont& font);
  void CentredLine(const char* size, const std::string& text);
  std::string MemoText(reports::TMemoBuf& memo);
  static std::string TableStart(bool borders, int columns);

  reports::TBaseReport& report_;
  bool indexWritten_ = false;
};

}  // namespace recipe
