// The memo buffer: loading, word scanning, word wrap and printing.
#include "reports/memo_buf.h"

#include <algorithm>

#include "reports/base_report.h"
#include "reports/rtf_reader.h"
#include "zip/streams.h"

namespace reports {

namespace {
// Caps both the blanks skipped and the characters read as one word in a single NextWord call, so a
// longer run of either is returned in pieces over several calls.
constexpr std::size_t kMaxScan = 65520;
constexpr double kHeightFactor = 1.2;
// Lets a remainder that falls only slightly below zero through, so rounding does not drop a line
// that just fits.
constexpr double kHeightSlack = 0.001;
constexpr int kSeekFromCurrent = 1;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Unlike IsBlank, this also counts CR and LF, so a word stops at a line break and the next
// NextWord call reports the paragraph end.
bool IsBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

// Merges into the existing block: drops its closing kCodeEnd, adds a kCodeNext separator, then the
// new codes without their leading kCodeStart.
void TRPTFItem::AddRPTF(std::string_view codes) {
  if (!Codes.empty() && Codes.back() == kCodeEnd) Codes.pop_back();
  Codes += kCodeNext;
  Codes.append(codes.substr(codes.empty() || codes[0] != kCodeStart ? 0 : 1));
}

void TMemoBuf::SetData(std::string_view text) {
  // RTF is turned into coded text once; IsRTF is cleared first, so the recursive call treats the
  // result as coded text.
  if (IsRTF) {
    IsRTF = false;
    std::string coded = ReadRTF(text);
    SetData(coded);
    return;
  }
  text_.clear();
  runs_.clear();
  Reset();
  // Without codes the text is stored as it is and runs_ stays empty, which lets GetNextLine add
  // word widths instead of measuring whole lines.
  if (!ScanCodes || !HasCodes(text)) {
    text_.assign(text);
    return;
  }
  std::size_t pos = 0;
  std::string plain, codes;
  while (SplitCoded(text, pos, plain, codes)) {
    if (codes.empty()) {
      text_ += plain;
      continue;
    }
    // Codes at the same plain position as the last run join it, or replace it under ReplaceCodes,
    // so there is one run per position and runs_ stays sorted by Pos.
    if (!runs_.empty() && runs_.back().Pos == text_.size()) {
      if (ReplaceCodes) runs_.back().SetRPTF(codes);
      else runs_.back().AddRPTF(codes);
    } else {
      runs_.push_back(TRPTFItem{codes, text_.size()});
    }
  }
}

void TMemoBuf::LoadFromStream(zip::TStream& stream, std::int64_t count) {
  const std::int64_t rest = std::max<std::int64_t>(0, stream.Size() - stream.Position());
  // Count 0 or below means the rest of the stream. For example, size 100, position 40 and count 80
  // give 60 bytes.
  const std::int64_t wanted = count <= 0 ? rest : std::min(count, rest);
  if (stream.IsMemoryStream()) {
    // A memory stream is read where it lies.
    auto& memory = static_cast<zip::TAbMemoryStream&>(stream);
    const std::int64_t at = stream.Position();
    SetData(std::string_view(reinterpret_cast<const char*>(memory.Data().data()) + at, std::size_t(wanted)));
    // Moves the stream past the bytes taken, as a Read would.
    stream.Seek(wanted, kSeekFromCurrent);
    return;
  }
  std::string bytes(std::size_t(wanted), '\0');
  // Shrinks to the bytes actually read; a negative result counts as none.
  bytes.resize(std::size_t(std::max<std::int64_t>(0, stream.Read(bytes.data(), wanted))));
  SetData(bytes);
}

void TMemoBuf::Reset() {
  pos_ = 0;
  atParagraphStart_ = atLineStart_ = true;
}

// Clamped to the end, so a position past the text makes Empty true.
void TMemoBuf::SetPos(std::size_t pos) { pos_ = std::min(pos, text_.size()); }

void TMemoBuf::Restore(const State& s) {
  pos_ = s.pos;
  atParagraphStart_ = s.atParagraphStart;
  atLineStart_ = s.atLineStart;
}

void TMemoBuf::CheckReady() const {
  if (BaseReport == nullptr) RaiseReportError("TMemoBuf.BaseReport not assigned.");
  if (PrintEnd <= PrintStart) RaiseReportError("TMemoBuf.PrintEnd must be greater than TMemoBuf.PrintStart");
}

// A word comes back with the blanks before it, except at the start of a wrapped line. CR, LF or
// CRLF count as one paragraph end, returned as an empty range just after it.
bool TMemoBuf::NextWord(std::size_t& start, std::size_t& end, bool& paragraphEnd) {
  paragraphEnd = false;
  std::size_t blanks = pos_, p = pos_;
  while (p < text_.size() && IsBlank(text_[p]) && p - blanks < kMaxScan) ++p;
  // Only blanks are left, so they are consumed and the text is used up.
  if (p >= text_.size()) {
    pos_ = text_.size();
    return false;
  }
  if (text_[p] == '\r' || text_[p] == '\n') {
    p += (text_[p] == '\r' && p + 1 < text_.size() && text_[p + 1] == '\n') ? 2 : 1;
    start = end = pos_ = p;
    paragraphEnd = true;
    atParagraphStart_ = true;
    return true;
  }
  std::size_t wordStart = p;
  while (p < text_.size() && !IsBreak(text_[p]) && p - wordStart < kMaxScan) ++p;
  bool dropBlanks = atLineStart_ && !atParagraphStart_ && !KeepLeadingBlanks;
  start = dropBlanks ? wordStart : blanks;
  end = pos_ = p;
  atParagraphStart_ = atLineStart_ = false;
  return true;
}

// Folds every run up to and including `pos` into one format and returns its reset codes, so the
// line opens with the full format in force.
std::string TMemoBuf::FormatCodesAt(std::size_t pos) const {
  TRunFormat f;
  for (const auto& r : runs_) {
    if (r.Pos > pos) break;
    ApplyCodesToRecord(f, r.Codes);
  }
  return ResetCodes(f);
}

// Runs between `from` and `start` are emitted at the word's start. GetNextLine passes lineStart+1
// first, because runs at the line's start are already in its reset codes.
std::string TMemoBuf::CodedWord(std::size_t start, std::size_t end, std::size_t from) const {
  std::string out;
  std::size_t at = start;
  for (const auto& r : runs_) {
    if (r.Pos < from) continue;
    if (r.Pos >= end) break;
    std::size_t runAt = std::max(r.Pos, start);
    out.append(text_, at, runAt - at);
    out += r.Codes;
    at = runAt;
  }
  out.append(text_, at, end - at);
  return out;
}

double TMemoBuf::WidthOf(const std::string& line) const {
  bool plain = !HasCodes(line) && line.find('\t') == std::string::npos;
  return BaseReport->ToInches(plain ? BaseReport->TextWidth(line) : BaseReport->CodedTextWidth(line));
}

// Allows a small margin beyond the column, derived from the resolution, scale and zoom.
double TMemoBuf::LineWidthLimit() const {
  double onePixel = 1.0 / (BaseReport->XDPI() * BaseReport->ScaleX() * BaseReport->Zoom() * 0.0001);
  return BaseReport->ToInches(PrintEnd - PrintStart) + onePixel;
}

// Adds the word's characters (code blocks whole) one at a time while the line fits; at
// least one character goes on the line.
std::string TMemoBuf::BreakWord(const std::string& prefix, std::size_t start, std::size_t end,
                                std::size_t from, double width) {
  std::string line = prefix;
  std::size_t p = start;
  bool added = false;
  while (p < end) {
    // Only the first character takes the runs from `from` on; each later character takes just its
    // own run.
    std::string piece = CodedWord(p, p + 1, p == start ? from : p);
    std::string candidate = line + piece;
    if (added && WidthOf(candidate) > width) break;
    line = std::move(candidate);
    added = true;
    ++p;
  }
  // The next line continues at the first character that did not fit. For example, if "abc" of
  // "abcdef" fits, it resumes at "d".
  pos_ = p;
  return line;
}

std::string TMemoBuf::GetNextLine(bool& eol) {
  CheckReady();
  eol = false;
  atLineStart_ = true;
  std::size_t lineStart = pos_;
  std::string line = runs_.empty() ? std::string() : FormatCodesAt(lineStart);
  double limit = LineWidthLimit();
  bool hasPlain = false;
  // Plain lines are measured word by word (a word is measured with the blanks before it);
  // lines with codes or tabs are measured whole.
  double lineWidth = 0;
  // Runs from `from` on go into the next word; those up to the line's start are in its reset.
  std::size_t from = lineStart + 1;
  for (;;) {
    State before = Save();
    std::size_t start = 0, end = 0;
    bool paragraphEnd = false;
    if (!NextWord(start, end, paragraphEnd) || paragraphEnd) {
      eol = true;
      break;
    }
    std::string word = CodedWord(start, end, from);
    // Adding is exact only without runs and tabs. For example, 2.0 in so far plus a 0.5 in word
    // gives 2.5 against the limit.
    bool additive = runs_.empty() && word.find('\t') == std::string::npos && line.find('\t') == std::string::npos;
    double width = additive ? lineWidth + WidthOf(word) : WidthOf(line + word);
    if (width > limit) {
      // The overflowing word goes back whole to start the next line, where its leading blanks are
      // dropped.
      if (hasPlain) {
        Restore(before);
        break;
      }
      // Even the first word does not fit, so it is broken by characters.
      line = BreakWord(line, start, end, from, limit);
      atLineStart_ = false;
      break;
    }
    line += word;
    lineWidth = width;
    hasPlain = true;
    from = end;
  }
  // Using up the text also ends the paragraph, even after a wrap.
  if (pos_ >= text_.size()) eol = true;
  return line;
}

int TMemoBuf::LineCount() {
  State saved = Save();
  int count = 0;
  bool eol = false;
  // The position is restored even on an exception, so counting never moves the buffer.
  try {
    while (!Empty()) {
      GetNextLine(eol);
      ++count;
    }
  } catch (...) {
    Restore(saved);
    throw;
  }
  Restore(saved);
  return count;
}

void TMemoBuf::PrintLines(int lines, bool printTabs) {
  CheckReady();
  if (lines < 0) return;
  TBaseReport& r = *BaseReport;
  std::string tabText;
  if (printTabs) {
    // One tab for each of the report's tabs is printed before every line.
    for (int i = 1; r.GetTab(i) != nullptr; ++i) tabText += '\t';
  }
  int printed = 0;
  bool lastEndedParagraph = true;
  while (!Empty() && (lines == 0 || printed < lines)) {
    State saved = Save();
    bool eol = false;
    std::string line = GetNextLine(eol);
    bool sizeByLine = !runs_.empty() && r.LineHeightMethod() == lhmFont;
    double height = sizeByLine ? r.CodedTextHeight(line) : r.ToUnits(r.Font().Height);
    if (PrintHeight > 0) {
      PrintHeight -= kHeightFactor * height;
      if (PrintHeight + kHeightSlack < 0) {
        Restore(saved);
        break;
      }
    }
    if (printed > 0) {
      // A new paragraph starts with NewLine; a wrapped continuation moves down with CR and
      // LineFeed and restarts the tabs.
      if (lastEndedParagraph) {
        r.NewLine();
      } else {
        r.CR();
        r.LineFeed();
        r.ResetTab();
      }
    }
    if (sizeByLine) r.SetFontHeight(height);
    if (!tabText.empty()) r.Print(tabText);
    unsigned char justify = runs_.empty() ? Justify : JustifyOf(line, Justify);
    // Block justification is dropped on a paragraph's last line and on coded lines.
    if (justify == pjBlock && (!runs_.empty() || eol)) justify = pjLeft;
    // Column n starts n-1 column widths to the right of PrintStart. For example, width 3, column 2
    // and start 0.5 give 3.5 in.
    double x = r.ToInches(r.ColumnWidth()) * (r.ColumnNum() - 1) + r.ToInches(PrintStart);
    r.PrintJustifyIn(line, x, r.ToInches(PrintEnd - PrintStart), 0, justify);
    lastEndedParagraph = eol;
    ++printed;
  }
  // The last line gets the same kind of line break unless NoFinalLineFeed is set.
  if (NoFinalLineFeed) return;
  if (Empty() || lastEndedParagraph) {
    r.NewLine();
  } else {
    r.CR();
    r.LineFeed();
    r.ResetTab();
  }
}

}  // namespace reports
