// Reformat and capitals of the recipe editor.
#include "app/editor_text_tools.h"

#include <cctype>

#include "recipe/recipe_text.h"

namespace app {

namespace {

bool IsBlank(char c) { return c == ' '; }

std::string TrimLeadingBlanks(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string TrimTrailingBlanks(std::string s) {
  while (!s.empty() && IsBlank(s.back())) s.pop_back();
  return s;
}

// CR LF pairs joined into one blank, then runs of blanks made one.
std::string JoinLines(const std::string& s) {
  std::string joined;
  joined.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      joined += ' ';
      ++i;
    } else {
      joined += s[i];
    }
  }
  std::string single;
  single.reserve(joined.size());
  for (char c : joined)
    if (!(IsBlank(c) && !single.empty() && IsBlank(single.back()))) single += c;
  return single;
}

}  // namespace

std::string SentenceCase(const std::string& text, bool& sentenceStart) {
  std::string out = text;
  for (char& c : out) {
    if (sentenceStart && !IsBlank(c)) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      sentenceStart = false;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c == '.' || c == '!' || c == '?') sentenceStart = true;
  }
  return out;
}

std::string ReformatPreparation(const std::string& text, bool mixedCase, bool structure) {
  const int withEnd = static_cast<int>(text.size()) + 1;
  if (withEnd < 1 || withEnd > kReformatLimit) return text;
  std::string s = TrimLeadingBlanks(text);
  if (structure) s = JoinLines(s);
  if (mixedCase) {
    bool start = true;
    s = SentenceCase(s, start);
  }
  return TrimTrailingBlanks(s);
}

std::vector<std::string> SentenceCaseLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  bool start = true;
  for (const std::string& line : lines) {
    // Each piece of at most 80 characters is handled as its own text; the whole line is
    // kept, so nothing of a longer line is lost.
    std::string done;
    for (size_t at = 0; at < line.size() || at == 0; at += kNotesLineWidth) {
      done += SentenceCase(line.substr(at, kNotesLineWidth), start);
      if (line.empty()) break;
    }
    out.push_back(done);
  }
  return out;
}

std::string CapitalizeField(const std::string& text, std::size_t width) {
  std::string s = recipe::CapitalizeWords(text);
  if (s.size() > width) s.resize(width);
  return s;
}

}  // namespace app
