// The RTF writer (see rtf_filer.h).
#include "reports/rtf_filer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "reports/device.h"
#include "reports/memo_buf.h"
#include "reports/print_service.h"

namespace reports {

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kSameLine = 1e-6;  // inches: texts this close in height stand on one line
constexpr const char* kObjectStart = "{\\*\\do\\dolock\\dobxpage\\dobypage";
constexpr const char* kHexDigits = "0123456789abcdef";

// Brush styles in the order of platform::TBrushStyle, as RTF fill patterns.
constexpr int kFillPattern[] = {1, 0, 20, 21, 22, 23, 24, 25};
constexpr const char* kLineStyle[] = {"\\dplinesolid", "\\dplinedash", "\\dplinedot", "\\dplinedado",
                                      "\\dplinedadodo", "\\dplinehollow"};

std::string Num(const char* word, long value) { return word + std::to_string(value); }

}  // namespace

TRTFFiler::TRTFFiler(platform::TComponent* owner) : TExportReport(owner, kRtfNoPrinters) {
  SetLineHeightMethod(lhmFont);
}

TRTFFiler::~TRTFFiler() = default;

int TRTFFiler::Twips(double inches) const { return static_cast<int>(std::lround(inches * kTwipsPerInch)); }

std::string TRTFFiler::Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r' || c == '\n') {
      // A line break inside a text (CR LF, CR or LF) breaks the line there rather than
      // joining the words on either side.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\line ";
    } else if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += ch;
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c >= 0x80) {
      out += "\\'";
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    } else if (c >= 0x20) {
      out += ch;
    }
  }
  return out;
}

void TRTFFiler::PrintData(const std::string& data) {
  CheckPrinting();
  if (Writing()) Put(data);
}

void TRTFFiler::PrintDataLine(const std::string& data) { PrintData(data + "\r\n"); }

// ---- the run

void TRTFFiler::ResetDocument() {
  fonts_.clear();
  setupWritten_ = paragraphOpen_ = lineHasText_ = false;
  memoLeft_ = memoRight_ = memoTextY_ = -1;
}

// The page's last paragraph ends before the break, so that the next page begins with its
// own first line.
void TRTFFiler::BreakPage() {
  if (Writing()) {
    if (lineHasText_) Put("\\par ");
    Put("\\page ");
  }
  paragraphOpen_ = lineHasText_ = false;
  memoTextY_ = -1;
}

void TRTFFiler::WriteDocument(zip::TStream& out) {
  std::string head = "{\\rtf1\\ansi{\\fonttbl";
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    head += "{\\f" + std::to_string(i) + "\\fcharset0\\fprq0 " + Escape(fonts_[i]) + ";}";
  head += "}";
  out.WriteBuffer(head.data(), static_cast<std::int64_t>(head.size()));
  CopyBody(out);
  out.WriteBuffer("}", 1);
}

// ---- paragraphs

void TRTFFiler::WritePageSetup() {
  if (setupWritten_) return;
  setupWritten_ = true;
  std::string s = Num("\\paperw", Twips(ToInches(PageWidth()))) + Num("\\paperh", Twips(ToInches(PageHeight()))) +
                  Num("\\margl", Twips(ToInches(MarginLeft()))) + Num("\\margr", Twips(ToInches(MarginRight()))) +
                  Num("\\margt", Twips(ToInches(MarginTop()))) + Num("\\margb", Twips(ToInches(MarginBottom())));
  if (Orientation() == poLandScape) s += "\\landscape";
  Put(s + " ");
}

void TRTFFiler::AfterNewLine() {
  lineHasText_ = false;
  memoTextY_ = -1;
  if (!Writing()) return;
  Put("\\par ");
  paragraphOpen_ = false;
}

// Justification and tab stops of a new paragraph, once, at its first text. Tab positions
// and memo edges are kept from the page's edge; RTF measures them from the margins.
void TRTFFiler::PrepareParagraph(unsigned char justify) {
  WritePageSetup();
  if (paragraphOpen_) return;
  paragraphOpen_ = true;
  static constexpr const char* kJustify[] = {"\\pard\\qc", "\\pard\\ql", "\\pard\\qr", "\\pard\\qj"};
  std::string s = "\r\n";
  s += kJustify[justify <= pjBlock ? justify : static_cast<unsigned char>(pjLeft)];
  const double left = ToInches(MarginLeft());
  for (int i = 1; const TTabStop* stop = GetTab(i); ++i) {
    switch (stop->Justify) {
      case pjCenter: s += Num("\\tqc\\tx", Twips(stop->Pos + stop->Width / 2 - left)); break;
      case pjRight: s += Num("\\tqr\\tx", Twips(stop->Pos + stop->Width - left)); break;
      default: s += Num("\\tx", Twips(stop->Pos + stop->Margin - left)); break;
    }
  }
  if (memoLeft_ >= 0) {
    const double right = ToInches(PageWidth()) - ToInches(MarginRight());
    s += Num("\\li", std::max(0, Twips(memoLeft_ - left))) + Num("\\ri", std::max(0, Twips(right - memoRight_)));
  }
  Put(s + " ");
}

void TRTFFiler::NextTab(int lines, int shade) {
  const double reached = XPosIn();
  TBaseReport::NextTab(lines, shade);
  memoTextY_ = -1;
  if (!Writing()) return;
  PrepareParagraph(pjLeft);
  WriteFont();
  // Text that ran past a left cell's stop has passed that stop in the document too, where a
  // tab would move on to the stop after it: the text of the next cell keeps its own stop.
  const TTabStop* stop = InTab() ? GetTab(0) : nullptr;
  if (stop != nullptr && stop->Justify == pjLeft && lineHasText_ &&
      reached > stop->Pos + (ColumnNum() - 1) * ToInches(ColumnWidth()) + stop->Margin)
    return;
  Put("\\tab ");
}

// A memo printed a few lines at a time goes on in the same paragraph until one of its
// paragraphs ends (a new line, which closes the RTF paragraph, or a new page).
void TRTFFiler::PrintMemo(TBaseMemoBuf& memo, int lines, bool printTabs) {
  auto* m = dynamic_cast<TMemoBuf*>(&memo);
  if (m != nullptr) {
    memoLeft_ = ToInches(m->PrintStart);
    memoRight_ = ToInches(m->PrintEnd);
  }
  try {
    TBaseReport::PrintMemo(memo, lines, printTabs);
  } catch (...) {
    memoLeft_ = memoRight_ = -1;
    throw;
  }
  memoLeft_ = memoRight_ = -1;
}

// ---- text

int TRTFFiler::FontIndex(const std::string& name) {
  auto it = std::find(fonts_.begin(), fonts_.end(), name);
  if (it != fonts_.end()) return static_cast<int>(it - fonts_.begin());
  fonts_.push_back(name);
  return static_cast<int>(fonts_.size() - 1);
}

void TRTFFiler::WriteFont() {
  const TReportFont& f = Font();
  std::string s = Num("\\f", FontIndex(f.Name)) + Num("\\fs", std::lround(f.Size * 2));
  s += f.Bold ? "\\b" : "\\b0";
  s += f.Italic ? "\\i" : "\\i0";
  s += f.Underline ? "\\ul" : "\\ul0";
  s += f.StrikeOut ? "\\strike" : "\\strike0";
  s += f.Superscript ? "\\super" : f.Subscript ? "\\sub" : "\\nosupersub";
  Put(s + " ");
}

void TRTFFiler::WriteCoded(const std::string& text) {
  if (!HasCodes(text) || SkipCodes) {
    WriteFont();
    Put(Escape(StripCodes(text)));
    return;
  }
  std::size_t pos = 0;
  std::string plain, codes;
  while (SplitCoded(text, pos, plain, codes)) {
    if (!codes.empty()) {
      ApplyCodes(codes);
      continue;
    }
    WriteFont();
    Put(Escape(plain));
  }
}

void TRTFFiler::WriteText(const std::string& raw, double x, double y, unsigned char justify, double width) {
  CheckPrinting();
  std::string text = ReplaceMacros(raw);
  SetXPosIn(ToInches(x));
  if (y >= 0) SetYPosIn(ToInches(y));
  const double widthIn = text.empty() ? 0 : ToInches(TextWidth(text));
  if (Writing() && !text.empty()) {
    const bool lowerLine = lineHasText_ && std::fabs(YPosIn() - lineY_) > kSameLine;
    if (memoLeft_ >= 0 && memoTextY_ >= 0) {
      // The wrapped lines of a memo paragraph are one paragraph here: the blank the wrap
      // took comes back between them.
      if (lowerLine) Put(" ");
    } else if (lowerLine) {
      // Text placed on another line without a new line (a page number at the foot of the
      // page) is a paragraph of its own.
      Put("\\par ");
      paragraphOpen_ = false;
    }
    PrepareParagraph(justify);
    WriteCoded(text);
    lineHasText_ = true;
    lineY_ = YPosIn();
    if (memoLeft_ >= 0) memoTextY_ = YPosIn();
    ProcessReportMessages();
  }
  switch (justify) {
    case pjLeft: SetXPosIn(ToInches(x) + widthIn); break;
    case pjCenter: SetXPosIn(ToInches(x) + widthIn / 2); break;
    case pjBlock: SetXPosIn(ToInches(x + width)); break;
    default: break;
  }
}

void TRTFFiler::PrintCenter(const std::string& text, double x, double y) { WriteText(text, x, y, pjCenter, 0); }
void TRTFFiler::PrintLeft(const std::string& text, double x, double y) { WriteText(text, x, y, pjLeft, 0); }
void TRTFFiler::PrintRight(const std::string& text, double x, double y) { WriteText(text, x, y, pjRight, 0); }
void TRTFFiler::PrintBlock(const std::string& text, double x, double width) {
  WriteText(text, x, -1, pjBlock, width);
}

// ---- drawing objects

void TRTFFiler::BeginObject(const char* kind, double x1, double y1, double x2, double y2) {
  WritePageSetup();
  const double l = std::min(x1, x2), t = std::min(y1, y2);
  Put(std::string(kObjectStart) + kind + Num("\\dpx", Twips(l)) + Num("\\dpy", Twips(t)) +
      Num("\\dpxsize", Twips(std::fabs(x2 - x1))) + Num("\\dpysize", Twips(std::fabs(y2 - y1))));
}

void TRTFFiler::EndObject() { Put("}"); }

void TRTFFiler::WritePenAndBrush() {
  const platform::TPen& pen = Pen();
  const int style = std::clamp(static_cast<int>(pen.Style), 0, 5);
  const platform::TColor pc = platform::ColorToRGB(pen.Color);
  std::string s = kLineStyle[style];
  s += Num("\\dplinecor", platform::GetRValue(pc)) + Num("\\dplinecog", platform::GetGValue(pc)) +
       Num("\\dplinecob", platform::GetBValue(pc)) + Num("\\dplinew", pen.Width);
  const platform::TBrush& brush = Brush();
  const platform::TColor bc = platform::ColorToRGB(brush.Color);
  const int bs = std::clamp(static_cast<int>(brush.Style), 0, 7);
  s += "\\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb255";
  s += Num("\\dpfillbgcr", platform::GetRValue(bc)) + Num("\\dpfillbgcg", platform::GetGValue(bc)) +
       Num("\\dpfillbgcb", platform::GetBValue(bc)) + Num("\\dpfillpat", kFillPattern[bs]);
  Put(s);
}

void TRTFFiler::TabRectangle(double x1, double y1, double x2, double y2) { Rectangle(x1, y1, x2, y2); }

void TRTFFiler::MoveTo(double x, double y) {
  penX_ = XIn(x);
  penY_ = YIn(y);
}

void TRTFFiler::WriteLine(double x1, double y1, double x2, double y2) {
  const double left = std::min(x1, x2), top = std::min(y1, y2);
  BeginObject("\\dpline", x1, y1, x2, y2);
  Put(Num("\\dpptx", Twips(x1 - left)) + Num("\\dppty", Twips(y1 - top)) + Num("\\dpptx", Twips(x2 - left)) +
      Num("\\dppty", Twips(y2 - top)));
  WritePenAndBrush();
  EndObject();
}

void TRTFFiler::LineTo(double x, double y) {
  CheckPrinting();
  const double x2 = XIn(x), y2 = YIn(y);
  if (Writing()) {
    WritePageSetup();
    WriteLine(penX_, penY_, x2, y2);
  }
  penX_ = x2;
  penY_ = y2;
}

void TRTFFiler::Polyline(const std::vector<platform::TPoint>& points) {
  CheckPrinting();
  if (!Writing() || points.size() < 2) return;
  WritePageSetup();
  // Points are device pixels of the measuring canvas.
  auto xIn = [&](int px) { return XIn(XU(px)); };
  auto yIn = [&](int px) { return YIn(YU(px)); };
  for (std::size_t i = 1; i < points.size(); ++i)
    WriteLine(xIn(points[i - 1].X), yIn(points[i - 1].Y), xIn(points[i].X), yIn(points[i].Y));
}

void TRTFFiler::Shape(const char* kind, double x1, double y1, double x2, double y2) {
  CheckPrinting();
  if (!Writing()) return;
  BeginObject(kind, XIn(x1), YIn(y1), XIn(x2), YIn(y2));
  WritePenAndBrush();
  EndObject();
}

void TRTFFiler::Rectangle(double x1, double y1, double x2, double y2) { Shape("\\dprect", x1, y1, x2, y2); }
void TRTFFiler::RoundRect(double x1, double y1, double x2, double y2, double, double) {
  Shape("\\dprect\\dproundr", x1, y1, x2, y2);
}
void TRTFFiler::Ellipse(double x1, double y1, double x2, double y2) { Shape("\\dpellipse", x1, y1, x2, y2); }

// A text box with a hollow black frame and a white ground.
void TRTFFiler::TextRect(double x1, double y1, double x2, double y2, double, double, const std::string& text) {
  CheckPrinting();
  if (!Writing()) return;
  const TReportFont& f = Font();
  BeginObject("\\dptxbx\\dptxbxmar20", XIn(x1), YIn(y1), XIn(x2), YIn(y2));
  Put(Num("{\\dptxbxtext {\\f", FontIndex(f.Name)) + Num("\\fs", std::lround(f.Size * 2)) + " " +
      Escape(StripCodes(ReplaceMacros(text))) + "\\par}}");
  Put("\\dplinehollow\\dplinecor0\\dplinecog0\\dplinecob0\\dplinew1"
      "\\dpfillbgcr255\\dpfillbgcg255\\dpfillbgcb255\\dpfillpat0");
  EndObject();
}

}  // namespace reports
