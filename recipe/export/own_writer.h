// Writing a recipe in the program's own letter-tagged exchange file.
//
// The file is CP1252 text with CR LF line ends. Each recipe is:
//   *****Brimvale V5.0 Import File ...      header line (one per recipe)
//   A<name>                                 always
//   B<category> C<third key> D<servings> E<servings to recalculate for> M<yield>
//   N<picture file> O<sound file> P<preparation time>    each when not blank, as stored
//   F<note line>                            repeated; a note line longer than 255
//                                           characters goes on several F lines, broken
//                                           after a blank (the reader joins F lines with
//                                           one blank)
//   H<quantity> I<name> [K<preparation>] [L<nutrition link>]   per used ingredient line
//                                           (also one that holds only a preparation)
//   J<directions line>                      repeated, at most 74 characters, broken at
//                                           a blank (the reader joins J lines with one
//                                           blank); "~" at the end marks a line break
//                                           of the text. The reader takes the first
//                                           "~" of a J line for that mark and keeps
//                                           the others, so a paragraph holding a "~"
//                                           of its own is one J line with the mark
//                                           first: "J~Mix ~~ well."
//   F and J lines keep every character, "~" too.
//   Z.....End of recipe definition
#pragma once

#include <string>
#include <vector>

#include "storage/cookbook/recipe_record.h"

namespace recipe {

inline constexpr const char* kOwnHeaderLine =
    "*****Brimvale V5.0 Import File - written by the Brimvale recipe manager";
inline constexpr size_t kOwnNoteLineMax = 255;

// The lines of one recipe in the own file. The recipe is not changed.
std::vector<std::string> OwnFileLines(const storage::TRecipeRec& recipe);

}  // namespace recipe
