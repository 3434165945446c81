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
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (report.LinesLeft() <= 0) {
      if (style.BetweenPages) style.BetweenPages();
      report.NewPage();
      PageHeading(report, style, title, body, true);
    }
    const bool heading = i == 0 && platform::AnsiUpperCase(lines[i]).find(kStoreWord) != std::string::npos;
    report.PrintLn(heading ? lines[i] : kShopTickBox + lines[i]);
  }
  return true;
}

}  // namespace planning
