/*
 * Runs command-line PDF tools so tests can check a generated PDF: its page count and size, its
 * words with their boxes, its plain text, its fonts and greyscale rasters of single pages.
 * RasterisePage must run first to get the GreyPage that the comparisons and Ink read.
 * RasterDifference compares which 4 x 4 blocks hold ink, while LayoutDifference compares the left
 * and right ends of each inked pixel row, with slack in pixels and a vertical shift. A page that
 * failed to load has no pixels, which both comparisons score as wholly different and Ink as blank.
 */
#include "tests/reports/pdf_tools.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/reports/private_cups.h"

namespace reports::testing {

namespace {
// Undoes the four XML entities that the bbox output escapes in word text, replacing every
// occurrence of each in turn.
std::string Entity(std::string s) {
  for (auto [from, to] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}}) {
    for (std::size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, std::string(from).size(), to);
  }
  return s;
}
}  // namespace

// True only when all four tools called below exist at their fixed paths.
bool PopplerInstalled() {
  return std::filesystem::exists("/usr/bin/pdfinfo") && std::filesystem::exists("/usr/bin/pdftotext") &&
         std::filesystem::exists("/usr/bin/pdffonts") && std::filesystem::exists("/usr/bin/pdftoppm");
}

int PdfPages(const std::string& pdf) {
  std::smatch m;
  std::string info = RunProgram({"/usr/bin/pdfinfo", pdf});
  // -1 when pdfinfo's output carries no page count.
  return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

std::string PdfPageSize(const std::string& pdf) {
  std::smatch m;
  std::string info = RunProgram({"/usr/bin/pdfinfo", pdf});
  // Sizes are in points, rounded to whole numbers, so a letter page reads "612 x 792".
  if (!std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)"))) return {};
  return std::to_string(std::lround(std::stod(m[1]))) + " x " + std::to_string(std::lround(std::stod(m[2])));
}

std::vector<PdfWord> PdfWords(const std::string& pdf) {
  // The -bbox output is markup with coordinates in points from the page's top left; each line is
  // matched once, so it yields at most one word.
  std::string html = RunProgram({"/usr/bin/pdftotext", "-bbox", pdf, "-"});
  std::vector<PdfWord> words;
  std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  int page = 0;
  std::istringstream in(html);
  for (std::string line; std::getline(in, line);) {
    // Pages are counted by their opening tags, so words after the first tag get page 1.
    if (line.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    if (!std::regex_search(line, m, word)) continue;
    words.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), Entity(m[5]), page});
  }
  return words;
}

std::string PdfText(const std::string& pdf) { return RunProgram({"/usr/bin/pdftotext", pdf, "-"}); }
std::string PdfFonts(const std::string& pdf) { return RunProgram({"/usr/bin/pdffonts", pdf}); }

int GreyPage::At(double x, double y) const {
  // PDF points are 1/72 inch, so x = 72 on a 150 dpi raster lands on pixel column 150; a point off
  // the raster gives -1.
  int px = static_cast<int>(x * dpi / 72), py = static_cast<int>(y * dpi / 72);
  if (px < 0 || py < 0 || px >= width || py >= height) return -1;
  return pixels[static_cast<std::size_t>(py) * width + px];
}

GreyPage RasterisePage(const std::string& pdf, int page, int dpi) {
  GreyPage g;
  // With -singlefile the tool writes the prefix plus ".pgm", with no page number in the name,
  // which is the file opened next.
  std::string prefix = pdf + ".raster";
  RunProgram({"/usr/bin/pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
              std::to_string(page), "-singlefile", pdf, prefix});
  std::ifstream in(prefix + ".pgm", std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> g.width >> g.height >> maxval;
  in.get();
  // If the file is missing or not a binary greymap, an empty page comes back.
  if (magic != "P5" || g.width <= 0) return {};
  g.dpi = dpi;
  g.pixels.resize(static_cast<std::size_t>(g.width) * g.height);
  in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
  std::filesystem::remove(prefix + ".pgm");
  return g;
}

// Compares where the ink is rather than its exact shade (a page that went through a
// PostScript queue gets its glyphs redrawn): the page is cut into blocks of 4 x 4 pixels,
// and the answer is the share of inked blocks (in either page) inked in only one.
double RasterDifference(const GreyPage& a, const GreyPage& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1;
  // Pixels darker than 160 count as ink, and one dark pixel inks its whole block; edge blocks are
  // clipped to the page.
  constexpr int kBlock = 4, kInk = 160;
  auto inked = [](const GreyPage& g, int bx, int by) {
    for (int y = by; y < std::min(by + kBlock, g.height); ++y)
      for (int x = bx; x < std::min(bx + kBlock, g.width); ++x)
        if (g.pixels[static_cast<std::size_t>(y) * g.width + x] < kInk) return true;
    return false;
  };
  std::size_t either = 0, one = 0;
  for (int by = 0; by < a.height; by += kBlock) {
    for (int bx = 0; bx < a.width; bx += kBlock) {
      bool ia = inked(a, bx, by), ib = inked(b, bx, by);
      either += ia || ib;
      one += ia != ib;
    }
  }
  // For example, 10 blocks inked in either page and 2 of them in only one give 0.2; two blank
  // pages give 0.
  return either == 0 ? 0 : double(one) / either;
}

namespace {
constexpr int kRowInk = 160;

struct RowInk {
  int left = -1, right = -1;  // -1: no ink
};

// Only each row's outermost ink columns are kept, so gaps inside a row do not count.
std::vector<RowInk> Rows(const GreyPage& g) {
  std::vector<RowInk> rows(static_cast<std::size_t>(g.height));
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      if (g.pixels[static_cast<std::size_t>(y) * g.width + x] < kRowInk) {
        if (rows[y].left < 0) rows[y].left = x;
        rows[y].right = x;
      }
    }
  }
  return rows;
}

// Rows of `a` with ink whose ends find no match in `b` within a row up or down.
int Unmatched(const std::vector<RowInk>& a, const std::vector<RowInk>& b, int slack, int rightSlack) {
  int off = 0;
  for (std::size_t y = 0; y < a.size(); ++y) {
    if (a[y].left < 0) continue;
    bool left = false, right = false;
    // The window is rows y-1 to y+1, clamped to b's size; the left and right ends may match in
    // different rows of that window.
    for (std::size_t v = y > 0 ? y - 1 : 0; v <= std::min(y + 1, b.size() - 1); ++v) {
      if (b[v].left < 0) continue;
      left = left || std::abs(b[v].left - a[y].left) <= slack;
      right = right || std::abs(b[v].right - a[y].right) <= rightSlack;
    }
    off += !(left && right);
  }
  return off;
}
}  // namespace

double LayoutDifference(const GreyPage& a, const GreyPage& b, int slack, int rightSlack, int maxShift) {
  // A negative rightSlack means the right ends get the same slack as the left.
  if (rightSlack < 0) rightSlack = slack;
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1;
  std::vector<RowInk> ra = Rows(a), rb0 = Rows(b);
  int inked = 0;
  for (const auto& r : ra) inked += r.left >= 0;
  for (const auto& r : rb0) inked += r.left >= 0;
  if (inked == 0) return 0;
  double best = 1;
  // b is shifted up and down by up to maxShift rows, with rows shifted in from beyond the page
  // left blank, and the best shift wins; unmatched rows counted both ways are divided by the inked
  // rows of both pages, so 0 means every inked row found a match.
  for (int shift = -maxShift; shift <= maxShift; ++shift) {
    std::vector<RowInk> rb(rb0.size());
    for (std::size_t y = 0; y < rb0.size(); ++y) {
      long from = static_cast<long>(y) + shift;
      if (from >= 0 && from < static_cast<long>(rb0.size())) rb[y] = rb0[static_cast<std::size_t>(from)];
    }
    best = std::min(best, double(Unmatched(ra, rb, slack, rightSlack) + Unmatched(rb, ra, slack, rightSlack)) / inked);
  }
  return best;
}

double Ink(const GreyPage& page) {
  if (page.pixels.empty()) return 0;
  std::size_t dark = 0;
  // The share of pixels darker than mid-grey 128, taken over the whole page.
  for (unsigned char p : page.pixels) dark += p < 128;
  return double(dark) / page.pixels.size();
}

}  // namespace reports::testing
