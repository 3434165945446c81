// The recipe editor's form-wide keys (the form sees every key first): F1 opens the editor's
// help topic; Tab and Shift+Tab leave the ingredient grid when Tab does not move between
// its cells; Ctrl+Tab / Ctrl+Shift+Tab and Ctrl+PgDn / Ctrl+PgUp turn the notebook's pages
// while the focus is on the notebook (its tabs or a page).
#include <algorithm>
#include <vector>

#include "app/ui/editdlg.h"
#include "controls/ui/table.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* kHelpTopic = "IDH_EDIT";

// True when `control` is `container` or lies somewhere inside it.
bool Inside(const TControl* control, const TControl* container) {
  for (const TControl* c = control; c != nullptr; c = c->Parent())
    if (c == container) return true;
  return false;
}

}  // namespace

void Teditdlg::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  if (Key == VK_F1) {
    const auto& topic = TheEditorLinks().HelpTopic;
    RunLink(topic ? std::function<void()>([&topic] { topic(kHelpTopic); }) : nullptr,
            std::string("Help topic ") + kHelpTopic);
    Key = 0;
    return;
  }
  if (Shift & ssAlt) return;
  const bool ctrl = (Shift & ssCtrl) != 0, shift = (Shift & ssShift) != 0;
  bool used = false;
  if (Key == VK_TAB && !ctrl) used = LeaveGridByTab(!shift);
  else if (ctrl && Key == VK_TAB) used = TurnPage(shift ? -1 : 1);
  else if (ctrl && !shift && (Key == VK_NEXT || Key == VK_PRIOR)) used = TurnPage(Key == VK_NEXT ? 1 : -1);
  if (used) Key = 0;
}

bool Teditdlg::LeaveGridByTab(bool forward) {
  if (IngredientTable->Has(controls::otoTabToArrow) || !Inside(ActiveControl(), IngredientTable)) return false;
  if (EndCellEdit()) SelectNext(IngredientTable, forward, true);
  return true;
}

bool Teditdlg::TurnPage(int step) {
  if (!Inside(ActiveControl(), tabs)) return false;
  // In single-page format everything is edited on the first page.
  std::vector<TTabSheet*> pages = {TabSheet1};
  if (!SPF->Checked()) pages.push_back(TabSheet2);
  const int count = static_cast<int>(pages.size());
  const int current = static_cast<int>(std::find(pages.begin(), pages.end(), tabs->ActivePage()) - pages.begin());
  TTabSheet* next = pages[static_cast<size_t>(((current + step) % count + count) % count)];
  if (next == tabs->ActivePage() || !EndCellEdit()) return true;
  // The focus moves with the page when it was on the page; on the tabs themselves it stays.
  const bool onPage = Inside(ActiveControl(), tabs->ActivePage());
  tabs->SetActivePage(next);
  if (onPage) next->SelectNext(nullptr, true, true);
  return true;
}

}  // namespace app
