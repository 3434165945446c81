// The printed shopping list: a heading on every page (the title, " (cont.)" after the
// first page, a smaller line under it), then each line of the list on a line of its own,
// the store heading as it stands and every item after a box to tick ("____ "). A line too
// wide for the page is wrapped at its blanks and goes on under the text after the box.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "reports/base_report.h"

namespace planning {

inline constexpr const char* kShopReportTitle = "Brimvale Shopping List";
inline constexpr const char* kShopReportSubtitle = "www.brimvale.example";
inline constexpr const char* kShopTickBox = "____ ";

struct ShopReportFont {
  std::string Name = "Arial";
  double Size = 12;  // points
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

struct ShopReportStyle {
  ShopReportFont Title, Body;
  // Font sizes from the page's size instead of the fonts' own.
  bool SizeByPage = false;
  double MarginTop = 0.5, MarginBottom = 0.5, MarginRight = 0.5, MarginLeft = 0.7;  // inches
  // Called before each page after the first (the printer's pause between pages); may be
  // empty.
  std::function<void()> BetweenPages;
};

// The title and body sizes in points for a page of the given size (inches).
void ShopReportFontSizes(const ShopReportStyle& style, double pageWidth, double pageHeight, double& title,
                         double& body);

// The report body; false (nothing printed) for an empty list.
bool PrintShoppingList(reports::TBaseReport& report, const std::vector<std::string>& lines,
                       const ShopReportStyle& style);

}  // namespace planning
