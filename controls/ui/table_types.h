// Value types shared by the data table and its cells: access, alignment, options, text
// style, what cell data is wanted for, editor style, the resolved attributes of one cell,
// and the typed loan of a cell's data from the table's owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/canvas.h"

namespace controls {

enum class TOvcTblAccess { otxDefault, otxNormal, otxReadOnly, otxInvisible };
enum class TOvcTblAdjust {
  otaDefault, otaTopLeft, otaTopCenter, otaTopRight, otaCenterLeft, otaCenter, otaCenterRight,
  otaBottomLeft, otaBottomCenter, otaBottomRight,
};
enum TOvcTblOption : uint16_t {
  otoBrowseRow = 1 << 0, otoNoRowResizing = 1 << 1, otoNoColResizing = 1 << 2, otoTabToArrow = 1 << 3,
  otoEnterToArrow = 1 << 4, otoAlwaysEditing = 1 << 5, otoNoSelection = 1 << 6, otoMouseDragSelect = 1 << 7,
  otoRowSelection = 1 << 8, otoColSelection = 1 << 9, otoThumbTrack = 1 << 10, otoAllowColMoves = 1 << 11,
  otoAllowRowMoves = 1 << 12,
};
using TOvcTblOptionSet = uint16_t;
enum class TOvcTextStyle { tsFlat, tsRaised, tsLowered };
enum class TOvcCellDataPurpose { dpPaint, dpEdit, dpSave };
enum class TOvcTblEditorStyle { tesNormal, tesBorder, tes3D };

// The colour that means "no colour of its own" in a cell override.
inline constexpr platform::TColor kNoColor = 0x2FFFFFF;

struct TOvcCellAttributes {
  TOvcTblAccess caAccess = TOvcTblAccess::otxDefault;
  TOvcTblAdjust caAdjust = TOvcTblAdjust::otaDefault;
  platform::TColor caColor = platform::clBtnFace;
  platform::TFont caFont;
  platform::TColor caFontColor = platform::clWindowText;
  platform::TColor caFontHiColor = platform::clBtnHighlight;
  TOvcTextStyle caTextStyle = TOvcTextStyle::tsFlat;
};

// What the owner lends for one cell: where its value lives, in which form, and how many
// bytes may be written there. A cell never reads or writes past Capacity, and writes only
// when the form is one it knows.
enum class TOvcCellDataKind {
  cdNone,         // nothing lent
  cdShortString,  // a length byte followed by the characters (Capacity counts both)
  cdZString,      // characters ended by a zero byte (Capacity counts the zero)
  cdFieldValue,   // the raw value of an entry field's data type (Capacity bytes)
};
struct TOvcCellData {
  void* Data = nullptr;
  TOvcCellDataKind Kind = TOvcCellDataKind::cdNone;
  std::size_t Capacity = 0;

  bool Empty() const { return Data == nullptr || Kind == TOvcCellDataKind::cdNone || Capacity == 0; }
  // The text of a string loan ("" for none).
  std::string Text() const;
  // Stores text into a string loan, cut to what fits (and to `maxLength`); false when the
  // loan holds no string.
  bool SetText(const std::string& text, std::size_t maxLength = 255) const;

  // Loans of common owner storage.
  template <std::size_t N>
  static TOvcCellData ShortString(unsigned char (&buf)[N]) {
    return {buf, TOvcCellDataKind::cdShortString, N};
  }
  static TOvcCellData Raw(void* p, std::size_t n) { return {p, TOvcCellDataKind::cdFieldValue, n}; }
};

}  // namespace controls
