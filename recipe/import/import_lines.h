// The lines of an import file, read in pieces so that a file of any size takes little
// memory.
//
// Line ends: CR LF, LF or a lone CR each end a line; a final line without an end still
// counts. A Ctrl-Z (0x1A, the DOS end mark) does not end the text, since files joined
// end to end carry one between them: a run of Ctrl-Z bytes with the line end right after
// it ends the line it stands in, and makes no line where it stands at a line's start
// (so a final Ctrl-Z adds nothing). A line longer than kMaxImportLine bytes is broken
// into lines of that length.
//
// Character set: the whole file is looked at once before its lines are read (see
// import_encoding.h), and each line is then converted to the program's 1252 text from
// the character set decided for it; what 1252 could not hold of the line last read is
// told by LastLineLoss. A leading UTF-8 byte-order mark is dropped. Opened without the
// plan, every line is taken as it stands (the benchmark's measure of the plan's cost).
// A file with a zero byte among its first 4096 bytes is not text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recipe/import/import_encoding.h"

namespace recipe {

inline constexpr size_t kMaxImportLine = 8192;

class ImportLineReader {
 public:
  enum class OpenResult { Opened, CannotOpen, NotText };

  ImportLineReader() = default;
  ~ImportLineReader();
  ImportLineReader(const ImportLineReader&) = delete;
  ImportLineReader& operator=(const ImportLineReader&) = delete;

  // Opens the file (a program name) and decides the character set of its lines.
  OpenResult Open(const std::string& name, bool planCharsets = true);
  void Close();
  // The next line in 1252; false at the end of the text.
  bool ReadLine(std::string& line);
  // True when no line is left.
  bool AtEnd();
  // Starts again at the first line.
  bool Rewind();
  // What 1252 could not hold of the line ReadLine gave last.
  const CharacterLoss& LastLineLoss() const { return lastLoss_; }

 private:
  bool Fill();
  bool ReadRawLine(std::string& line);
  void SkipEndMark();
  bool IsText();
  void PlanCharsets();
  void PlanRead();

  int handle_ = -1;
  std::vector<char> buffer_;
  size_t pos_ = 0, size_ = 0;
  uint64_t filled_ = 0;      // bytes read from the file into the buffer so far
  uint64_t lineOffset_ = 0;  // where the line last read starts in the file
  bool eof_ = false;         // the file has no more bytes
  bool skipLF_ = false;      // the last line ended with CR: a following LF belongs to it
  bool cut_ = false;         // the last line was broken at kMaxImportLine: more follows
  bool whole_ = true;        // the line last read is a whole line of the file
  bool first_ = true;        // a byte-order mark may come next
  ImportCharsetPlan charsets_;
  CharacterLoss lastLoss_;
};

}  // namespace recipe
