// The three-dimensional label: a caption painted with a shadow, a highlight and a face
// that may be graduated, set up through a preset appearance and colour scheme or in
// detail through its custom settings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/ui/controls.h"
#include "platform/ui/stdctrls.h"

namespace widgets {

enum class TEsGraduateStyle { gsNone, gsHorizontal, gsVertical };
enum class TEsShadeStyle { ssPlain, ssExtrude, ssGraduated };
enum class TEsShadeDirection { sdNone, sdUp, sdUpRight, sdRight, sdDownRight, sdDown, sdDownLeft, sdLeft, sdUpLeft };
enum class TEsAppearance { apNone, apCustom, apFlying, apRaised, apSunken, apShadow };
enum class TEsColorScheme { csCustom, csText, csWindows, csEmbossed, csGold, csSteel };
using TEsDepth = uint8_t;

// Pixel step of a direction.
platform::TPoint DirectionStep(TEsShadeDirection d);

// Holds the ten values that shape the label's highlight, shadow and graduated face, and reports
// each change through two events unless an update is open.
class TEsCustomSettings {
 public:
  TEsCustomSettings() = default;
  // Not copyable; Assign copies the values while each object keeps its own events.
  TEsCustomSettings(const TEsCustomSettings&) = delete;
  TEsCustomSettings& operator=(const TEsCustomSettings&) = delete;

  // Copies the ten values; the events fire once afterwards.
  void Assign(const TEsCustomSettings& other);
  // Opens an update level; field changes made while any level is open fire no event until the
  // matching outermost EndUpdate.
  void BeginUpdate() { ++updateCount_; }
  // Ends one level; the last fires both events.
  void EndUpdate();

  platform::TColor GraduateFromColor() const { return graduateFromColor_; }
  TEsGraduateStyle GraduateStyle() const { return graduateStyle_; }
  platform::TColor HighlightColor() const { return highlightColor_; }
  TEsDepth HighlightDepth() const { return highlightDepth_; }
  TEsShadeDirection HighlightDirection() const { return highlightDirection_; }
  TEsShadeStyle HighlightStyle() const { return highlightStyle_; }
  platform::TColor ShadowColor() const { return shadowColor_; }
  TEsDepth ShadowDepth() const { return shadowDepth_; }
  TEsShadeDirection ShadowDirection() const { return shadowDirection_; }
  TEsShadeStyle ShadowStyle() const { return shadowStyle_; }

  // The three colour setters raise OnColorChange and the others OnChange, which lets the label
  // drop only its colour scheme or only its appearance to custom.
  void SetGraduateFromColor(platform::TColor v) { Set(graduateFromColor_, v, true); }
  void SetGraduateStyle(TEsGraduateStyle v) { Set(graduateStyle_, v, false); }
  void SetHighlightColor(platform::TColor v) { Set(highlightColor_, v, true); }
  void SetHighlightDepth(TEsDepth v) { Set(highlightDepth_, v, false); }
  void SetHighlightDirection(TEsShadeDirection v) { Set(highlightDirection_, v, false); }
  void SetHighlightStyle(TEsShadeStyle v) { Set(highlightStyle_, v, false); }
  void SetShadowColor(platform::TColor v) { Set(shadowColor_, v, true); }
  void SetShadowDepth(TEsDepth v) { Set(shadowDepth_, v, false); }
  void SetShadowDirection(TEsShadeDirection v) { Set(shadowDirection_, v, false); }
  void SetShadowStyle(TEsShadeStyle v) { Set(shadowStyle_, v, false); }

  // The highlight or shadow colour changed; any other value changed.
  std::function<void()> OnColorChange;
  std::function<void()> OnChange;

 private:
  // An equal value does nothing; a change made inside an update is stored and its event waits for
  // EndUpdate.
  template <class T>
  void Set(T& field, T value, bool colour) {
    if (field == value) return;
    field = value;
    if (updateCount_ > 0) return;
    auto& event = colour ? OnColorChange : OnChange;
    if (event) event();
  }

  // The start values give a white copy one pixel up-left, a black copy one pixel down-right, plain
  // shading and no gradient.
  platform::TColor graduateFromColor_ = platform::clGray;
  TEsGraduateStyle graduateStyle_ = TEsGraduateStyle::gsNone;
  platform::TColor highlightColor_ = platform::clWhite;
  TEsDepth highlightDepth_ = 1;
  TEsShadeDirection highlightDirection_ = TEsShadeDirection::sdUpLeft;
  TEsShadeStyle highlightStyle_ = TEsShadeStyle::ssPlain;
  platform::TColor shadowColor_ = platform::clBlack;
  TEsDepth shadowDepth_ = 1;
  TEsShadeDirection shadowDirection_ = TEsShadeDirection::sdDownRight;
  TEsShadeStyle shadowStyle_ = TEsShadeStyle::ssPlain;
  // Depth of nested BeginUpdate calls; it never goes below zero because EndUpdate ignores calls at
  // zero.
  int updateCount_ = 0;
};

// A custom control painting its caption in up to three layers; presets write into settings_, and
// direct edits of those settings turn the matching preset to custom.
class TEsCustomLabel : public platform::TCustomControl {
 public:
  explicit TEsCustomLabel(platform::TComponent* owner);

  TEsAppearance Appearance() const { return appearance_; }
  void SetAppearance(TEsAppearance a);
  TEsColorScheme ColorScheme() const { return colorScheme_; }
  void SetColorScheme(TEsColorScheme s);
  // Edits made through this reference report back to the label, which repaints and may mark the
  // scheme or appearance custom.
  TEsCustomSettings& CustomSettings() { return settings_; }

  platform::TAlignment Alignment() const { return alignment_; }
  // These plain properties repaint only when the value actually changes, through Change.
  void SetAlignment(platform::TAlignment a) { Change(alignment_, a); }
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v) { Change(showAccelChar_, v); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { Change(transparent_, v); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { Change(wordWrap_, v); }
  platform::TWinControl* FocusControl = nullptr;

  void SetCaption(const std::string& text) override;
  void SetFont(const platform::TFont& f) override;

  // Paints the label into a `width` x `height` area of `canvas`.
  void PaintLabel(platform::TCanvas& canvas, int width, int height);

  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;

 protected:
  void Paint() override;

 private:
  // One preset's three colours, in the column order of the preset table.
  struct SchemeColors {
    platform::TColor highlight, shadow, font;
  };
  template <class T>
  void Change(T& field, T value) {
    if (field == value) return;
    field = value;
    Invalidate();
  }
  void SettingsChanged(bool colour);
  void ApplyAppearance(TEsAppearance a);
  void DrawCopies(platform::TCanvas& c, const platform::TRect& area, unsigned flags, TEsShadeStyle style,
                  TEsShadeDirection dir, TEsDepth depth, platform::TColor color);
  void DrawFace(platform::TCanvas& c, const platform::TRect& area, unsigned flags);
  void DrawAt(platform::TCanvas& c, platform::TRect area, int dx, int dy, unsigned flags, platform::TColor color);

  // These start values differ from what the constructor sets, so its preset calls are not skipped
  // by their equality checks.
  TEsAppearance appearance_ = TEsAppearance::apNone;
  TEsColorScheme colorScheme_ = TEsColorScheme::csCustom;
  TEsCustomSettings settings_;
  // Indexed by TEsColorScheme; row 0 follows the last preset applied.
  std::array<SchemeColors, 6> schemes_;
  platform::TAlignment alignment_ = platform::TAlignment::taLeftJustify;
  bool showAccelChar_ = true;
  bool transparent_ = false;
  bool wordWrap_ = false;
  // True only while SetColorScheme or SetAppearance writes the settings.
  bool applyingPreset_ = false;
};

// Registers "TEsLabel" for form layouts.
void RegisterEsLabelClasses();

}  // namespace widgets
