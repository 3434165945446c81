// The label-carrying control base (see es_base.h).
#include "widgets/ui/es_base.h"

namespace widgets {

using namespace platform;

// Each setter ignores an unchanged value; otherwise it stores the value and tells the owner
// control, which creates, frees or moves the label.
void TEsLabelInfo::SetOffsetX(int v) {
  if (v == offsetX_) return;
  offsetX_ = v;
  owner_->LabelInfoChanged();
}

void TEsLabelInfo::SetOffsetY(int v) {
  if (v == offsetY_) return;
  offsetY_ = v;
  owner_->LabelInfoChanged();
}

void TEsLabelInfo::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  owner_->LabelInfoChanged();
}

TEsAttachedLabel::TEsAttachedLabel(TComponent* owner) : TEsCustomLabel(owner) {
  TFont f = Font();
  f.SetSize(8);
  SetFont(f);
}

TEsBase::TEsBase(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 75, 25); }

TEsBase::~TEsBase() { FreeLabel(); }

void TEsBase::SetLabelBelow(bool v) {
  if (v == labelBelow_) return;
  labelBelow_ = v;
  PositionLabel();
}

// The visible flag decides whether a label exists: turning it on creates one if none is attached,
// and turning it off frees it. Either way the position is refreshed.
void TEsBase::LabelInfoChanged() {
  if (labelInfo_.Visible() && label_ == nullptr) CreateLabel();
  else if (!labelInfo_.Visible() && label_ != nullptr) FreeLabel();
  PositionLabel();
}

void TEsBase::CreateLabel() {
  // The label belongs to the control's owner when there is one, so it sits on the same form.
  // FreeNotification lets the control hear when the label is removed.
  TComponent* form = Owner() != nullptr ? Owner() : this;
  label_ = new TEsAttachedLabel(form);
  label_->EsControl = this;
  label_->FreeNotification(this);
  label_->SetCaption(Name().empty() ? "Label" : Name());
  if (Parent() != nullptr) label_->SetParent(Parent());
  PositionLabel();
  label_->Show();
}

void TEsBase::FreeLabel() {
  if (label_ == nullptr) return;
  // label_ is cleared before the delete, so code that runs during the deletion finds no label
  // attached.
  TEsAttachedLabel* label = label_;
  label_ = nullptr;
  delete label;  // its free notification takes it off this control's list
}

void TEsBase::PositionLabel() {
  // Nothing is moved while loading or with no label. The label follows the control to a new parent
  // when the two differ.
  if (label_ == nullptr || Loading()) return;
  if (label_->Parent() != Parent() && Parent() != nullptr) label_->SetParent(Parent());
  int left = Left() + labelInfo_.OffsetX();
  // Below, the label's top sits OffsetY under the control's bottom. Above, its bottom sits at Top
  // + OffsetY; for example, Top 100, OffsetY -2 and label height 13 give top 85.
  int top = labelBelow_ ? Top() + Height() + labelInfo_.OffsetY() : Top() + labelInfo_.OffsetY() - label_->Height();
  // An unchanged position skips SetBounds, and the label's size is never altered here.
  if (left == label_->Left() && top == label_->Top()) return;
  label_->SetBounds(left, top, label_->Width(), label_->Height());
}

void TEsBase::BoundsChanged() {
  TCustomControl::BoundsChanged();
  // Repositioning is posted rather than done at once, so it runs after the bounds change has been
  // handled. Without a window handle nothing is posted.
  if (HandleAllocated()) PostMessage(Handle(), ES_POSITIONLABEL, 0, 0);
}

void TEsBase::DoMouseWheel(TShiftState shift, int delta, TPoint mousePos) {
  if (OnMouseWheel) OnMouseWheel(this, shift, delta, mousePos);
}

void TEsBase::Notification(TComponent* component, TOperation operation) {
  // When the label is removed elsewhere the pointer is cleared, so a later FreeLabel finds nothing
  // to delete.
  if (operation == TOperation::opRemove && component == label_) label_ = nullptr;
  TCustomControl::Notification(component, operation);
}

LRESULT TEsBase::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case ES_POSITIONLABEL:
    case ES_RECORDPOSITION:
      PositionLabel();
      return 0;
    case ES_ASSIGNLABEL: {
      // lParam carries the label pointer. A non-null label other than the current one replaces it,
      // freeing the old one, and is positioned by a posted message.
      auto* label = reinterpret_cast<TEsAttachedLabel*>(lParam);
      if (label != nullptr && label != label_) {
        FreeLabel();
        label_ = label;
        label_->EsControl = this;
        label_->FreeNotification(this);
        PostMessage(Handle(), ES_RECORDPOSITION, 0, 0);
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      TShiftState shift = 0;
      if (wParam & MK_SHIFT) shift |= ssShift;
      if (wParam & MK_CONTROL) shift |= ssCtrl;
      // The delta is the signed high word of wParam and the point comes from lParam. Only Shift
      // and Ctrl are mapped into the shift state.
      int delta = static_cast<int16_t>(HIWORD(wParam));
      DoMouseWheel(shift, delta, TPoint{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    }
    default:
      return TCustomControl::WndProc(msg, wParam, lParam);
  }
}

// The three EsLabelInfo names go through the label setters, which notify the control in turn. Any
// other name falls to the base class.
bool TEsBase::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "EsLabelInfo.OffsetX") labelInfo_.SetOffsetX(LayoutInt(v));
  else if (name == "EsLabelInfo.OffsetY") labelInfo_.SetOffsetY(LayoutInt(v));
  else if (name == "EsLabelInfo.Visible") labelInfo_.SetVisible(LayoutBool(v));
  else return TCustomControl::SetLayoutProperty(name, v, events);
  return true;
}

}  // namespace widgets
