// The editor's commands, keys, mouse and clipboard (see editor.h).
#include "widgets/ui/editor.h"
#include "widgets/ui/editor_change.h"

#include <algorithm>

#include "controls/ui/command_processor.h"

namespace widgets {

using namespace platform;
using namespace controls;

namespace {

// Timer id passed to SetTimer and KillTimer for auto-scrolling while a mouse selection is dragged
// outside the rows; WM_TIMER checks for it.
constexpr UINT kAutoScrollTimer = 1;
// With kMinScrollDelay, sets the auto-scroll delay in MouseTrack as max(10, 48 - distance), so the
// timer fires faster the farther the pointer is from the rows. At 30 pixels the delay is 18; at 40
// or more it stays at 10.
constexpr int kScrollArrowHeight = 16;
constexpr int kMinScrollDelay = 10;
// Paste text goes to InsertBlock in pieces of this many characters. A piece may grow up to
// kPasteChunkMax only to take in the CR or LF characters that follow it.
constexpr size_t kPasteChunk = 61440;
constexpr size_t kPasteChunkMax = 65520;
// A marker number is the key minus this value, so digit key '3' gives marker 3.
constexpr uint16_t kFirstDigitKey = '0';
// The command codes of a run of ten (markers).
constexpr uint16_t kSetMarker9 = ccSetMarker0 + 9;
constexpr uint16_t kGotoMarker9 = ccGotoMarker0 + 9;

// Spaces and tabs only. These are the blanks skipped after a word and counted as indentation,
// whatever WordDelimiters holds.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// A character is a delimiter only if WordDelimiters contains it. With an empty WordDelimiters no
// character is one, and word moves run to the paragraph's ends.
bool TOvcCustomEditor::IsDelimiter(char c) const { return WordDelimiters.find(c) != std::string::npos; }

// ------------------------------------------------------------ dispatch

bool TOvcCustomEditor::DoCommand(uint16_t command, uint16_t key) {
  // Set by commands that can change the text; OnChange is reported after the switch only when this
  // is set and the editor is writable.
  bool changes = false;
  switch (command) {
    case ccBack:
      // Read-only, Backspace only moves the caret one position left.
      if (readOnly_) MoveLeft(false);
      else Backspace();
      changes = true;
      break;
    case ccBotOfPage: BotOfPage(false); break;
    case ccExtBotOfPage: BotOfPage(true); break;
    case ccCopy:
      if (HasSelection()) CopyToClipboard();
      break;
    case ccCut:
      // Cut needs both a selection and a writable editor.
      if (HasSelection() && !readOnly_) CutToClipboard();
      changes = true;
      break;
    case ccDel: DeleteChar(); changes = true; break;
    case ccDelBol: DeleteToLineStart(); changes = true; break;
    case ccDelEol: DeleteToLineEnd(); changes = true; break;
    case ccDelLine: DeleteLine(); changes = true; break;
    case ccDelWord: DeleteWord(); changes = true; break;
    case ccDown: MoveRelative(1, 0, false); break;
    case ccExtendDown: MoveRelative(1, 0, true); break;
    case ccEnd:
    case ccExtendEnd: {
      int32_t line, col;
      GetCaret(line, col);
      // The end is the column of the position just after the display line's last character,
      // counted with tab expansion, so a wrapped paragraph's caret stays on its current line.
      MoveCaretToLineCol(line, list_->ColumnOfPos(list_->GetLine(line), LineLength(line) + 1), command == ccExtendEnd);
      break;
    }
    case ccHome:
    case ccExtendHome: {
      int32_t line, col;
      GetCaret(line, col);
      // Column 1 of the current display line, which in a wrapped paragraph is not the paragraph
      // start.
      MoveCaretToLineCol(line, 1, command == ccExtendHome);
      break;
    }
    case ccLeft: MoveLeft(false); break;
    case ccExtendLeft: MoveLeft(true); break;
    case ccRight: MoveRight(false); break;
    case ccExtendRight: MoveRight(true); break;
    case ccUp: MoveRelative(-1, 0, false); break;
    case ccExtendUp: MoveRelative(-1, 0, true); break;
    case ccNextPage: PageMove(1, false); break;
    case ccExtendPgDn: PageMove(1, true); break;
    case ccPrevPage: PageMove(-1, false); break;
    case ccExtendPgUp: PageMove(-1, true); break;
    case ccFirstPage:
    case ccExtFirstPage: MoveCaretToLineCol(1, 1, command == ccExtFirstPage); break;
    case ccLastPage:
    case ccExtLastPage: {
      const int32_t last = list_->LineCount();
      // The end of the last display line, measured the same way as ccEnd.
      MoveCaretToLineCol(last, list_->ColumnOfPos(list_->GetLine(last), LineLength(last) + 1), command == ccExtLastPage);
      break;
    }
    case ccTopOfPage: TopOfPage(false); break;
    case ccExtTopOfPage: TopOfPage(true); break;
    case ccWordLeft: WordLeft(false); break;
    case ccExtWordLeft: WordLeft(true); break;
    case ccWordRight: WordRight(false); break;
    case ccExtWordRight: WordRight(true); break;
    case ccIns: SetInsertMode(!insertMode_); break;
    case ccNewLine:
      if (!readOnly_) NewLine();
      break;
    case ccPaste: PasteFromClipboard(); changes = true; break;
    case ccRedo: Redo(); changes = true; break;
    case ccUndo: Undo(); changes = true; break;
    case ccScrollDown: Scroll(0, 1); break;
    case ccScrollUp: Scroll(0, -1); break;
    case ccTab: TabKey(); changes = true; break;
    // Handled but does nothing, so KeyDown still swallows the character of that key.
    case ccCtrlChar: break;
    case ccChar:
      // Answers handled without inserting, so a typed character in a read-only editor is dropped
      // with no OnChange.
      if (readOnly_) return true;
      InsertChar(static_cast<char>(key));
      changes = true;
      break;
    default:
      // The marker number comes from the key (the digit keys), not from the command.
      if (command >= ccGotoMarker0 && command <= kGotoMarker9) {
        GotoMarker(static_cast<int>(key) - kFirstDigitKey);
        break;
      }
      if (command >= ccSetMarker0 && command <= kSetMarker9) {
        SetMarker(static_cast<int>(key) - kFirstDigitKey);
        break;
      }
      // Codes from ccUserFirst on count as handled even when no OnUserCommand handler is set.
      if (command >= ccUserFirst) {
        if (OnUserCommand) OnUserCommand(this, command);
        break;
      }
      // Unhandled, so KeyDown goes on to its Tab and Enter fallbacks.
      return false;
  }
  if (changes && !readOnly_) DoOnChange();
  return true;
}

void TOvcCustomEditor::KeyDown(uint16_t key) {
  // The flag is cleared on each key and set again only when the WM_CHAR that follows must be
  // dropped.
  suppressChar_ = false;
  TOvcController* controller = Controller();
  // Without a controller no key maps to a command, and only the Tab and Enter fallbacks below
  // apply.
  const uint16_t command = controller != nullptr ? controller->EntryCommands().TranslateOutsideGrid(key) : uint16_t(NoCommand);
  // The first key of a two-key command. The pair is not complete yet, so its character must not be
  // typed.
  if (command == PartialPair) {
    suppressChar_ = true;
    return;
  }
  if (key == VK_BACK) suppressChar_ = true;
  // BrokenPair (a second key that completed no pair) and NoCommand fall through to the fallbacks.
  if (command != NoCommand && command != BrokenPair && DoCommand(command, key)) {
    suppressChar_ = true;  // the character of a command key is no text
    return;
  }
  if (key == VK_TAB && WantTab) {
    TabKey();
    DoOnChange();
  } else if (key == VK_RETURN && WantEnter) {
    // NewLine checks insert mode and read-only itself, so the Enter fallback needs no check here.
    NewLine();  // read-only, it only moves on to the next paragraph
  }
}

void TOvcCustomEditor::CharTyped(char c) {
  if (suppressChar_) {
    suppressChar_ = false;
    return;
  }
  // Control characters below a space are dropped. The cast to unsigned char keeps characters above
  // 127 positive, so they reach ccChar.
  if (static_cast<unsigned char>(c) >= ' ') DoCommand(ccChar, static_cast<unsigned char>(c));
}

// ------------------------------------------------------------ caret movement

void TOvcCustomEditor::MoveRelative(int32_t lines, int32_t cols, bool extend) {
  int32_t line, col;
  GetCaret(line, col);
  // Only the display line is clamped to 1..LineCount; the column is passed on as computed.
  MoveCaretToLineCol(std::clamp(line + lines, int32_t(1), list_->LineCount()), col + cols, extend);
}

void TOvcCustomEditor::MoveLeft(bool extend) {
  if (caret_.Pos > 1) {
    MoveCaretTo(TTextPos{caret_.Para, caret_.Pos - 1}, extend);
  } else if (WrapAtLeft && caret_.Para > 1) {
    MoveCaretTo(TTextPos{caret_.Para - 1, list_->ParaLength(caret_.Para - 1) + 1}, extend);
  }
}

void TOvcCustomEditor::MoveRight(bool extend) {
  const int32_t length = list_->ParaLength(caret_.Para);
  // With length 5, position 6 is the end, and the next step goes to the following paragraph. With
  // CaretPastEnd the caret may instead go on to position MaxParaLength + 1.
  if (caret_.Pos <= length || (CaretPastEnd && caret_.Pos <= list_->MaxParaLength())) {
    MoveCaretTo(TTextPos{caret_.Para, caret_.Pos + 1}, extend);
  } else if (caret_.Para < list_->ParaCount()) {
    MoveCaretTo(TTextPos{caret_.Para + 1, 1}, extend);
  }
}

void TOvcCustomEditor::WordLeft(bool extend) {
  std::string_view text = list_->GetPara(caret_.Para)->View();
  // i is the 0-based index just before the caret, clamped to the paragraph's length when the caret
  // is past the end.
  int32_t i = std::min<int32_t>(caret_.Pos - 1, static_cast<int32_t>(text.size()));
  // From position 1, or in an empty paragraph, the caret moves to the end of the previous
  // paragraph.
  if (i <= 0) {
    if (caret_.Para > 1) MoveCaretTo(TTextPos{caret_.Para - 1, list_->ParaLength(caret_.Para - 1) + 1}, extend);
    return;
  }
  while (i > 0 && IsDelimiter(text[static_cast<size_t>(i - 1)])) --i;
  while (i > 0 && !IsDelimiter(text[static_cast<size_t>(i - 1)])) --i;
  // Skipping delimiters and then non-delimiters lands on a word start. In "ab cd" with a space
  // delimiter, position 6 goes to 4 and position 4 goes to 1.
  MoveCaretTo(TTextPos{caret_.Para, i + 1}, extend);
}

void TOvcCustomEditor::WordRight(bool extend) {
  std::string_view text = list_->GetPara(caret_.Para)->View();
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = caret_.Pos - 1;
  if (i >= length) {
    // At or past the end the caret moves to the next paragraph's start. In the last paragraph it
    // does not move.
    if (caret_.Para < list_->ParaCount()) MoveCaretTo(TTextPos{caret_.Para + 1, 1}, extend);
    return;
  }
  while (i < length && !IsDelimiter(text[static_cast<size_t>(i)])) ++i;
  while (i < length && IsDelimiter(text[static_cast<size_t>(i)])) ++i;
  // Skipping the rest of the word and then its delimiters lands on the next word's start. In "ab
  // cd" position 1 goes to 5.
  MoveCaretTo(TTextPos{caret_.Para, i + 1}, extend);
}

void TOvcCustomEditor::PageMove(int32_t pages, bool extend) {
  // A page is one row less than the visible rows, so one line stays on screen: 20 rows move 19
  // lines. The view scrolls first, and the caret then moves by the same count so it keeps its
  // screen row.
  const int32_t page = std::max(int32_t(1), visibleRows_ - 1);
  int32_t line, col;
  GetCaret(line, col);
  Scroll(0, pages * page);
  MoveCaretToLineCol(line + pages * page, col, extend);
}

void TOvcCustomEditor::TopOfPage(bool extend) {
  int32_t line, col;
  GetCaret(line, col);
  // Only a caret already on screen moves. Otherwise the view scrolls so the caret's line becomes
  // the top line.
  if (line >= topLine_ && line < topLine_ + visibleRows_) MoveCaretToLineCol(topLine_, col, extend);
  else SetTopLine(line);
}

void TOvcCustomEditor::BotOfPage(bool extend) {
  int32_t line, col;
  GetCaret(line, col);
  const int32_t bottom = std::min(topLine_ + visibleRows_ - 1, list_->LineCount());
  if (line >= topLine_ && line < topLine_ + visibleRows_) MoveCaretToLineCol(bottom, col, extend);
  else SetTopLine(line - (visibleRows_ - 1));
}

// ------------------------------------------------------------ changing the text

bool TOvcCustomEditor::DeleteSelection() {
  if (!HasSelection() || readOnly_) return false;
  // TTextPos orders by paragraph, then position, so a is the selection's start whichever end the
  // caret is at.
  TTextPos a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  uint16_t code;
  {
    // The change scope closes before DoError and MoveCaretTo, so every editor of the ring is
    // brought up to date first.
    TEditorChange change(*this);
    code = list_->DeleteRegion(a.Para, a.Pos, b.Para, b.Pos);
  }
  if (code != 0) {
    DoError(code);
    // A failed delete leaves the caret and selection as they were. Callers then treat the call as
    // having deleted nothing.
    return false;
  }
  MoveCaretTo(a, false);
  return true;
}

void TOvcCustomEditor::InsertChar(char c) {
  uint16_t code = 0;
  TTextPos at;
  {
    TEditorChange change(*this);
    bool previous = false;
    const bool grouped = HasSelection();
    if (grouped) {
      // Deleting the selection and typing over it form one undo group; the value from BeginGroup
      // is handed back to EndGroup.
      previous = list_->UndoBuffer().BeginGroup();
      DeleteSelection();
    }
    at = caret_;
    const std::string_view text(&c, 1);
    // Overwrite mode replaces the character under the caret only inside the text. At or past the
    // paragraph end it inserts.
    if (!insertMode_ && at.Pos <= list_->ParaLength(at.Para)) code = list_->ReplaceText(at.Para, at.Pos, 1, text);
    else code = list_->InsertText(at.Para, at.Pos, text);
    if (grouped) list_->UndoBuffer().EndGroup(previous);
    // The scope keeps the text from moving this editor's caret, so the caret is set here before
    // AfterChange runs.
    if (code == 0) caret_ = anchor_ = TTextPos{at.Para, at.Pos + 1};
  }
  if (code != 0) {
    DoError(code);
    return;
  }
  int32_t oldLine, oldCol;
  LineColOf(at, oldLine, oldCol);
  MoveCaretTo(TTextPos{at.Para, at.Pos + 1}, false);
  int32_t line, col;
  GetCaret(line, col);
  // When the new character wrapped the caret onto a later display line, the view scrolls back to
  // the first column.
  if (line > oldLine && leftCol_ > 0) Scroll(-leftCol_, 0);  // wrapped onto the next line
}

void TOvcCustomEditor::Backspace() {
  if (DeleteSelection()) return;
  if (caret_.Para == 1 && caret_.Pos == 1) return;
  const int32_t length = list_->ParaLength(caret_.Para);
  // Past the end (CaretPastEnd) there is no character to delete, so the caret only steps left.
  if (caret_.Pos > length + 1) {  // past the end: nothing to delete there
    MoveCaretTo(TTextPos{caret_.Para, caret_.Pos - 1}, false);
    return;
  }
  uint16_t code;
  TTextPos to;
  {
    TEditorChange change(*this);
    if (caret_.Pos > 1) {
      to = TTextPos{caret_.Para, caret_.Pos - 1};
      code = list_->DeleteText(to.Para, to.Pos, 1);
    } else {
      // At a paragraph start Backspace joins the paragraph to the previous one. With a previous
      // paragraph "abc", the caret ends at position 4 of it.
      to = TTextPos{caret_.Para - 1, list_->ParaLength(caret_.Para - 1) + 1};
      code = list_->JoinParas(to.Para, to.Pos);
    }
    if (code == 0) caret_ = anchor_ = to;
  }
  if (code != 0) DoError(code);
  else MoveCaretTo(to, false);
}

void TOvcCustomEditor::DeleteChar() {
  if (readOnly_ || DeleteSelection()) return;
  const TTextPos at = caret_;
  uint16_t code = 0;
  {
    TEditorChange change(*this);
    // At or past the end the next paragraph is joined on. In the last paragraph nothing changes,
    // and code stays 0.
    if (at.Pos <= list_->ParaLength(at.Para)) code = list_->DeleteText(at.Para, at.Pos, 1);
    else if (at.Para < list_->ParaCount()) code = list_->JoinParas(at.Para, at.Pos);
  }
  if (code != 0) DoError(code);
  MoveCaretTo(at, false);
}

void TOvcCustomEditor::DeleteToLineStart() {
  if (readOnly_) return;
  int32_t line, col, para, start;
  GetCaret(line, col);
  list_->PosOfLine(line, para, start);
  const TTextPos at = caret_;
  // From the line start itself, nothing is deleted.
  if (at.Pos <= start) return;
  {
    TEditorChange change(*this);
    // The count is clamped to the paragraph's end, so a caret past the end counts only real
    // characters. A line starting at position 41 with the caret at 45 loses 4 characters.
    list_->DeleteText(para, start, std::min(at.Pos, list_->ParaLength(para) + 1) - start);
  }
  MoveCaretTo(TTextPos{para, start}, false);
}

void TOvcCustomEditor::DeleteToLineEnd() {
  if (readOnly_) return;
  int32_t line, col, para, start;
  GetCaret(line, col);
  list_->PosOfLine(line, para, start);
  // end is the position after the display line's last character, so in a wrapped paragraph the
  // text of the following lines stays.
  const int32_t end = start + LineLength(line);
  const TTextPos at = caret_;
  if (at.Pos < end) {
    TEditorChange change(*this);
    list_->DeleteText(para, at.Pos, end - at.Pos);
  }
  MoveCaretTo(at, false);
}

void TOvcCustomEditor::DeleteLine() {
  if (readOnly_) return;
  int32_t line, col, para, start;
  GetCaret(line, col);
  list_->PosOfLine(line, para, start);
  // The deleted region runs to the next line's start, taking in the paragraph break when this line
  // ends a paragraph. On the last line it runs to that line's end.
  int32_t para2 = para, pos2 = start + LineLength(line);
  if (line < list_->LineCount()) list_->PosOfLine(line + 1, para2, pos2);
  if (para2 == para && pos2 == start) return;  // an empty last line stays
  uint16_t code;
  {
    TEditorChange change(*this);
    bool previous = list_->UndoBuffer().BeginGroup();
    code = list_->DeleteRegion(para, start, para2, pos2);
    list_->UndoBuffer().EndGroup(previous);
    caret_ = anchor_ = TTextPos{para, start};
  }
  if (code != 0) DoError(code);
  MoveCaretTo(TTextPos{para, start}, false);
}

void TOvcCustomEditor::DeleteWord() {
  if (readOnly_ || DeleteSelection()) return;
  std::string_view text = list_->GetPara(caret_.Para)->View();
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = caret_.Pos - 1;
  if (i >= length) {
    DeleteChar();  // at the end: the next paragraph comes up
    return;
  }
  while (i < length && !IsDelimiter(text[static_cast<size_t>(i)])) ++i;
  while (i < length && IsBlank(text[static_cast<size_t>(i)])) ++i;
  // When the caret is on a delimiter that is not a blank, neither loop advances, so exactly that
  // one character goes.
  if (i == caret_.Pos - 1) ++i;  // on a delimiter: that one character
  const TTextPos at = caret_;
  {
    TEditorChange change(*this);
    list_->DeleteText(at.Para, at.Pos, i - (at.Pos - 1));
  }
  MoveCaretTo(at, false);
}

void TOvcCustomEditor::NewLine() {
  // In overwrite mode or read-only, Enter only moves the caret on and does not split.
  const bool inserting = insertMode_ && !readOnly_;
  if (!readOnly_) DeleteSelection();
  int32_t indent = 0, indentChars = 0;
  if (inserting) {
    if (AutoIndent) {
      int32_t line, col, para, start;
      GetCaret(line, col);
      list_->PosOfLine(line, para, start);
      std::string_view text = list_->GetLine(line);
      size_t blanks = 0;
      // Only blanks before the caret count, so splitting inside the leading blanks indents by that
      // part alone.
      const size_t limit = static_cast<size_t>(std::max(0, caret_.Pos - start));
      while (blanks < std::min(limit, text.size()) && IsBlank(text[blanks])) ++blanks;
      indent = list_->ColumnOfPos(text, static_cast<int32_t>(blanks) + 1) - 1;
    }
    // In tab mode 0 the indent is built of tabs of TabSize; in the other modes a 0 here means
    // blanks only.
    const uint8_t indentTab = TabMode == 0 ? list_->TabSize() : 0;
    // The characters the new paragraph starts with. An indent of 10 with tab size 8 is one tab and
    // two blanks, so the caret goes to position 4.
    indentChars = indentTab > 0 ? indent / indentTab + indent % indentTab : indent;
    // Limits are checked before the split, so a refusal leaves the text unchanged and goes to the
    // error dispatch.
    uint16_t code = list_->CheckLimits(0, 1, indent + 2);
    if (code == 0) {
      TEditorChange change(*this);
      code = list_->SplitPara(caret_.Para, caret_.Pos, true, indent, indentTab);
      if (code == 0) caret_ = anchor_ = TTextPos{caret_.Para + 1, indentChars + 1};
    }
    if (code != 0) {
      DoError(code);
      return;
    }
    MoveCaretTo(caret_, false);
  } else if (caret_.Para >= list_->ParaCount()) {
    const int32_t last = list_->LineCount();
    MoveCaretToLineCol(last, list_->ColumnOfPos(list_->GetLine(last), LineLength(last) + 1), false);
  } else {
    MoveCaretTo(TTextPos{caret_.Para + 1, 1}, false);
  }
  UpdateScrollBars();
  Invalidate();
  if (!readOnly_) DoOnChange();
}

int32_t TOvcCustomEditor::SmartTabColumn() {
  int32_t line, col;
  GetCaret(line, col);
  auto nextWordColumn = [&](int32_t other) -> int32_t {
    std::string expanded = ExpandedLine(other);
    // Columns are 1-based, so the scan starts at the caret's column in the tab-expanded neighbour
    // line.
    size_t i = static_cast<size_t>(col - 1);
    if (i >= expanded.size()) return 0;
    while (i < expanded.size() && expanded[i] != ' ') ++i;
    while (i < expanded.size() && expanded[i] == ' ') ++i;
    // Reaching the end of the line finds no word, and 0 is returned. Above a line "int   x" with
    // the caret in column 1, the answer is 7.
    return i < expanded.size() ? static_cast<int32_t>(i) + 1 : 0;
  };
  int32_t target = line > 1 ? nextWordColumn(line - 1) : 0;
  // The line below is tried when the line above gives no column right of the caret, including when
  // it gives 0.
  if (target <= col && line < list_->LineCount()) target = nextWordColumn(line + 1);
  // 0 tells TabKey to use the next tab stop instead.
  return target > col ? target : 0;
}

void TOvcCustomEditor::TabKey() {
  if (readOnly_) return;
  DeleteSelection();
  if (TabMode == 0) {
    InsertChar('\t');
    return;
  }
  int32_t line, col;
  GetCaret(line, col);
  const int32_t size = std::max<int32_t>(1, list_->TabSize());
  int32_t target = TabMode == 2 ? SmartTabColumn() : 0;
  // The next tab stop after the caret's column. With size 8, columns 1 to 8 go to 9 and column 9
  // goes to 17.
  if (target == 0) target = ((col - 1) / size + 1) * size + 1;
  const std::string blanks(static_cast<size_t>(target - col), ' ');
  const TTextPos at = caret_;
  uint16_t code;
  {
    TEditorChange change(*this);
    // In overwrite mode it replaces at most as many existing characters as blanks are written. At
    // or past the paragraph end nothing is overwritten and the blanks are inserted.
    const int32_t over = insertMode_ ? 0 : std::max(0, std::min<int32_t>(static_cast<int32_t>(blanks.size()), list_->ParaLength(at.Para) - at.Pos + 1));
    code = over > 0 ? list_->ReplaceText(at.Para, at.Pos, over, blanks) : list_->InsertText(at.Para, at.Pos, blanks);
  }
  if (code != 0) DoError(code);
  else MoveCaretTo(TTextPos{at.Para, at.Pos + static_cast<int32_t>(blanks.size())}, false);
}

void TOvcCustomEditor::InsertTextAtCaret(std::string_view text) {
  int32_t para = caret_.Para, pos = caret_.Pos;
  uint16_t code = 0;
  {
    TEditorChange change(*this);
    size_t at = 0;
    // Long text goes in by chunks, each one taking the line break that follows it.
    while (at < text.size() && code == 0) {
      // If the character at position 61440 is a CR, it joins the first piece, so a line break is
      // not split between pieces.
      size_t end = std::min(text.size(), at + kPasteChunk);
      while (end < text.size() && end - at < kPasteChunkMax && (text[end] == '\r' || text[end] == '\n')) ++end;
      // The loop stops at the first failing piece; pieces inserted before it stay in the text.
      code = list_->InsertBlock(para, pos, text.substr(at, end - at));
      at = end;
    }
    // The caret goes where InsertBlock left para and pos, even after a failure.
    caret_ = anchor_ = TTextPos{para, pos};
  }
  if (code != 0) DoError(code);
  MoveCaretTo(TTextPos{para, pos}, false);
  UpdateScrollBars();
}

// ------------------------------------------------------------ clipboard

void TOvcCustomEditor::CopyToClipboard() {
  if (!HasSelection()) return;
  // A failed clipboard write is reported as the out-of-memory code.
  if (!SetClipboardText(SelectedText())) DoError(kEditorOutOfMemory);
}

void TOvcCustomEditor::CutToClipboard() {
  if (!HasSelection() || readOnly_) return;
  CopyToClipboard();
  DeleteSelection();
  UpdateScrollBars();
}

void TOvcCustomEditor::PasteFromClipboard() {
  if (readOnly_ || !IsClipboardFormatAvailable(CF_TEXT)) return;
  const std::string text = GetClipboardText();
  // Deleting the selection and inserting the pasted text form one undo group.
  bool previous = list_->UndoBuffer().BeginGroup();
  DeleteSelection();
  InsertTextAtCaret(text);
  list_->UndoBuffer().EndGroup(previous);
  Invalidate();
}

// ------------------------------------------------------------ mouse

int32_t TOvcCustomEditor::LineAtY(int y) {
  return std::clamp(topLine_ + (y < 0 ? -1 : y / lineHeight_), int32_t(1), list_->LineCount());
}

// The column nearest to x (rounded to the closer character boundary).
int32_t TOvcCustomEditor::ColumnAtX(int x) const {
  // Half a character width is added so the click rounds to the nearer boundary. With margin 15 and
  // width 8, x 18 gives column leftCol_ + 1 and x 20 gives leftCol_ + 2.
  return leftCol_ + std::max(0, (x - leftMargin_ + charWidth_ / 2) / charWidth_) + 1;
}

void TOvcCustomEditor::MouseDown(int x, int y, bool shift) {
  if (CanFocus() && !Focused()) SetFocus();
  // The mouse is captured only when there is text, so an empty editor does not track drags.
  if (list_->TextSize() > 0 || list_->ParaCount() > 1) SetCapture(Handle());
  mouseSelecting_ = true;
  marginSelecting_ = x < leftMargin_;
  const int32_t line = LineAtY(y);
  if (marginSelecting_) {
    // Whole lines: from this line (or from the selection's far end with Shift).
    int32_t para, start;
    list_->PosOfLine(line, para, start);
    // A margin click selects the whole display line, from its start to the next line's start. With
    // Shift the anchor stays, so the selection grows to this line.
    if (!shift) anchor_ = TTextPos{para, start};
    int32_t nextPara = para, nextStart = start + LineLength(line);
    if (line < list_->LineCount()) list_->PosOfLine(line + 1, nextPara, nextStart);
    MoveCaretTo(TTextPos{nextPara, nextStart}, true);
    return;
  }
  MoveCaretToLineCol(line, ColumnAtX(x), shift);
}

void TOvcCustomEditor::MouseTrack(int x, int y) {
  mouseX_ = x;
  mouseY_ = y;
  // Outside the rows the caret is not moved here; the timer moves it a line at a time instead.
  if (y < 0 || y >= visibleRows_ * lineHeight_) {
    const int distance = y < 0 ? -y : y - visibleRows_ * lineHeight_;
    SetTimer(Handle(), kAutoScrollTimer, static_cast<UINT>(std::max(kMinScrollDelay, 3 * kScrollArrowHeight - distance)));
    return;
  }
  KillTimer(Handle(), kAutoScrollTimer);
  const int32_t line = LineAtY(y);
  if (marginSelecting_) {
    int32_t para, start;
    list_->PosOfLine(line, para, start);
    // A margin drag moves the caret to whole line starts.
    MoveCaretTo(TTextPos{para, start}, true);
    return;
  }
  MoveCaretToLineCol(line, ColumnAtX(x), true);
}

void TOvcCustomEditor::AutoScrollTick() {
  if (!mouseSelecting_) {
    KillTimer(Handle(), kAutoScrollTimer);
    return;
  }
  int32_t line, col;
  GetCaret(line, col);
  // Each tick moves the caret to the line just above the top or just below the bottom, extending
  // the selection, until the pointer returns or the button is released.
  if (mouseY_ < 0) MoveCaretToLineCol(std::max(int32_t(1), topLine_ - 1), col, true);
  else MoveCaretToLineCol(topLine_ + visibleRows_, col, true);
}

void TOvcCustomEditor::MouseDouble(int x, int y, bool shift) {
  const int32_t line = LineAtY(y);
  int32_t para, start;
  list_->PosOfLine(line, para, start);
  std::string_view text = list_->GetPara(para)->View();
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t from, to;
  if (x < leftMargin_) {  // the whole paragraph
    from = 1;
    to = length + 1;
  } else {
    // No rounding here, unlike ColumnAtX, so the word under the pointer is chosen.
    const int32_t col = leftCol_ + std::max(0, (x - leftMargin_) / charWidth_) + 1;
    // i is the 0-based index in the paragraph of the character at that column, on the clicked
    // display line.
    int32_t i = start - 1 + list_->PosOfColumn(list_->GetLine(line), col) - 1;
    i = std::min(i, length);
    int32_t a = i, b = i;
    while (a > 0 && !IsDelimiter(text[static_cast<size_t>(a - 1)])) --a;
    while (b < length && !IsDelimiter(text[static_cast<size_t>(b)])) ++b;
    while (b < length && IsBlank(text[static_cast<size_t>(b)])) ++b;
    if (a == b && b < length) ++b;  // a click on a delimiter selects that character
    from = a + 1;
    to = b + 1;
  }
  if (!shift) {
    anchor_ = TTextPos{para, from};
    MoveCaretTo(TTextPos{para, to}, true);
    return;
  }
  // Extend the existing selection to take in the word or paragraph.
  TTextPos lo = std::min(anchor_, caret_), hi = std::max(anchor_, caret_);
  lo = std::min(lo, TTextPos{para, from});
  hi = std::max(hi, TTextPos{para, to});
  anchor_ = lo;
  MoveCaretTo(hi, true);
}

// ------------------------------------------------------------ messages

LRESULT TOvcCustomEditor::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_PAINT: {
      auto* ps = reinterpret_cast<TPaintStruct*>(wParam);
      // The paint rectangle comes from the TPaintStruct passed in wParam; with none it is empty.
      paintRect_ = ps != nullptr ? ps->rcPaint : TRect{};
      return TOvcBase::WndProc(msg, wParam, lParam);
    }
    // Answers 1 without erasing the background.
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
      KeyDown(static_cast<uint16_t>(wParam));
      return 0;
    case WM_SYSKEYDOWN:
      // Alt with other keys reaches the command tables. Alt itself and Alt+Tab go to the default
      // handling.
      if (wParam != static_cast<WPARAM>(VK_TAB) && wParam != static_cast<WPARAM>(VK_MENU)) {
        KeyDown(static_cast<uint16_t>(wParam));
        return 0;
      }
      break;
    case WM_CHAR:
      CharTyped(static_cast<char>(wParam));
      return 0;
    case WM_SIZE:
      Measure();
      break;
    case WM_VSCROLL:
      // The thumb position is read as a signed 16-bit value.
      VScroll(LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)));
      return 0;
    case WM_HSCROLL:
      HScroll(LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)));
      return 0;
    case WM_SETFOCUS:
      // The insert mode is taken from the controller on focus and handed back on focus loss, so it
      // carries from control to control.
      if (Controller() != nullptr) SetInsertMode(Controller()->InsertMode);
      caret2_->SetLinked(true);
      caret2_->SetVisible(true);
      PlaceCaret();
      if (hideSelection_ && HasSelection()) Invalidate();
      break;
    case WM_KILLFOCUS:
      caret2_->SetVisible(false);
      caret2_->SetLinked(false);
      if (Controller() != nullptr) Controller()->InsertMode = insertMode_;
      if (hideSelection_ && HasSelection()) Invalidate();
      if (GetCapture() == Handle()) ReleaseCapture();
      break;
    case WM_LBUTTONDOWN:
      MouseDown(x, y, (wParam & MK_SHIFT) != 0);
      break;
    case WM_MOUSEMOVE:
      SetCursor(x < leftMargin_ ? crArrow : crIBeam);
      if (mouseSelecting_ && (wParam & MK_LBUTTON)) MouseTrack(x, y);
      break;
    case WM_LBUTTONUP:
      mouseSelecting_ = false;
      KillTimer(Handle(), kAutoScrollTimer);
      if (GetCapture() == Handle()) ReleaseCapture();
      break;
    case WM_LBUTTONDBLCLK:
      MouseDouble(x, y, (wParam & MK_SHIFT) != 0);
      break;
    case WM_TIMER:
      if (wParam == kAutoScrollTimer) AutoScrollTick();
      return 0;
    case OM_SHOWSTATUS:
      // The notice carries the column in wParam and the line in lParam; the handler gets them as
      // line, then column.
      if (OnShowStatus) OnShowStatus(this, static_cast<int32_t>(lParam), static_cast<int32_t>(wParam));
      return 0;
    default:
      break;
  }
  return TOvcBase::WndProc(msg, wParam, lParam);
}

}  // namespace widgets
