// The preview's text at every zoom: a report recorded on the "Print to PDF" device is shown
// on a page bitmap set up as the preview windows set theirs up, at several zooms, and the
// words of each line are found in its pixels. The gaps between them are those of 100 %
// scaled by the zoom, within a pixel or so, and so are the lines' lengths, for left,
// centred and block-justified lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "reports/device.h"
#include "reports/file_preview.h"
#include "reports/platform_print_service.h"
#include "reports/report_filer.h"

namespace reports {
namespace {

namespace fs = std::filesystem;

// The lines of the page: words of straight-sided letters, whose gaps inside a word stay
// narrower than a blank between words at every zoom, so that the pixels tell the words apart.
const std::vector<std::string> kLines = {
    "him nun mum hill hilum mill lumin null in nihil mini minim",
    "unhill limn muni hum mull nil hun illumin minimum in lull",
    "minimum hill mum him in nun milli hullum lumin nil mulmul ilium",
};
constexpr double kLineWidth = 5.5;  // inches: the block line's width
constexpr int kLinePoints = 12;
// A pixel is ink when its grey is below this: small anti-aliased glyphs are mostly grey.
constexpr int kInkBelow = 224;

int WordCount(const std::string& line) { return static_cast<int>(std::count(line.begin(), line.end(), ' ')) + 1; }

// One line left-aligned, one centred, one justified across kLineWidth, with a blank line
// between them.
void Body(TBaseReport* r) {
  r->SetFont("Arial", kLinePoints);
  const double left = r->SectionLeft();
  r->PrintLeft(kLines[0], left, r->YPos());
  r->NewLine();
  r->NewLine();
  r->PrintCenter(kLines[1], left + kLineWidth / 2, r->YPos());
  r->NewLine();
  r->NewLine();
  r->PrintBlock(kLines[2], left, kLineWidth);
}

// A word as its ink shows it: first and last inked column.
struct Span {
  int left, right;
};

// The words of the text band between rows top and bottom: the inked columns split at the
// `words` - 1 widest runs of blank columns.
std::vector<Span> WordsIn(platform::TBitmap& bitmap, int top, int bottom, int words) {
  std::vector<int> inked;
  for (int x = 0; x < bitmap.Width(); ++x)
    for (int y = top; y <= bottom; ++y) {
      const platform::TColor c = bitmap.Pixel(x, y);
      if ((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF) < 3 * kInkBelow) {
        inked.push_back(x);
        break;
      }
    }
  if (inked.empty()) return {};
  struct Gap {
    int after, width;  // index in `inked` of the last column before the gap
  };
  std::vector<Gap> gaps;
  for (std::size_t i = 0; i + 1 < inked.size(); ++i)
    if (inked[i + 1] - inked[i] > 1) gaps.push_back({int(i), inked[i + 1] - inked[i] - 1});
  std::stable_sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.width > b.width; });
  gaps.resize(std::min<std::size_t>(gaps.size(), std::size_t(words - 1)));
  std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.after < b.after; });
  std::vector<Span> out;
  int start = inked.front();
  for (const Gap& g : gaps) {
    out.push_back({start, inked[g.after]});
    start = inked[g.after + 1];
  }
  out.push_back({start, inked.back()});
  return out;
}

// The rows of the surface that hold ink, grouped into bands (text lines).
std::vector<std::pair<int, int>> Bands(platform::TBitmap& bitmap, int left, int top) {
  std::vector<std::pair<int, int>> bands;
  bool inBand = false;
  for (int y = top; y < bitmap.Height(); ++y) {
    bool ink = false;
    for (int x = left; x < bitmap.Width() && !ink; ++x) {
      const platform::TColor c = bitmap.Pixel(x, y);
      ink = (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF) < 3 * kInkBelow;
    }
    if (ink && !inBand) bands.push_back({y, y});
    if (ink) bands.back().second = y;
    inBand = ink;
  }
  return bands;
}

TEST(PreviewZoom, WordGapsKeepTheirProportionAtEveryZoom) {
  InstallPlatformPrintService();
  ResetRPDev();
  ASSERT_TRUE(RPDev().SelectPrinter("Print to PDF", true));
  const fs::path dir = fs::path(BRIMVALE_BINARY_DIR) / "reports-preview-zoom";
  fs::create_directories(dir);
  const std::string file = (dir / "lines.rpt").string();
  {
    TReportFiler filer(nullptr);
    filer.StreamMode = smFile;
    filer.FileName = file;
    filer.SetMarginLeft(1);
    filer.SetMarginTop(1);
    filer.OnPrint = Body;
    filer.Execute();
  }
  platform::TBitmap bitmap;
  bitmap.SetDesignMetrics(true);  // as the preview windows' page bitmaps
  TFilePreview preview(nullptr);
  preview.StreamMode = smFile;
  preview.FileName = file;
  preview.PageCanvas = [&](int w, int h) -> platform::TCanvas& {
    bitmap.SetSize(w, h);
    return bitmap.Canvas();
  };
  preview.Start();
  // Each line's words at a zoom, relative to the page's left edge.
  auto wordsAt = [&](double zoom) {
    preview.SetZoomFactor(zoom);
    std::vector<std::vector<Span>> lines;
    const auto bands = Bands(bitmap, preview.PageLeft(), preview.PageTop());
    EXPECT_EQ(bands.size(), kLines.size()) << zoom;
    for (std::size_t i = 0; i < bands.size() && i < kLines.size(); ++i) {
      std::vector<Span> words = WordsIn(bitmap, bands[i].first, bands[i].second, WordCount(kLines[i]));
      for (Span& w : words) {
        w.left -= preview.PageLeft();
        w.right -= preview.PageLeft();
      }
      lines.push_back(words);
    }
    return lines;
  };
  const auto full = wordsAt(100);
  ASSERT_EQ(full.size(), kLines.size());
  for (const double zoom : {90.0, 75.0, 66.0, 50.0, 103.0, 150.0}) {
    const double k = zoom / 100;
    const auto scaled = wordsAt(zoom);
    ASSERT_EQ(scaled.size(), kLines.size()) << zoom;
    for (std::size_t line = 0; line < kLines.size(); ++line) {
      const std::vector<Span>&a = full[line], &b = scaled[line];
      ASSERT_EQ(a.size(), b.size()) << "line " << line << " at " << zoom;
      // The gaps as wide as at 100 %, scaled: each within what two ink edges that may fall
      // a pixel either way allow, and on the whole within a pixel or so (a justified line
      // shares among its gaps what the font's whole-pixel height adds to or takes from its
      // words). The line as long, but for that height (half a pixel of it).
      double gapError = 0;
      for (std::size_t w = 1; w < a.size(); ++w) {
        const double error = (b[w].left - b[w - 1].right) - (a[w].left - a[w - 1].right) * k;
        EXPECT_LE(std::abs(error), 3.5) << "gap before word " << w << " of line " << line << " at " << zoom << " %";
        gapError += std::abs(error);
      }
      EXPECT_LT(gapError / double(a.size() - 1), 2) << "gaps of line " << line << " at " << zoom << " %";
      const double length = double(b.back().right - b.front().left) / ((a.back().right - a.front().left) * k);
      EXPECT_NEAR(length, 1, 0.05) << "length of line " << line << " at " << zoom << " %";
    }
  }
  // A view too small for any page still fits it at a zoom above nothing, and a zoom that
  // is no number keeps the zoom shown.
  preview.ViewWidth = preview.ViewHeight = 0;
  for (const double fit : {-1.0, -2.0}) {
    preview.SetZoomFactor(fit);
    EXPECT_GT(preview.ZoomFactor(), 0) << fit;
  }
  preview.SetZoomFactor(50);
  preview.SetZoomFactor(std::nan(""));
  EXPECT_EQ(preview.ZoomFactor(), 50);
  preview.Finish();
  ResetRPDev();
}

}  // namespace
}  // namespace reports
