// TRTFFiler: a report whose pages become one Rich Text Format document. Application code
// drives it as it drives the printer; measuring happens on the printer's measuring canvas.
//
// What it writes:
//   {\rtf1\ansi{\fonttbl{\f0\fcharset0\fprq0 Arial;}...}<body>}
// The body starts, at the first text, with the page set-up (\paperw \paperh \margl \margr
// \margt \margb, all in twips = inches x 1440, and \landscape when not portrait). A new
// line ends the paragraph ("\par "), and so does text placed lower on the page without a new
// line; a new page ends the paragraph and writes "\page ". The first text of a
// paragraph fixes its justification (\pard\qc, \ql, \qr, \qj) and its tab stops
// (\tqc\tx centred at the middle of the cell, \tqr\tx right at its end, \tx at the cell's
// start plus its margin, measured from the left margin); a memo adds \li and \ri indents.
// Before each piece of text come its font (\f index in the font table, \fs half points)
// and attributes (\b \i \ul \strike \super \sub or their off forms). Text is escaped:
// "\", "{" and "}" get a backslash, a tab is \tab, characters from 0x80 are \'hh of the
// Windows-1252 code page, and other control characters are dropped. Lines and shapes become
// drawing objects {\*\do\dolock\dobxpage\dobypage ...} placed on the page in twips.
//
// The body is gathered in a scratch file of the private work folder and the document is
// written into the output (memory, file, the caller's stream or a temporary file) at Finish;
// a file is put in place only when complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/export_report.h"

namespace reports {

inline constexpr const char* kRtfNoPrinters = "TRTFFiler.Owner must be a TForm if no printers are defined.";

class TRTFFiler : public TExportReport {
 public:
  explicit TRTFFiler(platform::TComponent* owner);
  ~TRTFFiler() override;

  std::string DeviceName() const override { return "RTF Export"; }
  std::string DriverName() const override { return "RTF"; }

  void PrintCenter(const std::string& text, double x, double y) override;
  void PrintLeft(const std::string& text, double x, double y) override;
  void PrintRight(const std::string& text, double x, double y) override;
  void PrintBlock(const std::string& text, double x, double width) override;
  void TabRectangle(double x1, double y1, double x2, double y2) override;
  void Arc(double, double, double, double, double, double, double, double) override {}
  void Chord(double, double, double, double, double, double, double, double) override {}
  void DrawFocusRect(double, double, double, double) override {}
  void Ellipse(double x1, double y1, double x2, double y2) override;
  void FillRect(double, double, double, double) override {}
  void FrameRect(double, double, double, double) override {}
  void LineTo(double x, double y) override;
  void MoveTo(double x, double y) override;
  void Pie(double, double, double, double, double, double, double, double) override {}
  void Polygon(const std::vector<platform::TPoint>&) override {}
  void Polyline(const std::vector<platform::TPoint>& points) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  void RoundRect(double x1, double y1, double x2, double y2, double w, double h) override;
  void TextRect(double x1, double y1, double x2, double y2, double x, double y, const std::string& text) override;
  void PrintData(const std::string& data) override;
  // PrintData followed by CR LF.
  void PrintDataLine(const std::string& data);

  void AfterNewLine() override;
  void NextTab(int lines = kTabDefault, int shade = kTabDefault) override;
  void PrintMemo(TBaseMemoBuf& memo, int lines, bool printTabs) override;

  // Text escaped for an RTF body (see the head of this file).
  static std::string Escape(const std::string& text);

 private:
  void ResetDocument() override;
  void BreakPage() override;
  void WriteDocument(zip::TStream& out) override;
  void WriteText(const std::string& text, double x, double y, unsigned char justify, double width);
  void PrepareParagraph(unsigned char justify);
  void WritePageSetup();
  void WriteFont();
  int FontIndex(const std::string& name);
  void WriteCoded(const std::string& text);
  // Starts a drawing object of `kind` over the corners (inches from the page's edges).
  void BeginObject(const char* kind, double x1, double y1, double x2, double y2);
  void Shape(const char* kind, double x1, double y1, double x2, double y2);
  void EndObject();
  void WritePenAndBrush();
  void WriteLine(double x1, double y1, double x2, double y2);
  int Twips(double inches) const;
  double XIn(double x) const { return ToInches(x) + OriginXIn(); }
  double YIn(double y) const { return ToInches(y) + OriginYIn(); }

  std::vector<std::string> fonts_;
  bool setupWritten_ = false;
  bool paragraphOpen_ = false;  // justification and tabs of the current paragraph written
  double memoLeft_ = -1, memoRight_ = -1;  // inches, while a memo prints
  // Text written in the current paragraph and the height of its last text (inches); the
  // line a memo's last text stood on: a memo line that goes on the same paragraph is joined
  // to it with a blank, other text placed lower starts a paragraph.
  bool lineHasText_ = false;
  double lineY_ = 0;
  double memoTextY_ = -1;
  double penX_ = 0, penY_ = 0;             // inches with origin
};

}  // namespace reports
