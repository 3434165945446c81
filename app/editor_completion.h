// Completion of the editor's ingredient names and preparations from the supporting lists
// ("aisle.lst": "^"-separated cells, the item name first, the headings on the first line;
// "prep.lst": one preparation a line), and the name an ingredient line is linked by.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

enum class ListKind {
  Aisle,        // the item name is the first cell; the first line holds the headings
  Preparation,  // each line is taken whole
};

// The first entry whose name, in capitals, begins with `typed` in capitals; nothing when
// `typed` is blank or no entry matches.
std::optional<std::string> FindCompletion(const std::vector<std::string>& lines, const std::string& typed,
                                          ListKind kind);

enum class TypedCase { Upper, EachWord, Lower };
// The completed entry in the case the person is typing in: capitals while Caps Lock is on,
// each word capitalised while "Capitalize each word" is checked, otherwise lower case.
std::string InTypedCase(const std::string& entry, TypedCase typedCase);

// The name an ingredient line is looked up by in the aisle list: the text before a "(",
// trimmed.
std::string LinkLookupName(const std::string& cellText);

// Adds a preparation that is not blank and not in the list (compared in capitals, whole)
// with each word capitalised; true when it was added.
bool RememberPreparation(std::vector<std::string>& list, const std::string& preparation);

// Whether a key leaves the completion on: key codes below 33 or above 127 (Backspace,
// Space, Escape ...) switch it off until a key of another code comes. Enter and Tab, which
// move out of a cell, leave the state alone, so a completed name is still linked when the
// cell is left with them.
enum class CompletionKey { Printable, Other, Moving };
CompletionKey ClassifyCompletionKey(unsigned key);

}  // namespace app
