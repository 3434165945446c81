// Qt side of the layer only: the fonts printer canvases measure and draw with, kept once
// for the process per face, size, style and pitch, together with what measuring texts in
// them answered. A print job asks for the same few fonts on every page and, in running
// text, measures the same words over and over; each font is made once and each short text
// shaped once per font.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextLayout>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui/canvas.h"

namespace platform {

class TDesignFont {
 public:
  explicit TDesignFont(const QFont& font);
  TDesignFont(const TDesignFont&) = delete;
  TDesignFont& operator=(const TDesignFont&) = delete;

  const QFont& Font() const { return font_; }
  const QFontMetricsF& Metrics() const { return metrics_; }
  // The same metrics in whole pixels, as QFontMetrics rounds them.
  const QFontMetrics& WholeMetrics() const { return whole_; }
  // The advance of a 1252 text, exact and in whole pixels.
  qreal Advance(std::string_view cp1252);
  int WholeAdvance(std::string_view cp1252);
  // A short text laid out on one line in `drawn` (this font as a painter on a device of
  // `dpi` holds it), ready to draw again without shaping it again; null for long texts.
  const QTextLayout* Laid(std::string_view cp1252, const QFont& drawn, int dpi);

 private:
  struct Widths {
    qreal exact = -1;
    int whole = -1;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // The remembered widths of `text`; null for texts too long to be worth keeping.
  Widths* Remembered(std::string_view text);

  QFont font_;
  QFontMetricsF metrics_;
  QFontMetrics whole_;
  std::unordered_map<std::string, Widths, TextHash, std::equal_to<>> widths_;
  std::unordered_map<std::string, std::unique_ptr<QTextLayout>, TextHash, std::equal_to<>> laid_;
  QFont laidFont_;
  int laidDpi_ = 0;
};

// The design font (unhinted) of a canvas font. The reference holds until the next call.
TDesignFont& DesignFontFor(const TFont& font);

}  // namespace platform
