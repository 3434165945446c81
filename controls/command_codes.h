// Command codes of the data-entry and table controls: what a key becomes through the
// command tables (controls/ui/command_processor.h).
#pragma once

#include <cstdint>

namespace controls {

// Command codes of the control set (0..75); user commands are 256 and above.
enum : uint16_t {
  ccNone = 0, ccBack, ccBotOfPage, ccBotRightCell, ccCompleteDate, ccCompleteTime, ccCopy,
  ccCtrlChar, ccCut, ccDec, ccDel, ccDelBol, ccDelEol, ccDelLine, ccDelWord, ccDown, ccEnd,
  ccExtendDown, ccExtendEnd, ccExtendHome, ccExtendLeft, ccExtendPgDn, ccExtendPgUp,
  ccExtendRight, ccExtendUp, ccExtBotOfPage, ccExtFirstPage, ccExtLastPage, ccExtTopOfPage,
  ccExtWordLeft, ccExtWordRight, ccFirstPage, ccGotoMarker0, ccHome = 42, ccInc, ccIns,
  ccLastPage, ccLeft, ccNewLine, ccNextPage, ccPageLeft, ccPageRight, ccPaste, ccPrevPage,
  ccRedo, ccRestore, ccRight, ccScrollDown, ccScrollUp, ccSetMarker0, ccTab = 68, ccTableEdit,
  ccTopLeftCell, ccTopOfPage, ccUndo, ccUp, ccWordLeft, ccWordRight,
  ccUserFirst = 256,
};
// Translation answers that are not commands.
enum : uint16_t { NoCommand = 252, BrokenPair = 254, PartialPair = 255 };

}  // namespace controls
