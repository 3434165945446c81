// The printed shopping list (see shopping_report.h).
#include "planning/shopping_report.h"

#include <cmath>

#include "platform/base/codepage.h"

namespace planning {

namespace {

constexpr double kTitlePerPortraitInch = 1.8182;
constexpr double kBodyPerPortraitInch = 1.0;
constexpr double kTitlePerLandscapeInch = 2.2222;
constexpr double kBodyPerLandscapeInch = 1.1111;
constexpr double kSubtitleShare = 0.75;
constexpr const char* kContinued = " (cont.)";
constexpr const char* kStoreWord = "STORE";

void UseFont(reports::TBaseReport& report, const ShopReportFont& font, double size) {
  report.SetFontName(font.Name);
  report.SetFontSize(size);
  report.SetBold(font.Bold);
  report.SetItalic(font.Italic);
  report.SetUnderline(font.Underline);
  report.SetStrikeOut(font.StrikeOut);
}

void PageHeading(reports::TBaseReport& report, const ShopReportStyle& style, double title, double body,
                 bool continued) {
  UseFont(report, style.Title, title);
  report.SetMarginTop(style.MarginTop);
  report.SetMarginBottom(style.MarginBottom);
  report.SetMarginRight(style.MarginRight);
  report.SetMarginLeft(style.MarginLeft);
  report.SetLineNum(1);
  const double middle = report.PageWidth() / 2;
  report.PrintCentered(std::string(kShopReportTitle) + (continued ? kContinued : ""), middle);
  report.NewLine();
  report.SetFontSize(std::round(title * kSubtitleShare));
  report.PrintCentered(kShopReportSubtitle, middle);
  report.NewLine();
  UseFont(report, style.Body, body);
  report.NewLine();
  report.NewLine();
}

// The length of the longest start of `text` that `fits`: cut after its last blank, or
// inside a word that alone is too wide (at least one character, so that a wrap moves on).
std::size_t FittingLength(const std::string& text, const std::function<bool(const std::string&)>& fits) {
  std::size_t chars = 1;
  while (chars < text.size() && fits(text.substr(0, chars + 1))) ++chars;
  if (chars >= text.size()) return chars;
  const std::size_t blank = text.rfind(' ', chars);
  return blank != std::string::npos && blank > 0 ? blank : chars;
}

// One line of the list, wrapped to the printable width: the first piece after `lead` (the
// box to tick, or nothing for the store heading), the rest on lines of their own under the
// text after the box. New pages begin through `pageBreak` when the page is full.
void PrintWrapped(reports::TBaseReport& report, const std::string& lead, const std::string& line,
                  const std::function<void()>& pageBreak) {
  const double width = report.SectionRight() - report.SectionLeft();
  const double indent = report.TextWidth(lead);
  std::string rest = line;
  bool first = true;
  do {
    if (!first && report.LinesLeft() <= 0) pageBreak();
    const double start = first ? 0 : indent;
    const auto fits = [&](const std::string& piece) {
      return start + report.TextWidth((first ? lead : std::string()) + piece) <= width;
    };
    const std::size_t keep = rest.empty() || fits(rest) ? rest.size() : FittingLength(rest, fits);
    if (!first) report.SetXPos(report.SectionLeft() + indent);
    report.PrintLn((first ? lead : std::string()) + rest.substr(0, keep));
    rest = rest.substr(keep);
    const std::size_t text = rest.find_first_not_of(' ');
    rest = text == std::string::npos ? std::string() : rest.substr(text);
    first = false;
  } while (!rest.empty());
}

}  // namespace

void ShopReportFontSizes(const ShopReportStyle& style, double pageWidth, double pageHeight, double& title,
                         double& body) {
  if (!style.SizeByPage) {
    title = style.Title.Size;
    body = style.Body.Size;
  } else if (pageHeight > pageWidth) {
    title = std::round(pageHeight * kTitlePerPortraitInch);
    body = std::round(pageHeight * kBodyPerPortraitInch);
  } else {
    title = std::round(pageWidth * kTitlePerLandscapeInch);
    body = std::round(pageWidth * kBodyPerLandscapeInch);
  }
}

bool PrintShoppingList(reports::TBaseReport& report, const std::vector<std::string>& lines,
                       const ShopReportStyle& style) {
  if (lines.empty()) return false;
  double title = 0, body = 0;
  ShopReportFontSizes(style, report.ToInches(report.PageWidth()), report.ToInches(report.PageHeight()), title,
                      body);
  PageHeading(report, style, title, body, false);
  const auto pageBreak = [&] {
    if (style.BetweenPages) style.BetweenPages();
    report.NewPage();
    PageHeading(report, style, title, body, true);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (report.LinesLeft() <= 0) pageBreak();
    const bool heading = i == 0 && platform::AnsiUpperCase(lines[i]).find(kStoreWord) != std::string::npos;
    PrintWrapped(report, heading ? "" : kShopTickBox, lines[i], pageBreak);
  }
  return true;
}

}  // namespace planning
