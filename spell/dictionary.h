// The spelling engine: the open main dictionaries, the user dictionary (a text file of
// words the user added) and an optional exclusion list. Words are in code page 437 and
// at most 50 characters; look-ups fold the letters A-Z. Only one engine exists at a time.
//
// The user dictionary and exclusion list are text files in Windows-1252, one word a line
// (written with CR LF; LF and a final Ctrl-Z are accepted).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "spell/dctfile.h"
#include "spell/linkedlist.h"

namespace spell {

class TDictionary {
 public:
  // When an engine exists already, shows the programmer a message box (through the
  // dialog service, when one is installed) and raises TEDictionaryInUse
  // "Multiple Dictionaries not supported.".
  TDictionary();
  ~TDictionary();
  TDictionary(const TDictionary&) = delete;
  TDictionary& operator=(const TDictionary&) = delete;

  // Whether a main dictionary of that file name (folder and letter case ignored) is open.
  bool IsDictionaryOpen(const std::string& FileName) const;
  // Opens a main dictionary unless it is open already; failures are exceptions.
  bool OpenDictionaryFile(const std::string& FileName);
  // Loads the user dictionary; a bare name lies beside the first main dictionary, except
  // that "CUSTOM.DIC" is first looked for in MSAPPS/PROOF of the settings folder.
  // False when the file does not exist yet (it is created by the next save).
  bool OpenUserDictionary(const std::string& FileName);
  // Replaces the exclusion list; a name not found as given is looked for beside the
  // first main dictionary. False when there is no such file.
  bool SetExclusionList(const std::string& FileName);

  bool IsWord(std::string_view word);
  // Adds a word that is not yet correct to the user words; false when it already is.
  bool AddWord(std::string_view word);
  // Writes the user words, first merging words another program saved meanwhile.
  // A failing write raises TEUserDictionarySave the first time for a file, and
  // returns false without a second report afterwards.
  bool SaveUserDictionary();
  // Saves a changed user dictionary and closes every main dictionary.
  void CloseAll();

  // Ranked suggestions for a word not found (word in code page 437, results in 1252).
  std::vector<std::string> Suggest(std::string_view word, int max);
  // Dictionary words that begin with `prefix` (prefix and results in 1252).
  std::vector<std::string> WordsWithPrefix(std::string_view prefix, int max);

  TLinkedList DictionaryFiles;  // of TDCTFile, in the order opened
  bool IsOpen = false;
  std::string UserDictionaryFile;
  std::set<std::string> UserWords;  // lower case (A-Z folded)
  std::unique_ptr<std::set<std::string>> ExclusionWords;
  int64_t UserDictionaryStamp = 0;
  bool UserDictionaryChanged = false;
  // First-letter alternatives for the suggestion search ("C:K" tries C and K); empty.
  std::vector<std::string> FirstLetterAlternatives;

 private:
  TDCTFile* FirstFile() const;
  std::string FirstFileFolder() const;

  std::string SaveFailureReported_;
};

// The date-and-time stamp of a file, 0 when it does not exist.
int64_t FileStamp(const std::string& FileName);

}  // namespace spell
