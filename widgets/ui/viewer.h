// The text file viewer: a read-only window over lines of text in a fixed-pitch font,
// with tabs expanded, a caret, a selection by keys and mouse, copying, ten bookmarks in
// a left margin and a scroll bar that stays usable for very long files. Keys reach it as
// commands of the form controller's command tables.
//
// TOvcBaseViewer works over an abstract source of lines; TOvcCustomTextFileViewer reads
// a file into a line list. Lines and display columns are 0-based here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "controls/ui/caret.h"
#include "controls/ui/colors.h"
#include "controls/ui/controller.h"
#include "platform/base/exception.h"
#include "platform/ui/bitmap.h"
#include "widgets/ui/editor.h"
#include "widgets/ui/fixed_font.h"
#include "widgets/vwr_stringlist.h"

namespace widgets {

// A file could not be opened or read ("I/O error " and the system's code).
class EInOutError : public platform::Exception {
 public:
  explicit EInOutError(uint32_t code);
  uint32_t ErrorCode;
};
// The clipboard could not take the copy.
class EOutOfMemory : public platform::Exception {
 public:
  EOutOfMemory();
};

inline constexpr size_t kViewerCopyMax = 65520;

struct TViewerPos {
  int32_t Line = 0;
  int32_t Col = 0;  // display column
  friend bool operator==(const TViewerPos&, const TViewerPos&) = default;
  friend auto operator<=>(const TViewerPos&, const TViewerPos&) = default;
};

class TOvcBaseViewer : public controls::TOvcBase {
 public:
  explicit TOvcBaseViewer(platform::TComponent* owner);
  ~TOvcBaseViewer() override;

  // The line source.
  virtual int32_t LineCount() = 0;
  virtual std::string_view Line(int32_t n) = 0;

  bool ExpandTabs() const { return expandTabs_; }
  void SetExpandTabs(bool v);
  TOvcFixedFont& FixedFont() { return fixedFont_; }
  controls::TOvcColors& HighlightColors() { return highlightColors_; }
  platform::TColor MarginColor() const { return marginColor_; }
  void SetMarginColor(platform::TColor c);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle s);
  bool ShowBookmarks() const { return showBookmarks_; }
  void SetShowBookmarks(bool v);
  bool ShowCaret() const { return showCaret_; }
  void SetShowCaret(bool v);
  uint8_t TabSize() const { return tabSize_; }
  void SetTabSize(uint8_t n);
  // A font for the viewer: its face when that is fixed pitch, and its size and colour.
  void SetFont(const platform::TFont& f) override;

  TCaretMovedEvent OnShowStatus;  // (line, column)
  TTopLineChangedEvent OnTopLineChanged;
  TUserCommandEvent OnUserCommand;

  int32_t TopLine() const { return topLine_; }
  void SetTopLine(int32_t line);
  int32_t LeftCol() const { return leftCol_; }
  TViewerPos Caret() const { return caret_; }
  void SetCaret(int32_t line, int32_t col);
  // The text of the caret's line.
  std::string CaretLineText();
  bool HasSelection() const { return anchor_ != caret_; }
  std::string SelectedText();
  void SetSelection(TViewerPos from, TViewerPos to);
  int32_t VisibleRows() const { return visibleRows_; }
  int32_t VertDivisor() const { return divisor_; }

  // Copies the selection: ERegionTooLarge above 65520 bytes, EOutOfMemory when the
  // clipboard refuses it.
  void CopyToClipboard();
  void SetBookmark(int n);
  void GotoBookmark(int n);
  TViewerPos Bookmark(int n) const { return bookmarks_.at(static_cast<size_t>(n)); }

  // Runs one command; answers whether it was handled.
  virtual bool DoCommand(uint16_t command, uint16_t key);
  // The display column of character `offset` of a line, and back.
  int32_t ColumnOf(std::string_view line, int32_t offset) const;
  int32_t OffsetOf(std::string_view line, int32_t column) const;

  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;

 protected:
  void Paint() override;
  void CreateWnd() override;
  platform::LRESULT DialogCode(platform::WPARAM) const override {
    return platform::DLGC_WANTARROWS | platform::DLGC_WANTCHARS;
  }
  // The line count changed (a file was opened or closed): view and bars start again.
  void ResetView();

 private:
  void Measure();
  void UpdateScrollBars();
  int32_t MaxTopLine();
  void Scroll(int32_t cols, int32_t lines);
  void MoveCaret(TViewerPos p, bool extend);
  void ScrollToCaret();
  void PlaceCaret();
  int32_t LineWidth(int32_t line);
  std::string Expanded(std::string_view line) const;
  void MoveWord(bool right, bool extend);
  bool ScrollCommand(uint16_t command);
  void VScroll(int code, int pos);
  void HScroll(int code, int pos);
  void MouseDown(int x, int y, bool shift);
  void MouseDouble(int x, int y);
  TViewerPos PosAt(int x, int y);
  int MarginWidth() const;

  TOvcFixedFont fixedFont_;
  controls::TOvcColors highlightColors_;
  std::unique_ptr<controls::TOvcCaretPair> caret2_;
  std::unique_ptr<platform::TBitmap> markers_;
  bool expandTabs_ = true;
  platform::TColor marginColor_ = platform::clBtnFace;
  TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
  bool showBookmarks_ = true;
  bool showCaret_ = true;
  uint8_t tabSize_ = 8;

  int32_t topLine_ = 0;
  int32_t leftCol_ = 0;
  TViewerPos caret_;
  TViewerPos anchor_;
  std::array<TViewerPos, 10> bookmarks_;
  int32_t visibleRows_ = 1;
  int32_t visibleCols_ = 1;
  int charWidth_ = 8;
  int lineHeight_ = 16;
  int32_t divisor_ = 1;
  bool mouseDown_ = false;
  bool marginDown_ = false;
};

class TOvcCustomTextFileViewer : public TOvcBaseViewer {
 public:
  explicit TOvcCustomTextFileViewer(platform::TComponent* owner);

  const std::string& FileName() const { return fileName_; }
  // Closes the open file, keeps the name and reopens when a file was open.
  void SetFileName(const std::string& name);
  bool IsOpen() const { return isOpen_; }
  // True reads the whole file (EInOutError on failure, the viewer stays closed).
  void SetIsOpen(bool open);
  int64_t FileSize() const { return fileSize_; }

  int32_t LineCount() override { return lines_.Count(); }
  std::string_view Line(int32_t n) override { return lines_.Line(n); }

  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;

 private:
  std::string fileName_;
  bool isOpen_ = false;
  int64_t fileSize_ = 0;
  TVwrStringList lines_;
};

class TOvcTextFileViewer : public TOvcCustomTextFileViewer {
 public:
  using TOvcCustomTextFileViewer::TOvcCustomTextFileViewer;
};

// Registers "TOvcTextFileViewer" (and the controller) for form layouts.
void RegisterViewerClasses();

}  // namespace widgets
