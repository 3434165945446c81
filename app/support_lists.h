// The three supporting lists the main window keeps for the whole run: "aisle.lst",
// "prep.lst" and "coupon.lst" in the data folder, one entry per line (formats belong to
// the shopping parts). A list is loaded at start-up when its file exists and written
// back at the end always, also when it is empty (a list the person emptied stays empty,
// a missing file is written fresh), through a temporary file and a rename. Only a file
// that is there but could not be read is left alone until its list is changed, so that
// it is never overwritten with nothing. An entry holding a line break or Ctrl-Z is written
// with blanks in their place, so it stays one line and hides none after it.
#pragma once

#include <string>
#include <vector>

namespace app {

struct SupportList {
  const char* FileName;
  std::vector<std::string> Lines;
  bool Loaded = false;
  bool Changed = false;     // set by whoever edits the lines
  bool Unreadable = false;  // the file is there but could not be read
};

extern SupportList AisleList;
extern SupportList PrepList;
extern SupportList CouponList;

// Loads the list from the data folder when its file exists (Loaded tells; Unreadable
// when it exists but could not be read).
void LoadSupportList(SupportList& list);
// Writes it back unless its file could not be read and it was not changed since; false
// when that write failed.
bool SaveSupportList(const SupportList& list);
// Looks for the first line that holds "^" with an empty first field and stops there: the
// line is removed when it holds nothing else (a row that keeps a link, an aisle or a price
// stays).
void DropBlankAisleLine(std::vector<std::string>& lines);

void LoadSupportLists();
// True when every list that was due was written.
bool SaveSupportLists();

}  // namespace app
