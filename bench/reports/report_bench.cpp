// Benchmark: a 200-page report of mixed text (headings, block-justified paragraphs, ruled
// tab rows) printed by the report engine to "Print to PDF", against LibreOffice making the
// same pages: the same text as a flat OpenDocument text converted to PDF in the same run.
//
// Equal work:
//  - The same pages: while ours prints, each heading, paragraph piece and tab row is noted
//    with the page it lands on; LibreOffice's document holds the same pieces, each page
//    after the first starting with a page break, a paragraph split by a page break being
//    two paragraphs justified to the end of their last line. LibreOffice's pages get 1.2
//    inches more room (top margin 0.5 in, bottom 0.3 in), so its own line spacing never
//    pushes a line over; what a page holds is fixed by the breaks. After the run the two
//    PDFs must have the same number of pages and each page the same words (poppler's
//    pdftotext), or the run fails (status 1).
//  - Ours runs in-process, so LibreOffice is timed in a running instance (started before
//    the rounds, driven through its Python bridge: load, export, close), its start-up
//    left out; as a program per conversion (soffice --convert-to, start-up included) too.
//  - Five rounds, each side in turn (ours, LibreOffice as a program, LibreOffice
//    running; each round starts one side further on); medians and ranges, per page. A
//    first conversion before them makes the program's profile; the running instance
//    converts the document once before them.
// Prints all three times, the page counts and the ratios ours / LibreOffice a page against
// both of LibreOffice's ways; the goal (0.5 or less) is held against the faster of the two,
// which is not the same way on every machine.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/office/office_peer.h"
#include "platform/testing/ui_testing.h"
#include "reports/device.h"
#include "reports/memo_buf.h"
#include "reports/platform_print_service.h"
#include "reports/printer_report.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 200;
constexpr int kHeadingRoom = 8;  // lines a heading needs below it, else it starts a page

struct Section {
  std::string heading;
  std::string paragraph;
  std::vector<std::vector<std::string>> rows;
};

// Deterministic mixed text: enough sections to fill the pages.
std::vector<Section> MakeText(int sections) {
  static const char* kWords[] = {"flour",  "butter", "sugar",  "whisk", "simmer", "golden", "crisp",
                                 "gently", "season", "tender", "roast", "fold",   "until",  "the",
                                 "and",    "with",   "over",   "into",  "fresh",  "minutes"};
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  std::vector<Section> out;
  for (int s = 0; s < sections; ++s) {
    Section sec;
    sec.heading = "Section " + std::to_string(s + 1);
    int words = 120 + static_cast<int>(next() >> 16) % 80;
    for (int w = 0; w < words; ++w) {
      if (w) sec.paragraph += ' ';
      sec.paragraph += kWords[(next() >> 16) % 20];
    }
    for (int r = 0; r < 4; ++r)
      sec.rows.push_back({kWords[(next() >> 16) % 20], std::to_string(r + 1) + " cup", kWords[(next() >> 16) % 20]});
    out.push_back(std::move(sec));
  }
  return out;
}

// One piece of a printed page.
struct Piece {
  enum Kind { kHeading, kText, kRow, kGap } kind;
  std::string text;                // heading or paragraph piece
  std::vector<std::string> cells;  // tab row
  bool continues = false;          // a paragraph piece that goes on on the next page
  int page = 0;
};

// Sections printed one after another; answers the pieces with their pages.
std::vector<Piece> PrintOurs(const std::vector<Section>& text, const std::string& pdf) {
  reports::RPDev().SelectPrinter("Print to PDF", true);
  reports::RPDev().SetOutputFile(pdf);
  reports::TPrinterReport r(nullptr);
  r.SetMarginLeft(1);
  r.SetMarginRight(1);
  r.SetMarginTop(1);
  r.SetMarginBottom(1);
  std::vector<Piece> pieces;
  r.OnPrint = [&](reports::TBaseReport* rep) {
    auto note = [&](Piece p) {
      p.page = rep->CurrentPage();
      pieces.push_back(std::move(p));
    };
    reports::TMemoBuf memo;
    memo.BaseReport = rep;
    memo.Justify = reports::pjBlock;
    for (const auto& sec : text) {
      if (rep->LinesLeft() < kHeadingRoom) rep->NewPage();
      rep->SetFont("Arial", 14);
      rep->SetBold(true);
      note({Piece::kHeading, sec.heading, {}, false, 0});
      rep->PrintLn(sec.heading);
      rep->SetFont("Times New Roman", 11);
      memo.PrintStart = rep->SectionLeft();
      memo.PrintEnd = rep->SectionRight();
      memo.SetData(sec.paragraph);
      for (;;) {
        const std::size_t from = memo.Pos();
        const int page = rep->CurrentPage();
        memo.PrintLines(rep->LinesLeft(), false);
        pieces.push_back({Piece::kText, sec.paragraph.substr(from, memo.Pos() - from), {}, !memo.Empty(), page});
        if (memo.Empty()) break;
        rep->NewPage();
      }
      rep->ClearTabs();
      rep->SetTab(1.5, reports::pjLeft, 2, 5, reports::blAll, 0);
      rep->SetTab(-1, reports::pjRight, 1.5, 5, reports::blAll, 0);
      rep->SetTab(-1, reports::pjLeft, 2, 5, reports::blAll, 0);
      for (const auto& row : sec.rows) {
        if (rep->LinesLeft() < 1) rep->NewPage();
        note({Piece::kRow, {}, row, false, 0});
        rep->PrintLn(row[0] + "\t" + row[1] + "\t" + row[2]);
      }
      note({Piece::kGap, {}, {}, false, 0});
      rep->NewLine();
    }
  };
  r.Execute();
  return pieces;
}

std::string Styles() {
  using bench_office::ParagraphStyle;
  const std::string serif = "style:font-name=\"Liberation Serif\" fo:font-size=\"11pt\"";
  const std::string flush = "fo:margin-top=\"0in\" fo:margin-bottom=\"0in\"";
  const std::string breaks = " fo:break-before=\"page\"";
  std::string s =
      ParagraphStyle("H", flush, "style:font-name=\"Liberation Sans\" fo:font-size=\"14pt\" fo:font-weight=\"bold\"") +
      ParagraphStyle("HB", flush + breaks,
                     "style:font-name=\"Liberation Sans\" fo:font-size=\"14pt\" fo:font-weight=\"bold\"") +
      ParagraphStyle("P", flush + " fo:text-align=\"justify\"", serif) +
      ParagraphStyle("PB", flush + breaks + " fo:text-align=\"justify\"", serif) +
      ParagraphStyle("C", flush + " fo:text-align=\"justify\" fo:text-align-last=\"justify\"", serif) +
      ParagraphStyle("CB", flush + breaks + " fo:text-align=\"justify\" fo:text-align-last=\"justify\"", serif) +
      ParagraphStyle("R", flush + " fo:text-align=\"end\"", serif) + ParagraphStyle("PB0", flush + breaks, serif);
  for (const char* t : {"T", "TB"})
    s += std::string("<style:style style:name=\"") + t +
         "\" style:family=\"table\"><style:table-properties style:width=\"5.5in\" fo:margin-left=\"0.5in\" "
         "table:align=\"left\"" +
         (t[1] ? breaks : "") + "/></style:style>";
  for (auto [name, width] : {std::pair{"W1", "2in"}, {"W2", "1.5in"}, {"W3", "2in"}})
    s += std::string("<style:style style:name=\"") + name +
         "\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"" + width +
         "\"/></style:style>";
  s += "<style:style style:name=\"B\" style:family=\"table-cell\"><style:table-cell-properties "
       "fo:border=\"0.5pt solid #000000\" fo:padding-left=\"0.05in\" fo:padding-right=\"0.05in\" "
       "fo:padding-top=\"0in\" fo:padding-bottom=\"0in\"/></style:style>";
  return s;
}

// The pieces as a flat OpenDocument text, a page break wherever ours began a page.
std::string PeerDocument(const std::vector<Piece>& pieces) {
  using bench_office::Xml;
  std::string body;
  int page = 1;
  bool inTable = false;
  for (const Piece& p : pieces) {
    const bool breaks = p.page != page;
    page = p.page;
    if (inTable && (p.kind != Piece::kRow || breaks)) {
      body += "</table:table>";
      inTable = false;
    }
    const std::string b = breaks ? "B" : "";
    switch (p.kind) {
      case Piece::kHeading:
        body += "<text:p text:style-name=\"H" + b + "\">" + Xml(p.text) + "</text:p>";
        break;
      case Piece::kText:
        body +=
            "<text:p text:style-name=\"" + std::string(p.continues ? "C" : "P") + b + "\">" + Xml(p.text) + "</text:p>";
        break;
      case Piece::kGap:
        body += "<text:p text:style-name=\"" + std::string(breaks ? "PB0" : "P") + "\"/>";
        break;
      case Piece::kRow:
        if (!inTable) {
          body += "<table:table table:style-name=\"T" + b +
                  "\"><table:table-column table:style-name=\"W1\"/><table:table-column table:style-name=\"W2\"/>"
                  "<table:table-column table:style-name=\"W3\"/>";
          inTable = true;
        }
        body += "<table:table-row>";
        for (std::size_t c = 0; c < p.cells.size(); ++c)
          body += "<table:table-cell table:style-name=\"B\"><text:p text:style-name=\"" +
                  std::string(c == 1 ? "R" : "P") + "\">" + Xml(p.cells[c]) + "</text:p></table:table-cell>";
        body += "</table:table-row>";
        break;
    }
  }
  if (inTable) body += "</table:table>";
  return bench_office::FlatOdt(Styles(),
                               "fo:page-width=\"8.5in\" fo:page-height=\"11in\" fo:margin-top=\"0.5in\" "
                               "fo:margin-bottom=\"0.3in\" fo:margin-left=\"1in\" fo:margin-right=\"1in\"",
                               body);
}

int Finish(const fs::path& dir, int status) {
  fs::remove_all(dir);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  platform::testing::StartUiForTests(argc, argv);
  reports::InstallPlatformPrintService();
  const fs::path dir = fs::temp_directory_path() / ("brimvale-report-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Enough sections for 200 pages of ours.
  std::vector<Section> text;
  std::vector<Piece> pieces;
  const std::string ours = (dir / "ours.pdf").string();
  int sections = 560, pages = 0;
  for (int attempt = 0; attempt < 6; ++attempt) {
    text = MakeText(sections);
    pieces = PrintOurs(text, ours);
    pages = pieces.back().page;
    if (pages >= kPages && pages <= kPages + 5) break;
    sections = sections * kPages / std::max(1, pages) + 1;
  }
  return Finish(dir,
                bench_office::CompareWithOffice("report_bench", "report engine", dir, pages, ours, PeerDocument(pieces),
                                                [&] { return PrintOurs(text, ours).back().page == pages; }));
}
