// The incremental search edit and list (see search_list.h).
#include "controls/ui/search_list.h"

#include <algorithm>

#include "controls/ovc_exceptions.h"
#include "controls/search_find.h"
#include "controls/str_util.h"
#include "controls/ui/meter.h"
#include "platform/ui/forms.h"

namespace controls {

using namespace platform;

namespace {
constexpr int kFrame = 3;          // pixels of frame around the parts
constexpr int kEditInset = 6;      // the edit is this much narrower than the control
constexpr int kListGap = 5;        // the list takes the height less the edit's and this
}  // namespace

TOvcBaseISE::TOvcBaseISE(TComponent* owner) : TEdit(owner) {}

// The timer callback holds only a weak reference to alive_, which expires once this object is
// destroyed, so a one-shot timer that still fires does not reach Triggered.
TOvcBaseISE::~TOvcBaseISE() {
  *alive_ = false;
  RemoveTrigger();
}

// Negative delays are ignored and the previous delay is kept.
void TOvcBaseISE::SetKeyDelay(int32_t ms) {
  if (ms >= 0) keyDelay_ = ms;
}

// Without an assigned controller, the parent form's controller is used, and ENoControllerAssigned
// is raised if there is none. FreeNotification lets Notification clear the pointer when the
// controller goes away.
void TOvcBaseISE::CreateWnd() {
  TEdit::CreateWnd();
  if (controller_ == nullptr) controller_ = FindController(ParentForm());
  if (controller_ == nullptr) throw ENoControllerAssigned();
  controller_->FreeNotification(this);
}

// The pending timer belonged to the removed controller's pool, so only its id is dropped here.
void TOvcBaseISE::Notification(TComponent* component, TOperation operation) {
  TEdit::Notification(component, operation);
  if (operation == TOperation::opRemove && component == controller_) {
    controller_ = nullptr;
    trigger_ = -1;
  }
}

// Case-insensitive comparisons upper-case every character.
std::string TOvcBaseISE::ComparisonText(const std::string& s) const {
  if (CaseSensitive) return s;
  std::string u = s;
  for (char& c : u) c = UpperChar(c);
  return u;
}

void TOvcBaseISE::RemoveTrigger() {
  if (trigger_ >= 0 && controller_ != nullptr) controller_->TimerPool().Remove(trigger_);
  trigger_ = -1;
}

// After the edit's own handling, a changed text with AutoSearch restarts the one-shot timer, so
// the search runs keyDelay_ ms after the last key. The delay is capped at 65535 because the pool
// takes 16 bits. The base handler's result is returned unchanged.
bool TOvcBaseISE::DoKeyUp(std::uint16_t& key, TShiftState shift) {
  const bool consumed = TEdit::DoKeyUp(key, shift);
  if (!AutoSearch || controller_ == nullptr || ComparisonText(Text()) == previous_) return consumed;
  RemoveTrigger();
  std::weak_ptr<bool> alive = alive_;
  trigger_ = controller_->TimerPool().AddOneTime(
      [this, alive](TObject*, int32_t, uint32_t, uint32_t) {
        if (!alive.expired()) Triggered();
      },
      static_cast<uint16_t>(std::min<int32_t>(keyDelay_, UINT16_MAX)));
  return consumed;
}

// The one-shot timer has finished, so its id is cleared before anything else.
void TOvcBaseISE::Triggered() {
  trigger_ = -1;
  if (Text() == searched_) return;  // nothing typed since the last search
  DoSearch();
  searched_ = Text();
}

// Records the text as already searched, so the next Triggered does not search it again.
void TOvcBaseISE::SetSearchText(const std::string& text) {
  SetText(text);
  searched_ = text;
}

TOvcSearchEdit::TOvcSearchEdit(TComponent* owner, TOvcSearchListBox* list) : TOvcBaseISE(owner), list_(list) {}

// Empty text selects the first item. Otherwise the first item starting with the text is selected
// and scrolled to about mid-list: with 10 rows, a match at 12 gets top index 7, while a match at 3
// leaves the top index alone. With ShowResults the edit is completed and the untyped tail
// selected: "ab" against "abcde" selects 3 characters from 2.
void TOvcSearchEdit::DoSearch() {
  const std::string typed = Text();
  if (typed.empty()) {
    if (list_->Items().Count() > 0) list_->SetItemIndex(0);
    return;
  }
  const int found = FindFirstStartingWith(list_->Items().Items(), typed, CaseSensitive);
  if (found < 0) return;
  list_->SetItemIndex(found);
  const int rows = list_->ClientHeight() / std::max(1, list_->ItemHeight());
  if (found - rows / 2 >= 0) list_->SetTopIndex(found - rows / 2);
  if (!ShowResults) return;
  previous_ = ComparisonText(typed);
  const std::string item = list_->Items()[found];
  SetSearchText(item);
  SetSelection(static_cast<int>(typed.size()), static_cast<int>(item.size() - typed.size()));
}

// The list is created first because the edit keeps a pointer to it. Clicking an item copies its
// text into the edit.
TOvcSearchList::TOvcSearchList(TComponent* owner) : TOvcBase(owner) {
  SetColor(clWindow);
  SetBorderStyle(TBorderStyle::bsSingle);
  TabStop = true;
  list_ = new TOvcSearchListBox(this);
  edit_ = new TOvcSearchEdit(this, list_);
  edit_->SetBorderStyle(TBorderStyle::bsNone);
  edit_->SetParent(this);
  list_->SetParent(this);
  list_->SetSorted(true);
  list_->IntegralHeight = false;
  list_->OnClick = [this](TObject*) {
    const int i = list_->ItemIndex();
    if (i >= 0) edit_->SetText(list_->Items()[i]);
  };
  SetBounds(0, 0, 100, 150);
  LayOut();
}

void TOvcSearchList::SetFocus() { edit_->SetFocus(); }

// Passes this control's controller on to the edit once the window exists.
void TOvcSearchList::CreateWnd() {
  TOvcBase::CreateWnd();
  edit_->SetController(Controller());
  LayOut();
}

void TOvcSearchList::BoundsChanged() {
  TOvcBase::BoundsChanged();
  LayOut();
}

// Returns until both parts exist. With Width 100, Height 150 and a 21 px edit, the edit goes to
// (2, 2) at 94 x 21 and the list to (2, 24) at 94 x 124.
void TOvcSearchList::LayOut() {
  if (edit_ == nullptr || list_ == nullptr) return;
  const int w = std::max(0, Width() - kEditInset);
  const int editHeight = edit_->Height();
  edit_->SetBounds(kFrame - 1, kFrame - 1, w, editHeight);
  list_->SetBounds(kFrame - 1, editHeight + kFrame, w, std::max(0, Height() - editHeight - kListGap));
}

void TOvcSearchList::Paint() {
  TCanvas& c = *Canvas();
  c.Brush.Color = Color();
  c.FillRect(TRect{0, 0, ClientWidth(), ClientHeight()});
}

// Once the form layout is loaded, this control's event handlers are copied onto both parts, except
// the list's own OnClick, which fills the edit.
void TOvcSearchList::Loaded() {
  TOvcBase::Loaded();
  for (TWinControl* part : {static_cast<TWinControl*>(edit_), static_cast<TWinControl*>(list_)}) {
    part->OnClick = part == list_ ? part->OnClick : OnClick;
    part->OnDblClick = OnDblClick;
    part->OnEnter = OnEnter;
    part->OnExit = OnExit;
    part->OnKeyDown = OnKeyDown;
    part->OnKeyPress = OnKeyPress;
    part->OnKeyUp = OnKeyUp;
    part->OnMouseDown = OnMouseDown;
    part->OnMouseMove = OnMouseMove;
    part->OnMouseUp = OnMouseUp;
  }
}

bool TOvcSearchList::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "AutoSearch") edit_->AutoSearch = LayoutBool(v);
  else if (name == "AutoSelect") edit_->AutoSelect = LayoutBool(v);
  else if (name == "CaseSensitive") edit_->CaseSensitive = LayoutBool(v);
  else if (name == "HideSelection") edit_->SetHideSelection(LayoutBool(v));
  else if (name == "PasswordChar") edit_->SetLayoutProperty(name, v, events);
  else if (name == "KeyDelay") edit_->SetKeyDelay(LayoutInt(v));
  else if (name == "ShowResults") edit_->ShowResults = LayoutBool(v);
  else if (name == "OnChange") edit_->OnChange = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "ItemHeight") list_->SetItemHeight(LayoutInt(v));
  else if (name == "Items.Strings")
    for (const std::string& s : LayoutStrings(v)) list_->Items().Add(s);
  else return TOvcBase::SetLayoutProperty(name, v, events);
  return true;
}

// Guarded so the class is registered once; the meter classes come along through
// RegisterMeterClasses.
void RegisterSearchListClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterMeterClasses();
  RegisterComponentClass("TOvcSearchList", [](TComponent* owner) { return new TOvcSearchList(owner); });
}

}  // namespace controls
