// Word-wrapping the directions of a recipe.
#include "recipe/export/tagged_wrap.h"

#include <algorithm>
#include <cstring>

#include "recipe/recipe_text.h"

namespace recipe {

namespace {

constexpr char kCR = 13, kLF = 10;

bool IsBreakChar(char c) { return c != 0 && std::strchr(" !)+,-.:;?", c) != nullptr; }

class Wrapper {
 public:
  Wrapper(const WrapOptions& o, std::vector<std::string>& out)
      : o_(o),
        out_(out),
        start_(o.Tagged ? "J" : "     "),
        continuation_(o.Tagged ? "J" : o.NoteIntoDirections ? "  " : "     "),
        line_(start_),
        bodyFrom_(start_.size()) {}

  // One paragraph of the text; `broken`: a line break follows it.
  void Paragraph(std::string_view text, bool broken) {
    if (o_.Tagged && text.find('~') != std::string_view::npos) return MarkedFirst(text, broken);
    for (char c : text) Put(c);
    if (broken) NewLine();
  }
  void End() {
    out_.push_back(line_);
    if (o_.Tagged) out_.push_back(kOwnEndLine);
  }

 private:
  void Put(char c) {
    line_ += c;
    if (int(line_.size()) >= o_.Width) Break();
  }
  void NewLine() {
    out_.push_back(line_ + (o_.Tagged ? "~" : ""));
    Restart("");
  }
  // The reader takes the first "~" of a line for the break mark and keeps the others,
  // and each line holding a "~" ends a paragraph: a paragraph holding a "~" of its own
  // goes on one line, the break mark first.
  void MarkedFirst(std::string_view text, bool broken) {
    line_ += "~";
    line_ += text;
    if (!broken) return;
    out_.push_back(line_);
    Restart("");
  }
  // Only characters after the line's own start are break candidates, so a long run
  // without breaks is cut hard instead of splitting off the start again and again.
  // Breaking at blanks only, such a run is not cut: the line grows to its next blank
  // (`searched_` keeps the searches of the run from starting over).
  void Break() {
    size_t at = line_.size();
    const size_t from = std::max(bodyFrom_, searched_);
    while (at > from && !IsBreak(line_[at - 1])) --at;
    if (at == from && o_.BreakAtBlanksOnly) {
      searched_ = line_.size();
      return;
    }
    if (at == from || at == line_.size()) {
      out_.push_back(line_);
      Restart("");
      return;
    }
    out_.push_back(line_.substr(0, at));
    Restart(line_.substr(at));
  }
  bool IsBreak(char c) const { return o_.BreakAtBlanksOnly ? c == ' ' : IsBreakChar(c); }
  void Restart(const std::string& rest) {
    line_ = continuation_ + rest;
    bodyFrom_ = continuation_.size();
    searched_ = 0;
  }

  const WrapOptions& o_;
  std::vector<std::string>& out_;
  const std::string start_, continuation_;
  std::string line_;
  size_t bodyFrom_;
  size_t searched_ = 0;  // no break before this position of the line
};

}  // namespace

std::vector<std::string> WriteTaggedRecipe(const storage::TRecipeRec& recipe,
                                           const WrapOptions& options) {
  std::vector<std::string> lines;
  const size_t n = std::min<size_t>(recipe.PrepLen, recipe.Directions.size());
  std::string text(recipe.Directions.data(), n);
  if (options.NoteIntoDirections && recipe.NoteLen > 1 &&
      int(recipe.PrepLen) + recipe.NoteLen + 10 <= storage::kDirectionsSize) {
    const std::string note = NoteText(recipe);
    if (!TrimText(note).empty()) text = "[Note: " + note + "]" + kLF + kCR + text;
  }
  text = text.substr(0, text.find(storage::kDirectionsEnd));
  std::erase(text, kLF);
  Wrapper w(options, lines);
  for (size_t from = 0;;) {
    const size_t cr = text.find(kCR, from);
    w.Paragraph(std::string_view(text).substr(from, cr - from), cr != std::string::npos);
    if (cr == std::string::npos) break;
    from = cr + 1;
  }
  w.End();
  return lines;
}

}  // namespace recipe
