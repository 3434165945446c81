// The clean-up every imported recipe gets before it is previewed and stored, and the
// recipe editor's normal form without a window.
#pragma once

#include "storage/cookbook/recipe_record.h"

namespace recipe {

struct CleanOptions {
  bool ForceMixedCase = false;       // sentence capitals in the note and the directions
  bool ReformatPreparation = false;  // line breaks of the directions become blanks
  bool OlderOwnFormat = false;       // ingredient names hold their preparation too
};

// In one pass over each text: leading blanks of the directions removed, sentence case
// and reformatting as asked, the directions ended after their last character above
// code 32 (Ctrl-Z written there); name, category, third key and quantities with word
// capitals and cut to their fields; older own-file names split into name and
// preparation.
void CleanImportedText(storage::TRecipeRec& rec, const CleanOptions& options);

// The recipe as the editor gives it back after showing it: header fields trimmed, an
// empty yield "Servings", the note without its terminator (NoteLen its length, at least
// 1), ingredient fields trimmed, the directions closed by one Ctrl-Z.
void NormalizeAsEditor(storage::TRecipeRec& rec);

}  // namespace recipe
