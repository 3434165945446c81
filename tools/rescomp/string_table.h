// String tables: the text form under resources/strings/ and the "STR0" blob built from it.
//
// Text form (UTF-8): one string a line as
//     <id> "<text>"
// with a signed 32-bit decimal id and the text in double quotes; inside the quotes
// \n \r \t \\ \" and \uXXXX (UTF-16 unit in hex) are escapes. Blank lines and lines
// starting with '#' are skipped. Ids are unique; their order in the file is free.
//
// "STR0" blob (little-endian):
//   0          4 bytes       "STR0"
//   4          uint32        N, the number of strings
//   8 + 12*i   int32         id of string i (ascending, signed order)
//   12 + 12*i  uint32        offset of its text from the start of the blob
//   16 + 12*i  uint32        length of its text in UTF-16 units
//   8 + 12*N   texts, UTF-16LE without terminating zero, in index order
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rescomp {

// Parses the text form. On a fault returns false and sets `error` to "line N: why".
bool ParseStringTable(const std::string& text, std::map<int32_t, std::u16string>& strings, std::string& error);

// The "STR0" blob of the strings.
std::vector<unsigned char> BuildStr0(const std::map<int32_t, std::u16string>& strings);

}  // namespace rescomp
