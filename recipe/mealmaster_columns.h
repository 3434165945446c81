// Rules of Meal-Master ingredient columns that its reader and its writer share, so that
// what the writer puts down is what the reader takes back.
//
//   unit codes   columns 9-10; the reader puts the code's word behind the amount
//                ("c " -> " Cup"); a code the table lists without a word adds nothing
//   headings     "----- TEXT =====" (or "MMMMM...TEXT..."): the text between the runs of
//                "-", "=" and blanks at both ends, centred with one blank on each side
//                in 40 characters of "-". A heading name in another form ("***Simmer
//                30 minutes***") is written "----- <name> =====", and a file this
//                program wrote gives it back as it stands there
//   unit in text in a file this program wrote, an ingredient line with the code "x " whose
//                text starts with "(" carries the unit words of its quantity in those
//                balanced parentheses: "      2 x  (Clove) garlic" is quantity "2 Clove",
//                name "garlic". Other programs read the same line as amount 2 and the
//                text "(Clove) garlic".
#pragma once

#include <string>
#include <string_view>

namespace recipe {

inline constexpr std::string_view kMealMasterUnitInText = "x ";

// The word a unit code stands for (case-sensitive); false when the table does not list
// the code. `word` is "" for codes without a word ("x ", "ea", "**").
bool MealMasterCodeWord(std::string_view code, std::string_view& word);

// An ingredient name that stands for a heading: it starts with "---", "===", "+++" or
// "***".
bool IsMealMasterHeadingName(std::string_view name);
// A line of at least 40 characters (blanks at its end count) starting with "-----" or
// "MMMMM" whose three middle characters (of the line without those blanks) are neither
// "---" nor blanks.
bool IsMealMasterHeadingLine(std::string_view line);
// The whole text of a heading line, without the runs of "-", "=" and blanks around it.
std::string MealMasterHeadingText(std::string_view line);
// The heading line for a heading name, "" when no heading line gives the name back.
std::string MealMasterHeadingLine(std::string_view name);
// The ingredient name a heading line stands for; `asWritten` for a file this program
// wrote.
std::string MealMasterHeadingName(std::string_view line, bool asWritten);

// Splits "(words) rest" into the words inside the balanced parentheses and the rest
// (trimmed); false when `text` does not start with a closed group.
bool SplitUnitInText(std::string_view text, std::string& unit, std::string& rest);

}  // namespace recipe
