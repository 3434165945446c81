// Writing recipes as RTF (table and tab-stop layouts).
#include "recipe/export/rtf_recipe.h"

#include "recipe/recipe_text.h"
#include "recipe/text_file_writer.h"
#include "storage/util/shortstring.h"

namespace recipe {
namespace {

using Lines = std::vector<std::string>;
// kCR and kLF end the note excerpt; in the directions a CR marks a line break and an LF is
// dropped.
constexpr char kCR = 13;
constexpr char kLF = 10;
// RtfEscape writes a byte at or above kFirstHighByte, or below kFirstPrintable, as a hex escape.
constexpr unsigned char kFirstHighByte = 0x80;
constexpr unsigned char kFirstPrintable = 0x20;

// The eight full-strength colours. They follow the empty entry that "{\colortbl;" opens with,
// which RTF takes for the default colour, so they are indices 1-8.
const char* const kColoursTable[] = {
    "\\red0\\green0\\blue0;",     "\\red0\\green0\\blue255;",   "\\red0\\green255\\blue255;",
    "\\red0\\green255\\blue0;",   "\\red255\\green0\\blue255;", "\\red255\\green0\\blue0;",
    "\\red255\\green255\\blue0;", "\\red255\\green255\\blue255;"};

// The last eight colours at half strength (127 in the table layout, 128 in the tab layout).
void AddColours(Lines& out, const std::string& half) {
  out.push_back("{\\colortbl;");
  for (const char* c : kColoursTable) out.push_back(c);
  const std::string h = half;
  out.push_back("\\red0\\green0\\blue" + h + ";");
  out.push_back("\\red0\\green" + h + "\\blue" + h + ";");
  out.push_back("\\red0\\green" + h + "\\blue0;");
  out.push_back("\\red" + h + "\\green0\\blue" + h + ";");
  out.push_back("\\red" + h + "\\green0\\blue0;");
  out.push_back("\\red" + h + "\\green" + h + "\\blue0;");
  out.push_back("\\red" + h + "\\green" + h + "\\blue" + h + ";");
  // Silver, last in the table, also closes the colour table group.
  out.push_back("\\red192\\green192\\blue192;}");
}

// Esc and DoubledBackslashes both use RtfEscape; a path comes out with each backslash doubled
// ("C:\Books" becomes "C:\\Books").
std::string Esc(std::string_view s) { return RtfEscape(s); }

std::string DoubledBackslashes(std::string_view path) { return RtfEscape(path); }

// The note's first line, at most kRtfNoteExcerpt characters, trimmed.
std::string NoteExcerpt(const storage::TRecipeRec& r) {
  // The length is clamped to the array, so the view never reaches past Note even when NoteLen is
  // larger.
  std::string_view note(r.Note.data(), std::min<std::size_t>(r.NoteLen, r.Note.size()));
  std::size_t end = 0;
  // Stops at the first CR, LF, kDirectionsEnd or NUL, or after kRtfNoteExcerpt characters; "Serve
  // cold\r\nKeeps well" gives "Serve cold".
  while (end < note.size() && end < kRtfNoteExcerpt && note[end] != kCR && note[end] != kLF &&
         note[end] != storage::kDirectionsEnd && note[end] != 0)
    ++end;
  return storage::TrimBlanks(note.substr(0, end));
}

// A line with only a preparation counts as unused; neither layout prints preparations.
bool LineUsed(const storage::TRecipeRec& r, int i) {
  return !storage::TrimBlanks(r.OrigQty[i].view()).empty() ||
         !storage::TrimBlanks(r.IngName[i].view()).empty();
}

// The directions, escaped, with `crLine` standing for every CR; a file line ends at the
// first blank after kRtfDirectionsLineBreak characters.
void AddDirections(Lines& out, const storage::TRecipeRec& r, const std::string& crLine) {
  // Clamped like the note, so PrepLen never reads past the Directions array.
  const std::size_t len = std::min<std::size_t>(r.PrepLen, r.Directions.size());
  std::string line;
  int shown = 0;
  for (std::size_t i = 0; i < len; ++i) {
    const char c = r.Directions[i];
    // kDirectionsEnd ends the text even before PrepLen characters.
    if (c == storage::kDirectionsEnd) break;
    // Dropping LF means a CR LF pair gives one break, not two.
    if (c == kLF) continue;
    // Each CR becomes crLine, which closes the current group and opens the next line or paragraph,
    // and it also ends the file line; the width count starts over.
    if (c == kCR) {
      line += crLine;
      out.push_back(line);
      line.clear();
      shown = 0;
      continue;
    }
    // Characters are escaped one at a time, and `shown` counts text characters rather than escaped
    // bytes.
    line += RtfEscape(std::string_view(&c, 1));
    ++shown;
    // A file line ends only at a blank, and only after more than kRtfDirectionsLineBreak
    // characters. The blank stays at the end of the line, and RTF readers ignore line ends in the
    // file, so the text itself does not change.
    if (c == ' ' && shown > kRtfDirectionsLineBreak) {
      out.push_back(line);
      line.clear();
      shown = 0;
    }
  }
  // Directions ending in a CR leave `line` empty, so no empty file line follows.
  if (!line.empty()) out.push_back(line);
}

std::string FooterText() { return std::string(kRtfVersionText) + std::string(kRtfNoticeText); }

// Fonts f0-f3, colours with half strength 127, one Normal style, and a page of 12240 by 15840
// twips (8.5 by 11 inches) with half-inch side and bottom margins.
void TableHeader(Lines& out) {
  out.insert(out.end(), {"{\\rtf1\\ansi \\deff0\\deflang1024", "", "{\\fonttbl",
                         "{\\f0\\froman Times New Roman;}", "{\\f1\\froman Symbol;}",
                         "{\\f2\\fswiss Arial;}", "{\\f3\\fnil Arial;}}", ""});
  AddColours(out, "127");
  out.insert(out.end(),
             {"", "{\\stylesheet", "{\\f2\\fs20\\lang1033 \\snext0 Normal;}}", "", "{\\info",
              "{\\author Brimvale}}", "",
              "\\paperw12240\\paperh15840\\margl720\\margr720\\margt1260\\margb720\\gutter0",
              "\\widowctrl\\ftnbj \\sectd \\linex0\\endnhere", ""});
}

// Title, optional subtitle, category row, footer and note, then a three-column table (servings,
// "Ingredient", recalculated count) with one row per used line, then the Preparation heading and
// the directions.
void TableRecipe(Lines& out, const storage::TRecipeRec& r, const RecalcColumn& recalc,
                 const RtfRecipeOptions& o) {
  out.push_back("\\pard\\plain \\qc\\li1080\\f2\\fs20\\lang1033");
  out.push_back("{\\f3\\fs50 " + Esc(r.RecipeName.view()) + "}{\\f3\\par }");
  if (o.PrintSubtitle && !storage::TrimBlanks(o.Subtitle).empty())
    out.push_back("{\\f3\\fs32 " + Esc(o.Subtitle) + "}{\\f3\\par }");
  out.push_back("");
  if (o.PrintCat) {
    // A two-cell row ending at 5708 and 9243 twips; the second cell is right-aligned by the \qr
    // that comes after the first cell.
    out.push_back("\\trowd \\trgaph108\\trleft2656 \\cellx5708\\cellx9243\\pard \\intbl");
    out.push_back("{\\f3\\fs32 Category = " + Esc(r.Category.view()) + "}");
    out.push_back("{\\f3\\fs32 \\cell }\\pard \\qr\\intbl");
    out.push_back("{\\f3\\fs32 " + Esc(o.ThirdKeyHeading) + " = " + Esc(r.MainIng.view()) + "}");
    out.push_back("{\\f3\\fs32 \\cell }\\pard \\intbl {\\f3\\fs32 \\row }");
    out.push_back("");
  }
  out.push_back("\\pard \\qc\\li1080\\sb120\\sa240");
  if (o.PrintFooter) {
    out.push_back("{\\plain\\f3\\lang1033 " + Esc(FooterText()) + "}");
    out.push_back("{\\plain\\f3\\lang1033 Cookbook=" + DoubledBackslashes(o.CookbookPath) + "}");
  }
  const std::string note = NoteExcerpt(r);
  if (o.PrintNotes && !note.empty())
    out.push_back("\\par \\pard \\li1080 {\\f3\\fs22 Notes: " + Esc(note) + "}");
  out.push_back("");
  // YieldWord is asked once for each count, so the two header cells may show different words.
  const std::string y1 = YieldWord(r, r.Servings.view());
  const std::string y2 = YieldWord(r, r.ReCalc.view());
  out.push_back("\\par \\trowd \\trgaph108\\trleft1062 \\cellx3169\\cellx8290\\cellx10783");
  out.push_back("\\pard \\qc\\intbl");
  out.push_back("{\\f3\\fs32 " + Esc(r.Servings.view()) + " " + Esc(y1) + "\\cell Ingredient\\cell " +
                Esc(r.ReCalc.view()) + " " + Esc(y2) + "\\cell }");
  out.push_back("");
  out.push_back("\\pard \\intbl {\\fy3\\fs32 \\row }\\trowd");
  out.push_back("\\trgaph108\\trleft1062 \\clbrdrt\\brdrs\\brdrw15");
  const char* const cellEnds[] = {"\\cellx3169", "\\cellx8290", "\\cellx10783\\pard \\qr"};
  // Each cell is bordered on all four sides; the first cell's top border comes from the line above
  // the loop.
  for (int cell = 0; cell < 3; ++cell) {
    if (cell > 0) out.push_back("\\clbrdrt\\brdrs\\brdrw15");
    out.push_back("\\clbrdrl\\brdrs\\brdrw15");
    out.push_back("\\clbrdrb\\brdrs\\brdrw15");
    out.push_back("\\clbrdrr\\brdrs\\brdrw15");
    out.push_back(cellEnds[cell]);
  }
  out.push_back("");
  bool firstRow = true;
  // Each row after the first is opened by the \row that ends the row before it; the \row written
  // after the loop ends the last one. recalc is read at the same index i as the recipe line.
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    if (!LineUsed(r, i)) continue;
    if (!firstRow) out.push_back("\\intbl{\\fs22\\row}\\pard\\qr");
    firstRow = false;
    out.push_back("\\intbl{\\fs22 " + Esc(r.OrigQty[i].view()) + "\\cell }\\pard");
    out.push_back("\\intbl{\\fs22 " + Esc(r.IngName[i].view()) + "\\cell " + Esc(recalc[i]) + "\\cell}");
    out.push_back("");
  }
  out.insert(out.end(), {"\\intbl {\\f3 \\row }\\pard \\qc\\li1170", "{\\f3\\par }\\pard",
                         "\\qc\\li1080\\brdrb\\brdrs\\brdrw45\\brsp20", "",
                         "{\\f3\\fs36 Preparation}", "{\\b\\f3\\fs28\\par }\\pard", "\\li1170\\ri90",
                         "{\\fs22"});
  // Here a CR closes the {\fs22 group, adds a \line and opens the group again, so the directions
  // stay one paragraph with line breaks.
  AddDirections(out, r, "}{\\line }{\\fs22");
}

// Default font f5, colours with half strength 128, and paragraph numbering definitions for levels
// 1-9.
void TabsHeader(Lines& out) {
  out.insert(out.end(), {"{\\rtf1\\ansi \\deff5\\deflang1033", "", "{\\fonttbl",
                         "{\\f5\\fswiss\\fcharset0\\fprq2 Arial;}",
                         "{\\f52\\fnil\\fcharset0\\fprq2 Arial;}}", ""});
  AddColours(out, "128");
  out.insert(out.end(),
             {"", "{\\stylesheet", "{\\nowidctlpar \\f5\\fs20 \\snext0 Normal;}",
              "{\\*\\cs10 \\additive Default Paragraph Font;}}", "",
              "\\margl720\\margr720\\margt1260\\margb720",
              "\\widowctrl\\ftnbj\\aenddoc\\hyphcaps0 \\fet0\\sectd \\linex0\\endnhere", "",
              "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}",
              "{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}",
              "{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}",
              "{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta )}}",
              "{\\*\\pnseclvl5\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}",
              "{\\*\\pnseclvl6\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}",
              "{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}",
              "{\\*\\pnseclvl8\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}",
              "{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}", ""});
}

// The same content as the table layout, but set as paragraphs with tab stops (2520, 7560 and 10891
// twips for the ingredients) instead of table cells.
void TabsRecipe(Lines& out, const storage::TRecipeRec& r, const RecalcColumn& recalc,
                const RtfRecipeOptions& o) {
  out.insert(out.end(), {"\\pard\\plain \\qc\\li450\\ri360\\widctlpar \\f5\\fs20 {\\b\\i\\fs48",
                         Esc(r.RecipeName.view()), "\\par }", ""});
  if (o.PrintSubtitle && !storage::TrimBlanks(o.Subtitle).empty())
    out.insert(out.end(), {"\\pard \\qc\\li450\\ri360\\widctlpar\\tx5816\\tx9351{\\i\\fs24\\line",
                           Esc(o.Subtitle), "\\par\\line }", ""});
  if (o.PrintFooter)
    out.insert(out.end(), {"\\pard \\qc\\li450\\ri360\\widctlpar\\tx5816\\tx9351", "", " {\\fs18",
                           Esc(FooterText()), "Cookbook=" + DoubledBackslashes(o.CookbookPath),
                           "\\par\\line }"});
  if (o.PrintCat)
    out.insert(out.end(), {"\\pard \\qc\\li450\\ri360\\sb60\\widctlpar\\tx4680\\tx9351 {\\i\\b\\fs28",
                           "Category = " + Esc(r.Category.view()) + "\\tab " + Esc(o.ThirdKeyHeading) +
                               " = " + Esc(r.MainIng.view()),
                           "\\par\\line }", ""});
  const std::string note = NoteExcerpt(r);
  if (o.PrintNotes && !note.empty())
    out.insert(out.end(), {"\\pard \\li450\\ri360\\sb120\\sb120\\widctlpar\\tx5816\\tx9351 {\\fs22",
                           "NOTES: " + Esc(note), "\\par }", ""});
  const std::string y1 = YieldWord(r, r.Servings.view());
  const std::string y2 = YieldWord(r, r.ReCalc.view());
  out.insert(out.end(),
             {"\\pard \\li450\\ri360\\widctlpar\\brdrb\\brdrs\\brdrw15\\brsp20 \\tx2520\\tx7560\\tx10891 {\\b\\fs24",
              Esc(r.Servings.view()) + " " + Esc(y1) + "\\tab Ingredient\\tab " + Esc(r.ReCalc.view()) +
                  " " + Esc(y2),
              "\\par }", "", "\\pard \\li450\\ri360\\widctlpar\\tx2520\\tx7560\\tx10891 {\\fs24", ""});
  bool firstLine = true;
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    if (!LineUsed(r, i)) continue;
    // The first ingredient gets no \par in front, so no empty paragraph comes before it.
    out.push_back((firstLine ? "" : "\\par ") + Esc(r.OrigQty[i].view()) + "\\tab " +
                  Esc(r.IngName[i].view()) + "\\tab " + Esc(recalc[i]));
    firstLine = false;
  }
  out.insert(out.end(),
             {"\\par }\\pard \\qc\\li450\\ri360\\widctlpar\\tx2520\\tx7560  {\\f52",
              "\\par }\\pard \\qc\\li450\\ri360\\widctlpar\\brdrb\\brdrs\\brdrw15\\brsp20 {\\b\\i\\fs32",
              "Preparation", "\\par }\\pard \\qj\\li450\\ri360\\widctlpar {\\fs24"});
  // Here each CR ends the paragraph and opens a new justified one.
  AddDirections(out, r, "\\par }\\pard \\qj\\li450\\ri360\\widctlpar {\\fs24");
}

}  // namespace

// A backslash or brace gets a backslash in front; control bytes and bytes from 0x80 up become \'
// plus two lower-case hex digits (0xE9 becomes \'e9, a tab \'09); every other byte is copied as it
// is. Each byte is escaped on its own, so the text is taken as single-byte.
std::string RtfEscape(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += ch;
    } else if (c >= kFirstHighByte || c < kFirstPrintable) {
      out += "\\'";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Only the first recipe gets the document header; each later one starts with \page. `last` adds
// the brace that closes the document group opened by {\rtf1. A single recipe passes both flags as
// true.
std::vector<std::string> RtfRecipeLines(RtfLayout layout, const storage::TRecipeRec& recipe,
                                        const RecalcColumn& recalc,
                                        const RtfRecipeOptions& options, bool first,
                                        bool last) {
  Lines out;
  if (first) {
    if (layout == RtfLayout::Table) TableHeader(out); else TabsHeader(out);
  } else {
    out.push_back("\\page");
  }
  if (layout == RtfLayout::Table) TableRecipe(out, recipe, recalc, options);
  else TabsRecipe(out, recipe, recalc, options);
  // "\par }" closes the directions group; the second "}" closes the whole document.
  out.push_back(last ? "\\par }}" : "\\par }");
  return out;
}

// Writes one recipe per call. The first call creates or empties the file and later calls append,
// so callers must pass `first` only on the first recipe and `last` only on the final one;
// otherwise the file lacks its header or its closing brace. False when the file cannot be opened
// or Close fails.
bool WriteRecipeRtf(const std::string& fileName, RtfLayout layout,
                    const storage::TRecipeRec& recipe, const RtfRecipeOptions& options,
                    bool first, bool last, QuantityContext& ctx) {
  TextFileWriter file;
  if (!file.Open(fileName, !first)) return false;
  // The recalculated column is worked out per recipe through ctx, which ComputeRecalcQuantities
  // may change.
  const RecalcColumn recalc = ComputeRecalcQuantities(recipe, ctx);
  for (const std::string& line : RtfRecipeLines(layout, recipe, recalc, options, first, last))
    file.WriteLine(line);
  return file.Close();
}

bool WriteRecipesRtf(const std::string& fileName, RtfLayout layout,
                     const std::vector<storage::TRecipeRec>& recipes,
                     const RtfRecipeOptions& options, QuantityContext& ctx) {
  // An empty list returns false before any file is opened, since no document could be closed
  // properly.
  if (recipes.empty()) return false;
  TextFileWriter file;
  if (!file.Open(fileName, false)) return false;
  // Index 0 passes `first`, and the last index passes `last`; for one recipe both hold.
  for (std::size_t i = 0; i < recipes.size(); ++i) {
    const RecalcColumn recalc = ComputeRecalcQuantities(recipes[i], ctx);
    for (const std::string& line :
         RtfRecipeLines(layout, recipes[i], recalc, options, i == 0, i + 1 == recipes.size()))
      file.WriteLine(line);
  }
  return file.Close();
}

}  // namespace recipe
