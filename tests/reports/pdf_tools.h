// Reading PDFs in tests through poppler's tools: page count and size (pdfinfo), words with
// their boxes (pdftotext -bbox), the text (pdftotext), the fonts (pdffonts) and a page
// rasterised to grey pixels (pdftoppm).
#pragma once

#include <string>
#include <vector>

namespace reports::testing {

struct PdfWord {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the page's top left
  std::string text;                             // UTF-8
  int page = 0;
};

bool PopplerInstalled();
int PdfPages(const std::string& pdf);
// "612 x 792" for letter.
std::string PdfPageSize(const std::string& pdf);
std::vector<PdfWord> PdfWords(const std::string& pdf);
std::string PdfText(const std::string& pdf);
std::string PdfFonts(const std::string& pdf);

struct GreyPage {
  int width = 0, height = 0, dpi = 0;
  std::vector<unsigned char> pixels;
  int At(double xPoints, double yPoints) const;  // 0 black .. 255 white
};
GreyPage RasterisePage(const std::string& pdf, int page, int dpi);
// How differently two pages are inked (0 alike .. 1; 1 when they differ in size), by blocks
// of 4 x 4 pixels, so that redrawn glyphs of the same text in the same places count alike.
double RasterDifference(const GreyPage& a, const GreyPage& b);
// Where the lines are: the share of inked pixel rows (of both pages) whose left and right ink
// ends find no row within one up or down of the other page ending within `slack` pixels
// (0 alike; 1 for pages of different sizes).
// `rightSlack` (when given) allows the right ends more: text set in another font's widths.
// `maxShift` tries `b` moved up or down by up to that many rows and keeps the best match.
double LayoutDifference(const GreyPage& a, const GreyPage& b, int slack, int rightSlack = -1, int maxShift = 0);
// The share of pixels darker than mid-grey.
double Ink(const GreyPage& page);

}  // namespace reports::testing
