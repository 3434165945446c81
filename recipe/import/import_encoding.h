// The character set of an import file's lines, decided before the lines are read, and
// the lines in the program's 1252 text.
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
//     writers never write, and for a section in which every line with bytes 0x80-0xFF
//     is well-formed multi-byte UTF-8 (the file was saved again as UTF-8 by another
//     program: text in 1252 is that only by rare chance);
//   - the other lines of a section with bytes 0x80-0xFF are read as 1252 or as 437,
//     whichever gives the more likely text where those bytes stand: each high byte is
//     looked at in both code pages with its neighbours (a degree sign after a digit, a
//     currency sign before one, a letter inside a word, a fraction alone or after a
//     number, a no-break space between words, quotes at the edge of a word, a dash
//     between blanks, a line-drawing character in a run, a sign such as "≥" or "≈"
//     between blanks or before a number, a superscript after a unit or a number ("m²"),
//     "π" standing alone; a lone accented letter before a number, a letter ending a
//     one- or two-letter word after a number and a grave "ù", "ì", "ò" inside a word are
//     unlikely), and the section's sum of (1252 likelihood - 437 likelihood) decides. A
//     section whose sum is too small to tell follows the sum of the whole file; a tie
//     is 1252.
//
// The plan is made in one quick reading of the file: only lines holding a high byte or
// a marker are looked at, found by the bytes they must hold. Sections are known by the
// file offset of their first line, and a line asked for after the last high-byte line of
// its section is 1252 without being looked at. Since the plan has looked at every line,
// a line of a section whose high-byte lines are all UTF-8, or none of them, is not looked
// at again when it is read whole (a piece of a line that the reader broke is): in a
// section with no UTF-8 line that reads as 1252, no whole line is.
//
// Into 1252: a character 1252 cannot hold becomes its letter without the accent when it
// is an accented Latin letter (see latin_fold.h), else "?"; both are counted, so that
// the import can say which recipes lost characters.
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

// What bringing a line into 1252 could not keep.
struct CharacterLoss {
  int unaccented = 0;  // letters kept without their accent ("Ł" as "L")
  int replaced = 0;    // characters that became "?"
  bool Any() const { return unaccented > 0 || replaced > 0; }
  CharacterLoss& operator+=(const CharacterLoss& other) {
    unaccented += other.unaccented;
    replaced += other.replaced;
    return *this;
  }
  CharacterLoss& operator-=(const CharacterLoss& other) {
    unaccented -= other.unaccented;
    replaced -= other.replaced;
    return *this;
  }
};

// The line in the program's 1252 text; what 1252 cannot hold is added to `loss`.
std::string ToProgramText(std::string line, LineCharset charset, CharacterLoss* loss = nullptr);

// True when the line holds a byte 0x80-0xFF.
bool HasHighByte(std::string_view s);

// The sections of one file and the character set of each. The file's text is given in
// file order to AddText while the file is looked at; after Finish (and Restart) its lines
// are asked for, in file order, by CharsetOf as they are read.
class ImportCharsetPlan {
 public:
  void Clear();
  // The file began with a UTF-8 byte-order mark.
  void SetByteOrderMark() { byteOrderMark_ = true; }
  // Whole lines of the file's text; the first starts at byte `offset` of the file.
  void AddText(std::string_view text, uint64_t offset);
  void Finish();
  void Restart();
  // The line `raw` starting at byte `offset` of the file; not `whole` for a piece of a
  // line that the reader broke.
  LineCharset CharsetOf(std::string_view raw, uint64_t offset, bool whole = true) {
    if (whole && offset >= plainFrom_ && offset < plainTo_) return LineCharset::Cp1252;
    return LookUp(raw, offset, whole);
  }

 private:
  struct Section {
    uint64_t firstOffset = 0;
    uint64_t highEnd = 0;      // past the last line holding a byte 0x80-0xFF
    bool writtenHere = false;  // by this program's writers
    bool highBytes = false;    // a line of it holds a byte 0x80-0xFF
    bool allUtf8 = true;       // every such line is well-formed multi-byte UTF-8
    bool anyUtf8 = false;      // some such line is
    int64_t evidence = 0;
    LineCharset singleByte = LineCharset::Cp1252;
  };

  void AddLine(std::string_view raw, uint64_t offset);
  LineCharset LookUp(std::string_view raw, uint64_t offset, bool whole);

  std::vector<Section> sections_;
  bool byteOrderMark_ = false;
  // Reading: the section of the line last asked for, and offsets from which on, up to
  // the next section, every line is 1252 as it stands.
  size_t section_ = 0;
  uint64_t plainFrom_ = 0, plainTo_ = 0;
};

}  // namespace recipe
