// Printer canvases' fonts and the widths measured in them.
#include "platform/ui/canvas_design_fonts.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/qt_internal.h"

namespace platform {

namespace {

// Words and short pieces are remembered; whole lines seldom come back.
constexpr std::size_t kMaxRememberedText = 48;
// Texts remembered per font before the font starts over.
constexpr std::size_t kMaxRememberedTexts = 4096;
// Laid-out texts kept per font (each holds its glyphs, so fewer).
constexpr std::size_t kMaxLaidTexts = 512;
// Fonts kept at once (faces x sizes x styles of a report).
constexpr std::size_t kMaxFonts = 24;

// What makes two canvas fonts measure alike (the colour and the turn do not count).
struct FontKey {
  std::string name;
  int height = 0;
  TFontStyles style = 0;
  TFontPitch pitch = TFontPitch::fpDefault;

  explicit FontKey(const TFont& f) : name(f.Name), height(f.Height()), style(f.Style), pitch(f.Pitch) {}
  bool Matches(const TFont& f) const {
    return height == f.Height() && style == f.Style && pitch == f.Pitch && name == f.Name;
  }
};

struct Kept {
  FontKey key;
  std::unique_ptr<TDesignFont> font;
};

}  // namespace

TDesignFont::TDesignFont(const QFont& font) : font_(font), metrics_(font), whole_(font) {}

TDesignFont::Widths* TDesignFont::Remembered(std::string_view text) {
  if (text.size() > kMaxRememberedText) return nullptr;
  auto it = widths_.find(text);
  if (it != widths_.end()) return &it->second;
  if (widths_.size() >= kMaxRememberedTexts) widths_.clear();
  return &widths_.emplace(std::string(text), Widths{}).first->second;
}

qreal TDesignFont::Advance(std::string_view cp1252) {
  Widths* w = Remembered(cp1252);
  if (w == nullptr) return metrics_.horizontalAdvance(ToQt(cp1252));
  if (w->exact < 0) w->exact = metrics_.horizontalAdvance(ToQt(cp1252));
  return w->exact;
}

int TDesignFont::WholeAdvance(std::string_view cp1252) {
  Widths* w = Remembered(cp1252);
  if (w == nullptr) return whole_.horizontalAdvance(ToQt(cp1252));
  if (w->whole < 0) w->whole = whole_.horizontalAdvance(ToQt(cp1252));
  return w->whole;
}

const QTextLayout* TDesignFont::Laid(std::string_view cp1252, const QFont& drawn, int dpi) {
  if (cp1252.size() > kMaxRememberedText) return nullptr;
  if (dpi != laidDpi_ || !(drawn == laidFont_)) {
    laid_.clear();
    laidFont_ = drawn;
    laidDpi_ = dpi;
  }
  auto it = laid_.find(cp1252);
  if (it != laid_.end()) return it->second.get();
  if (laid_.size() >= kMaxLaidTexts) laid_.clear();
  auto layout = std::make_unique<QTextLayout>(ToQt(cp1252), drawn);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout->setTextOption(option);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  if (line.isValid()) line.setPosition(QPointF(0, 0));
  layout->endLayout();
  return laid_.emplace(std::string(cp1252), std::move(layout)).first->second.get();
}

TDesignFont& DesignFontFor(const TFont& font) {
  // Most recently used first. Kept for the whole run: fonts outlive the application object
  // only as plain memory, never destroyed after Qt's font database is gone.
  static auto* kept = new std::vector<Kept>;
  auto it = std::find_if(kept->begin(), kept->end(), [&](const Kept& k) { return k.key.Matches(font); });
  if (it == kept->begin() && it != kept->end()) return *it->font;
  if (it != kept->end()) {
    std::rotate(kept->begin(), it, it + 1);
    return *kept->front().font;
  }
  QFont q = ToQFont(font);
  q.setHintingPreference(QFont::PreferNoHinting);
  if (kept->size() >= kMaxFonts) kept->pop_back();
  kept->insert(kept->begin(), Kept{FontKey(font), std::make_unique<TDesignFont>(q)});
  return *kept->front().font;
}

}  // namespace platform
