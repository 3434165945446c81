// The report file: every page of a report recorded as drawing records, written by the
// report filer and played back by the file printer (and the preview).
//
// All numbers little-endian. Primitives: byte; word (2, signed for version, page count and
// page numbers); longint (4, signed); single (4, IEEE float); position (8: X, Y singles, inches
// from the page's top-left corner, the report's origin added); rectangle (16: left-top,
// right-bottom positions); string (length below 192: one byte; 192..16383: two bytes,
// (n + 0xC000) >> 8 then n & 0xFF, read as such only from version 2016; longer texts are
// refused, never wrapped); graphic (class byte 1 bitmap, 2 metafile, 3 icon, 4 other, +128 for
// a reuse; then a longint: the byte count of a new copy followed by its bytes, or for a reuse
// the file offset of an earlier copy's count).
//
// Header (version 2017):
//   0  "Z"   1 word version   3 string title   then, from the title's end:
//   +0 word page count (0 until the report ends)   +2 word FirstPage   +4 word LastPage
//   +6 single page width   +10 single page height (inches)
//   +14 4 singles unprintable left, right, top, bottom (inches)
//   +30 byte orientation   +31 word paper source   +33 byte collate   +34 byte duplex
//   +35 word copies   +37 word paper size   +39 word paper width   +41 word paper length
//   +43 string output file name
//   "Q" (version 1101) and "Y" (2009) have no version word; before 2010 no title; before
//   2000 no source, collate and duplex.
// Page: "P", longint offset of the previous page's "P" (0 first), longint offset of the next
//   page's "P" (0 last), word page number, single width, single height (before 2000: one
//   byte), the page's records, "R". The page's records start with the whole drawing state.
// Records: a code byte and its operands (the table in kRecordCodes' comment below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace reports {

inline constexpr std::uint8_t kHeaderCode = 'Z';
inline constexpr std::uint8_t kHeaderCode1101 = 'Q';
inline constexpr std::uint8_t kHeaderCode2009 = 'Y';
inline constexpr int kFileVersion = 2017;
inline constexpr int kVersionTitle = 2010;
inline constexpr int kVersionLongStrings = 2016;
inline constexpr int kVersionPrinterBlock = 2000;
inline constexpr std::uint8_t kPageStart = 'P';
inline constexpr std::uint8_t kPageEnd = 'R';
inline constexpr std::size_t kShortStringMax = 191;
inline constexpr std::size_t kStringMax = 16383;
inline constexpr int kGraphicReuse = 128;
inline constexpr int kGraphicSlots = 10;
inline constexpr const char* kSampleText =
    "abcdefg hijklmnop qrstuv wxyz ABCDEFG HIJKLMNOP QRSTUV WXYZ 0123456789";

// Record codes (operands: pos position, rect rectangle, S single, L longint, B byte, W word,
// str string, gr graphic).
enum TRecordCode : std::uint8_t {
  rcArc = 1,              // pos x4
  rcBrushCopy = 2,        // gr, rect, rect, L
  rcChord = 3,            // pos x4
  rcCopyRect = 4,         // rect, L, rect (never written)
  rcDraw = 5,             // gr, pos
  rcDrawFocusRect = 6,    // rect
  rcEllipse = 7,          // pos, pos
  rcFillRect = 8,         // rect
  rcFloodFill = 9,        // pos, L, L
  rcFrameRect = 10,       // rect
  rcLineTo = 11,          // pos
  rcMoveTo = 12,          // pos
  rcPie = 13,             // pos x4
  rcPolygon = 14,         // W k, k+1 pos
  rcPolyline = 15,        // W k, k+1 pos
  rcPrintBitmap = 16,     // gr, pos, S, S
  rcPrintBitmapRect = 17, // gr, pos, pos
  rcRectangle = 18,       // pos, pos
  rcTabRectangle = 19,    // pos, pos
  rcRoundRect = 20,       // pos, pos, S, S
  rcStretchDraw = 21,     // gr, rect
  rcTextRect = 22,        // rect, pos, str
  rcCenterText = 23,      // S y, str, S x
  rcLeftText = 24,        // S y, str, S x
  rcRightText = 25,       // S y, str, S x
  rcTextBKMode = 26,      // B
  rcBKColor = 27,         // L
  rcScaleX = 28,          // S
  rcScaleY = 29,          // S
  rcPrintData = 30,       // str
  rcPrintDataStream = 31, // L n, n bytes
  rcBlockTextOld = 32,    // S y, str, S x, S width
  rcBlockText = 33,       // S y, str, S x, S width
  rcBitmapMode = 34,      // B
  rcFrameMode = 35,       // B
  rcBrush = 40,           // L, B, B, [gr]
  rcBrushColor = 41,      // L
  rcBrushStyle = 42,      // B
  rcBrushBitmap = 43,     // B, [gr]
  rcFont = 50,            // str, L, B, [B], S, B, B, B, B, [W]
  rcFontName = 51,        // str
  rcFontColor = 52,       // L
  rcFontPitch = 53,       // B
  rcFontHeight = 54,      // S height, [S sample width]
  rcFontBold = 55,        // B
  rcFontUnderline = 56,   // B
  rcFontItalic = 57,      // B
  rcFontStrikeOut = 58,   // B
  rcFontSuperscript = 59, // B
  rcFontSubscript = 60,   // B
  rcFontRotation = 61,    // W
  rcFontAlign = 62,       // B
  rcFontCharset = 63,     // B
  rcPen = 70,             // L, B, B, S
  rcPenColor = 71,        // L
  rcPenMode = 72,         // B
  rcPenStyle = 73,        // B
  rcPenWidth = 74,        // S (inches)
  rcResetLineHeight = 83, // S, S, S
  rcOutputKind1 = 84,
  rcOutputKind0 = 85,
  rcOutputKinds01 = 86,
  rcNextOrientation = 87, // B
  rcSelectBin = 88,       // str
};

// The header's fields.
struct TReportFileHeader {
  int Version = kFileVersion;
  std::string Title;
  int Pages = 0, FirstPage = 1, LastPage = 9999;
  double PageWidth = 8.5, PageHeight = 11;
  double WasteLeft = 0, WasteRight = 0, WasteTop = 0, WasteBottom = 0;
  int Orientation = 0, PaperSource = 265, Collate = 0, Duplex = 0, Copies = 1;
  int PaperSize = 1, PaperWidth = 0, PaperLength = 0;
  std::string OutputFileName;
};

// Appends primitives in the file's layout.
class TRecordWriter {
 public:
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  void Byte(int b) { bytes_.push_back(static_cast<std::uint8_t>(b)); }
  void Word(int w);
  void Longint(std::int32_t l);
  void Single(double d);
  void Position(double x, double y) { Single(x); Single(y); }
  // Raises EReportError for a text longer than 16,383 characters.
  void String(const std::string& s);
 private:
  std::vector<std::uint8_t> bytes_;
};

// Header bytes (page count as given).
std::vector<std::uint8_t> HeaderBytes(const TReportFileHeader& h);
// Offset of the page-count word in a header with this title.
std::size_t PageCountOffset(const std::string& title);

}  // namespace reports
