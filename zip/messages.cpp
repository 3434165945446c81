// The zip message tables, held in code until the shared string-table reader is wired in.
#include "zip/messages.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zip {
namespace {

struct Entry {
  int id;
  const char* text;
};

// Sorted by id: looked up by halving.
constexpr Entry kAbStrings[] = {
    {1, "Cannot extract file - newer version required"},
    {2, "Cannot extract file - unsupported compression method"},
    {3, "Cannot extract file - no extraction support provided"},
    {4, "Cannot extract file - invalid password"},
    {5, "Cannot insert file - no insertion support provided"},
    {6, "Invalid Reduce Factor"},
    {7, "Cannot insert file - duplicates stored name"},
    {8, "Cannot insert file - unsupported compression method"},
    {9, "Process aborted by user"},
    {10, "Archive is busy - cannot process new requests"},
    {11, "Insert floppy"},
    {12, "Insert the last disk in the spanned disk set"},
    {13, "Spanned archives must be opened as file streams"},
    {14, "Insert disk number %d of the spanned disk set"},
    {15, "Cannot update an existing spanned disk set"},
    {16, "Cannot make a self-extracting spanned disk set"},
    {17, "Insert a blank floppy disk"},
    {18, "Stream write error"},
    {19, "Directory does not exist"},
    {20, "Cannot inflate block"},
    {21, "Cannot truncate this type of stream"},
    {23, "Failed CRC Check"},
    {25, "File not found"},
    {26, "Invalid Local File Header entry"},
    {27, "Archive does not exist - FileName is blank"},
    {28, "Invalid file - not a PKZip file"},
    {29, "Error reading archive"},
    {40, "BBS: request to read too many bytes [%d]"},
    {41, "BBS: New position is outside the buffer"},
    {42, "BBS: Invalid Origin value"},
    {43, "BBS: request to write too many bytes [%d]"},
    {101, "Stored"},
    {102, "Shrunk"},
    {103, "Reduced"},
    {104, "Reduced"},
    {105, "Reduced"},
    {106, "Reduced"},
    {107, "Imploded"},
    {108, "Tokenized"},
    {109, "Deflated"},
    {110, "Enhanced Deflation"},
    {111, "DCL Imploded"},
    {112, "Best Method"},
    {201, "VMS: invalid origin %d, should be 0, 1, 2"},
    {202, "VMS: Cannot open swap file %s"},
    {203, "VMS: Failed to seek in swap file %s"},
    {204, "VMS: Failed to read %d bytes from swap file %s"},
    {205, "VMS: Failed to write %d bytes to swap file %s"},
    {310, " added "},
    {311, " deleted "},
    {312, " extracted "},
    {313, " freshened "},
    {314, " moved "},
    {315, " replaced "},
    {316, " logging "},
    {400, "Cannot open archive - more than 65,535 items"},
    {401, "Cannot process file - sizes of 4 GB and over are not supported"},
    {402, "Cannot extract file - unsafe stored name"},
    {404, "Cannot save archive - disk full"},
    {405, "Cannot extract file - invalid compressed data"},
};

constexpr Entry kSrmStrings[] = {
    {1, "String not found: %d"},
    {2, "Cannot lock resource"},
    {3, "String resource not found: %s"},
    {4, "Unable to open string resource: %s"},
    {5, "Invalid string resource"},
};

template <std::size_t N>
const char* Lookup(const Entry (&table)[N], int id) {
  auto it = std::lower_bound(std::begin(table), std::end(table), id,
                             [](const Entry& e, int v) { return e.id < v; });
  return it != std::end(table) && it->id == id ? it->text : nullptr;
}

}  // namespace

TAbStringResource::TAbStringResource(std::string name) : name_(std::move(name)) {}

std::string TAbStringResource::GetString(int id) const {
  const char* text = name_ == "ABSRMGR_STRINGS" ? Lookup(kSrmStrings, id) : Lookup(kAbStrings, id);
  return text ? text : "";
}

void TAbStringResource::GetString(int id, char* buffer, std::size_t size) const {
  if (size == 0) return;
  std::string text = GetString(id);
  std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

const TAbStringResource& AbStrings() {
  static const TAbStringResource table("AB_STRINGS_ENGLISH");
  return table;
}

const TAbStringResource& AbSrmStrings() {
  static const TAbStringResource table("ABSRMGR_STRINGS");
  return table;
}

std::string AbStrRes(int id) { return AbStrings().GetString(id); }

std::string AbFormatInt(std::string text, long long n) {
  auto at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}

std::string AbFormatStr(std::string text, const std::string& s) {
  auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, s);
  return text;
}

}  // namespace zip
