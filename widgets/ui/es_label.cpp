// The three-dimensional label (see es_label.h).
#include "widgets/ui/es_label.h"

#include <algorithm>
#include <map>

namespace widgets {

using namespace platform;

namespace {

// Colours of the presets: highlight, shadow, font (csCustom's row is the label's own).
const TColor kSchemeTable[6][3] = {
    {clWhite, clGray, clBlack},                   // csCustom (start values)
    {RGB(0xFF, 0xFF, 0xFF), RGB(0x80, 0x80, 0x80), RGB(0, 0, 0)},           // csText
    {RGB(0xFF, 0xFF, 0xFF), RGB(0, 0, 0), RGB(0x80, 0x80, 0x80)},           // csWindows
    {RGB(0xFF, 0xFF, 0xFF), RGB(0, 0, 0), RGB(0xC0, 0xC0, 0xC0)},           // csEmbossed
    {RGB(0xFF, 0xFF, 0x00), RGB(0, 0, 0), RGB(0x80, 0x80, 0x00)},           // csGold
    {RGB(0x00, 0xFF, 0xFF), RGB(0, 0, 0x80), RGB(0x00, 0x80, 0x80)},        // csSteel
};

// The offsets an appearance preset gives the highlight and shadow copies; ApplyAppearance fills
// one and writes its four values into the settings.
struct Preset {
  TEsShadeDirection highlightDir;
  TEsDepth highlightDepth;
  TEsShadeDirection shadowDir;
  TEsDepth shadowDepth;
};

// Mixes two colours channel by channel, `step` of `steps` of the way from `from` to `to`; both are
// turned into RGB first so that their channels can be taken apart.
TColor Blend(TColor from, TColor to, int step, int steps) {
  from = ColorToRGB(from);
  to = ColorToRGB(to);
  // Integer steps: from 0 to 255 at step 1 of 2 gives 0 + 255 * 1 / 2 = 127; with zero or negative
  // steps the start channel is kept, so a single band or copy needs no guard.
  auto mix = [&](int a, int b) { return steps <= 0 ? a : a + (b - a) * step / steps; };
  return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
             mix(GetBValue(from), GetBValue(to)));
}

}  // namespace

// Looked up by the enum's position, so the table follows TEsShadeDirection's order; screen Y grows
// downward, so sdUpRight is (1, -1), and sdNone is (0, 0), which DrawCopies treats as drawing
// nothing.
TPoint DirectionStep(TEsShadeDirection d) {
  static constexpr TPoint kSteps[] = {{0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  return kSteps[static_cast<int>(d)];
}

// ------------------------------------------------------------ TEsCustomSettings

void TEsCustomSettings::Assign(const TEsCustomSettings& o) {
  // The update bracket holds back the per-field events, so the owner hears of the copy once, from
  // EndUpdate, whether or not any value differed; the events themselves are not copied.
  BeginUpdate();
  graduateFromColor_ = o.graduateFromColor_;
  graduateStyle_ = o.graduateStyle_;
  highlightColor_ = o.highlightColor_;
  highlightDepth_ = o.highlightDepth_;
  highlightDirection_ = o.highlightDirection_;
  highlightStyle_ = o.highlightStyle_;
  shadowColor_ = o.shadowColor_;
  shadowDepth_ = o.shadowDepth_;
  shadowDirection_ = o.shadowDirection_;
  shadowStyle_ = o.shadowStyle_;
  EndUpdate();
}

void TEsCustomSettings::EndUpdate() {
  // A call with no open update is ignored; with nested updates only the outermost end goes on, and
  // it fires both events without checking what changed.
  if (updateCount_ == 0 || --updateCount_ > 0) return;
  if (OnColorChange) OnColorChange();
  if (OnChange) OnChange();
}

// ------------------------------------------------------------ TEsCustomLabel

TEsCustomLabel::TEsCustomLabel(TComponent* owner) : TCustomControl(owner) {
  // Each label keeps its own copy of the preset table, because SetColorScheme overwrites the
  // csCustom row with the colours of the last preset chosen.
  for (size_t i = 0; i < schemes_.size(); ++i)
    schemes_[i] = {kSchemeTable[i][0], kSchemeTable[i][1], kSchemeTable[i][2]};
  TabStop = false;
  SetColor(clBtnFace);
  SetBounds(0, 0, 65, 17);
  // Settings edited directly report back here; the colour event and the general event are told
  // apart so that only the matching preset is dropped to custom.
  settings_.OnColorChange = [this] { SettingsChanged(true); };
  settings_.OnChange = [this] { SettingsChanged(false); };
  // The scheme goes first because ApplyAppearance reads the colours of the current scheme; both
  // calls differ from the field start values (csCustom, apNone), so neither returns early.
  SetColorScheme(TEsColorScheme::csWindows);
  SetAppearance(TEsAppearance::apRaised);
}

// Outside a preset, a changed highlight or shadow colour makes the scheme csCustom and any other
// change makes the appearance apCustom; while a preset is applied, its own writes leave the
// presets as they are.
void TEsCustomLabel::SettingsChanged(bool colour) {
  if (!applyingPreset_) {
    if (colour) colorScheme_ = TEsColorScheme::csCustom;
    else appearance_ = TEsAppearance::apCustom;
  }
  Invalidate();
}

void TEsCustomLabel::SetColorScheme(TEsColorScheme s) {
  if (s == colorScheme_) return;
  colorScheme_ = s;
  // Taken by value before schemes_[0] may be overwritten below.
  const SchemeColors colours = schemes_[static_cast<size_t>(s)];
  applyingPreset_ = true;
  settings_.BeginUpdate();
  settings_.SetHighlightColor(colours.highlight);
  TFont f = Font();
  f.Color = colours.font;
  // The base setter is called directly, so this class's SetFont override does not repaint here;
  // the single repaint comes at the end.
  TControl::SetFont(f);
  settings_.SetShadowColor(colours.shadow);
  // Keeps the chosen preset's colours as the custom row, so a later switch to csCustom keeps these
  // colours rather than the start values.
  if (s != TEsColorScheme::csCustom) schemes_[0] = colours;
  settings_.EndUpdate();
  applyingPreset_ = false;
  Invalidate();
}

void TEsCustomLabel::SetAppearance(TEsAppearance a) {
  if (a == appearance_) return;
  appearance_ = a;
  applyingPreset_ = true;
  // SettingsChanged still runs from EndUpdate, but applyingPreset_ is set, so the appearance just
  // chosen is not reset to apCustom.
  settings_.BeginUpdate();
  ApplyAppearance(a);
  settings_.EndUpdate();
  applyingPreset_ = false;
  Invalidate();
}

void TEsCustomLabel::ApplyAppearance(TEsAppearance a) {
  using D = TEsShadeDirection;
  // The highlight is reset to the scheme's colour first because apFlying replaces it with the
  // shadow colour, and every other appearance must undo that.
  const SchemeColors colours = schemes_[static_cast<size_t>(colorScheme_)];
  settings_.SetHighlightColor(colours.highlight);
  Preset p{D::sdNone, 0, D::sdNone, 0};
  switch (a) {
    // apCustom keeps whatever directions and depths the settings already hold.
    case TEsAppearance::apCustom: return;
    case TEsAppearance::apNone: break;
    case TEsAppearance::apFlying:
      // Both copies go down-right in the shadow colour, one at a one-pixel offset and one at five
      // pixels.
      p = {D::sdDownRight, 1, D::sdDownRight, 5};
      settings_.SetHighlightColor(colours.shadow);
      break;
    // Raised puts the highlight up-left and the shadow down-right; sunken swaps the two
    // directions.
    case TEsAppearance::apRaised: p = {D::sdUpLeft, 1, D::sdDownRight, 1}; break;
    case TEsAppearance::apSunken: p = {D::sdDownRight, 1, D::sdUpLeft, 1}; break;
    case TEsAppearance::apShadow: p = {D::sdNone, 0, D::sdDownRight, 2}; break;
  }
  settings_.SetHighlightDirection(p.highlightDir);
  settings_.SetHighlightDepth(p.highlightDepth);
  settings_.SetShadowDirection(p.shadowDir);
  settings_.SetShadowDepth(p.shadowDepth);
}

void TEsCustomLabel::SetCaption(const std::string& text) {
  if (text == Caption()) return;
  TCustomControl::SetCaption(text);
  Invalidate();
}

void TEsCustomLabel::SetFont(const TFont& f) {
  TCustomControl::SetFont(f);
  Invalidate();
}

void TEsCustomLabel::Paint() { PaintLabel(*Canvas(), ClientWidth(), ClientHeight()); }

void TEsCustomLabel::PaintLabel(TCanvas& c, int width, int height) {
  // A transparent label leaves the background as it is and draws only the text copies.
  if (!transparent_) {
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = Color();
    c.FillRect(TRect{0, 0, width, height});
  }
  c.Font = Font();
  c.Brush.Style = TBrushStyle::bsClear;
  c.BkMode = TBkMode::Transparent;
  // Alignment and wrapping become DrawText flags; without ShowAccelChar, '&' is drawn as a plain
  // character instead of underlining the next one.
  unsigned flags = alignment_ == TAlignment::taCenter ? DT_CENTER : alignment_ == TAlignment::taRightJustify ? DT_RIGHT : DT_LEFT;
  flags |= wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE;
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  // The area is enlarged by the farthest offsets, so that no copy is clipped.
  int left = 0, top = 0, right = 0, bottom = 0;
  // Each call keeps the largest reach per side. Example: shadow sdDownRight depth 2 gives right =
  // bottom = 2, highlight sdUpLeft depth 1 gives left = top = 1, so the text area is {1, 1, width
  // - 2, height - 2}.
  auto reach = [&](TEsShadeDirection d, TEsDepth depth) {
    TPoint s = DirectionStep(d);
    left = std::max(left, -s.X * depth);
    right = std::max(right, s.X * depth);
    top = std::max(top, -s.Y * depth);
    bottom = std::max(bottom, s.Y * depth);
  };
  reach(settings_.ShadowDirection(), settings_.ShadowDepth());
  reach(settings_.HighlightDirection(), settings_.HighlightDepth());
  TRect area{left, top, width - right, height - bottom};
  // The drawing order sets the layers: shadow at the bottom, highlight over it and the face on
  // top.
  DrawCopies(c, area, flags, settings_.ShadowStyle(), settings_.ShadowDirection(), settings_.ShadowDepth(),
             settings_.ShadowColor());
  DrawCopies(c, area, flags, settings_.HighlightStyle(), settings_.HighlightDirection(),
             settings_.HighlightDepth(), settings_.HighlightColor());
  DrawFace(c, area, flags);
}

// Shifts its own copy of the area and draws the caption in `color`; DT_NOCLIP keeps the text from
// being cut at the shifted area's edges.
void TEsCustomLabel::DrawAt(TCanvas& c, TRect area, int dx, int dy, unsigned flags, TColor color) {
  area.Left += dx;
  area.Right += dx;
  area.Top += dy;
  area.Bottom += dy;
  c.Font.Color = color;
  std::string text = Caption();
  c.DrawText(text, area, flags | DT_NOCLIP);
}

void TEsCustomLabel::DrawCopies(TCanvas& c, const TRect& area, unsigned flags, TEsShadeStyle style,
                                TEsShadeDirection dir, TEsDepth depth, TColor color) {
  TPoint step = DirectionStep(dir);
  // A zero depth or sdNone draws no copy at all.
  if (depth == 0 || (step.X == 0 && step.Y == 0)) return;
  // Plain style, or a depth of one, draws one copy at the full offset with nothing in between.
  if (style == TEsShadeStyle::ssPlain || depth <= 1) {
    DrawAt(c, area, step.X * depth, step.Y * depth, flags, color);
    return;
  }
  // Farthest copy first; graduated copies move from `color` towards the font colour.
  for (int d = depth; d >= 1; --d) {
    // Graduated copies blend by depth - d of depth - 1 steps: at depth 3 the copies at 3, 2 and 1
    // pixels get steps 0, 1 and 2 of 2, from `color` to the font colour; extrude uses `color` for
    // every copy.
    TColor shade = style == TEsShadeStyle::ssGraduated ? Blend(color, Font().Color, depth - d, depth - 1) : color;
    DrawAt(c, area, step.X * d, step.Y * d, flags, shade);
  }
}

void TEsCustomLabel::DrawFace(TCanvas& c, const TRect& area, unsigned flags) {
  const TEsGraduateStyle g = settings_.GraduateStyle();
  // Without a gradient the face is a single draw in the font colour.
  if (g == TEsGraduateStyle::gsNone) {
    DrawAt(c, area, 0, 0, flags, Font().Color);
    return;
  }
  // A gradient face: the text is drawn once per band, clipped to the band.
  const bool horizontal = g == TEsGraduateStyle::gsHorizontal;
  const int extent = horizontal ? area.Width() : area.Height();
  constexpr int kBandPixels = 2;
  // Bands of about two pixels, at least one: an extent of 7 gives 3 bands spanning 0-2, 2-4 and
  // 4-7, since the split points come from the whole extent and the last band takes the remainder.
  const int bands = std::max(1, extent / kBandPixels);
  // The current clip is kept so that each band is cut to its intersection with it, and it is
  // restored after the loop.
  const TRect saved = c.ClipRect();
  for (int b = 0; b < bands; ++b) {
    int from = extent * b / bands, to = extent * (b + 1) / bands;
    TRect band = horizontal ? TRect{area.Left + from, area.Top, area.Left + to, area.Bottom}
                            : TRect{area.Left, area.Top + from, area.Right, area.Top + to};
    c.SetClipRect(IntersectRect(band, saved));
    // The whole caption is drawn each time but shows only inside the band; band 0 gets the
    // graduate-from colour and the last band the font colour, and a lone band stays at the start
    // colour.
    DrawAt(c, area, 0, 0, flags, Blend(settings_.GraduateFromColor(), Font().Color, b, std::max(1, bands - 1)));
  }
  c.SetClipRect(saved);
}

namespace {
// Maps a layout identifier to an enum by its position in `names`, so each list must follow its
// enum's declaration order; an unknown name throws EFormLayoutError naming the kind of value.
template <class E>
E EnumFromName(const std::string& name, std::initializer_list<const char*> names, const char* what) {
  int i = 0;
  for (const char* n : names) {
    if (name == n) return static_cast<E>(i);
    ++i;
  }
  throw EFormLayoutError(std::string("unknown ") + what + " " + name);
}
}  // namespace

// Handles the label's own properties and passes every other name to the base control, whose answer
// is returned.
bool TEsCustomLabel::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Appearance")
    SetAppearance(EnumFromName<TEsAppearance>(LayoutIdent(v), {"apNone", "apCustom", "apFlying", "apRaised", "apSunken", "apShadow"}, "appearance"));
  else if (name == "ColorScheme")
    SetColorScheme(EnumFromName<TEsColorScheme>(LayoutIdent(v), {"csCustom", "csText", "csWindows", "csEmbossed", "csGold", "csSteel"}, "colour scheme"));
  else if (name == "Alignment")
    SetAlignment(EnumFromName<TAlignment>(LayoutIdent(v), {"taLeftJustify", "taRightJustify", "taCenter"}, "alignment"));
  else if (name == "ShowAccelChar") SetShowAccelChar(LayoutBool(v));
  else if (name == "Transparent") SetTransparent(LayoutBool(v));
  else if (name == "WordWrap") SetWordWrap(LayoutBool(v));
  else if (name == "Caption") SetCaption(LayoutString(v));
  else return TCustomControl::SetLayoutProperty(name, v, events);
  // Every name handled above counts as set.
  return true;
}

void RegisterEsLabelClasses() {
  // The static flag makes repeated calls register the class only once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TEsLabel", [](TComponent* owner) { return new TEsCustomLabel(owner); });
}

}  // namespace widgets
