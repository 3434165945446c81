// The own letter-tagged file: one recipe's lines.
#include "recipe/export/own_writer.h"

#include "recipe/export/tagged_wrap.h"
#include "recipe/recipe_text.h"

namespace recipe {

namespace {

template <size_t N>
void PutField(std::vector<std::string>& out, char tag, const storage::ShortString<N>& field) {
  if (!TrimText(field.view()).empty()) out.push_back(tag + field.str());
}

// One line of the note, as F lines of at most 255 characters broken after a blank.
void PutNoteLine(std::vector<std::string>& out, std::string line) {
  while (line.size() > kOwnNoteLineMax) {
    size_t cut = line.rfind(' ', kOwnNoteLineMax);
    if (cut == std::string::npos || cut == 0) cut = kOwnNoteLineMax;
    out.push_back("F" + line.substr(0, cut));
    line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
  }
  out.push_back("F" + line);
}

void PutNote(std::vector<std::string>& out, const std::string& note) {
  if (note.empty()) return;
  size_t from = 0;
  for (;;) {
    const size_t cr = note.find('\r', from);
    std::string line = note.substr(from, cr == std::string::npos ? std::string::npos : cr - from);
    PutNoteLine(out, line);
    if (cr == std::string::npos) return;
    from = cr + 1;
    if (from < note.size() && note[from] == '\n') ++from;
  }
}

}  // namespace

std::vector<std::string> OwnFileLines(const storage::TRecipeRec& r) {
  std::vector<std::string> out;
  out.push_back(kOwnHeaderLine);
  out.push_back("A" + r.RecipeName.str());
  PutField(out, 'B', r.Category);
  PutField(out, 'C', r.MainIng);
  PutField(out, 'D', r.Servings);
  PutField(out, 'E', r.ReCalc);
  PutField(out, 'M', r.Yield);
  PutField(out, 'N', r.BmpFile);
  PutField(out, 'O', r.WavFile);
  PutField(out, 'P', r.PrepTime);
  PutNote(out, NoteText(r));
  // Every line that holds anything starts with H and I, so that a K or L line always
  // belongs to its own line (a line with only a preparation too).
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    if (TrimText(r.OrigQty[i].view()).empty() && TrimText(r.IngName[i].view()).empty() &&
        TrimText(r.Preparation[i].view()).empty() && TrimText(r.NutriLink[i].view()).empty())
      continue;
    out.push_back("H" + r.OrigQty[i].str());
    out.push_back("I" + r.IngName[i].str());
    PutField(out, 'K', r.Preparation[i]);
    PutField(out, 'L', r.NutriLink[i]);
  }
  WrapOptions wrap;
  wrap.Tagged = true;
  wrap.BreakAtBlanksOnly = true;
  for (std::string& line : WriteTaggedRecipe(r, wrap)) out.push_back(std::move(line));
  return out;
}

}  // namespace recipe
