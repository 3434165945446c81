// The "STR0" string-table reader, shared by every component set of the program.
//
// "STR0" resource (raw data, little-endian):
//   0          4 bytes   "STR0"
//   4          uint32    N, number of strings
//   8 + 12*i   int32     id of string i; the index is sorted by id (signed, ascending)
//   12 + 12*i  uint32    offset of the text from the start of the resource
//   16 + 12*i  uint32    length of the text in UTF-16 units
//   8 + 12*N   texts, UTF-16LE, no terminating zero
// The reader looks ids up by binary search and converts the text to 1252; characters
// 1252 lacks become '?'. Nothing in the blob is trusted: index entries beyond its end
// and texts that do not lie wholly inside it read as missing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/exception.h"
#include "platform/base/resources.h"

namespace controls {

class ETpsStringResourceError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class TpsStringResource {
 public:
  // Opens the named table of `instance`; ETpsStringResourceError when it is missing
  // or is no "STR0" table.
  TpsStringResource(const platform::ResourceModule& instance, const std::string& resourceName);
  ~TpsStringResource();
  TpsStringResource(const TpsStringResource&) = delete;
  TpsStringResource& operator=(const TpsStringResource&) = delete;

  // Closes the current table; opens the named one when the name is not empty.
  void SwitchResource(const platform::ResourceModule& instance, const std::string& resourceName);
  // The text of `ident` in 1252; empty when missing (raises when RaiseIfMissing is set).
  std::string GetString(int32_t ident);

  bool RaiseIfMissing = false;

 private:
  struct StringEntry {
    int32_t id;
    uint32_t offset;
    uint32_t length;
  };

  void CloseResource();
  void LoadTable(const platform::ResourceModule& instance, const std::string& resourceName);
  void OpenTable(const platform::ResourceModule& instance, const std::string& resourceName);
  void LockTable();
  void UnlockTable();
  bool FindStringEntry(int32_t ident, StringEntry& entry) const;
  uint32_t EntryCount() const;

  const platform::ResourceEntry* resource_ = nullptr;  // the loaded resource, null when none
  const unsigned char* data_ = nullptr;                // set while locked
};

// The reader of the reader's own messages ("SRMGR_STRINGS" of the program), created on
// first use.
TpsStringResource& ResourceMessages();

}  // namespace controls
