// The tabbed notebook (see notebook.h).
//
// Selecting page i: while loading only the index is kept. A page that cannot be
// selected (missing, disabled or with its tab hidden) raises EInvalidPageIndex; the
// active page again does nothing. OnPageChange may veto; the old page is hidden and
// the new one shown in front; when the focus was inside the old page it moves into the
// new one; the tabs are repainted (all of them when the active row changed, so that it
// comes next to the pages); then OnPageChanged runs.
#include "widgets/ui/notebook.h"

#include <algorithm>
#include <cctype>

#include "controls/ovc_exceptions.h"
#include "controls/ui/command_processor.h"
#include "controls/ui/draw_util.h"
#include "controls/ui/meter.h"
#include "platform/base/codepage.h"

namespace widgets {

using namespace platform;
using namespace controls;

namespace {

// Used only by SetBounds when the notebook is aligned: the run of tabs is widened until every tab
// gets at least this many pixels.
constexpr int kAlignedTabMin = 20;
// Pixels added on the page side of a tab (below a top tab, left of a right-side tab) when it is
// invalidated, so that the join with the page frame repaints too.
constexpr int kTabRepaintMargin = 5;
// Distance of the keyboard focus rectangle from a tab's ends along the tab; across the tab the
// inset is 3.
constexpr int kFocusInset = 4;
// -900 tenths of a degree is a quarter turn clockwise, so captions on right-side tabs read
// downwards.
constexpr int kQuarterClockwise = -900;  // tenths of a degree, counter-clockwise positive
// The constructor adds one page for each caption; each "&" marks that caption's accelerator.
const char* const kDefaultPages[] = {"&First", "&Second", "&Third"};
// Stored by the constructor as the active-tab face, and put in by CheckTabFonts in place of any
// face on the raster list.
constexpr const char* kTabFallbackFace = "Courier New";

// Faces of the classic desktop that are no TrueType fonts.
bool IsTrueTypeFace(const std::string& face) {
  // Compared without case. A face that matches none of these names counts as TrueType, so any face
  // not on the list passes.
  static const char* const kRaster[] = {"MS Sans Serif", "MS Serif", "System", "Terminal", "Fixedsys",
                                        "Courier", "Small Fonts", "Modern", "Roman", "Script"};
  return std::none_of(std::begin(kRaster), std::end(kRaster),
                      [&](const char* r) { return AnsiCompareText(face, r) == 0; });
}

// A caption without its accelerator mark: the first "&" goes, "&&" shows one "&".
std::string StripAccel(const std::string& caption, int& accelAt) {
  // Example: "&&Save &As" gives "&Save As" with accelAt 6, the 'A'. A "&" with nothing after it is
  // kept as it is, and any "&" after the first mark is also kept.
  std::string out;
  accelAt = -1;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      if (caption[i + 1] == '&') {
        out += '&';
        ++i;
        continue;
      }
      if (accelAt < 0) {
        // The mark is taken only when a character follows it. That character is appended on the
        // next pass, so accelAt always indexes inside the result.
        accelAt = static_cast<int>(out.size());
        continue;
      }
    }
    out += caption[i];
  }
  return out;
}

// Upper-cased accelerator character of a caption, or 0 when it has none; DialogChar matches typed
// characters against this.
char AccelOf(const std::string& caption) {
  int at;
  std::string text = StripAccel(caption, at);
  return at < 0 ? 0 : static_cast<char>(AnsiUpper(static_cast<unsigned char>(text[static_cast<size_t>(at)])));
}

}  // namespace

// ------------------------------------------------------------ pages

TOvcNotebookPage::TOvcNotebookPage(TComponent* owner) : TCustomControl(owner) {
  // A page is hidden until ShowPage picks it, and it is not a tab stop of its own.
  TabStop = false;
  SetVisible(false);
}

// Null while the page's parent is not a notebook, for example before SetParent; each setter below
// then only stores its value.
TOvcNotebook* TOvcNotebookPage::Notebook() const { return dynamic_cast<TOvcNotebook*>(Parent()); }

void TOvcNotebookPage::SetPageEnabled(bool v) {
  if (v == pageEnabled_) return;
  pageEnabled_ = v;
  // Only this page's tab needs repainting.
  if (TOvcNotebook* nb = Notebook()) nb->InvalidateTab(nb->IndexOfPage(this));
}

void TOvcNotebookPage::SetTabVisible(bool v) {
  if (v == tabVisible_) return;
  tabVisible_ = v;
  // The whole notebook repaints, because a hidden tab's place is drawn as a blank tab.
  if (TOvcNotebook* nb = Notebook()) nb->Invalidate();
}

void TOvcNotebookPage::SetTabTextColor(TColor c) {
  if (c == tabTextColor_) return;
  tabTextColor_ = c;
  if (TOvcNotebook* nb = Notebook()) nb->InvalidateTab(nb->IndexOfPage(this));
}

void TOvcNotebookPage::SetCaption(const std::string& text) {
  TCustomControl::SetCaption(text);
  if (TOvcNotebook* nb = Notebook()) nb->InvalidateTab(nb->IndexOfPage(this));
}

void TOvcNotebookPage::Paint() {
  Canvas()->Brush.Color = Color();
  Canvas()->FillRect(ClientRect());
}

// ------------------------------------------------------------ TPageAccess

int TPageAccess::Count() const { return owner_.PageCount(); }
// Empty for an index out of range.
std::string TPageAccess::Strings(int i) const { return Objects(i) ? Objects(i)->Caption() : std::string(); }
TOvcNotebookPage* TPageAccess::Objects(int i) const { return owner_.Page(i); }

void TPageAccess::SetString(int i, const std::string& caption) {
  if (TOvcNotebookPage* p = Objects(i)) p->SetCaption(caption);
}

// After the insert at the end, the new page's index is Count() - 1.
int TPageAccess::Add(const std::string& caption) {
  Insert(Count(), caption);
  return Count() - 1;
}

void TPageAccess::Insert(int i, const std::string& caption) {
  // An index out of range is clamped, so it inserts at the front or appends instead of failing.
  i = std::clamp(i, 0, Count());
  auto* page = new TOvcNotebookPage(&owner_);
  page->SetParent(&owner_);
  page->SetCaption(caption);
  page->SetColor(owner_.Color());
  page->ShowHint = owner_.ShowHint;
  owner_.list_.insert(owner_.list_.begin() + i, page);
  // Keeps the same page active when the insert lands at or before it; -1 (no active page) is never
  // shifted.
  if (owner_.pageIndex_ >= i) ++owner_.pageIndex_;
  owner_.AfterPagesChanged();
}

// An index out of range is ignored. When the active page goes, the search starts at i - 1 and
// steps forward, so the page that moved into slot i is tried first, wrapping round.
void TPageAccess::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  TOvcNotebookPage* page = owner_.list_[static_cast<size_t>(i)];
  owner_.list_.erase(owner_.list_.begin() + i);
  const bool wasActive = owner_.pageIndex_ == i;
  if (owner_.pageIndex_ > i) --owner_.pageIndex_;
  delete page;
  if (wasActive) {
    owner_.pageIndex_ = -1;
    // Example: four pages, active page 2 is deleted; three remain and NextSelectable(1, 1) tries
    // 2, 0, then 1. With no pages left it returns -1 and no page is shown.
    const int next = owner_.NextSelectable(i - 1, 1);
    if (next >= 0) owner_.ShowPage(next);
  }
  owner_.AfterPagesChanged();
}

void TPageAccess::Exchange(int i, int j) {
  if (i < 0 || j < 0 || i >= Count() || j >= Count() || i == j) return;
  std::swap(owner_.list_[static_cast<size_t>(i)], owner_.list_[static_cast<size_t>(j)]);
  // The active index follows the active page to its new slot.
  if (owner_.pageIndex_ == i) owner_.pageIndex_ = j;
  else if (owner_.pageIndex_ == j) owner_.pageIndex_ = i;
  owner_.AfterPagesChanged();
}

void TPageAccess::Clear() {
  while (Count() > 0) Delete(Count() - 1);
  owner_.pageIndex_ = -1;
}

int TPageAccess::IndexOf(const std::string& caption) const {
  // Compared without case; the first match wins.
  for (int i = 0; i < Count(); ++i)
    if (AnsiCompareText(Strings(i), caption) == 0) return i;
  return -1;
}

void TPageAccess::Assign(const std::vector<std::string>& captions) {
  auto wanted = [&](const std::string& caption) {
    return std::any_of(captions.begin(), captions.end(), [&](const std::string& c) { return AnsiCompareText(c, caption) == 0; });
  };
  // Runs backwards so the erasures do not shift the pages still to be checked. Pages removed here
  // are freed.
  for (int i = Count() - 1; i >= 0; --i)
    if (!wanted(Strings(i))) {
      delete owner_.list_[static_cast<size_t>(i)];
      owner_.list_.erase(owner_.list_.begin() + i);
    }
  std::vector<TOvcNotebookPage*> ordered;
  for (const std::string& caption : captions) {
    const int at = IndexOf(caption);
    // A page already taken by an earlier equal caption is not used twice. Because IndexOf finds
    // only the first match, each repeat of a caption gets a new page.
    if (at >= 0 && std::find(ordered.begin(), ordered.end(), owner_.list_[static_cast<size_t>(at)]) == ordered.end()) {
      ordered.push_back(owner_.list_[static_cast<size_t>(at)]);
      continue;
    }
    auto* page = new TOvcNotebookPage(&owner_);
    page->SetParent(&owner_);
    page->SetCaption(caption);
    page->SetColor(owner_.Color());
    ordered.push_back(page);
  }
  owner_.list_ = ordered;
  // All pages are hidden and pageIndex_ reset before ShowPage, so the first selectable page starts
  // fresh even when it was active before.
  for (TOvcNotebookPage* p : owner_.list_) p->SetVisible(false);
  owner_.pageIndex_ = -1;
  const int first = owner_.NextSelectable(-1, 1);
  if (first >= 0) owner_.ShowPage(first);
  owner_.AfterPagesChanged();
}

// ------------------------------------------------------------ construction and properties

TOvcNotebook::TOvcNotebook(TComponent* owner) : TOvcBase(owner) {
  SetColor(clBtnFace);
  TabStop = true;
  activeTabFont_.Name = kTabFallbackFace;
  activeTabFont_.Style = fsBold;
  // There are no pages yet, so SetBounds skips its tab sizing and only lays out.
  SetBounds(Left(), Top(), 220, 185);
  for (const char* caption : kDefaultPages) pages_.Add(caption);
  // Shows the first default page; ShowPage also lays out the tabs.
  ShowPage(0);
}

TOvcNotebook::~TOvcNotebook() {
  // Once marked, AfterPagesChanged and SetBounds skip relayout during teardown.
  MarkDestroying();
  list_.clear();  // the pages go with the owned components
}

TOvcNotebookPage* TOvcNotebook::Page(int i) const {
  // Null for any index out of range, including -1, the "no active page" value.
  return i < 0 || i >= PageCount() ? nullptr : list_[static_cast<size_t>(i)];
}

int TOvcNotebook::IndexOfPage(const TOvcNotebookPage* page) const {
  auto it = std::find(list_.begin(), list_.end(), page);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

// A page can be selected only when it exists, is enabled and its tab is visible.
bool TOvcNotebook::Selectable(int i) const {
  const TOvcNotebookPage* p = Page(i);
  return p != nullptr && p->PageEnabled() && p->TabVisible();
}

bool TOvcNotebook::NewLook() const {
  // bsAutoDetect follows kNewStyleControls; bsWin31 is always the old look.
  return style_ == TNotebookStyle::bsNew || (style_ == TNotebookStyle::bsAutoDetect && kNewStyleControls);
}

// Visits each page once, starting one step past `from` and wrapping, so `from` itself is tried
// last. Callers pass -1 or PageCount() to start at either end. Returns -1 when none is selectable
// or there are no pages.
int TOvcNotebook::NextSelectable(int from, int step) const {
  const int n = PageCount();
  for (int k = 1; k <= n; ++k) {
    // The second modulo folds negative remainders back into range. Example: n = 4, from 1, step
    // -1: (1 - 1) gives 0, then (1 - 2) % 4 = -1 becomes 3.
    const int i = ((from + step * k) % n + n) % n;
    if (Selectable(i)) return i;
  }
  return -1;
}

void TOvcNotebook::AfterPagesChanged() {
  if (Destroying()) return;
  LayoutTabs();
  PlacePages();
  Invalidate();
}

void TOvcNotebook::SetActiveTabFont(const TFont& f) {
  activeTabFont_ = f;
  // Fonts are checked only when tabs are on the right, where captions are drawn turned.
  if (orientation_ == TTabOrientation::toRight) CheckTabFonts();
  Invalidate();
}

void TOvcNotebook::SetFont(const TFont& f) {
  TOvcBase::SetFont(f);
  if (orientation_ == TTabOrientation::toRight) CheckTabFonts();
  Invalidate();
}

void TOvcNotebook::CheckTabFonts() {
  bool bad = false;
  // Calls the base SetFont, so this notebook's own SetFont and its check are not entered again.
  if (!IsTrueTypeFace(Font().Name)) {
    TFont f = Font();
    f.Name = kTabFallbackFace;
    TOvcBase::SetFont(f);
    bad = true;
  }
  if (!IsTrueTypeFace(activeTabFont_.Name)) {
    activeTabFont_.Name = kTabFallbackFace;
    bad = true;
  }
  // Both faces are replaced before the throw, so after EInvalidTabFont both fonts hold the
  // fallback face.
  if (bad) throw EInvalidTabFont();
}

template <class T>
static void ChangeAndRelayout(TOvcNotebook& nb, T& field, T value) {
  // An equal value changes nothing and skips the relayout and repaint.
  if (field == value) return;
  field = value;
  nb.LayoutTabs();
  nb.Invalidate();
}

void TOvcNotebook::SetHighlightColor(TColor c) { ChangeAndRelayout(*this, highlightColor_, c); }
void TOvcNotebook::SetShadowColor(TColor c) { ChangeAndRelayout(*this, shadowColor_, c); }
void TOvcNotebook::SetTextShadowColor(TColor c) { ChangeAndRelayout(*this, textShadowColor_, c); }
void TOvcNotebook::SetShadowedText(bool v) { ChangeAndRelayout(*this, shadowedText_, v); }
void TOvcNotebook::SetStyle(TNotebookStyle s) {
  ChangeAndRelayout(*this, style_, s);
  PlacePages();
}
void TOvcNotebook::SetTabHeight(int h) {
  // Height and width are kept at least 1, indent and row count at least 0; a row count of 0 lets
  // LayoutTabs choose the rows.
  ChangeAndRelayout(*this, tabHeight_, std::max(1, h));
  PlacePages();
}
void TOvcNotebook::SetTabIndent(int i) {
  ChangeAndRelayout(*this, tabIndent_, std::max(0, i));
  PlacePages();
}
void TOvcNotebook::SetTabRowCount(int r) {
  ChangeAndRelayout(*this, tabRowCount_, std::max(0, r));
  PlacePages();
}
void TOvcNotebook::SetTabWidth(int w) {
  ChangeAndRelayout(*this, tabWidth_, std::max(1, w));
  PlacePages();
}

void TOvcNotebook::SetTabOrientation(TTabOrientation o) {
  if (o == orientation_) return;
  orientation_ = o;
  LayoutTabs();
  PlacePages();
  Invalidate();
  // The font check runs after the relayout, so the new orientation is in place even when
  // EInvalidTabFont is thrown.
  if (o == TTabOrientation::toRight) CheckTabFonts();
}

// ------------------------------------------------------------ the active page

std::string TOvcNotebook::ActivePageName() const { return pageIndex_ >= 0 ? Page(pageIndex_)->Caption() : std::string(); }

void TOvcNotebook::SetActivePageName(const std::string& caption) {
  // A caption that matches no page is ignored.
  const int i = pages_.IndexOf(caption);
  if (i >= 0) SetPageIndex(i);
}

void TOvcNotebook::SetPageName(const std::string& caption) {
  // With no active page nothing changes.
  if (pageIndex_ >= 0) pages_.SetString(pageIndex_, caption);
}

bool TOvcNotebook::PageEnabled() const { return pageIndex_ >= 0 && Page(pageIndex_)->PageEnabled(); }
void TOvcNotebook::SetPageEnabled(bool v) {
  if (pageIndex_ >= 0) Page(pageIndex_)->SetPageEnabled(v);
}
std::string TOvcNotebook::PageHint() const { return pageIndex_ >= 0 ? Page(pageIndex_)->Hint() : std::string(); }
void TOvcNotebook::SetPageHint(const std::string& hint) {
  if (pageIndex_ < 0) return;
  Page(pageIndex_)->SetHint(hint);
  // With the echo flag set, the notebook's own hint follows the active page's hint; the help
  // context below works the same way.
  if (EchoPageHint) SetHint(hint);
}
int TOvcNotebook::PageHelpContext() const { return pageIndex_ >= 0 ? Page(pageIndex_)->HelpContext : 0; }
void TOvcNotebook::SetPageHelpContext(int context) {
  if (pageIndex_ < 0) return;
  Page(pageIndex_)->HelpContext = context;
  if (EchoPageHelp) HelpContext = context;
}
// clBtnText when no page is active.
TColor TOvcNotebook::TabTextColor() const { return pageIndex_ >= 0 ? Page(pageIndex_)->TabTextColor() : clBtnText; }

void TOvcNotebook::SetPageIndex(int i) {
  // While loading, nothing is checked or shown. DefaultPageIndex keeps the index so that Loaded
  // can show that page.
  if (Loading()) {
    DefaultPageIndex = i;
    pageIndex_ = i;
    return;
  }
  // Selecting the active page again does nothing, unless it has become unselectable; -1 while no
  // page is active always throws.
  if (i == pageIndex_) {
    if (!Selectable(i)) throw EInvalidPageIndex();
    return;
  }
  if (!Selectable(i)) throw EInvalidPageIndex();
  Select(i, false);
}

// Every other page is hidden first. An index out of range, such as -1, leaves no page visible and
// pageIndex_ at that value.
void TOvcNotebook::ShowPage(int i) {
  for (int k = 0; k < PageCount(); ++k)
    if (k != i) list_[static_cast<size_t>(k)]->SetVisible(false);
  pageIndex_ = i;
  if (TOvcNotebookPage* p = Page(i)) {
    p->SetVisible(true);
    p->BringToFront();
    if (EchoPageHelp) HelpContext = p->HelpContext;
    if (EchoPageHint) SetHint(p->Hint());
  }
  // Relayout so activeRow_ moves to the new page's row.
  LayoutTabs();
}

void TOvcNotebook::Select(int i, bool fromKeyboard) {
  // selecting_ blocks a nested Select, for example from an event handler. The Reset object clears
  // it on every way out, including a veto or an exception.
  if (selecting_) return;
  selecting_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{selecting_};
  bool allow = true;
  if (OnPageChange) OnPageChange(this, i, allow);
  if (!allow) return;
  // The row is read before ShowPage, because ShowPage's relayout updates activeRow_.
  const int old = pageIndex_, oldRow = activeRow_;
  bool focusInside = false;
  if (TOvcNotebookPage* oldPage = Page(old)) {
    // Walks up from the focused control through its parents to see whether the focus lies inside
    // the old page.
    for (TControl* c = FindControl(GetFocus()); c != nullptr; c = c->Parent())
      if (c == oldPage) focusInside = true;
  }
  ShowPage(i);
  fromKeyboard_ = fromKeyboard;
  // A new active row rotates every row into a new place, so the whole control repaints; otherwise
  // only the old and new tabs repaint.
  if (activeRow_ != oldRow) {
    if (HandleAllocated()) InvalidateRect(Handle(), nullptr);
    else Invalidate();
  } else {
    InvalidateTab(old);
    InvalidateTab(i);
  }
  if (focusInside) FocusPage();
  if (OnPageChanged) OnPageChanged(this, i);
}

void TOvcNotebook::FocusPage() {
  TOvcNotebookPage* page = Page(pageIndex_);
  // Picks the page's first focusable child in tab order; without one the notebook itself takes the
  // focus.
  TWinControl* first = page != nullptr ? page->FindNextControl(nullptr, true, true) : nullptr;
  if (first != nullptr && first->CanFocus()) first->SetFocus();
  else if (CanFocus()) SetFocus();
}

// ------------------------------------------------------------ layout

void TOvcNotebook::LayoutTabs() {
  const int n = PageCount();
  // The length available along the tabs: the width for top tabs, the height for right-side tabs,
  // less one pixel.
  const int extent = (orientation_ == TTabOrientation::toTop ? Width() : Height()) - 1;
  if (n == 0) {
    rows_ = 1;
    perRow_ = 0;
    activeRow_ = 0;
    return;
  }
  auto ceilDiv = [](int a, int b) { return (a + b - 1) / b; };
  if (tabRowCount_ > 0) {
    rows_ = tabRowCount_;
    perRow_ = ceilDiv(n, rows_);
    // With a fixed row count, an indent that would use up the whole extent is dropped. tabWidth_
    // itself is then narrowed, one pixel at a time and down to 1 at least, until the rows fit; the
    // narrower width stays.
    if (extent <= (rows_ - 1) * tabIndent_) tabIndent_ = 0;
    while (tabWidth_ > 1 && (rows_ - 1) * tabIndent_ + perRow_ * tabWidth_ > extent) --tabWidth_;
  } else {
    rows_ = 1;
    perRow_ = n;
    // Example: 5 pages, width 200 (extent 199), tab width 65, indent 8. One row needs 325 and two
    // rows need 8 + 3 * 65 = 203, both too long; three rows need 16 + 2 * 65 = 146, so rows_ = 3
    // and perRow_ = 2.
    while ((rows_ - 1) * tabIndent_ + perRow_ * tabWidth_ > extent && rows_ < n) {
      ++rows_;
      perRow_ = ceilDiv(n, rows_);
    }
  }
  while (perRow_ * rows_ < n) ++perRow_;
  activeRow_ = pageIndex_ >= 0 ? pageIndex_ / perRow_ : 0;
  for (int i = 0; i < n; ++i) {
    TOvcNotebookPage* p = list_[static_cast<size_t>(i)];
    p->row_ = i / perRow_;
    // Row places count from the outside. The active row gets rows_ - 1, the innermost place next
    // to the pages, and the row after it goes outermost. Example: rows_ 3 and active row 1 give
    // row 1 place 2, row 2 place 0 and row 0 place 1.
    p->tabRect_ = TabRectOf((p->row_ - activeRow_ - 1 + rows_) % rows_, i % perRow_);
  }
}

// Row k counted from the outside (0 outermost), place j within it.
TRect TOvcNotebook::TabRectOf(int k, int j) const {
  // Outer rows are indented more and the innermost row not at all. Example: rows_ 3, indent 8,
  // width 65, k 0, j 1 gives along = 16 + 65 = 81, so a top tab spans x 81 to 146 and y 0 to
  // tabHeight_.
  const int along = tabIndent_ * (rows_ - 1 - k) + j * tabWidth_;
  if (orientation_ == TTabOrientation::toTop) return TRect{along, k * tabHeight_, along + tabWidth_, (k + 1) * tabHeight_};
  const int w = Width();
  // Right-side rows stack leftward from the right edge, with place 0 outermost.
  return TRect{w - (k + 1) * tabHeight_, along, w - k * tabHeight_, along + tabWidth_};
}

TRect TOvcNotebook::PageBounds() const {
  TRect r;
  if (orientation_ == TTabOrientation::toTop) {
    const int top = tabHeight_ * rows_ + 3;
    // The pages begin 3 pixels inside the tab rows and span the run of tabs less 5. Example: rows_
    // 3 with tab height 20 gives top 63; perRow_ 2 with width 65 gives right 3 + 130 - 5 = 128.
    r = TRect{3, top, 3 + perRow_ * tabWidth_ - 5, Height() - 2};
  } else {
    r = TRect{3, 3, Width() - (tabHeight_ * rows_ + 3) - 2 + 3, 3 + perRow_ * tabWidth_ - 5};
  }
  if (NewLook() && !Ctl3D) {
    // The new look without Ctl3D moves the page area to x 1, raises it by 2 and grows it by 2 each
    // way, over the frame's inner edge; Ctl3D instead takes one pixel off the right and bottom.
    r = TRect{1, r.Top - 2, 1 + r.Width() + 2, r.Top - 2 + r.Height() + 2};
  } else if (Ctl3D) {
    r.Right -= 1;
    r.Bottom -= 1;
  }
  return r;
}

void TOvcNotebook::PlacePages() {
  const TRect r = PageBounds();
  // Negative sizes are clamped to 0 before the pages are placed.
  for (TOvcNotebookPage* p : list_) p->SetBounds(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

void TOvcNotebook::SetBounds(int left, int top, int width, int height) {
  if (!Loading() && PageCount() > 0) {
    LayoutTabs();
    // Binds to the width or height argument so the rules below change the size that is passed on.
    int& extent = orientation_ == TTabOrientation::toTop ? width : height;
    const int indent = (rows_ - 1) * tabIndent_;
    if (Align() != TAlign::alNone) {
      extent = std::max(extent, indent + perRow_ * kAlignedTabMin);
      // An aligned notebook grows until each tab gets at least kAlignedTabMin, then spreads
      // tabWidth_ over the extent. Example: width 300, indent 0, 3 per row gives (299 - 0) / 3 =
      // 99.
      tabWidth_ = std::max(1, (extent - 1 - indent) / std::max(1, perRow_));
    }
    // The extent is always at least the indent plus one tab.
    extent = std::max(extent, indent + tabWidth_);
  }
  TOvcBase::SetBounds(left, top, width, height);
  if (Destroying()) return;
  LayoutTabs();
  PlacePages();
}

int TOvcNotebook::TabAt(int x, int y) const {
  for (int i = 0; i < PageCount(); ++i)
    if (list_[static_cast<size_t>(i)]->TabVisible() && list_[static_cast<size_t>(i)]->tabRect_.Contains(TPoint{x, y})) return i;
  return -1;
}

void TOvcNotebook::InvalidateTab(int i) {
  TOvcNotebookPage* p = Page(i);
  // Nothing happens before the window handle exists or for a page index out of range.
  if (p == nullptr || !HandleAllocated()) return;
  TRect r = p->tabRect_;
  if (orientation_ == TTabOrientation::toTop) r.Bottom += kTabRepaintMargin;
  else r.Left -= kTabRepaintMargin;
  InvalidateRect(Handle(), &r);
}

// ------------------------------------------------------------ painting

namespace {
// A point of a tab in its own terms (s along the tab from its leading edge, d in from
// its outer edge) placed on the control.
struct TabFrame {
  TRect r;
  bool top;
  // For right-side tabs the outer edge is the right one: d runs leftward from Right - 1 and s
  // downward from Top.
  TPoint At(int s, int d) const { return top ? TPoint{r.Left + s, r.Top + d} : TPoint{r.Right - 1 - d, r.Top + s}; }
  int Length() const { return top ? r.Width() : r.Height(); }
  int Depth() const { return top ? r.Height() : r.Width(); }
};
}  // namespace

void TOvcNotebook::PaintOutline(TCanvas& c, const TRect& r, bool active) {
  const TabFrame f{r, orientation_ == TTabOrientation::toTop};
  // The active tab reaches one pixel deeper, over the frame line it meets. The corner cut is 2
  // pixels in the new look and 4 in the old one.
  const int L = f.Length() - 1, D = f.Depth() + (active ? 1 : 0);
  const int cut = NewLook() ? 2 : 4;
  c.Pen.Color = Color();
  c.Brush.Color = Color();
  c.Brush.Style = TBrushStyle::bsSolid;
  // The fill in the control colour covers whatever lies under the tab before the edges are drawn.
  c.Polygon({f.At(0, D), f.At(0, cut), f.At(cut, 0), f.At(L - cut, 0), f.At(L, cut), f.At(L, D)});
  if (NewLook()) {
    c.Pen.Color = highlightColor_;
    c.Polyline({f.At(0, D), f.At(0, cut), f.At(cut, 0), f.At(L - cut, 0)});
    c.Pen.Color = clBlack;
    // New look: highlight on the leading side and the outer edge, black on the trailing corner and
    // side, and a shadow line one pixel inside it.
    c.Polyline({f.At(L - cut + 1, 1), f.At(L, cut), f.At(L, D)});
    c.Pen.Color = shadowColor_;
    c.Polyline({f.At(L - 1, cut), f.At(L - 1, D)});
    return;
  }
  c.Pen.Color = clBlack;
  c.Polyline({f.At(0, D), f.At(0, cut), f.At(cut, 0), f.At(L - cut, 0), f.At(L, cut), f.At(L, D)});
  c.Pen.Color = highlightColor_;
  // Old look: a black outline, then one highlight line inside it, or two for the active tab.
  for (int w = 1; w <= (active ? 2 : 1); ++w) c.Polyline({f.At(w, D), f.At(w, cut), f.At(cut, w), f.At(L - cut, w)});
  c.Pen.Color = shadowColor_;
  c.Polyline({f.At(L - 1, cut), f.At(L - 1, D)});
}

// Used for places with no visible page: the outline of an inactive tab, with no caption.
void TOvcNotebook::PaintBlankTab(TCanvas& c, const TRect& r) { PaintOutline(c, r, false); }

void TOvcNotebook::PaintCaption(TCanvas& c, TOvcNotebookPage* page, const TRect& r, bool active) {
  int accel;
  std::string text = StripAccel(page->Caption(), accel);
  // An empty caption is drawn as one space.
  if (text.empty()) text = " ";
  c.Font = active ? activeTabFont_ : Font();
  c.Brush.Style = TBrushStyle::bsClear;
  c.BkMode = TBkMode::Transparent;
  const bool top = orientation_ == TTabOrientation::toTop;
  auto draw = [&](int dx, int dy, TColor colour) {
    c.Font.Color = colour;
    if (top) {
      const TSize size = c.TextExtent(text);
      // Centres the text in the tab. The accelerator underline runs under its character, one pixel
      // above the text's bottom.
      const int x = r.Left + (r.Width() - size.cx) / 2 + dx, y = r.Top + (r.Height() - size.cy) / 2 + dy;
      c.TextOut(x, y, text);
      if (accel >= 0) {
        const int ax = x + c.TextWidth(text.substr(0, static_cast<size_t>(accel)));
        const int aw = c.TextWidth(text.substr(static_cast<size_t>(accel), 1));
        c.Pen.Color = colour;
        c.MoveTo(ax, y + size.cy - 1);
        c.LineTo(ax + aw, y + size.cy - 1);
      }
      return;
    }
    // Down the right side: the caption turned a quarter clockwise, reading downwards.
    const TSize size = c.TextExtent(text);
    // Turned text runs down and to the left of its origin, so adding the text height before
    // halving centres it across the tab; its underline is drawn on the left side.
    const int x = r.Left + (r.Width() + size.cy) / 2 + dx, y = r.Top + (r.Height() - size.cx) / 2 + dy;
    c.Font.Orientation = kQuarterClockwise;
    c.TextOut(x, y, text);
    c.Font.Orientation = 0;
    if (accel >= 0) {
      const int ay = y + c.TextWidth(text.substr(0, static_cast<size_t>(accel)));
      const int aw = c.TextWidth(text.substr(static_cast<size_t>(accel), 1));
      c.Pen.Color = colour;
      c.MoveTo(x - size.cy + 1, ay);
      c.LineTo(x - size.cy + 1, ay + aw);
    }
  };
  // A disabled caption is drawn twice: highlight offset by one pixel, then shadow on top, for an
  // engraved look. Shadowed text draws the shadow first and the text colour one pixel down and
  // right.
  if (!page->PageEnabled()) {
    draw(1, 1, highlightColor_);
    draw(0, 0, shadowColor_);
  } else if (shadowedText_) {
    draw(0, 0, textShadowColor_);
    draw(1, 1, page->TabTextColor());
  } else {
    draw(0, 0, page->TabTextColor());
  }
}

void TOvcNotebook::PaintTab(TCanvas& c, int index, const TRect& r, bool active) {
  TOvcNotebookPage* page = list_[static_cast<size_t>(index)];
  // A handler that returns true has drawn the tab itself, and the default drawing is skipped.
  if (OnDrawTab && OnDrawTab(this, index, page->Caption(), r, page->PageEnabled(), active)) return;
  PaintOutline(c, r, active);
  PaintCaption(c, page, r, active);
}

void TOvcNotebook::PaintPageFrame(TCanvas& c, const TRect& activeTab) {
  const bool top = orientation_ == TTabOrientation::toTop;
  const int w = Width(), h = Height();
  // The frame encloses the page area: below the tab rows, or left of them when the tabs are on the
  // right.
  const TRect area = top ? TRect{0, rows_ * tabHeight_, w, h} : TRect{0, 0, w - rows_ * tabHeight_, h};
  c.Pen.Color = highlightColor_;
  c.Polyline({{area.Left, area.Bottom - 1}, {area.Left, area.Top}, {area.Right - 1, area.Top}});
  c.Pen.Color = clBlack;
  c.Polyline({{area.Right - 1, area.Top}, {area.Right - 1, area.Bottom - 1}, {area.Left, area.Bottom - 1}});
  c.Pen.Color = shadowColor_;
  c.Polyline({{area.Right - 2, area.Top + 1}, {area.Right - 2, area.Bottom - 2}, {area.Left + 1, area.Bottom - 2}});
  if (activeTab.IsEmpty()) return;
  // Open where the active tab meets the pages.
  c.Pen.Color = Color();
  // Top tabs meet the single highlight line, so one line is cleared; right tabs meet both the
  // black and the shadow lines, so two are cleared. The tab's corner pixels are left.
  if (top) {
    c.MoveTo(activeTab.Left + 1, area.Top);
    c.LineTo(activeTab.Right - 1, area.Top);
  } else {
    c.MoveTo(area.Right - 1, activeTab.Top + 1);
    c.LineTo(area.Right - 1, activeTab.Bottom - 1);
    c.MoveTo(area.Right - 2, activeTab.Top + 1);
    c.LineTo(area.Right - 2, activeTab.Bottom - 1);
  }
}

void TOvcNotebook::Paint() {
  TCanvas& c = *Canvas();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = Color();
  c.FillRect(TRect{0, 0, Width(), Height()});
  if (PageCount() == 0) return;
  // Relayout first so the drawing matches the current size and active page.
  LayoutTabs();
  TOvcNotebookPage* active = Page(pageIndex_);
  if (NewLook()) PaintPageFrame(c, active != nullptr ? active->tabRect_ : TRect{});
  // Rows are drawn from the outermost inward, ending with the active row, so inner rows are drawn
  // over outer ones.
  for (int k = 0; k < rows_; ++k) {
    const int row = (activeRow_ + 1 + k) % rows_;
    for (int j = 0; j < perRow_; ++j) {
      const int i = row * perRow_ + j;
      const TRect r = TabRectOf(k, j);
      if (i < PageCount() && list_[static_cast<size_t>(i)]->TabVisible()) PaintTab(c, i, r, i == pageIndex_);
      else PaintBlankTab(c, r);
    }
  }
  // The focus rectangle appears only while the notebook has focus and the last selection came from
  // the keyboard.
  if (active != nullptr && Focused() && fromKeyboard_) {
    TRect f = active->tabRect_;
    if (orientation_ == TTabOrientation::toTop) f = TRect{f.Left + kFocusInset, f.Top + 3, f.Right - kFocusInset, f.Bottom - 3};
    else f = TRect{f.Left + 3, f.Top + kFocusInset, f.Right - 3, f.Bottom - kFocusInset};
    c.DrawFocusRect(f);
  }
}

// ------------------------------------------------------------ input

bool TOvcNotebook::DoCommand(uint16_t command) {
  // Every command from ccUserFirst up goes to OnUserCommand and counts as handled, even with no
  // handler set.
  if (command >= ccUserFirst) {
    if (OnUserCommand) OnUserCommand(this, command);
    return true;
  }
  const bool top = orientation_ == TTabOrientation::toTop;
  auto oneRowIn = [&] {
    // Moves to the same place one row back. When there is no such page, it goes to the same place
    // in the last row. Example: 3 per row, 2 rows, page 1: -2 is not selectable, so it tries 3 + 1
    // = 4.
    if (rows_ < 2 || pageIndex_ < 0) return -1;
    const int up = pageIndex_ - perRow_;
    if (Selectable(up)) return up;
    const int last = (rows_ - 1) * perRow_ + pageIndex_ % perRow_;
    return Selectable(last) ? last : -1;
  };
  int target = -1;
  if (command == ccHome) target = NextSelectable(-1, 1);
  else if (command == ccEnd) target = NextSelectable(PageCount(), -1);
  else if ((top && command == ccRight) || (!top && command == ccDown)) target = NextSelectable(pageIndex_, 1);
  else if ((top && command == ccLeft) || (!top && command == ccUp)) target = NextSelectable(pageIndex_, -1);
  else if ((top && command == ccUp) || (!top && command == ccRight)) target = oneRowIn();
  else return false;
  if (target >= 0 && target != pageIndex_) Select(target, true);
  // The repaint happens even when nothing moved, so the focus rectangle shows after any movement
  // key.
  fromKeyboard_ = true;
  Invalidate();
  return true;
}

bool TOvcNotebook::DialogChar(char ch) {
  const char wanted = static_cast<char>(AnsiUpper(static_cast<unsigned char>(ch)));
  const int n = PageCount();
  for (int k = 1; k <= n; ++k) {
    // The search starts after the active page and wraps, so repeated presses step through tabs
    // that share an accelerator. With no active page it starts at page 0.
    const int i = (pageIndex_ + k + n) % n;
    if (AccelOf(list_[static_cast<size_t>(i)]->Caption()) != wanted) continue;
    // The first match decides: when it cannot be selected or the notebook cannot take focus, later
    // matches are not tried.
    if (!Selectable(i) || !CanFocus()) return false;
    if (i != pageIndex_) Select(i, true);
    FocusPage();
    return true;
  }
  return false;
}

LRESULT TOvcNotebook::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_KEYDOWN: {
      TOvcController* controller = Controller();
      // Keys are translated by the controller's command table. With no controller, NoCommand
      // leaves the key alone, as do the pair states.
      const uint16_t command = controller != nullptr ? controller->EntryCommands().TranslateOutsideGrid(wParam) : uint16_t(NoCommand);
      if (command != NoCommand && command != PartialPair && command != BrokenPair && DoCommand(command)) return 0;
      break;
    }
    case WM_SYSCHAR:
    case CM_DIALOGCHAR:
      // Answering 1 tells the dialog that the character was used.
      if (DialogChar(static_cast<char>(wParam))) return 1;
      break;
    case WM_LBUTTONDOWN: {
      const int i = TabAt(x, y);
      // Clicks on hidden tabs, unselectable tabs or empty space are left to the base class.
      // OnTabClick runs before the page changes, and a click on the active tab only takes the
      // focus.
      if (i < 0 || !Selectable(i)) break;
      if (OnTabClick) OnTabClick(this, i);
      fromKeyboard_ = false;
      if (i != pageIndex_) Select(i, false);
      if (CanFocus()) SetFocus();
      break;
    }
    case WM_MOUSEMOVE: {
      const int i = TabAt(x, y);
      // The event fires only when the pointer enters a different tab. Leaving all tabs stores -1,
      // so coming back fires it again.
      if (i >= 0 && i != mouseOverTab_ && OnMouseOverTab) OnMouseOverTab(this, i);
      mouseOverTab_ = i;
      break;
    }
    case WM_KILLFOCUS:
      // The active tab repaints on focus changes so its focus rectangle appears or goes.
      InvalidateTab(pageIndex_);
      if (GetCapture() == Handle()) ReleaseCapture();
      break;
    case WM_SETFOCUS:
      InvalidateTab(pageIndex_);
      break;
    default:
      break;
  }
  // Every message also reaches the base class except keys taken by DoCommand and matched dialog
  // characters.
  return TOvcBase::WndProc(msg, wParam, lParam);
}

// ------------------------------------------------------------ layouts

bool TOvcNotebook::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Pages.Strings") pages_.Assign(LayoutStrings(v));
  else if (name == "PageIndex") SetPageIndex(LayoutInt(v));
  else if (name == "DefaultPageIndex") DefaultPageIndex = LayoutInt(v);
  else if (name == "TabHeight") SetTabHeight(LayoutInt(v));
  else if (name == "TabWidth") SetTabWidth(LayoutInt(v));
  else if (name == "TabIndent") SetTabIndent(LayoutInt(v));
  else if (name == "TabRowCount") SetTabRowCount(LayoutInt(v));
  else if (name == "TabAutoHeight") TabAutoHeight = LayoutBool(v);
  else if (name == "TabOrientation") SetTabOrientation(LayoutIdent(v) == "toRight" ? TTabOrientation::toRight : TTabOrientation::toTop);
  else if (name == "ShadowedText") SetShadowedText(LayoutBool(v));
  else if (name == "ConserveResources") ConserveResources = LayoutBool(v);
  else if (name == "EchoPageHelp") EchoPageHelp = LayoutBool(v);
  else if (name == "EchoPageHint") EchoPageHint = LayoutBool(v);
  else if (name == "Ctl3D") Ctl3D = LayoutBool(v);
  else if (name == "HighlightColor") SetHighlightColor(LayoutColor(v));
  else if (name == "ShadowColor") SetShadowColor(LayoutColor(v));
  else if (name == "TextShadowColor") SetTextShadowColor(LayoutColor(v));
  else if (name == "Style") {
    const std::string s = LayoutIdent(v);
    // Any Style name other than bsWin31 or bsNew means auto detect; any TabOrientation other than
    // toRight means top.
    SetStyle(s == "bsWin31" ? TNotebookStyle::bsWin31 : s == "bsNew" ? TNotebookStyle::bsNew : TNotebookStyle::bsAutoDetect);
  } else if (name == "OnPageChanged") OnPageChanged = events.Get<TTabIndexEvent>(LayoutIdent(v));
  else if (name == "OnTabClick") OnTabClick = events.Get<TTabIndexEvent>(LayoutIdent(v));
  else if (name == "OnPageChange") OnPageChange = events.Get<TPageChangeEvent>(LayoutIdent(v));
  else return TOvcBase::SetLayoutProperty(name, v, events);
  return true;
}

void TOvcNotebook::Loaded() {
  TOvcBase::Loaded();
  int i = DefaultPageIndex;
  // A default page that cannot be selected gives way to the next selectable one. When there is
  // none, -1 leaves every page hidden.
  if (!Selectable(i)) i = NextSelectable(i, 1);
  ShowPage(i);
  // Runs the sizing rules that SetBounds skipped while loading, now with the loaded size.
  SetBounds(Left(), Top(), Width(), Height());
  Invalidate();
}

void RegisterNotebookClasses() {
  // The static flag makes every call after the first return at once.
  static bool done = false;
  if (done) return;
  done = true;
  controls::RegisterMeterClasses();  // with the controller
  RegisterComponentClass("TOvcNotebook", [](TComponent* owner) { return new TOvcNotebook(owner); });
}

}  // namespace widgets
