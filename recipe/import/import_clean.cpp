// Clean-up of imported recipes and the editor's normal form.
#include "recipe/import/import_clean.h"

#include <cstring>

#include "platform/base/codepage.h"
#include "recipe/recipe_text.h"
#include "storage/util/shortstring.h"

namespace recipe {

namespace {

using storage::TRecipeRec;
// kCtrlZ is the terminator that PutDirections writes after the directions text.
constexpr char kCR = 13, kLF = 10, kCtrlZ = storage::kDirectionsEnd;

bool IsSentenceEnd(char c) { return c == '!' || c == '.' || c == '?'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Sentence capitals. In the note any non-blank character takes the pending capital; in
// the directions only a letter does.
void MixedCase(std::string& s, bool lettersOnly) {
  // Capital starts set, so the first letter (or the first non-blank, in the note) is raised.
  // Blanks leave a pending capital in place, and every other ASCII capital is lowered. For
  // example, "mix WELL. add" becomes "Mix well. Add".
  bool capital = true;
  for (char& c : s) {
    if (c == ' ') continue;
    if (capital && (!lettersOnly || IsAsciiLetter(c))) {
      c = char(platform::AnsiUpper(static_cast<unsigned char>(c)));
      capital = false;
    } else if (c >= 'A' && c <= 'Z') {
      c = char(c - 'A' + 'a');
    }
    // The sentence end is checked after the character itself is handled, so only the characters
    // after it take the capital.
    if (IsSentenceEnd(c)) capital = true;
  }
}

// Line breaks become blanks and runs of blanks one blank.
std::string Reformat(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // Only a CR LF pair becomes a blank; a lone CR or LF stays. The blank then merges with blanks
    // around it, so "a \r\n b" becomes "a b".
    if (c == kCR && i + 1 < s.size() && s[i + 1] == kLF) {
      c = ' ';
      ++i;
    }
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

// The text and its Ctrl-Z; what the directions held past them is zeroed.
void PutDirections(TRecipeRec& rec, const std::string& text) {
  // At most kDirectionsSize-1 bytes are kept, so the Ctrl-Z at index n always fits.
  const size_t n = std::min(text.size(), size_t(storage::kDirectionsSize - 1));
  const size_t used = std::min<size_t>(rec.PrepLen, rec.Directions.size());
  std::memcpy(rec.Directions.data(), text.data(), n);
  rec.Directions[n] = kCtrlZ;
  // With old PrepLen 10 and 4 new bytes, the Ctrl-Z goes at 4, bytes 5 to 9 are zeroed and PrepLen
  // becomes 5.
  if (used > n + 1) std::memset(rec.Directions.data() + n + 1, 0, used - n - 1);
  rec.PrepLen = uint16_t(n + 1);
}

std::string EndAtLastCharacter(const std::string& s) {
  size_t end = s.size();
  while (end > 0 && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  return s.substr(0, end);
}

void CleanDirections(TRecipeRec& rec, const CleanOptions& o) {
  // Directions with an out-of-range PrepLen are left untouched.
  if (rec.PrepLen < 1 || rec.PrepLen > storage::kDirectionsSize) return;
  std::string text = DirectionsText(rec);
  const size_t lead = text.find_first_not_of(' ');
  // Text that is all blanks becomes empty, and only the Ctrl-Z is written.
  text.erase(0, lead == std::string::npos ? text.size() : lead);
  if (o.ForceMixedCase) MixedCase(text, true);
  if (o.ReformatPreparation) text = Reformat(text);
  PutDirections(rec, EndAtLastCharacter(text));
}

void CleanNote(TRecipeRec& rec) {
  // NoteLen counts a terminator, so NoteLen-1 bytes are case-changed in place and the length stays
  // the same; a NoteLen of 0 changes nothing.
  const size_t n = rec.NoteLen > 0 ? std::min<size_t>(rec.NoteLen - 1, rec.Note.size()) : 0;
  std::string note(rec.Note.data(), n);
  MixedCase(note, false);
  std::memcpy(rec.Note.data(), note.data(), n);
}

template <size_t N>
void Capitalize(storage::ShortString<N>& field) {
  if (!field.empty()) field = CapitalizeWords(field.view());
}

// Trims a field in place; most are empty or trimmed already.
template <size_t N>
void Trim(storage::ShortString<N>& field) {
  const std::string_view v = field.view();
  // The field is rewritten only when its first or last byte is at or below a blank.
  if (v.empty() || (static_cast<unsigned char>(v.front()) > ' ' && static_cast<unsigned char>(v.back()) > ' '))
    return;
  field = TrimText(v);
}

void SplitOlderNames(TRecipeRec& rec) {
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    if (rec.IngName[i].empty()) continue;
    const IngredientParts p = SplitIngredientText("", rec.IngName[i].view());
    rec.IngName[i] = CapitalizeWords(p.Name);
    // The preparation field is overwritten by what was split off the name.
    rec.Preparation[i] = CapitalizeWords(p.Prep);
  }
}

}  // namespace

void CleanImportedText(TRecipeRec& rec, const CleanOptions& o) {
  if (rec.PrepLen >= 1 && rec.PrepLen <= storage::kDirectionsSize) {
    CleanDirections(rec, o);
    // The note is changed only when the directions are in range.
    if (o.ForceMixedCase) CleanNote(rec);
  }
  Capitalize(rec.RecipeName);
  Capitalize(rec.Category);
  Capitalize(rec.MainIng);
  for (auto& q : rec.OrigQty) Capitalize(q);
  if (o.OlderOwnFormat) SplitOlderNames(rec);
}

void NormalizeAsEditor(TRecipeRec& rec) {
  Trim(rec.RecipeName);
  Trim(rec.Category);
  Trim(rec.MainIng);
  Trim(rec.Servings);
  Trim(rec.ReCalc);
  rec.FormatLevel = "e";
  if (rec.Yield.empty()) rec.Yield = "Servings";

  const std::string note = NoteText(rec).substr(0, storage::kNoteSize - 1);
  const size_t used = std::min<size_t>(rec.NoteLen, rec.Note.size());
  std::memcpy(rec.Note.data(), note.data(), note.size());
  if (used > note.size()) std::memset(rec.Note.data() + note.size(), 0, used - note.size());
  // An empty note still gets NoteLen 1.
  rec.NoteLen = uint16_t(std::max<size_t>(note.size(), 1));

  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    Trim(rec.OrigQty[i]);
    Trim(rec.IngName[i]);
    Trim(rec.Preparation[i]);
    Trim(rec.NutriLink[i]);
  }
  PutDirections(rec, DirectionsText(rec));
}

}  // namespace recipe
