// The recipe editor's text tools that need no window: the reformat of the preparation
// text and notes, and the word capitals of the header fields and ingredient lines.
//
// Reformat of the preparation text: leading blanks go; with `structure` every CR LF
// becomes one blank and runs of blanks become one; with `mixedCase` the first non-blank
// character of the text and after ".", "!" or "?" is upper-cased and every other letter
// A-Z lower-cased; trailing blanks go. The notes get the sentence-case rule line by line,
// the state of "a sentence starts here" carrying from one line to the next.
#pragma once

#include <string>
#include <vector>

namespace app {

inline constexpr int kReformatLimit = 8160;  // text length + 1 processed at most
inline constexpr int kNotesLineWidth = 80;   // a notes line is reformatted in pieces of this

std::string ReformatPreparation(const std::string& text, bool mixedCase, bool structure);
// Sentence case over the lines; `sentenceStart` carries across calls.
std::string SentenceCase(const std::string& text, bool& sentenceStart);
std::vector<std::string> SentenceCaseLines(const std::vector<std::string>& lines);
// Each word capitalised (the importers' rule), cut to `width`.
std::string CapitalizeField(const std::string& text, std::size_t width);

}  // namespace app
