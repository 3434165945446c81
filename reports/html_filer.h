// TRPHTMLFiler: a report whose output is one HTML document. Text becomes paragraphs and
// table cells wrapped in font tags, placed by the report's tabs; text given to PrintData is
// copied unchanged (the caller writes its own markup that way and escapes its own values).
//
// The document: "<html>", a head section ("<head>", the charset meta of Windows-1252,
// "<title>…</title>", "</head>") when there is a title, else the charset meta alone (a
// reader puts it into the head it implies), "<body>", the body, then "</body></html>". With a template (ReplaceFileName holding the
// line with ReplaceToken), the template's lines up to the token stand in for the head and
// the rest of them for the end. Text printed through the report is escaped (&, <, >, ").
//
// Fonts: <b> <i> <u> as set, " <pre>" for Courier faces unless UseTrueType, then
// <font [face="name"] size="1".."7"> by the point size (<=8, >8, >10, >12, >14, >18, >24).
// Outside tabs a centred or right text is a one-cell table as wide as the section, a block
// text a justified paragraph in a table after a spacer cell, a left text a paragraph. At the
// first tab of a line an outer table (spacer cell for the left offset) and an inner table
// open; each tab is a cell ("&nbsp;" when passed over empty), text past the last tab a
// cell of its own, each line a row; a line without tabs closes both tables. Widths are inches x ScreenDPI.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/export_report.h"

namespace reports {

inline constexpr const char* kHtmlNoPrinters = "TRPHTMLFiler.Owner must be a TForm if no printers are defined.";
inline constexpr int kDefaultScreenDPI = 96;
// The encoding the document declares: its text is the program's Windows-1252.
inline constexpr const char* kHtmlCharset = "windows-1252";

class TRPHTMLFiler : public TExportReport {
 public:
  explicit TRPHTMLFiler(platform::TComponent* owner) : TExportReport(owner, kHtmlNoPrinters) {}
  ~TRPHTMLFiler() override;

  std::string ReplaceFileName;
  std::string ReplaceToken;
  int ScreenDPI = kDefaultScreenDPI;
  std::string TableAttributes;
  std::string ParagraphAttributes;
  bool UseTrueType = false;
  // The document's title; empty: the report's Title. It may be given while the pages are
  // made: the head is written when the document is put together.
  std::string PageTitle;

  std::string DeviceName() const override { return "HTML Export"; }
  std::string DriverName() const override { return "HTML"; }

  void PrintCenter(const std::string& text, double x, double y) override;
  void PrintLeft(const std::string& text, double x, double y) override;
  void PrintRight(const std::string& text, double x, double y) override;
  void PrintBlock(const std::string& text, double x, double width) override;
  void TabRectangle(double, double, double, double) override {}
  void Arc(double, double, double, double, double, double, double, double) override {}
  void Chord(double, double, double, double, double, double, double, double) override {}
  void DrawFocusRect(double, double, double, double) override {}
  void Ellipse(double, double, double, double) override {}
  void FillRect(double, double, double, double) override {}
  void FrameRect(double, double, double, double) override {}
  void LineTo(double, double) override {}
  void MoveTo(double, double) override {}
  void Pie(double, double, double, double, double, double, double, double) override {}
  void Polygon(const std::vector<platform::TPoint>&) override {}
  void Polyline(const std::vector<platform::TPoint>&) override {}
  void Rectangle(double, double, double, double) override {}
  void RoundRect(double, double, double, double, double, double) override {}
  void TextRect(double, double, double, double, double, double, const std::string&) override {}
  void PrintData(const std::string& data) override;

  void AfterNewLine() override;
  void NextTab(int lines = kTabDefault, int shade = kTabDefault) override;

  // Text escaped for HTML (&, <, >, ").
  static std::string Escape(const std::string& text);
  // The HTML size code (1..7) of a point size.
  static int SizeCode(double points);

 private:
  void ResetDocument() override;
  void BeginDocument() override { WriteHead(); }
  void EndBody() override;
  void WriteDocument(zip::TStream& out) override;
  void WriteHead();
  std::string StandardHead() const;
  std::string FontOpen() const;
  std::string FontClose() const;
  std::string Styled(const std::string& text);
  void WriteText(const std::string& text, double x, double y, unsigned char justify, double width);
  void WriteCell(const std::string& styled, unsigned char justify, double width);
  int Pixels(double inches) const;

  std::vector<std::string> templateTail_;  // the template's lines after the token line
  std::string tokenRest_;                  // the token line after the token
  bool usingTemplate_ = false;
  bool tableOpen_ = false, rowOpen_ = false, cellOpen_ = false;
  bool tabWaiting_ = false;  // a tab was entered and has no text yet
  TTabStop waitingStop_;
};

}  // namespace reports
