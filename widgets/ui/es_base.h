// The windowed control base of the label and calendar set: it can keep a caption label
// (a three-dimensional label) beside itself, above or below, that follows it when it
// moves, and it passes mouse-wheel turns to an overridable operation.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "widgets/ui/es_label.h"

namespace widgets {

// Messages the control posts and sends itself about its label.
enum : platform::UINT {
  ES_POSITIONLABEL = platform::WM_USER + 100,  // 1124
  ES_RECORDPOSITION = platform::WM_USER + 101,  // 1125
  ES_ASSIGNLABEL = platform::WM_USER + 102,     // 1126: lParam is the label
};

inline constexpr const char* kEsVersion = "v1.03";

class TEsBase;

class TEsLabelInfo {
 public:
  explicit TEsLabelInfo(TEsBase* owner) : owner_(owner) {}
  int OffsetX() const { return offsetX_; }
  int OffsetY() const { return offsetY_; }
  bool Visible() const { return visible_; }
  void SetOffsetX(int v);
  void SetOffsetY(int v);
  void SetVisible(bool v);

 private:
  TEsBase* owner_;
  int offsetX_ = 0;
  int offsetY_ = 0;
  bool visible_ = false;
};

class TEsAttachedLabel : public TEsCustomLabel {
 public:
  explicit TEsAttachedLabel(platform::TComponent* owner);
  TEsBase* EsControl = nullptr;
};

using TEsMouseWheelEvent =
    std::function<void(platform::TObject* Sender, platform::TShiftState Shift, int Delta, platform::TPoint MousePos)>;

class TEsBase : public platform::TCustomControl {
 public:
  explicit TEsBase(platform::TComponent* owner);
  ~TEsBase() override;

  TEsLabelInfo& EsLabelInfo() { return labelInfo_; }
  TEsAttachedLabel* Label() const { return label_; }
  bool LabelBelow() const { return labelBelow_; }
  void SetLabelBelow(bool v);
  std::string Version() const { return kEsVersion; }

  TEsMouseWheelEvent OnMouseWheel;

  // Told by the label settings: an offset or the label's visibility changed.
  void LabelInfoChanged();
  // Puts the label where the offsets say (nothing while loading or when it is there).
  void PositionLabel();

  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;
  void Notification(platform::TComponent* component, platform::TOperation operation) override;

 protected:
  // A wheel turn: `delta` in units of 120 a notch, positive away from the user.
  virtual void DoMouseWheel(platform::TShiftState shift, int delta, platform::TPoint mousePos);
  void BoundsChanged() override;

 private:
  void CreateLabel();
  void FreeLabel();

  TEsLabelInfo labelInfo_{this};
  TEsAttachedLabel* label_ = nullptr;
  bool labelBelow_ = false;
};

}  // namespace widgets
