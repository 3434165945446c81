// The HTML writer (see html_filer.h).
#include "reports/html_filer.h"

#include <cmath>
#include <fstream>

#include "reports/device.h"
#include "reports/print_service.h"

namespace reports {

namespace {

// Face names are cut to this many characters in a font tag.
constexpr std::size_t kFaceMax = 60;
constexpr const char* kCRLF = "\r\n";
constexpr const char* kTableStart = "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\"";
// Closes the inner tab table, then the outer cell, row and table that NextTab opened around it.
constexpr const char* kCloseTables = "</table>\r\n\r\n</td>\r\n</tr>\r\n</table>\r\n";

// Strips spaces, tabs, CR and LF from both ends; an all-blank string gives an empty one.
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string Quoted(const std::string& value) { return "\"" + value + "\""; }

// Only these two exact names count; without UseTrueType their text is also wrapped in pre.
bool IsCourier(const std::string& name) { return name == "Courier" || name == "Courier New"; }

}  // namespace

TRPHTMLFiler::~TRPHTMLFiler() = default;

// Replaces &, <, > and double quotes with entities; every other character, single quotes included,
// passes through unchanged.
std::string TRPHTMLFiler::Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

// Rounds the point size, then maps it to HTML sizes 1 to 7: 11 pt gives 3, 12.4 rounds to 12 and
// gives 3, 12.5 rounds to 13 and gives 4, and anything over 24 gives 7.
int TRPHTMLFiler::SizeCode(double points) {
  const long p = std::lround(points);
  if (p > 24) return 7;
  if (p > 18) return 6;
  if (p > 14) return 5;
  if (p > 12) return 4;
  if (p > 10) return 3;
  if (p > 8) return 2;
  return 1;
}

// At a ScreenDPI of 96, 1.5 inches is 144 pixels.
int TRPHTMLFiler::Pixels(double inches) const { return static_cast<int>(std::lround(inches * ScreenDPI)); }

void TRPHTMLFiler::PrintData(const std::string& data) {
  CheckPrinting();
  if (Writing()) Put(data);
}

// ---- the run

void TRPHTMLFiler::WriteHead() {
  // Template state from a previous run is cleared first, so a run without a template gets the
  // standard head and end.
  usingTemplate_ = false;
  templateTail_.clear();
  tokenRest_.clear();
  const std::string token = Trim(ReplaceToken), name = Trim(ReplaceFileName);
  // A template is used only when both token and file name are non-blank and the file opens;
  // otherwise nothing is written here and WriteDocument adds the standard head.
  if (!token.empty() && !name.empty()) {
    std::ifstream in(name, std::ios::binary);
    if (in) {
      usingTemplate_ = true;
      bool found = false;
      for (std::string line; std::getline(in, line);) {
        // A trailing CR is dropped, so files with CRLF or LF endings both come out with CRLF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (found) {
          templateTail_.push_back(line);
          continue;
        }
        // Lines before the first token are put at once; the token's line is split, its text after
        // the token kept in tokenRest_ and all later lines in templateTail_ for WriteDocument. If
        // no line holds the token, every line is put here.
        const std::size_t at = line.find(token);
        if (at == std::string::npos) {
          Put(line + kCRLF);
          continue;
        }
        found = true;
        Put(line.substr(0, at) + kCRLF);
        tokenRest_ = line.substr(at + token.size());
      }
      return;
    }
  }
}

// The head is written when the document is put together, so that a title given while the
// pages are made (the recipe's name) is the page's title.
// A page without a title has no head section; its bytes' encoding is declared all the same.
std::string TRPHTMLFiler::StandardHead() const {
  const std::string charset =
      std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + kHtmlCharset + "\">\r\n";
  // PageTitle takes precedence over the report's title when set.
  const std::string title = Trim(PageTitle.empty() ? Title() : PageTitle);
  if (title.empty()) return "<html>\r\n\r\n" + charset + "\r\n<body>\r\n\r\n";
  return "<html>\r\n\r\n<head>\r\n  " + charset + "  <title>" + Escape(title) + "</title>\r\n</head>\r\n\r\n<body>\r\n\r\n";
}

void TRPHTMLFiler::ResetDocument() { tableOpen_ = rowOpen_ = cellOpen_ = tabWaiting_ = false; }

void TRPHTMLFiler::EndBody() {
  // An open row is closed together with its cell if one is open, and then any open tables.
  if (rowOpen_) Put(cellOpen_ ? "</td></tr>\r\n" : "</tr>\r\n");
  if (tableOpen_) Put(kCloseTables);
  rowOpen_ = cellOpen_ = tableOpen_ = false;
}

void TRPHTMLFiler::WriteDocument(zip::TStream& out) {
  // With a template the head came from the template's lines, so only a standard run writes
  // StandardHead.
  if (!usingTemplate_) {
    const std::string head = StandardHead();
    out.WriteBuffer(head.data(), static_cast<std::int64_t>(head.size()));
  }
  CopyBody(out);
  std::string end;
  if (usingTemplate_) {
    // The template's end is the token line's remainder followed by every line after it, each
    // ending in CRLF.
    end = tokenRest_ + kCRLF;
    for (const std::string& line : templateTail_) end += line + kCRLF;
  } else {
    end = "\r\n\r\n</body>\r\n</html>\r\n";
  }
  out.WriteBuffer(end.data(), static_cast<std::int64_t>(end.size()));
}

// ---- fonts

std::string TRPHTMLFiler::FontOpen() const {
  const TReportFont& f = Font();
  std::string s;
  if (f.Bold) s += "<b>";
  if (f.Italic) s += "<i>";
  if (f.Underline) s += "<u>";
  if (!UseTrueType && IsCourier(f.Name)) s += " <pre>";
  s += "<font";
  // Without UseTrueType no face is named and only the size is given.
  if (UseTrueType) s += " face=" + Quoted(Escape(f.Name.substr(0, kFaceMax))) + " ";
  return s + " size=" + Quoted(std::to_string(SizeCode(f.Size))) + ">";
}

// Closes in the reverse order of FontOpen, so the tags nest.
std::string TRPHTMLFiler::FontClose() const {
  const TReportFont& f = Font();
  std::string s = "</font>";
  if (!UseTrueType && IsCourier(f.Name)) s += "</pre>";
  if (f.Underline) s += "</u>";
  if (f.Italic) s += "</i>";
  if (f.Bold) s += "</b>";
  return s;
}

// The text escaped inside the tags of its font; coded text changes the font where its codes
// stand.
std::string TRPHTMLFiler::Styled(const std::string& text) {
  // Text with no codes, or with SkipCodes set, is written in the current font with its codes
  // stripped.
  if (!HasCodes(text) || SkipCodes) return FontOpen() + Escape(StripCodes(text)) + FontClose();
  std::string out, plain, codes;
  std::size_t pos = 0;
  // Each piece is either codes, which change the font for the pieces after them, or plain text
  // wrapped in the font as it then stands.
  while (SplitCoded(text, pos, plain, codes)) {
    if (!codes.empty()) ApplyCodes(codes);
    else if (!plain.empty()) out += FontOpen() + Escape(plain) + FontClose();
  }
  return out;
}

// ---- text

void TRPHTMLFiler::WriteCell(const std::string& styled, unsigned char justify, double widthIn) {
  // A cell needs a row; the first cell of a line opens one.
  if (!rowOpen_) {
    Put("<tr>\r\n");
    rowOpen_ = true;
  }
  const std::string width = Quoted(std::to_string(Pixels(widthIn)));
  switch (justify) {
    case pjRight: Put("<td align=\"right\" width=" + width + ">" + styled + kCRLF); break;
    case pjBlock:
      Put("<td width=" + width + ">\r\n<p align=\"justify\">" + styled + kCRLF + "</p>\r\n");
      break;
    case pjCenter: Put("<td align=\"center\" width=" + width + ">" + styled + kCRLF); break;
    default: Put("<td align=\"left\" width=" + width + ">" + styled + kCRLF); break;
  }
  cellOpen_ = true;
}

void TRPHTMLFiler::WriteText(const std::string& raw, double x, double y, unsigned char justify, double width) {
  CheckPrinting();
  // Macros are replaced before measuring, so the width is that of the text actually written.
  const std::string text = ReplaceMacros(raw);
  SetXPosIn(ToInches(x));
  // A negative y, as PrintBlock passes, keeps the current line.
  if (y >= 0) SetYPosIn(ToInches(y));
  const double widthIn = text.empty() ? 0 : ToInches(TextWidth(text));
  if (Writing() && !text.empty()) {
    const std::string styled = Styled(text);
    // Text after a tab fills the waiting cell with that stop's justification and width, not this
    // call's.
    if (tabWaiting_) {
      tabWaiting_ = false;
      WriteCell(styled, waitingStop_.Justify, waitingStop_.Width);
    } else if (cellOpen_) {
      Put(styled + kCRLF);  // the next piece of a cell's text
    } else if (rowOpen_) {
      Put("<td>" + styled + kCRLF);  // past the last tab: a cell of its own at the row's end
      cellOpen_ = true;
    } else {
      if (tableOpen_ && !rowOpen_) {  // a line without tabs after the table's rows
        Put(kCloseTables);
        tableOpen_ = false;
      }
      // The section's width in pixels sizes a one-cell table that aligns centred or right text.
      const std::string section = Quoted(std::to_string(Pixels(ToInches(SectionRight() - SectionLeft()))));
      switch (justify) {
        case pjCenter:
        case pjRight:
          Put(std::string(kTableStart) + " width=" + section + ">\r\n<tr>\r\n<td align=" +
              Quoted(justify == pjCenter ? "center" : "right") + ">" + styled + "\r\n</td>\r\n</tr>\r\n</table>\r\n");
          break;
        case pjBlock: {
          // A block is placed after an empty spacer cell as wide as its offset from the section's
          // left edge, never negative.
          const double offset = std::max(0.0, ToInches(x - SectionLeft()));
          Put(std::string(kTableStart) + " width=\"100%\">\r\n<tr>\r\n<td width=" +
              Quoted(std::to_string(Pixels(offset))) + ">&nbsp;</td>\r\n<td width=" +
              Quoted(std::to_string(Pixels(ToInches(width)))) + "><p align=\"justify\">" + styled +
              "</p>\r\n</td>\r\n</tr>\r\n</table>\r\n");
          break;
        }
        default: {
          const std::string attrs = Trim(ParagraphAttributes);
          Put("\r\n<p" + (attrs.empty() ? std::string() : " " + attrs) + ">" + styled + kCRLF);
          break;
        }
      }
    }
    ProcessReportMessages();
  }
  // x moves past the text: left by its width, centre by half of it, block by the given width;
  // right text leaves x where it was set. Example: left text 2 inches wide at 1 inch leaves x at 3
  // inches.
  switch (justify) {
    case pjLeft: SetXPosIn(ToInches(x) + widthIn); break;
    case pjCenter: SetXPosIn(ToInches(x) + widthIn / 2); break;
    case pjBlock: SetXPosIn(ToInches(x + width)); break;
    default: break;
  }
}

void TRPHTMLFiler::PrintCenter(const std::string& text, double x, double y) { WriteText(text, x, y, pjCenter, 0); }
void TRPHTMLFiler::PrintLeft(const std::string& text, double x, double y) { WriteText(text, x, y, pjLeft, 0); }
void TRPHTMLFiler::PrintRight(const std::string& text, double x, double y) { WriteText(text, x, y, pjRight, 0); }
void TRPHTMLFiler::PrintBlock(const std::string& text, double x, double width) {
  WriteText(text, x, -1, pjBlock, width);
}

// ---- tabs and lines

void TRPHTMLFiler::NextTab(int lines, int shade) {
  // The base report moves the tab first, so the stop read below follows that move.
  TBaseReport::NextTab(lines, shade);
  if (!Writing()) return;
  // An open cell is closed; a tab that got no text gets an empty cell so the columns stay aligned.
  if (cellOpen_) {
    Put("</td>\r\n");
    cellOpen_ = false;
  } else if (tabWaiting_) {
    WriteCell("&nbsp;", pjLeft, waitingStop_.Width);
    Put("</td>\r\n");
    cellOpen_ = false;
  }
  tabWaiting_ = false;
  const TTabStop* stop = InTab() ? GetTab(0) : nullptr;
  if (stop == nullptr) return;
  // The first tab on a line with no table open starts an outer table: a spacer cell as wide as the
  // first stop's distance from the section's left edge, then a cell holding the inner tab table.
  if (!tableOpen_) {
    const TTabStop* first = GetTab(1);
    const double offset = std::max(0.0, (first ? first->Pos : stop->Pos) - ToInches(SectionLeft()));
    std::string s = "\r\n" + std::string(kTableStart) + ">\r\n<tr>\r\n\r\n<td width=" +
                    Quoted(std::to_string(Pixels(offset))) + ">\r\n&nbsp;</td>\r\n<td>\r\n\r\n";
    const std::string attrs = Trim(TableAttributes);
    // Without TableAttributes the inner table gets border 1 when the stop has any boxed side.
    const bool border = stop->Top || stop->Bottom || stop->Left || stop->Right;
    if (!attrs.empty()) s += "\r\n<table " + attrs + ">\r\n";
    else s += "\r\n<table border=" + Quoted(border ? "1" : "0") + " cellpadding=\"0\" cellspacing=\"0\">\r\n";
    Put(s);
    tableOpen_ = true;
  }
  // The cell is not written yet; it waits, with this stop remembered, for text, the next tab or a
  // new line.
  tabWaiting_ = true;
  waitingStop_ = *stop;
}

void TRPHTMLFiler::AfterNewLine() {
  if (!Writing()) return;
  // A pending tab that got no text becomes an empty cell.
  if (tabWaiting_) {
    WriteCell("&nbsp;", pjLeft, waitingStop_.Width);
    tabWaiting_ = false;
  }
  // Ending a row keeps the table open for the next line's tabs; only a line outside a row closes
  // the tables and starts a new paragraph.
  if (rowOpen_) {
    Put(cellOpen_ ? "</td></tr>\r\n\r\n" : "</tr>\r\n\r\n");
    rowOpen_ = cellOpen_ = false;
    return;
  }
  if (tableOpen_) {
    Put(kCloseTables);
    tableOpen_ = false;
  }
  const std::string attrs = Trim(ParagraphAttributes);
  Put("\r\n<p" + (attrs.empty() ? std::string() : " " + attrs) + ">\r\n");
}

}  // namespace reports
