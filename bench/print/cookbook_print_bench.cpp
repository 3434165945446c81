// Benchmark: a 300-recipe cookbook (sorted by category, heading pages, header, footer,
// page numbers and a table of contents in front) printed by the print run to "Print to
// PDF", against LibreOffice making the same pages in the same run.
//
// Equal work:
//  - The same pages, contents included: LibreOffice's input is a flat OpenDocument text
//    holding our PDF's text page by page (poppler's pdftotext in layout mode, a line a
//    paragraph, column gaps as a blank and a tab), every page after the first starting
//    with a page break, so its pages hold the table of contents, the heading pages,
//    headers, footers and page numbers as ours do. Its lines are set close enough (from the fullest page)
//    that no page runs over. After the run the two PDFs must have the same number of
//    pages and each page the same words, or the run fails (status 1). LibreOffice lays
//    out text it is given line by line while ours also sorts, lays out each recipe and
//    numbers the pages for the contents (two passes), so the comparison leans its way.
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

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/office/office_peer.h"
#include "platform/testing/ui_testing.h"
#include "recipe/report/recipe_print_job.h"
#include "reports/device.h"
#include "reports/platform_print_service.h"
#include "reports/printer_report.h"
#include "reports/report_filer.h"
#include "tests/recipe/print/print_test_support.h"
#include "tests/reports/private_cups.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecipes = 300;
constexpr double kUsablePoints = 10.0 * 72;  // LibreOffice's page height less its margins
constexpr double kMostLinePoints = 12;
constexpr double kFontOfLine = 0.8;  // font size over line height

// The print run over `book` to `pdf`; answers the pages printed.
int PrintOurs(recipe::testing::MemoryBook& book, const fs::path& work, const std::string& pdf) {
  recipe::testing::HostLog log;
  auto job = recipe::testing::MakeJob(book, log, work.string());
  job->Book.Header = "Brimvale Family Cookbook";
  job->Book.Footer = "Printed at home";
  reports::RPDev().SelectPrinter("Print to PDF", true);
  reports::RPDev().SelectPaper("US Letter", true);
  reports::RPDev().SetOutputFile(pdf);
  // The first pass only numbers the pages for the contents (recorded in memory); the
  // second prints the book with the contents in front.
  bool first = true;
  int pages = 0;
  job->RunBook([&] {
    std::unique_ptr<reports::TBaseReport> report;
    if (first)
      report = std::make_unique<reports::TReportFiler>(nullptr);
    else
      report = std::make_unique<reports::TPrinterReport>(nullptr);
    report->OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
    report->Execute();
    if (!first) pages = report->CurrentPage();
    first = false;
  });
  return pages;
}

// The text lines of each page of `pdf` as laid out (blank lines dropped).
std::vector<std::vector<std::string>> PageLines(const std::string& pdf) {
  const std::string text = reports::testing::RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"});
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  for (char c : text) {
    if (c == '\f') {
      pages.emplace_back();
    } else if (c == '\n') {
      if (line.find_first_not_of(' ') != std::string::npos) pages.back().push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

// A laid-out line as paragraph content: leading blanks dropped, gaps of two blanks or
// more (between columns) a blank and a tab, so no gap comes out narrower than a blank.
std::string LineContent(const std::string& line) {
  std::string out;
  std::size_t i = line.find_first_not_of(' ');
  while (i < line.size()) {
    std::size_t gap = line.find(' ', i);
    if (gap == std::string::npos) gap = line.size();
    out += bench_office::Xml(line.substr(i, gap - i));
    std::size_t next = line.find_first_not_of(' ', gap);
    if (next == std::string::npos) break;
    out += next - gap >= 2 ? "<text:s/><text:tab/>" : " ";
    i = next;
  }
  return out;
}

// The pages as a flat OpenDocument text, lines set so the fullest page fits.
std::string PeerDocument(const std::vector<std::vector<std::string>>& pages) {
  std::size_t most = 1;
  for (const auto& page : pages) most = std::max(most, page.size());
  const double line = std::min(kMostLinePoints, kUsablePoints / double(most + 1));
  char sizes[160];
  std::snprintf(sizes, sizeof sizes, "style:font-name=\"Liberation Sans\" fo:font-size=\"%.1fpt\"", line * kFontOfLine);
  char height[80];
  std::snprintf(height, sizeof height, "fo:line-height=\"%.2fpt\" fo:margin-top=\"0in\" fo:margin-bottom=\"0in\"",
                line);
  const std::string styles =
      bench_office::ParagraphStyle("L", height, sizes) +
      bench_office::ParagraphStyle("LB", std::string(height) + " fo:break-before=\"page\"", sizes);
  std::string body;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (std::size_t l = 0; l < pages[p].size(); ++l)
      body += std::string("<text:p text:style-name=\"") + (p > 0 && l == 0 ? "LB" : "L") + "\">" +
              LineContent(pages[p][l]) + "</text:p>\n";
  return bench_office::FlatOdt(styles,
                               "fo:page-width=\"8.5in\" fo:page-height=\"11in\" fo:margin-top=\"0.5in\" "
                               "fo:margin-bottom=\"0.5in\" fo:margin-left=\"0.5in\" fo:margin-right=\"0.5in\"",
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
  const fs::path dir = fs::temp_directory_path() / ("brimvale-cookbook-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  recipe::testing::MemoryBook book;
  for (int i = 1; i <= kRecipes; ++i) book.Add(recipe::testing::GeneratedRecipe(i));
  const std::string ours = (dir / "ours.pdf").string();
  const int pages = PrintOurs(book, dir, ours);
  const auto lines = PageLines(ours);
  if (pages <= 1 || lines.size() != std::size_t(pages)) {
    std::fprintf(stderr, "cookbook_print_bench: our PDF has %zu pages of text, the run reported %d\n", lines.size(),
                 pages);
    return Finish(dir, 1);
  }
  return Finish(
      dir, bench_office::CompareWithOffice("cookbook_print_bench", "print run", dir, pages, ours, PeerDocument(lines),
                                           [&] { return PrintOurs(book, dir, ours) == pages; }));
}
