// The character set of an import file's lines, decided before the lines are read.
//
// Recipe files come from Windows (1252), from DOS (437) and from newer programs (UTF-8),
// and files are often put together from several sources, so nothing is decided for a
// whole file at once:
//   - a line that is well-formed UTF-8 with at least one multi-byte character is UTF-8;
//   - the file is cut into sections, one per recipe: a new section starts at every line
//     that carries a recipe format's marker ("MEAL-MASTER", "MASTERCOOK", "*****...",
//     "@@@@@" ...); text before the first marker is a section too; past 65536 sections
//     the rest of the file is one;
//   - a section whose marker line says this program wrote it (the own file's
//     "*****Brimvale" header, a Meal-Master header holding "Brimvale") is 1252 as it
//     stands, whatever bytes it holds, since the writers write 1252 and nothing else;
//     this trust ends when the file starts with a UTF-8 byte-order mark, which the
//     writers never write (the file was saved again by another program);
//   - the other lines of a section with bytes 0x80-0xFF are read as 1252 or as 437,
//     whichever gives the more likely text where those bytes stand: each high byte is
//     looked at in both code pages with its neighbours (a degree sign after a digit, a
//     currency sign before one, a letter inside a word, a fraction alone or after a
//     number, a no-break space between words, quotes at the edge of a word, a dash
//     between blanks, a line-drawing character in a run), and the section's sum of
//     (1252 likelihood - 437 likelihood) decides. A section whose sum is too small to
//     tell follows the sum of the whole file; a tie is 1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace recipe {

enum class LineCharset { Cp1252, Cp437, Utf8 };

// Well-formed UTF-8 holding at least one multi-byte character.
bool IsUtf8Line(std::string_view line);

// How much more likely the line's high bytes read as 1252 than as 437 (< 0: 437).
int Cp1252Evidence(std::string_view line);

// The line in the program's 1252 text.
std::string ToProgramText(std::string line, LineCharset charset);

// The sections of one file and the character set of each. Lines are given in file order
// twice: once to AddLine while the file is looked at, then, after Finish and Restart, to
// CharsetOf as they are read.
class ImportCharsetPlan {
 public:
  void Clear();
  // The file began with a UTF-8 byte-order mark.
  void SetByteOrderMark() { byteOrderMark_ = true; }
  void AddLine(std::string_view raw);
  void Finish();
  void Restart();
  LineCharset CharsetOf(std::string_view raw);

 private:
  struct Section {
    size_t firstLine = 0;
    bool writtenHere = false;  // by this program's writers
    bool highBytes = false;    // a line of it holds a byte 0x80-0xFF
    int64_t evidence = 0;
    LineCharset singleByte = LineCharset::Cp1252;
  };

  std::vector<Section> sections_;
  size_t lines_ = 0;
  bool byteOrderMark_ = false;
  std::string upper_;  // the line being added, upper-cased
  // Reading.
  size_t line_ = 0, section_ = 0;
};

}  // namespace recipe
