// Messages of the utilities' error codes.
#include "storage/util/st_base.h"

#include <string_view>
#include <utility>

namespace storage {

namespace {

// Walks the table linearly; a code not in it yields an empty string.
std::string BuiltInMessage(std::int32_t code) {
  struct Entry { std::int32_t code; std::string_view text; };
  static constexpr Entry kTable[] = {
      {stscOutOfMemory, "Out of memory"},
      {stscNoCompare, "Compare property must be set"},
      {stscBadSize, "Bad size parameter"},
      {stscBadCompare, "Unable to assign this compare function now"},
      {stscTooManyFiles, "Too many merge files in TStSorter"},
      {stscCreateFileErr, "Error creating file"},
      {stscOpenFileErr, "Error opening file"},
      {stscWriteFileErr, "Error writing file (bytes written <> bytes requested)"},
      {stscReadFileErr, "Error reading file (bytes read <> bytes requested)"},
      {stscBadState, "TStSorter in wrong state"},
  };
  for (const Entry& e : kTable)
    if (e.code == code) return std::string(e.text);
  return {};
}

// A function-local static, built on first use, so StMessage calls made before any
// SetStMessageSource already use the built-in table; the reference lets the setter replace it in
// place.
std::function<std::string(std::int32_t)>& Source() {
  static std::function<std::string(std::int32_t)> source = BuiltInMessage;
  return source;
}

}  // namespace

std::string StMessage(std::int32_t code) { return Source()(code); }

void SetStMessageSource(std::function<std::string(std::int32_t)> source) {
  // An empty function falls back to the built-in table, so StMessage always has a target to call.
  Source() = source ? std::move(source) : BuiltInMessage;
}

}  // namespace storage
