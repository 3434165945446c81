// Building main dictionary files (layout in spell/dctformat.h) from word lists.
//
// Words are read as UTF-8, one a line ("#" starts a comment line), converted to code
// page 437 and lower case. The tree shares identical sibling lists (a list is identical
// when its characters, end-of-word flags and child lists are), which keeps a 100,000-word
// list well under a megabyte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dictbuild {

// Why a line of a word list is left out, or kKeep.
enum class WordVerdict { kKeep, kPossessive, kSingleLetter, kAcronym, kNotInCodePage, kTooLong, kEmpty };

// Judges one line and gives its code page 437 lower-case form in `word`.
// Possessives ("cook's"), single letters other than "a" and "I", all-capital acronyms,
// words that code page 437 cannot hold and words of 50 or more characters are left out.
WordVerdict JudgeWord(std::string_view line, std::string& word);

// The kept words of a word list file, appended to `words`. Raises std::runtime_error
// when the file cannot be read.
void ReadWordList(const std::string& path, std::vector<std::string>& words);

// The node table (node 1 first) for the words; duplicates are dropped. Raises
// std::runtime_error for an empty list or one too large for 22-bit node numbers.
std::vector<uint32_t> BuildNodeTable(std::vector<std::string> words);

// The complete file image: header and node table.
std::string DctImage(const std::vector<uint32_t>& nodes);

// Writes the file through a temporary file and a rename.
void WriteDctFile(const std::string& path, const std::vector<uint32_t>& nodes);

}  // namespace dictbuild
