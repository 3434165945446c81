// TStringList.
#include "platform/ui/stringlist.h"


#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"

namespace platform {

// Shared bounds check for reading, replacing, deleting and exchanging. Insert checks on its own
// because it also accepts index == Count (appending).
void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStringList::operator[](int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)];
}

void TStringList::SetString(int index, std::string_view s) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)] = std::string(s);
  Changed();
}

void TStringList::Clear() {
  items_.clear();
  Changed();
}

void TStringList::Assign(const std::vector<std::string>& lines) {
  items_.clear();
  for (const auto& l : lines) AddNoNotify(l);
  Changed();
}

// Binary search that keeps going left after a match, so it returns the first equal string or the
// place to insert. Example: {"a","B","c"} and "b": mid 1 matches and sets hi 0, mid 0 is smaller
// and sets lo 1, so it returns 1 with found true.
int TStringList::FindSorted(std::string_view s, bool& found) const {
  int lo = 0, hi = Count() - 1;
  found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = AnsiCompareText(items_[static_cast<size_t>(mid)], s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  return lo;
}

// Notifies only when a string actually went in, not when a duplicate was ignored.
int TStringList::Add(std::string_view s) {
  int at = AddNoNotify(s);
  if (at >= 0) Changed();
  return at;
}

int TStringList::AddNoNotify(std::string_view s) {
  if (!sorted_) {
    items_.emplace_back(s);
    return Count() - 1;
  }
  bool found = false;
  int at = FindSorted(s, found);
  // Under dupAccept a duplicate goes in front of its equals, at the first equal position.
  if (found && Duplicates == TDuplicates::dupIgnore) return -1;
  if (found && Duplicates == TDuplicates::dupError) throw std::runtime_error("Duplicate string");
  items_.insert(items_.begin() + at, std::string(s));
  return at;
}

void TStringList::Insert(int index, std::string_view s) {
  if (sorted_) throw std::runtime_error("Operation not allowed on sorted string list");
  if (index < 0 || index > Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  items_.insert(items_.begin() + index, std::string(s));
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
  Changed();
}

int TStringList::IndexOf(std::string_view s) const {
  // On a sorted list, binary search finds the first equal string, so both branches give the lowest
  // matching index.
  if (sorted_) {
    bool found = false;
    int at = FindSorted(s, found);
    return found ? at : -1;
  }
  for (int i = 0; i < Count(); ++i) {
    if (AnsiCompareText(items_[static_cast<size_t>(i)], s) == 0) return i;
  }
  return -1;
}

// Sorts only when the list becomes sorted. Clearing the flag keeps the current order. The stable
// sort leaves equal strings in their existing order.
void TStringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) Sort();
  sorted_ = sorted;
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [](const std::string& a, const std::string& b) {
    return AnsiCompareText(a, b) < 0;
  });
  Changed();
}

std::string TStringList::Text() const {
  std::string out;
  for (const auto& s : items_) {
    out += s;
    out += "\r\n";
  }
  return out;
}

// CR LF counts as one break. A final break adds no empty line, but a lone CR or LF between breaks
// gives one: "a\r\r" becomes {"a",""}. Lines go through AddNoNotify, so a sorted list orders them,
// and OnChange fires once at the end.
void TStringList::SetText(std::string_view text) {
  size_t eof = text.find('\x1A');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  items_.clear();
  for (auto& l : lines) AddNoNotify(l);
  Changed();
}

bool TStringList::LoadFromFile(std::string_view fileName) {
  // Opens in binary mode so CR bytes reach SetText unchanged. On an open or read failure the list
  // is left as it was.
  std::ifstream in(ToOsPath(fileName), std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  SetText(data);
  return true;
}

bool TStringList::SaveToFile(std::string_view fileName) const {
  return ReplaceFileContents(ToOsPath(fileName), Text(), 0600);
}

}  // namespace platform
