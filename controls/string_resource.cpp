/*
 * Reads "STR0" string tables out of program resources and turns their UTF-16LE texts into 1252
 * strings. A reader finds the raw resource in LoadTable and checks its magic under a brief lock in
 * OpenTable. Each GetString then locks, binary-searches the id index, converts the text and
 * unlocks; data_ is non-null only between LockTable and UnlockTable. Error texts come from a
 * second reader over the program's own table, built on first use, and a flag keeps failures during
 * its construction from calling back into it.
 */
#include "controls/string_resource.h"

#include <cstring>
#include <memory>

#include "controls/component_strings.h"
#include "platform/base/codepage.h"

namespace controls {
namespace {

// Ids of the reader's own error messages in the program's message table, fetched through
// ReaderMessage.
constexpr int32_t kStringNotFound = 1;
constexpr int32_t kCannotLock = 2;
constexpr int32_t kResourceNotFound = 3;
constexpr int32_t kCannotOpen = 4;
constexpr int32_t kInvalidResource = 5;
// The header is the magic and the count; each index entry is id, offset and length, four bytes
// each.
constexpr size_t kHeaderSize = 8;
constexpr size_t kEntrySize = 12;
// Longer resource names are cut to this length before the lookup and in the error text.
constexpr size_t kMaxNameLength = 255;

// True while the reader of the messages is being made: its own failures then carry an
// empty text instead of failing again.
bool gMakingMessages = false;

// While MakeResourceMessages is still building the message reader, this answers empty rather than
// calling back into it. A message that cannot be read also gives empty, so raising one error never
// raises a second one from inside.
std::string ReaderMessage(int32_t id) {
  if (gMakingMessages) return {};
  try {
    return ResourceMessages().GetString(id);
  } catch (const ETpsStringResourceError&) {
    return {};
  }
}

// The flag is set for the whole construction and cleared on both the normal and the throwing path,
// so later errors get their texts again.
std::unique_ptr<TpsStringResource> MakeResourceMessages() {
  gMakingMessages = true;
  try {
    auto reader = std::make_unique<TpsStringResource>(platform::ProgramModule(), "SRMGR_STRINGS");
    gMakingMessages = false;
    return reader;
  } catch (...) {
    gMakingMessages = false;
    throw;
  }
}

// Little-endian: bytes 01 02 00 00 give 0x0201, that is 513.
uint32_t LoadU32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// UTF-16LE units to 1252; a unit (or surrogate pair) 1252 lacks becomes '?'.
std::string Utf16ToAnsi(const unsigned char* text, uint32_t units) {
  std::string out;
  out.reserve(units);
  for (uint32_t i = 0; i < units; ++i) {
    const char16_t unit = static_cast<char16_t>(text[2 * i] | text[2 * i + 1] << 8);
    // A high surrogate with a unit after it always gives one '?'; the next unit is skipped only
    // when it is a low surrogate, so after an unpaired high surrogate its neighbour is still
    // converted. A high surrogate in the last unit goes through UnicodeToCp1252.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char16_t next = static_cast<char16_t>(text[2 * i + 2] | text[2 * i + 3] << 8);
      if (next >= 0xDC00 && next <= 0xDFFF) ++i;
      out += '?';
      continue;
    }
    const int ansi = platform::UnicodeToCp1252(unit);
    out += ansi < 0 ? '?' : static_cast<char>(ansi);
  }
  return out;
}

}  // namespace

// An empty name leaves the reader with no table, and GetString then raises kCannotLock.
TpsStringResource::TpsStringResource(const platform::ResourceModule& instance, const std::string& resourceName) {
  SwitchResource(instance, resourceName);
}

TpsStringResource::~TpsStringResource() { CloseResource(); }

void TpsStringResource::SwitchResource(const platform::ResourceModule& instance, const std::string& resourceName) {
  CloseResource();
  if (!resourceName.empty()) OpenTable(instance, resourceName);
}

// Drops any lock before forgetting the resource.
void TpsStringResource::CloseResource() {
  while (data_) UnlockTable();
  resource_ = nullptr;
}

void TpsStringResource::LoadTable(const platform::ResourceModule& instance, const std::string& resourceName) {
  const std::string name = resourceName.substr(0, kMaxNameLength);
  resource_ = instance.Find(name, platform::kResourceRcData);
  if (!resource_) throw ETpsStringResourceError(FormatText(ReaderMessage(kResourceNotFound), {name}));
  // A resource with no data but a nonzero size cannot be opened; one of size zero is accepted, and
  // LockTable gives it a one-byte empty block.
  if (!resource_->data && resource_->size != 0) {
    resource_ = nullptr;
    throw ETpsStringResourceError(FormatText(ReaderMessage(kCannotOpen), {name}));
  }
}

void TpsStringResource::OpenTable(const platform::ResourceModule& instance, const std::string& resourceName) {
  LoadTable(instance, resourceName);
  LockTable();
  // At least 4 bytes must be present before the magic is compared. On failure resource_ is
  // cleared, so the reader is left with no table.
  const bool valid = resource_->size >= 4 && std::memcmp(data_, "STR0", 4) == 0;
  UnlockTable();
  if (!valid) {
    resource_ = nullptr;
    throw ETpsStringResourceError(ReaderMessage(kInvalidResource));
  }
}

void TpsStringResource::LockTable() {
  static const unsigned char kEmpty = 0;
  // With no resource data_ stays null and the lock raises kCannotLock.
  data_ = resource_ ? (resource_->data ? resource_->data : &kEmpty) : nullptr;
  if (!data_) throw ETpsStringResourceError(ReaderMessage(kCannotLock));
}

void TpsStringResource::UnlockTable() { data_ = nullptr; }

// Index entries that lie wholly inside the resource; a larger count is not believed.
uint32_t TpsStringResource::EntryCount() const {
  // The stated count is capped by what fits: a 44-byte resource holds (44 - 8) / 12 = 3 entries,
  // so a stated 1000 reads as 3.
  const size_t size = resource_->size;
  if (size < kHeaderSize) return 0;
  const uint64_t stated = LoadU32(data_ + 4);
  const uint64_t fitting = (size - kHeaderSize) / kEntrySize;
  return static_cast<uint32_t>(stated < fitting ? stated : fitting);
}

bool TpsStringResource::FindStringEntry(int32_t ident, StringEntry& entry) const {
  // Signed 64-bit bounds give hi = -1 for an empty index, so the loop never runs, and mid - 1
  // cannot wrap. Ids compare as signed, matching the index order.
  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(EntryCount()) - 1;
  while (hi >= lo) {
    const int64_t mid = (lo + hi) >> 1;
    const unsigned char* at = data_ + kHeaderSize + kEntrySize * static_cast<size_t>(mid);
    const int32_t id = static_cast<int32_t>(LoadU32(at));
    if (id == ident) {
      entry = {id, LoadU32(at + 4), LoadU32(at + 8)};
      // The text must lie wholly inside the resource.
      return uint64_t{entry.offset} + 2 * uint64_t{entry.length} <= resource_->size;
    }
    if (id < ident)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return false;
}

std::string TpsStringResource::GetString(int32_t ident) {
  LockTable();
  std::string result;
  StringEntry entry{};
  const bool found = FindStringEntry(ident, entry);
  // FindStringEntry has checked that offset plus 2 * length lies inside the resource.
  if (found) result = Utf16ToAnsi(data_ + entry.offset, entry.length);
  UnlockTable();
  // The error is raised only after the table is unlocked.
  if (!found && RaiseIfMissing)
    throw ETpsStringResourceError(FormatText(ReaderMessage(kStringNotFound), {std::to_string(ident)}));
  return result;
}

TpsStringResource& ResourceMessages() {
  // Built on the first call. When construction throws, the exception reaches the caller and a
  // later call tries to build the reader again.
  static const std::unique_ptr<TpsStringResource> reader = MakeResourceMessages();
  return *reader;
}

}  // namespace controls
