// The progress meter: a bar split by a divider line into a used and an unused part, each
// with its own fill and shadow edge, optionally with the percentage written across it.
#pragma once

#include <cstdint>
#include <string>

#include "controls/ui/controller.h"

namespace controls {

enum class TMeterOrientation { moHorizontal, moVertical };

class TOvcCustomMeter : public TOvcBase {
 public:
  explicit TOvcCustomMeter(platform::TComponent* owner);

  platform::TColor DividerColor() const { return dividerColor_; }
  void SetDividerColor(platform::TColor c) { Change(dividerColor_, c); }
  TMeterOrientation Orientation() const { return orientation_; }
  void SetOrientation(TMeterOrientation o) { Change(orientation_, o); }
  uint8_t Percent() const { return percent_; }
  // Values above 100 are stored as 100.
  void SetPercent(int value);
  bool ShowPercent() const { return showPercent_; }
  void SetShowPercent(bool v) { Change(showPercent_, v); }
  platform::TColor UsedColor() const { return usedColor_; }
  void SetUsedColor(platform::TColor c) { Change(usedColor_, c); }
  platform::TColor UsedShadow() const { return usedShadow_; }
  void SetUsedShadow(platform::TColor c) { Change(usedShadow_, c); }
  platform::TColor UnusedColor() const { return unusedColor_; }
  void SetUnusedColor(platform::TColor c) { Change(unusedColor_, c); }
  platform::TColor UnusedShadow() const { return unusedShadow_; }
  void SetUnusedShadow(platform::TColor c) { Change(unusedShadow_, c); }
  const std::string& PercentText() const { return percentText_; }

  // Draws the meter at (0, 0) in a `width` x `height` area of `canvas`.
  void PaintMeter(platform::TCanvas& canvas, int width, int height);

  // Pixels of the used and unused parts along the meter's extent.
  struct Extents {
    int used;
    int unused;
  };
  static Extents Split(int percent, int extent);

  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;

 protected:
  // Draws off screen, then copies the picture to the window.
  void Paint() override;

 private:
  template <class T>
  void Change(T& field, T value) {
    if (field == value) return;
    field = value;
    Invalidate();
  }
  void PaintHorizontal(platform::TCanvas& c, int w, int h, Extents e, bool doubleEdges);
  void PaintVertical(platform::TCanvas& c, int w, int h, Extents e, bool doubleEdges);

  platform::TColor dividerColor_ = platform::clBlack;
  TMeterOrientation orientation_ = TMeterOrientation::moHorizontal;
  uint8_t percent_ = 33;
  bool showPercent_ = false;
  platform::TColor usedColor_ = platform::clLime;
  platform::TColor usedShadow_ = platform::clGreen;
  platform::TColor unusedColor_ = platform::clWindow;
  platform::TColor unusedShadow_ = platform::clWindowFrame;
  std::string percentText_ = "33%";
};

class TOvcMeter : public TOvcCustomMeter {
 public:
  using TOvcCustomMeter::TOvcCustomMeter;
};

// Registers "TOvcMeter" and "TOvcController" for form layouts.
void RegisterMeterClasses();

}  // namespace controls
