// An import file saved as UTF-16 (little- or big-endian, with or without a byte-order
// mark) is read through a UTF-8 copy: the importer's line reader takes UTF-8 and brings
// it into the program's 1252 text, telling what 1252 could not hold.
//
// Telling UTF-16: a byte-order mark FF FE (little-endian) or FE FF (big-endian); without
// one, the file's first bytes (at most 4096, an even count of at least two) have a zero
// in every second byte of at least kUtf16ZeroShare of their pairs, on the same side
// (the high byte of text written in Latin letters), and the other byte of such pairs is
// not zero. The copy starts with a UTF-8 byte-order mark and holds every character of
// the file; a lone surrogate becomes U+FFFD, an odd last byte is dropped. A file over 64 MB is
// refused.
#pragma once

#include <string>

namespace app {

// True when the file (a program name) is UTF-16 as told above.
bool IsUtf16File(const std::string& fileName);

// The UTF-8 copy of an import file, made in a private scratch folder under the file's
// own base name; the folder goes when this does.
class Utf16ImportCopy {
 public:
  Utf16ImportCopy() = default;
  ~Utf16ImportCopy();
  Utf16ImportCopy(const Utf16ImportCopy&) = delete;
  Utf16ImportCopy& operator=(const Utf16ImportCopy&) = delete;

  // Copies `fileName`; the copy's program name, or "" and `error` set.
  std::string Make(const std::string& fileName, std::string& error);

 private:
  std::string scratch_;  // OS path
};

}  // namespace app
