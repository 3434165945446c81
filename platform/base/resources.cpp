/*
 * Looks resources up by name, compared without letter case, and by type, scanning a module's entry
 * table in order. The program's own module is built once, on first use, from the generated table.
 */
#include "platform/base/resources.h"

#include "platform/base/codepage.h"

namespace platform {

const ResourceEntry* ResourceModule::Find(std::string_view name, uint16_t type) const {
  // The scan is linear, and the first match in table order wins.
  for (const ResourceEntry& entry : entries_)
    if (entry.type == type && AnsiCompareText(entry.name, name) == 0) return &entry;
  return nullptr;
}

const ResourceModule& ProgramModule() {
  static const ResourceModule module(BuiltInResourceEntries());
  return module;
}

std::span<const unsigned char> FindProgramResource(std::string_view name, uint16_t type) {
  const ResourceEntry* entry = ProgramModule().Find(name, type);
  if (!entry) return {};
  return {entry->data, entry->size};
}

}  // namespace platform
