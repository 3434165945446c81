// TStringList: an ordered list of 1252 strings with the class library's operations — add,
// insert, delete, find without letter case, optional sorted order, and text files (read with
// CR LF or LF and a final Ctrl-Z ending the text; written CR LF through a temporary file).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TStringList {
 public:
  enum class TDuplicates { dupAccept, dupIgnore, dupError };

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int index) const;
  const std::string& Strings(int index) const { return (*this)[index]; }
  void SetString(int index, std::string_view s);

  // Adds at the end, or at the sorted place when Sorted; returns the index (-1 when a
  // duplicate was ignored). dupError throws std::runtime_error("Duplicate string").
  int Add(std::string_view s);
  void Insert(int index, std::string_view s);  // not allowed on a sorted list
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  // Index of the first string equal without letter case, -1 when none.
  int IndexOf(std::string_view s) const;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  void Sort();
  TDuplicates Duplicates = TDuplicates::dupAccept;

  // All lines, each ended by CR LF.
  std::string Text() const;
  // Replaces the lines by those of `text` (CR LF, LF or CR; a Ctrl-Z ends the text).
  void SetText(std::string_view text);

  // False (list unchanged) when the file cannot be read.
  bool LoadFromFile(std::string_view fileName);
  // False when the file cannot be written; the old file then stays as it was.
  bool SaveToFile(std::string_view fileName) const;

  const std::vector<std::string>& Items() const { return items_; }
  void Assign(const std::vector<std::string>& lines);

  // Called after every change of the list's content.
  std::function<void()> OnChange;

 private:
  int FindSorted(std::string_view s, bool& found) const;
  int AddNoNotify(std::string_view s);
  void CheckIndex(int index) const;
  void Changed() const {
    if (OnChange) OnChange();
  }

  std::vector<std::string> items_;
  bool sorted_ = false;
};

}  // namespace platform
