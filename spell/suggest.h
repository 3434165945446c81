// Suggestions for a word not found: words that sound alike (same phonetic code, same
// first letter, length within two of the word's), ranked by gestalt string similarity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spell/dctfile.h"
#include "spell/linkedlist.h"

namespace spell {

// Phonetic code of a code-page-437 word: its first character in capitals, then the
// codes of the following consonants with repeats merged, cut to 4 characters; `pad`
// fills a shorter code with "0".
std::string PhoneticCode(std::string_view word, bool pad);

// Gestalt (Ratcliff/Obershelp) similarity of two strings, 0..100.
int Similarity(std::string_view a, std::string_view b);

class TSuggestion : public TLinkedListNode {
 public:
  TSuggestion(std::string word, int16_t score) : Word(std::move(word)), Score(score) {}
  std::string Word;
  int16_t Score;
};

// Suggestions, highest score first; equal scores keep the order they arrived in.
class TSuggestList : public TLinkedList {
 public:
  explicit TSuggestList(int maxCount);

  // Ranks `candidate` against the misspelt `word`.
  void AddScored(std::string_view word, std::string_view candidate);
  // Walks one main dictionary for candidates of `word` (lower case, code page 437).
  // `alternatives` are first-letter entries such as "C:K".
  void BuildSuggestions(TDCTFile& file, std::string_view word,
                        const std::vector<std::string>& alternatives);
  // Passes each word whose phonetic code agrees with TargetCode to AddScored.
  void AddMatchingWords(std::string_view word, const std::vector<std::string>& words);
  std::vector<std::string> Words() const;

  uint8_t MaxCount;
  TDCTFile* Source = nullptr;
  std::string TargetCode;
  int MinLength = 0;
  int MaxLength = 0;

 private:
  void SetTarget(std::string_view word);
  void WalkFrom(uint32_t childList, char firstLetter, std::string_view word);
  bool CodeAgrees(std::string_view candidate) const;
};

}  // namespace spell
