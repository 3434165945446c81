// Resources built into the program: string tables, bitmaps, cursors and raw data,
// found by name (without letter case) and type, as a module's resources are.
//
// The resource compiler (tools/rescomp) turns the files under resources/ into one
// generated table compiled into the `resources` library; platform_base links it, so
// every program and test that uses platform_base has the program's resources.
// A ResourceModule plays the part of a module instance: ProgramModule() is the
// program's own, and tests build modules of their own from entries they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// Resource types, numbered as on Windows.
inline constexpr uint16_t kResourceCursor = 1;
inline constexpr uint16_t kResourceBitmap = 2;
inline constexpr uint16_t kResourceRcData = 10;

struct ResourceEntry {
  const char* name;
  uint16_t type;
  const unsigned char* data;
  size_t size;
};

class ResourceModule {
 public:
  explicit ResourceModule(std::span<const ResourceEntry> entries) : entries_(entries) {}
  // The entry named `name` (compared without case) of the given type, or null.
  const ResourceEntry* Find(std::string_view name, uint16_t type) const;
  std::span<const ResourceEntry> Entries() const { return entries_; }

 private:
  std::span<const ResourceEntry> entries_;
};

// The program's own resources.
const ResourceModule& ProgramModule();

// The bytes of a resource of the program, empty when there is none.
std::span<const unsigned char> FindProgramResource(std::string_view name, uint16_t type);

// Written by the resource compiler into the `resources` library.
std::span<const ResourceEntry> BuiltInResourceEntries();

}  // namespace platform
