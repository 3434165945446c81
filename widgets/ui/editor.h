// The multi-line editor control: the paragraph list shown in a fixed-pitch font with a
// caret, a selection, ten position markers drawn in the left margin, optional word wrap,
// undo and redo, the clipboard and search and replace. Keys reach it as commands of the
// form controller's command tables. Several editors may show one text: they form a ring
// and share one paragraph list.
//
// Positions: display lines and columns are 1-based (a column counts tab expansion);
// (paragraph, position) pairs are 1-based too, position length + 1 being the end.
// editor.cpp holds the state, measuring, scrolling, the caret and painting;
// editor_commands.cpp the commands, keys, mouse and clipboard; editor_search.cpp search
// and replace.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "controls/ui/caret.h"
#include "controls/ui/colors.h"
#include "controls/ui/controller.h"
#include "platform/ui/bitmap.h"
#include "widgets/paralist.h"
#include "widgets/text_search.h"
#include "widgets/ui/fixed_font.h"

namespace widgets {

// The caret-moved notice the editor and the viewer post themselves (wParam column,
// lParam line).
inline constexpr platform::UINT OM_SHOWSTATUS = 32514;
// The command of a typed character.
inline constexpr uint16_t ccChar = 249;

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Search option flags.
enum : uint8_t {
  soBackward = 2,
  soMatchCase = 4,
  soGlobal = 8,
  soReplace = 16,
  soReplaceAll = 32,
  soWholeWord = 64,
  soSelText = 128,
};

// What a search did. Never a bare number that could be a count or an error code:
// srFound when a match is selected (after a single replace too), srReplaced when
// replacements were made and nothing is selected, srFailed when a replacement failed
// (after the error dispatch); Replacements counts what was replaced in every case.
struct TSearchResult {
  enum TKind { srNotFound, srFound, srReplaced, srFailed } Kind = srNotFound;
  int32_t Replacements = 0;
  uint16_t ErrorCode = 0;  // with srFailed: the editor result code
};

struct TTextPos {
  int32_t Para = 1;
  int32_t Pos = 1;
  friend bool operator==(const TTextPos&, const TTextPos&) = default;
  friend auto operator<=>(const TTextPos&, const TTextPos&) = default;
};

class TOvcCustomEditor;
using TEditorErrorEvent = std::function<void(platform::TObject* Sender, uint16_t& ErrorCode)>;
// Owner drawing of one row: answers true when it drew the row.
using TDrawLineEvent = std::function<bool(platform::TObject* Sender, platform::TCanvas& Canvas,
                                          const platform::TRect& Rect, std::string_view Text,
                                          int32_t VisibleColumns, int32_t LeftColumn)>;
using TCaretMovedEvent = std::function<void(platform::TObject* Sender, int32_t Line, int32_t Col)>;
using TTopLineChangedEvent = std::function<void(platform::TObject* Sender, int32_t Line)>;
using TUserCommandEvent = std::function<void(platform::TObject* Sender, uint16_t Command)>;

class TOvcCustomEditor : public controls::TOvcBase, public TParaListView {
 public:
  explicit TOvcCustomEditor(platform::TComponent* owner);
  ~TOvcCustomEditor() override;

  // ---- settings
  bool AutoIndent = false;
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v);
  controls::TOvcColors& HighlightColors() { return highlightColors_; }
  TOvcFixedFont& FixedFont() { return fixedFont_; }
  bool InsertMode() const { return insertMode_; }
  void SetInsertMode(bool v);
  int LeftMargin() const { return leftMargin_; }
  void SetLeftMargin(int v);
  int RightMargin() const { return rightMargin_; }
  void SetRightMargin(int v);
  int32_t MaxParagraphLength() const { return list_->MaxParaLength(); }
  // Values outside 1..32767 are ignored.
  void SetMaxParagraphLength(int32_t n);
  int32_t MaxParagraphs() const { return list_->MaxParagraphs(); }
  void SetMaxParagraphs(int32_t n);
  int32_t MaxTextSize() const { return list_->MaxTextSize(); }
  // Negative values are ignored.
  void SetMaxTextSize(int32_t n);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle s);
  bool ShowScrollBarsAlways() const { return showBarsAlways_; }
  void SetShowScrollBarsAlways(bool v);
  bool ShowMarkers() const { return showMarkers_; }
  void SetShowMarkers(bool v);
  bool CaretPastEnd = false;
  uint8_t TabSize() const { return list_->TabSize(); }
  void SetTabSize(uint8_t n);
  uint8_t TabMode = 0;  // 0 tab character, 1 blanks to the next stop, 2 smart tab
  bool TrimOnLoad = true;
  size_t UndoBufferSize() const { return undoBufferSize_; }
  // A new buffer of that size; what could be undone so far is dropped.
  void SetUndoBufferSize(size_t n);
  bool WantEnter = true;
  bool WantTab = false;
  std::string WordDelimiters;
  bool WordWrap() const { return list_->WordWrap(); }
  void SetWordWrap(bool v);
  bool WrapAtLeft = true;
  int32_t WrapColumn() const { return wrapColumn_; }
  // Values below 1 are ignored.
  void SetWrapColumn(int32_t n);
  bool WrapToWindow() const { return wrapToWindow_; }
  void SetWrapToWindow(bool v);

  // ---- events
  platform::TNotifyEvent OnChange;
  TEditorErrorEvent OnError;
  TDrawLineEvent OnDrawLine;
  TCaretMovedEvent OnShowStatus;
  TTopLineChangedEvent OnTopLineChanged;
  TUserCommandEvent OnUserCommand;

  // ---- text
  // Text and length of paragraph n; EInvalidLineOrPara outside 1..ParaCount.
  std::string_view GetPara(int32_t n);
  // Display line and column of a paragraph position; EInvalidLineOrPara for a bad paragraph.
  void ParaToLine(int32_t para, int32_t pos, int32_t& line, int32_t& col);
  // The characters of a display line; EInvalidLineOrPara outside 1..LineCount.
  std::string LineText(int32_t line);
  int32_t LineCount() const { return list_->LineCount(); }
  int32_t ParaCount() const { return list_->ParaCount(); }
  int64_t TextSize() const { return list_->TextSize(); }
  // The whole text, paragraphs joined with CR LF.
  std::string GetText();
  // Replaces the text with `text` (cut at line feeds; see AddText).
  void SetText(std::string_view text);
  // Appends paragraphs before the last one; answers the first limit error (0: none).
  uint16_t AddText(std::string_view text);
  bool Modified() const { return list_->Modified(); }
  void SetModified(bool v);

  // ---- caret, selection and view
  void GetCaret(int32_t& line, int32_t& col);
  // EInvalidLineOrPara unless line is in 1..LineCount and col >= 1.
  void SetCaret(int32_t line, int32_t col);
  TTextPos CaretPos() const { return caret_; }
  bool GetSelection(int32_t& line1, int32_t& col1, int32_t& line2, int32_t& col2);
  void SetSelection(int32_t line1, int32_t col1, int32_t line2, int32_t col2, bool caretAtEnd);
  bool HasSelection() const { return anchor_ != caret_; }
  std::string SelectedText();
  void ReplaceSelection(std::string_view text);
  int32_t TopLine() const { return topLine_; }
  void SetTopLine(int32_t line);
  int32_t LeftColumn() const { return leftCol_; }
  int32_t VisibleRows() const { return visibleRows_; }
  int32_t VisibleColumns() const { return visibleCols_; }
  int CharWidth() const { return charWidth_; }
  int LineHeight() const { return lineHeight_; }
  // Scrolls by columns and lines (all scrolling goes through here).
  virtual void Scroll(int32_t cols, int32_t lines);

  // ---- markers
  void SetMarker(int n);
  // EInvalidLineOrCol unless line is in 1..LineCount and col >= 1.
  void SetMarkerAt(int n, int32_t line, int32_t col);
  void GotoMarker(int n);
  TMarker Marker(int n) const { return list_->GetMarker(n); }

  // ---- undo, clipboard, search
  bool CanUndo() const;
  bool CanRedo() const;
  void Undo();
  void Redo();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // Searches for `text` (at most 255 characters) as the options say; a replace needs a
  // replacement, without one it does nothing.
  TSearchResult Search(std::string_view text, std::optional<std::string_view> replacement, uint8_t options);

  // ---- shared text
  // Shows the other editor's text; both join one ring.
  void AttachTo(TOvcCustomEditor* other);
  // Leaves the ring with a new text of one empty paragraph and the same limits.
  void Clear();
  TParaList& Paragraphs() { return *list_; }

  // Runs one command (a code of the command tables, ccChar with the character as key).
  // Answers whether it was handled.
  virtual bool DoCommand(uint16_t command, uint16_t key);

  // TParaListView.
  void AdjustPositions(const std::function<void(int32_t&, int32_t&)>& move) override;
  void TextRewrapped() override;

  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;
  void Loaded() override;

 protected:
  void Paint() override;
  void CreateWnd() override;
  platform::LRESULT DialogCode(platform::WPARAM key) const override;
  // The error dispatch: OnError, else EEditorError with the code's message.
  void DoError(uint16_t code);
  void DoOnChange();

 private:
  friend class TEditorChange;
  // ---- editor.cpp
  void MakeList(bool wordWrap);
  void FontChanged();
  void Measure();
  void UpdateScrollBars();
  int32_t MaxTopLine() const;
  int32_t VertDivisor() const;
  void PlaceCaret();
  void ScrollToCaret();
  TTextPos PosOfLineCol(int32_t line, int32_t col);
  void LineColOf(const TTextPos& p, int32_t& line, int32_t& col);
  void MoveCaretTo(const TTextPos& p, bool extend, bool atLineEnd = false);
  void MoveCaretToLineCol(int32_t line, int32_t col, bool extend);
  void InvalidateLines(int32_t first, int32_t last);
  void AfterChange();
  void RingAfterChange();
  void FollowRing();
  void RememberTop();
  void PaintRow(platform::TCanvas& c, int row, int32_t line, const std::string& expanded,
                int32_t selFrom, int32_t selTo);
  int32_t ColumnAtX(int x) const;
  void PaintMarkers(platform::TCanvas& c);
  std::string ExpandedLine(int32_t line);
  int32_t LineLength(int32_t line);
  bool SelectionShown() const;
  void VScroll(int code, int pos);
  void HScroll(int code, int pos);

  // ---- editor_commands.cpp
  void KeyDown(uint16_t key);
  void CharTyped(char c);
  void InsertChar(char c);
  void NewLine();
  void TabKey();
  int32_t SmartTabColumn();
  bool DeleteSelection();
  void Backspace();
  void DeleteChar();
  void DeleteLine();
  void DeleteToLineStart();
  void DeleteToLineEnd();
  void DeleteWord();
  void MoveRelative(int32_t lines, int32_t cols, bool extend);
  void MoveLeft(bool extend);
  void MoveRight(bool extend);
  void WordLeft(bool extend);
  void WordRight(bool extend);
  void PageMove(int32_t pages, bool extend);
  void TopOfPage(bool extend);
  void BotOfPage(bool extend);
  bool IsDelimiter(char c) const;
  void MouseDown(int x, int y, bool shift);
  void MouseTrack(int x, int y);
  void MouseDouble(int x, int y, bool shift);
  void AutoScrollTick();
  int32_t LineAtY(int y);
  void InsertTextAtCaret(std::string_view text);

  // ---- editor_search.cpp
  bool FindMatch(const TSearchPattern& pattern, const TTextPos& from, const TTextPos& to, bool backward,
                 TTextPos& found);

  std::shared_ptr<TParaList> list_;
  TOvcFixedFont fixedFont_;
  controls::TOvcColors highlightColors_;
  std::unique_ptr<controls::TOvcCaretPair> caret2_;
  std::unique_ptr<platform::TBitmap> markers_;

  bool hideSelection_ = true;
  bool insertMode_ = true;
  int leftMargin_ = 15;
  int rightMargin_ = 5;
  bool readOnly_ = false;
  TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
  bool showBarsAlways_ = false;
  bool showMarkers_ = true;
  size_t undoBufferSize_ = 8192;
  int32_t wrapColumn_ = 80;
  bool wrapToWindow_ = false;

  // Caret as a text position; at the end of a wrapped line it shows on that line, not at
  // the start of the next (`caretAtLineEnd_`). The anchor is the selection's other end.
  TTextPos caret_;
  bool caretAtLineEnd_ = false;
  TTextPos anchor_;
  int32_t topLine_ = 1;
  TTextPos topPos_;
  int32_t leftCol_ = 0;
  int32_t visibleCols_ = 1;
  int32_t visibleRows_ = 1;
  int charWidth_ = 8;
  int lineHeight_ = 16;
  bool changing_ = false;
  bool paintSuspended_ = false;
  bool barsPending_ = false;
  bool suppressChar_ = false;
  bool mouseSelecting_ = false;
  int mouseX_ = 0, mouseY_ = 0;
  bool marginSelecting_ = false;
  platform::TRect paintRect_;
};

class TOvcEditor : public TOvcCustomEditor {
 public:
  using TOvcCustomEditor::TOvcCustomEditor;
};

// Registers "TOvcEditor" (and the controller) for form layouts.
void RegisterEditorClasses();

}  // namespace widgets
