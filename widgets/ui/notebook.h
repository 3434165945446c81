// The tabbed notebook: pages that hold controls, one shown at a time, and a tab for each
// page in one or more rows along the top or down the right side. A tab click, a
// caption's accelerator or the controller's movement commands select a page; the
// application can bring a page forward by its caption (ActivePageName).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/ui/controller.h"
#include "platform/ui/canvas.h"

namespace widgets {

enum class TNotebookStyle { bsAutoDetect, bsWin31, bsNew };
enum class TTabOrientation { toTop, toRight };

class TOvcNotebook;

class TOvcNotebookPage : public platform::TCustomControl {
 public:
  explicit TOvcNotebookPage(platform::TComponent* owner);
  bool PageEnabled() const { return pageEnabled_; }
  void SetPageEnabled(bool v);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  platform::TColor TabTextColor() const { return tabTextColor_; }
  void SetTabTextColor(platform::TColor c);
  int Row() const { return row_; }
  const platform::TRect& TabRect() const { return tabRect_; }
  int HelpContext = 0;
  void SetCaption(const std::string& text) override;

 protected:
  void Paint() override;

 private:
  friend class TOvcNotebook;
  TOvcNotebook* Notebook() const;
  bool pageEnabled_ = true;
  bool tabVisible_ = true;
  platform::TColor tabTextColor_ = platform::clBtnText;
  int row_ = 0;
  platform::TRect tabRect_;
};

// The notebook's Pages: captions with their pages.
class TPageAccess {
 public:
  explicit TPageAccess(TOvcNotebook& owner) : owner_(owner) {}
  int Count() const;
  std::string Strings(int i) const;
  // Sets a page's caption and repaints its tab.
  void SetString(int i, const std::string& caption);
  TOvcNotebookPage* Objects(int i) const;
  int Add(const std::string& caption);
  void Insert(int i, const std::string& caption);
  void Delete(int i);
  void Exchange(int i, int j);
  void Clear();
  int IndexOf(const std::string& caption) const;
  // Keeps the pages whose caption (without case) is in the list, in the list's order,
  // makes the others, frees the rest; then selects the first selectable page.
  void Assign(const std::vector<std::string>& captions);

 private:
  TOvcNotebook& owner_;
};

using TDrawTabEvent = std::function<bool(platform::TObject* Sender, int Index, const std::string& Title,
                                         const platform::TRect& R, bool Enabled, bool Active)>;
using TTabIndexEvent = std::function<void(platform::TObject* Sender, int Index)>;
using TPageChangeEvent = std::function<void(platform::TObject* Sender, int Index, bool& AllowChange)>;
using TNotebookUserCommandEvent = std::function<void(platform::TObject* Sender, uint16_t Command)>;

class TOvcNotebook : public controls::TOvcBase {
 public:
  explicit TOvcNotebook(platform::TComponent* owner);
  ~TOvcNotebook() override;

  TPageAccess& Pages() { return pages_; }
  int PageCount() const { return static_cast<int>(list_.size()); }
  TOvcNotebookPage* Page(int i) const;
  int IndexOfPage(const TOvcNotebookPage* page) const;

  int PageIndex() const { return pageIndex_; }
  // Selects page i (see the class comment in notebook.cpp); EInvalidPageIndex when it
  // cannot be selected.
  void SetPageIndex(int i);
  std::string ActivePageName() const;
  void SetActivePageName(const std::string& caption);
  std::string PageName() const { return ActivePageName(); }
  void SetPageName(const std::string& caption);
  bool PageEnabled() const;
  void SetPageEnabled(bool v);
  std::string PageHint() const;
  void SetPageHint(const std::string& hint);
  int PageHelpContext() const;
  void SetPageHelpContext(int context);
  platform::TColor TabTextColor() const;
  bool Selectable(int i) const;

  const platform::TFont& ActiveTabFont() const { return activeTabFont_; }
  void SetActiveTabFont(const platform::TFont& f);
  void SetFont(const platform::TFont& f) override;
  bool ConserveResources = false;
  int DefaultPageIndex = 0;
  bool EchoPageHelp = false;
  bool EchoPageHint = false;
  int HelpContext = 0;
  platform::TColor HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(platform::TColor c);
  platform::TColor ShadowColor() const { return shadowColor_; }
  void SetShadowColor(platform::TColor c);
  bool ShadowedText() const { return shadowedText_; }
  void SetShadowedText(bool v);
  TNotebookStyle Style() const { return style_; }
  void SetStyle(TNotebookStyle s);
  bool TabAutoHeight = true;
  int TabHeight() const { return tabHeight_; }
  void SetTabHeight(int h);
  int TabIndent() const { return tabIndent_; }
  void SetTabIndent(int i);
  TTabOrientation TabOrientation() const { return orientation_; }
  // toRight needs TrueType fonts: otherwise the font becomes "Courier New" and
  // EInvalidTabFont is raised.
  void SetTabOrientation(TTabOrientation o);
  int TabRowCount() const { return tabRowCount_; }
  void SetTabRowCount(int r);
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int w);
  platform::TColor TextShadowColor() const { return textShadowColor_; }
  void SetTextShadowColor(platform::TColor c);
  bool Ctl3D = false;

  TDrawTabEvent OnDrawTab;
  TTabIndexEvent OnMouseOverTab;
  TPageChangeEvent OnPageChange;
  TTabIndexEvent OnPageChanged;
  TTabIndexEvent OnTabClick;
  TNotebookUserCommandEvent OnUserCommand;

  // Worked-out tab layout.
  int Rows() const { return rows_; }
  int TabsPerRow() const { return perRow_; }
  int ActiveRow() const { return activeRow_; }
  void LayoutTabs();
  platform::TRect PageBounds() const;
  // The tab under a client point, or -1.
  int TabAt(int x, int y) const;
  // Matches a dialog character against the captions' accelerators; true when it did.
  bool DialogChar(char c);
  // Runs a controller command; answers whether it was handled.
  bool DoCommand(uint16_t command);

  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;
  void Loaded() override;
  void SetBounds(int left, int top, int width, int height) override;

 protected:
  void Paint() override;
  platform::LRESULT DialogCode(platform::WPARAM) const override { return platform::DLGC_WANTARROWS; }

 private:
  friend class TPageAccess;
  friend class TOvcNotebookPage;
  bool NewLook() const;
  void PlacePages();
  void ShowPage(int i);
  void InvalidateTab(int i);
  int NextSelectable(int from, int step) const;
  void Select(int i, bool fromKeyboard);
  void FocusPage();
  void PaintTab(platform::TCanvas& c, int index, const platform::TRect& r, bool active);
  void PaintBlankTab(platform::TCanvas& c, const platform::TRect& r);
  void PaintOutline(platform::TCanvas& c, const platform::TRect& r, bool active);
  void PaintCaption(platform::TCanvas& c, TOvcNotebookPage* page, const platform::TRect& r, bool active);
  void PaintPageFrame(platform::TCanvas& c, const platform::TRect& activeTab);
  platform::TRect TabRectOf(int rowFromOutside, int place) const;
  void CheckTabFonts();
  void AfterPagesChanged();

  TPageAccess pages_{*this};
  std::vector<TOvcNotebookPage*> list_;
  int pageIndex_ = -1;
  platform::TFont activeTabFont_;
  platform::TColor highlightColor_ = platform::clBtnHighlight;
  platform::TColor shadowColor_ = platform::clBtnShadow;
  platform::TColor textShadowColor_ = platform::clBtnShadow;
  bool shadowedText_ = false;
  TNotebookStyle style_ = TNotebookStyle::bsAutoDetect;
  int tabHeight_ = 20;
  int tabIndent_ = 8;
  TTabOrientation orientation_ = TTabOrientation::toTop;
  int tabRowCount_ = 0;
  int tabWidth_ = 65;
  int rows_ = 1;
  int perRow_ = 0;
  int activeRow_ = 0;
  bool fromKeyboard_ = false;
  bool selecting_ = false;
  int mouseOverTab_ = -1;
};

// Registers "TOvcNotebook" and "TOvcNotebookPage" (and the controller) for form layouts.
void RegisterNotebookClasses();

}  // namespace widgets
