// The lines of an import file, read in pieces so that a file of any size takes little
// memory.
//
// Line ends: CR LF, LF or a lone CR each end a line; a Ctrl-Z (0x1A) ends the text; a
// final line without an end still counts. A line longer than kMaxImportLine bytes is
// broken into lines of that length.
//
// Character set: the whole file is looked at once before its lines are read, and its
// lines are then converted to the program's 1252 text:
//   - well-formed UTF-8 with at least one multi-byte character (a leading byte-order mark
//     is dropped) is converted from UTF-8;
//   - otherwise bytes that are letters in code page 437 (0x80-0x84, 0x86-0x90, 0x98-0x9A,
//     0xA0-0xA5) and its fractions (0xAB, 0xAC) are weighed against bytes that are
//     letters or fractions in 1252 (0xBC-0xBE, 0xC0-0xFF); more 437 evidence means the
//     file came from DOS and is converted from 437;
//   - everything else is taken as 1252 unchanged.
// A file with a zero byte among its first 4096 bytes is not text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recipe {

inline constexpr size_t kMaxImportLine = 8192;

enum class ImportEncoding { Cp1252, Cp437, Utf8 };

class ImportLineReader {
 public:
  enum class OpenResult { Opened, CannotOpen, NotText };

  ImportLineReader() = default;
  ~ImportLineReader();
  ImportLineReader(const ImportLineReader&) = delete;
  ImportLineReader& operator=(const ImportLineReader&) = delete;

  // Opens the file (a program name) and decides its character set.
  OpenResult Open(const std::string& name);
  void Close();
  // The next line in 1252; false at the end of the text.
  bool ReadLine(std::string& line);
  // True when no line is left.
  bool AtEnd();
  // Starts again at the first line.
  bool Rewind();
  ImportEncoding Encoding() const { return encoding_; }

 private:
  bool Fill();
  ImportEncoding DetectEncoding(bool& notText);
  std::string Convert(std::string raw) const;

  int handle_ = -1;
  std::vector<char> buffer_;
  size_t pos_ = 0, size_ = 0;
  bool eof_ = false;         // the file has no more bytes
  bool ended_ = false;       // a Ctrl-Z was met
  bool skipLF_ = false;      // the last line ended with CR: a following LF belongs to it
  bool first_ = true;        // a byte-order mark may come next
  ImportEncoding encoding_ = ImportEncoding::Cp1252;
};

}  // namespace recipe
