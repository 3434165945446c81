// The memo buffer: a long text (notes, directions, RTF) printed into a report between two
// horizontal limits with word wrap, justification, embedded formatting codes and an optional
// height limit, continuing where it stopped on the next call.
//
// Code blocks found in the text are taken out when it is loaded and kept as runs at the
// plain position where they stood; every printed line starts with the reset codes of the
// format the runs build up to it, so a line prints the same wherever it falls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/text_codes.h"

namespace zip {
class TStream;
}

namespace reports {

class TBaseReport;

class TBaseMemoBuf {
 public:
  virtual ~TBaseMemoBuf() = default;
  // The next line for the current width; `eol` tells whether it ends a paragraph.
  virtual std::string GetNextLine(bool& eol) = 0;
  // Lines the rest of the text takes, without moving on.
  virtual int LineCount() = 0;
  // Prints `lines` lines (0: all the rest; below 0: nothing).
  virtual void PrintLines(int lines, bool printTabs) = 0;
};

struct TRPTFItem {
  std::string Codes;  // a code block
  std::size_t Pos = 0;
  void SetRPTF(std::string_view codes) { Codes = std::string(codes); }
  void AddRPTF(std::string_view codes);
};

class TMemoBuf : public TBaseMemoBuf {
 public:
  TBaseReport* BaseReport = nullptr;
  unsigned char Justify = pjLeft;
  bool KeepLeadingBlanks = false;
  bool NoFinalLineFeed = false;
  double PrintStart = 0, PrintEnd = 0;  // units, page positions of the column's first column
  double PrintHeight = 0;               // units; 0 or less: no limit
  bool ScanCodes = true;
  bool IsRTF = false;
  bool ReplaceCodes = false;

  void SetData(std::string_view text);
  void SetText(std::string_view text) { SetData(text); }
  // Loads `count` bytes from the stream's position (0: the rest of the stream; a stream
  // holding fewer gives what it has) as SetData would.
  void LoadFromStream(zip::TStream& stream, std::int64_t count);
  void Reset();
  void SetPos(std::size_t pos);
  std::size_t Pos() const { return pos_; }
  std::size_t Size() const { return text_.size(); }
  bool Empty() const { return pos_ >= text_.size(); }
  const std::string& PlainText() const { return text_; }
  const std::vector<TRPTFItem>& Runs() const { return runs_; }

  std::string GetNextLine(bool& eol) override;
  int LineCount() override;
  void PrintLines(int lines, bool printTabs) override;

 private:
  struct State {
    std::size_t pos;
    bool atParagraphStart, atLineStart;
  };
  State Save() const { return {pos_, atParagraphStart_, atLineStart_}; }
  void Restore(const State& s);
  void CheckReady() const;
  // Reads the next word: its buffer range, or a paragraph end (true in `paragraphEnd`).
  bool NextWord(std::size_t& start, std::size_t& end, bool& paragraphEnd);
  // The word's text with the codes of the runs at `from` up to its end.
  std::string CodedWord(std::size_t start, std::size_t end, std::size_t from) const;
  std::string FormatCodesAt(std::size_t pos) const;
  std::string BreakWord(const std::string& prefix, std::size_t start, std::size_t end,
                        std::size_t from, double width);
  double WidthOf(const std::string& line) const;
  double LineWidthLimit() const;

  std::string text_;
  std::size_t pos_ = 0;
  bool atParagraphStart_ = true, atLineStart_ = true;
  std::vector<TRPTFItem> runs_;
};

}  // namespace reports
