// Rich Text Format output of recipes for word processors, in two layouts: a table layout
// (name, category row, a bordered three-column ingredient table, directions) and a tab-stop
// layout (the same parts laid out with tab stops).
//
// Document (CP1252 text, CR LF after every item written):
//   {\rtf1 ... font table, colour table (16 colours), style sheet, info, page set-up
//   recipe 1
//   \page                      before every further recipe: each starts on a new page
//   recipe 2 ...
//   \par }}                    after the last recipe: closes the document group
// A recipe run writes the header with the first recipe (file created), appends every
// later recipe to the file, and closes the document group with the last one.
//
// Every recipe text (name, subtitle, category, keys, note, quantities, names, directions,
// cookbook path) is escaped: "\" "{" "}" get a backslash and bytes from 0x80 up and
// control characters are written as \'hh, so no text can end a group or form a control
// word. A CR in the directions starts a new line (table layout) or paragraph (tab layout);
// LF is dropped; a file line of directions ends at the first blank after 72 characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "recipe/recalc_quantities.h"
#include "recipe/quantity_context.h"
#include "storage/cookbook/recipe_record.h"

namespace recipe {

enum class RtfLayout { Table, Tabs };

// What the print-options dialog and the settings choose, and the texts printed with them.
struct RtfRecipeOptions {
  bool PrintSubtitle = false;  // the configured subtitle under the name
  bool PrintFooter = false;    // version line and the cookbook file name
  bool PrintNotes = false;     // the beginning of the note
  bool PrintCat = false;       // "Report" setting "PrintCat": the category line
  std::string Subtitle;        // CfgSubtitle
  std::string ThirdKeyHeading = "Main Ing";
  std::string CookbookPath;
};

inline constexpr std::string_view kRtfVersionText = "Brimvale Recipe Manager 5.0";
inline constexpr std::string_view kRtfNoticeText = " - printed by Brimvale";
// How much of the note the Notes line shows.
inline constexpr std::size_t kRtfNoteExcerpt = 60;
// A directions line of the file ends at the first blank after this many characters.
inline constexpr int kRtfDirectionsLineBreak = 72;

// `text` with \ { } escaped and bytes >= 0x80 and control characters as \'hh.
std::string RtfEscape(std::string_view text);

// The RTF lines of one recipe: the header first when `first`, "\page" first otherwise,
// the closing of the document after it when `last`. `recalc` is the recalculated column
// of this very recipe (ComputeRecalcQuantities).
std::vector<std::string> RtfRecipeLines(RtfLayout layout, const storage::TRecipeRec& recipe,
                                        const RecalcColumn& recalc,
                                        const RtfRecipeOptions& options, bool first,
                                        bool last);

// Writes one recipe to `fileName` (created when `first`, appended to otherwise), its
// recalculated column computed here for this recipe. False when the file cannot be opened
// or written; nothing else is left behind by a failed first call than what the platform
// wrote.
bool WriteRecipeRtf(const std::string& fileName, RtfLayout layout,
                    const storage::TRecipeRec& recipe, const RtfRecipeOptions& options,
                    bool first, bool last, QuantityContext& ctx);

// The two commands of the main window: table layout and tab layout.
inline bool WriteRecipeRtfTable(const std::string& fileName, const storage::TRecipeRec& recipe,
                                const RtfRecipeOptions& options, bool first, bool last,
                                QuantityContext& ctx) {
  return WriteRecipeRtf(fileName, RtfLayout::Table, recipe, options, first, last, ctx);
}
inline bool WriteRecipeRtfTabs(const std::string& fileName, const storage::TRecipeRec& recipe,
                               const RtfRecipeOptions& options, bool first, bool last,
                               QuantityContext& ctx) {
  return WriteRecipeRtf(fileName, RtfLayout::Tabs, recipe, options, first, last, ctx);
}

// Writes every recipe of `recipes` as one document (the cookbook command's run).
bool WriteRecipesRtf(const std::string& fileName, RtfLayout layout,
                     const std::vector<storage::TRecipeRec>& recipes,
                     const RtfRecipeOptions& options, QuantityContext& ctx);

}  // namespace recipe
