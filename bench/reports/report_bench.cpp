// Benchmark: a 200-page report of mixed text (headings, justified paragraphs, tab rows)
// printed by the report engine to "Print to PDF", against LibreOffice converting the same
// text, as an HTML document, to PDF in the same run. Prints both times, the page counts and
// the ratio ours / LibreOffice (goal: 0.5 or less).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/ui_testing.h"
#include "reports/device.h"
#include "reports/memo_buf.h"
#include "reports/platform_print_service.h"
#include "reports/printer_report.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPages = 200;
constexpr const char* kSoffice = "/usr/bin/soffice";

struct Section {
  std::string heading;
  std::string paragraph;
  std::vector<std::vector<std::string>> rows;
};

// Deterministic mixed text: enough sections to fill the pages.
std::vector<Section> MakeText(int sections) {
  static const char* kWords[] = {"flour", "butter", "sugar",  "whisk",  "simmer", "golden", "crisp",
                                 "gently", "season", "tender", "roast", "fold",   "until",  "the",
                                 "and",   "with",   "over",   "into",   "fresh",  "minutes"};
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

// Sections printed one after another; answers the pages used.
int PrintOurs(const std::vector<Section>& text, const std::string& pdf) {
  reports::RPDev().SelectPrinter("Print to PDF", true);
  reports::RPDev().SetOutputFile(pdf);
  reports::TPrinterReport r(nullptr);
  r.SetMarginLeft(1);
  r.SetMarginRight(1);
  r.SetMarginTop(1);
  r.SetMarginBottom(1);
  int pages = 0;
  r.OnPrint = [&](reports::TBaseReport* rep) {
    reports::TMemoBuf memo;
    memo.BaseReport = rep;
    memo.Justify = reports::pjBlock;
    for (const auto& sec : text) {
      if (rep->LinesLeft() < 8) rep->NewPage();
      rep->SetFont("Arial", 14);
      rep->SetBold(true);
      rep->PrintLn(sec.heading);
      rep->SetFont("Times New Roman", 11);
      memo.PrintStart = rep->SectionLeft();
      memo.PrintEnd = rep->SectionRight();
      memo.SetData(sec.paragraph);
      for (;;) {
        memo.PrintLines(rep->LinesLeft(), false);
        if (memo.Empty()) break;
        rep->NewPage();
      }
      rep->ClearTabs();
      rep->SetTab(1.5, reports::pjLeft, 2, 5, reports::blAll, 0);
      rep->SetTab(-1, reports::pjRight, 1.5, 5, reports::blAll, 0);
      rep->SetTab(-1, reports::pjLeft, 2, 5, reports::blAll, 0);
      for (const auto& row : sec.rows) {
        if (rep->LinesLeft() < 1) rep->NewPage();
        rep->PrintLn(row[0] + "\t" + row[1] + "\t" + row[2]);
      }
      rep->NewLine();
    }
    pages = rep->CurrentPage();
  };
  r.Execute();
  return pages;
}

std::string Escape(const std::string& s) { return s; }  // the generated text holds no markup

void WriteHtml(const std::vector<Section>& text, const std::string& path) {
  std::ofstream out(path);
  out << "<html><head><meta charset=\"utf-8\"><style>"
         "@page{size:8.5in 11in;margin:1in}body{font-family:'Times New Roman';font-size:11pt}"
         "h2{font-family:Arial;font-size:14pt;margin:0}p{text-align:justify;margin:0}"
         "td{border:1px solid black;padding:0 0.05in}</style></head><body>";
  for (const auto& sec : text) {
    out << "<h2>" << Escape(sec.heading) << "</h2><p>" << Escape(sec.paragraph) << "</p><table>";
    for (const auto& row : sec.rows)
      out << "<tr><td>" << row[0] << "</td><td align=right>" << row[1] << "</td><td>" << row[2] << "</td></tr>";
    out << "</table><br>";
  }
  out << "</body></html>";
}

bool RunSoffice(const fs::path& dir, const std::string& input) {
  pid_t pid = fork();
  if (pid == 0) {
    std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    std::string outdir = dir.string();
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(kSoffice, kSoffice, profile.c_str(), "--headless", "--norestore", "--convert-to", "pdf", "--outdir",
          outdir.c_str(), input.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int PdfPages(const std::string& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), {});
  int pages = 0;
  for (std::size_t p = 0; (p = data.find("/Type /Page", p)) != std::string::npos; ++p)
    if (data.compare(p, 12, "/Type /Pages") != 0) ++pages;
  if (pages == 0)
    for (std::size_t p = 0; (p = data.find("/Type/Page", p)) != std::string::npos; ++p)
      if (data.compare(p, 11, "/Type/Pages") != 0) ++pages;
  return pages;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
  platform::testing::StartUiForTests(argc, argv);
  reports::InstallPlatformPrintService();
  fs::path dir = fs::temp_directory_path() / ("brimvale-report-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);

  // Enough sections for 200 pages of ours; LibreOffice gets exactly the same sections.
  std::vector<Section> text;
  int sections = 560, pages = 0;
  double ours = 0;
  for (int attempt = 0; attempt < 6; ++attempt) {
    text = MakeText(sections);
    std::string pdf = (dir / "ours.pdf").string();
    auto t0 = Clock::now();
    pages = PrintOurs(text, pdf);
    ours = Seconds(t0, Clock::now());
    if (pages >= kPages && pages <= kPages + 5) break;
    sections = sections * kPages / std::max(1, pages) + 1;
  }
  std::string html = (dir / "same.html").string();
  WriteHtml(text, html);
  RunSoffice(dir, (dir / "warmup.html").string());  // creates the profile; not timed
  auto t0 = Clock::now();
  bool ok = RunSoffice(dir, html);
  double theirs = Seconds(t0, Clock::now());
  int theirPages = ok ? PdfPages((dir / "same.pdf").string()) : 0;
  std::printf("report engine: %d pages to PDF in %.3f s (%d sections)\n", pages, ours, sections);
  if (!ok || theirPages == 0) {
    std::printf("LibreOffice: conversion failed or not installed (%s)\n", kSoffice);
    fs::remove_all(dir);
    return 1;
  }
  std::printf("LibreOffice:   %d pages to PDF in %.3f s (same text as HTML)\n", theirPages, theirs);
  std::printf("ratio ours / LibreOffice: %.3f (goal <= 0.5)\n", ours / theirs);
  fs::remove_all(dir);
  return 0;
}
