// The supporting lists (see support_lists.h).
#include "app/support_lists.h"

#include <algorithm>

#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/textlines.h"
#include "platform/base/winfile.h"
#include "storage/util/shortstring.h"

namespace app {

// The three lists start empty with every flag false; their file names are relative to the data
// folder.
SupportList AisleList{"aisle.lst", {}, false, false, false};
SupportList PrepList{"prep.lst", {}, false, false, false};
SupportList CouponList{"coupon.lst", {}, false, false, false};

namespace {

constexpr uint32_t kFileMode = 0644;
// Separates the fields of an aisle row; the first field is the item name.
constexpr char kFieldSeparator = '^';

std::string ListFile(const SupportList& list) { return platform::DataDir() + list.FileName; }

}  // namespace

void LoadSupportList(SupportList& list) {
  // The list is reset first, so a missing file leaves it empty with no flags set, and the next
  // save writes the file fresh.
  list.Lines.clear();
  list.Loaded = false;
  list.Changed = false;
  list.Unreadable = false;
  const std::string name = ListFile(list);
  if (!platform::FileExists(name)) return;
  // Unreadable is set before opening so that every early return leaves it set; only a complete
  // read clears it.
  list.Unreadable = true;
  const int h = platform::FileOpen(name, platform::FileAccess::ReadOnly, platform::FileShare::Shared);
  if (h < 0) return;
  std::string bytes;
  const int64_t size = platform::FileSize(h);
  size_t done = 0;
  // A negative size counts as a failed read.
  bool ok = size >= 0;
  if (ok) {
    bytes.resize(size_t(size));
    ok = platform::FileRead(h, bytes.data(), bytes.size(), &done);
  }
  platform::FileClose(h);
  if (!ok) return;
  bytes.resize(done);
  list.Lines = platform::SplitTextLines(bytes);
  list.Loaded = true;
  list.Unreadable = false;
}

bool SaveSupportList(const SupportList& list) {
  // An unreadable, unchanged list is skipped and counts as written, so the existing file is not
  // replaced by nothing.
  if (list.Unreadable && !list.Changed) return true;
  std::string text;
  // Each entry becomes one CRLF-ended line; an empty list writes an empty file.
  for (const std::string& line : list.Lines) text += platform::OneTextLine(line) + "\r\n";
  return platform::ReplaceFileContents(platform::ToOsPath(ListFile(list)), text, kFileMode);
}

void DropBlankAisleLine(std::vector<std::string>& lines) {
  // Only the first line holding '^' with a blank first field is looked at. The function returns
  // right after the erase, so the invalidated iterator is never used.
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    const size_t sep = it->find(kFieldSeparator);
    if (sep == std::string::npos) continue;
    if (!storage::TrimBlanks(std::string_view(*it).substr(0, sep)).empty()) continue;
    // A row whose item name was cleared may still hold its link, aisles and prices.
    const bool empty = std::all_of(it->begin(), it->end(), [](char c) { return c == kFieldSeparator || c == ' '; });
    if (empty) lines.erase(it);
    return;
  }
}

void LoadSupportLists() {
  LoadSupportList(AisleList);
  // The drop happens in memory only and does not set Changed.
  DropBlankAisleLine(AisleList.Lines);
  LoadSupportList(PrepList);
  LoadSupportList(CouponList);
}

bool SaveSupportLists() {
  bool ok = SaveSupportList(AisleList);
  // `&=` on bool does not skip its right side, so every list is saved even after an earlier
  // failure.
  ok &= SaveSupportList(PrepList);
  ok &= SaveSupportList(CouponList);
  return ok;
}

}  // namespace app
