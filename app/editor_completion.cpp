/*
 * Matches typed text against the supporting lists without regard to case, skipping the aisle
 * list's heading line and comparing only its first cell. It then renders the chosen entry in the
 * case being typed. Preparations are remembered once each, compared in capitals, and key codes are
 * sorted into those that keep, stop or leave alone the completion.
 */
#include "app/editor_completion.h"

#include "app/editor_text_tools.h"
#include "storage/util/shortstring.h"

namespace app {
namespace {

constexpr char kCellSeparator = '^';
constexpr unsigned kFirstPrintableKey = 33, kLastPrintableKey = 127;
// Key codes of the keys that move out of a cell and lie below the printable range.
constexpr unsigned kKeyTab = 0x09, kKeyEnter = 0x0D;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A line without a "^" makes find return npos, so the whole line is taken as the name.
std::string EntryName(const std::string& line, ListKind kind) {
  return kind == ListKind::Aisle ? line.substr(0, line.find(kCellSeparator)) : line;
}

}  // namespace

std::optional<std::string> FindCompletion(const std::vector<std::string>& lines, const std::string& typed,
                                          ListKind kind) {
  if (storage::TrimBlanks(typed).empty()) return std::nullopt;
  const std::string want = Upper(typed);
  // The aisle list's first line holds the headings, never an item.
  for (size_t i = kind == ListKind::Aisle ? 1 : 0; i < lines.size(); ++i) {
    const std::string name = EntryName(lines[i], kind);
    // A name shorter than the typed text cannot match. For the lines "Item^Aisle" and
    // "Butter^Dairy" and typed "bu", want is "BU" and "Butter" is returned as stored.
    if (Upper(name).compare(0, want.size(), want) == 0) return name;
  }
  return std::nullopt;
}

std::string InTypedCase(const std::string& entry, TypedCase typedCase) {
  switch (typedCase) {
    case TypedCase::Upper: return Upper(entry);
    case TypedCase::EachWord: return CapitalizeField(entry, entry.size());
    case TypedCase::Lower: break;
  }
  return Lower(entry);
}

std::string LinkLookupName(const std::string& cellText) {
  return storage::TrimBlanks(cellText.substr(0, cellText.find('(')));
}

bool RememberPreparation(std::vector<std::string>& list, const std::string& preparation) {
  const std::string prep = storage::TrimBlanks(preparation);
  if (prep.empty()) return false;
  const std::string want = Upper(prep);
  for (const std::string& line : list)
    if (Upper(line) == want) return false;
  list.push_back(CapitalizeField(prep, prep.size()));
  return true;
}

// Tab (9) and Enter (13) are tested first because they lie below 33; Space (32) and any code above
// 127 come out as Other.
CompletionKey ClassifyCompletionKey(unsigned key) {
  if (key == kKeyTab || key == kKeyEnter) return CompletionKey::Moving;
  return key < kFirstPrintableKey || key > kLastPrintableKey ? CompletionKey::Other : CompletionKey::Printable;
}

}  // namespace app
