// Composing the custom text report and mapping its output port.
#include "recipe/report/custom_report.h"

#include <algorithm>
#include <cctype>

#include "recipe/export/tagged_wrap.h"
#include "recipe/recalc_quantities.h"
#include "recipe/recipe_text.h"
#include "storage/util/shortstring.h"

namespace recipe {
namespace {

constexpr std::string_view kMargin = "     ";
constexpr int kHeadingWidth = 75;
constexpr int kBodyWidth = 74;
constexpr int kQtyWidth = 15;
constexpr int kNameWidth = 40;
constexpr int kVersionWidth = 30;
constexpr int kCategoryWidth = 20;
constexpr int kNoteWidth = kBodyWidth - 5;
constexpr std::string_view kRuleWithRecalc =
    "---------------  ----------------------------------------  ---------------";
constexpr std::string_view kRuleWithoutRecalc = "---------------  ----------------------------------------";

// Text of `width` characters or more is cut to `width`; otherwise the odd spare goes to the right:
// " Preparation " (13 characters) in 74 gets 30 fill characters before it and 31 after.
std::string Center(std::string_view s, int width, char fill = ' ') {
  if (static_cast<int>(s.size()) >= width) return std::string(s.substr(0, width));
  const int left = (width - static_cast<int>(s.size())) / 2;
  std::string out(left, fill);
  out += s;
  out.append(width - out.size(), fill);
  return out;
}

std::string Trimmed(std::string_view s) { return storage::TrimBlanks(s); }

// The note's stored lines, each wrapped to kNoteWidth.
std::vector<std::string> NoteLines(const storage::TRecipeRec& r) {
  // The note stops at NoteLen, never past the stored buffer, and then at the first Ctrl-Z or NUL.
  std::string_view note(r.Note.data(), std::min<std::size_t>(r.NoteLen, r.Note.size()));
  const std::size_t stop = note.find_first_of(std::string_view("\x1a\0", 2));
  if (stop != std::string_view::npos) note = note.substr(0, stop);
  std::vector<std::string> out;
  std::size_t pos = 0;
  // The `<=` yields an empty last line after a trailing break, or for an empty note; the loop at
  // the end drops trailing blank lines, so an empty note yields none.
  while (pos <= note.size()) {
    std::size_t end = note.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = note.size();
    std::string line(note.substr(pos, end - pos));
    while (static_cast<int>(line.size()) > kNoteWidth) {
      // Cut at the last blank at index 69 or before; with none, or only a leading one, cut hard at
      // 69. The trimmed remainder is wrapped again.
      std::size_t cut = line.rfind(' ', kNoteWidth);
      if (cut == std::string::npos || cut == 0) cut = kNoteWidth;
      out.push_back(line.substr(0, cut));
      line = Trimmed(line.substr(cut));
    }
    out.push_back(line);
    // CR LF ends a line only once; a lone CR or LF also ends one.
    if (end < note.size() && note[end] == '\r' && end + 1 < note.size() && note[end + 1] == '\n') ++end;
    pos = end + 1;
  }
  while (!out.empty() && Trimmed(out.back()).empty()) out.pop_back();
  return out;
}

class Composer {
 public:
  Composer(const storage::TRecipeRec& r, const CustomReportSettings& s, const CustomReportContext& c,
           QuantityContext& ctx)
      : r_(r), s_(s), c_(c), recalc_(ComputeRecalcQuantities(r, ctx)) {}

  CustomReportText Run() {
    out_.Bytes += s_.SetupText;
    // BodyBegin and BodyEnd bracket the text between the set-up and reset codes: printing uses
    // only that part, while the data file gets all the bytes.
    out_.BodyBegin = out_.Bytes.size();
    Heading();
    const std::vector<std::string> note = NoteLines(r_);
    for (const std::string& line : note) Line(std::string(kMargin) + line);
    ColumnHeads();
    // While set, every page break repeats the column heads.
    inIngredients_ = true;
    for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
      // Slots whose quantity and name are both blank are skipped; recalc_ is indexed by the same
      // slot.
      if (Trimmed(r_.OrigQty[i].view()).empty() && Trimmed(r_.IngName[i].view()).empty()) continue;
      Line(std::string(kMargin) + storage::PadLeftTo(r_.OrigQty[i].view(), kQtyWidth) + "  " +
           storage::PadRightTo(r_.IngName[i].view(), kNameWidth) + "  " + recalc_[i]);
    }
    inIngredients_ = false;
    if (!s_.Compact) Line("");
    Line(std::string(kMargin) + Center(" Preparation ", kBodyWidth, '-'));
    for (const std::string& line : WriteTaggedRecipe(r_, WrapOptions{kBodyWidth, false, false})) Line(line);
    if (s_.FormFeedAtEnd) out_.Bytes += kFormFeed;
    out_.BodyEnd = out_.Bytes.size();
    out_.Bytes += s_.ResetText;
    // This last page end lies past BodyEnd, so printing never pauses after the final page.
    out_.PageEnds.push_back(out_.Bytes.size());
    return std::move(out_);
  }

 private:
  void Heading() {
    Line(std::string(kMargin) + Center(" " + r_.RecipeName.str() + " ", kHeadingWidth));
    if (!Trimmed(c_.Subtitle).empty()) Line(std::string(kMargin) + Center(c_.Subtitle, kHeadingWidth));
    Line("");
    Line(std::string(kMargin) + storage::PadRightTo(kCustomReportVersionText, kVersionWidth) + "COOKBOOK=" +
         c_.CookbookPath);
    Line(std::string(kMargin) + "Classification: " + storage::PadRightTo(r_.Category.view(), kCategoryWidth) +
         c_.ThirdKeyHeading + ": " + r_.MainIng.str());
    if (!s_.Compact) Line("");
  }

  // A quantity column's head: the yield word for that many servings, then the count.
  std::string Head(std::string_view count) const { return YieldWord(r_, count) + " " + std::string(count); }

  // The heads go through Write, so they never count toward the page length, whether at the top or
  // after a break.
  void ColumnHeads() {
    const bool withRecalc = !Trimmed(r_.ReCalc.view()).empty();
    std::string head = std::string(kMargin) + Center(Head(r_.Servings.view()), kQtyWidth) + "   " +
                       Center("Ingredient", kNameWidth);
    if (withRecalc) head += "  " + Center(Head(r_.ReCalc.view()), kQtyWidth);
    Write(head);
    Write(std::string(kMargin) + std::string(withRecalc ? kRuleWithRecalc : kRuleWithoutRecalc));
  }

  // A line without the page count.
  void Write(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out_.Bytes += line;
    out_.Bytes += "\r\n";
  }

  // A line and the page count after it.
  void Line(std::string line) {
    Write(std::move(line));
    // A value of 0 or less turns paging off without counting. Otherwise the line that takes the
    // count past the limit is written first, so with 21 a break follows every 22nd counted line.
    if (s_.LinesPerPage <= 0 || ++count_ <= s_.LinesPerPage) return;
    // The page end falls after this line's CR LF and before the form feed, so printing pauses
    // right after the line.
    out_.PageEnds.push_back(out_.Bytes.size());
    if (s_.FormFeedBetweenPages) out_.Bytes += kFormFeed;
    if (!s_.Compact) {
      Write(std::string(kMargin) + Center(" " + r_.RecipeName.str() + " cont. ", kBodyWidth));
      Write("");
    }
    if (inIngredients_) ColumnHeads();
    count_ = 0;
  }

  const storage::TRecipeRec& r_;
  const CustomReportSettings& s_;
  const CustomReportContext& c_;
  RecalcColumn recalc_;
  CustomReportText out_;
  int count_ = 0;
  bool inIngredients_ = false;
};

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return u;
}

// Takes the upper-cased port and drops one trailing colon: "LPT3:" and "PRN" pass, while "LPT0"
// and "LPT10" do not.
bool IsPrinterPort(std::string port) {
  if (!port.empty() && port.back() == ':') port.pop_back();
  if (port == "PRN") return true;
  return port.size() == 4 && port.starts_with("LPT") && port[3] >= '1' && port[3] <= '9';
}

bool IsPlainFileName(std::string_view name) {
  // Refuses a leading '.', '|' or '-' and, in the loop below, control characters, separators, a
  // drive colon, wildcards and quotes, so "..", "a/b" and "C:x" all map to Invalid.
  if (name.empty() || name.front() == '.' || name.front() == '|' || name.front() == '-') return false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || ch == '/' || ch == '\\' || ch == ':' || ch == '|' || ch == '*' || ch == '?' || ch == '<' ||
        ch == '>' || ch == '"')
      return false;
  }
  return true;
}

}  // namespace

CustomPort MapCustomPort(const std::string& port, const std::string& dataDir) {
  const std::string trimmed = storage::TrimBlanks(port);
  const std::string upper = Upper(trimmed);
  // The order matters: "file" in any letter case is the report file rather than a file of that
  // name, and "LPT1" means the printer even though it would pass as a plain name. A data-file name
  // keeps its letter case.
  if (upper == "FILE") return {CustomPortKind::DataFile, dataDir + kCustomOutFile, true};
  if (IsPrinterPort(upper)) return {CustomPortKind::Printer, ""};
  if (IsPlainFileName(trimmed)) return {CustomPortKind::DataFile, dataDir + trimmed};
  return {CustomPortKind::Invalid, ""};
}

CustomReportText ComposeCustomReport(const storage::TRecipeRec& recipe, const CustomReportSettings& settings,
                                     const CustomReportContext& context, QuantityContext& ctx) {
  // Run moves its result out, so each Composer composes only once.
  return Composer(recipe, settings, context, ctx).Run();
}

}  // namespace recipe
