// Benchmark: a 300-recipe cookbook (sorted by category, heading pages, header, footer,
// page numbers and a table of contents in front) printed by the print run to "Print to
// PDF", against LibreOffice converting our RTF of the same recipes in the same order to PDF
// in the same run. Prints both times, the page counts and the ratio ours / LibreOffice
// (goal: 0.5 or less).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/ui_testing.h"
#include "recipe/export/rtf_recipe.h"
#include "recipe/quantity_context.h"
#include "recipe/report/recipe_print_job.h"
#include "reports/device.h"
#include "reports/platform_print_service.h"
#include "reports/printer_report.h"
#include "reports/report_filer.h"
#include "tests/recipe/print/print_test_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRecipes = 300;
constexpr const char* kSoffice = "/usr/bin/soffice";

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
  for (const char* marker : {"/Type /Page", "/Type/Page"}) {
    const std::string m = marker, parent = m + "s";
    for (std::size_t p = 0; (p = data.find(m, p)) != std::string::npos; ++p)
      if (data.compare(p, parent.size(), parent) != 0) ++pages;
    if (pages) break;
  }
  return pages;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
  platform::testing::StartUiForTests(argc, argv);
  reports::InstallPlatformPrintService();
  const fs::path dir = fs::temp_directory_path() / ("brimvale-cookbook-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);

  recipe::testing::MemoryBook book;
  recipe::testing::HostLog log;
  for (int i = 1; i <= kRecipes; ++i) book.Add(recipe::testing::GeneratedRecipe(i));
  auto job = recipe::testing::MakeJob(book, log, dir.string());
  job->Book.Header = "Brimvale Family Cookbook";
  job->Book.Footer = "Printed at home";
  reports::RPDev().SelectPrinter("Print to PDF", true);
  reports::RPDev().SelectPaper("US Letter", true);
  const std::string ours = (dir / "ours.pdf").string();
  reports::RPDev().SetOutputFile(ours);

  // The first pass only numbers the pages for the contents (recorded in memory); the
  // second prints the book with the contents in front.
  const auto t0 = Clock::now();
  bool first = true;
  job->RunBook([&] {
    std::unique_ptr<reports::TBaseReport> report;
    if (first) report = std::make_unique<reports::TReportFiler>(nullptr);
    else report = std::make_unique<reports::TPrinterReport>(nullptr);
    first = false;
    report->OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
    report->Execute();
  });
  const double oursSeconds = Seconds(t0, Clock::now());
  const int ourPages = PdfPages(ours);

  // Our RTF of the same recipes in the book's order.
  std::vector<storage::TRecipeRec> recipes;
  std::ifstream sorted(job->SelectionFile2(), std::ios::binary);
  for (std::string line; std::getline(sorted, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    recipes.push_back(book.recipes[recipe::SelectionRef(line)]);
  }
  const std::string rtf = (dir / "same.rtf").string();
  recipe::RtfRecipeOptions options;
  options.PrintNotes = true;
  if (!recipe::WriteRecipesRtf(rtf, recipe::RtfLayout::Table, recipes, options, recipe::ProgramQuantityContext())) {
    std::printf("could not write %s\n", rtf.c_str());
    return 1;
  }
  recipe::WriteRecipesRtf((dir / "warmup.rtf").string(), recipe::RtfLayout::Table, {recipes.front()}, options,
                          recipe::ProgramQuantityContext());
  RunSoffice(dir, (dir / "warmup.rtf").string());  // creates the profile; not timed
  const auto t1 = Clock::now();
  const bool ok = RunSoffice(dir, rtf);
  const double theirs = Seconds(t1, Clock::now());
  const int theirPages = ok ? PdfPages((dir / "same.pdf").string()) : 0;
  std::printf("print run: %zu recipes, %d pages to PDF (contents, headings, header, footer) in %.3f s\n",
              recipes.size(), ourPages, oursSeconds);
  if (!ok || theirPages == 0) {
    std::printf("LibreOffice: conversion failed or not installed (%s)\n", kSoffice);
    fs::remove_all(dir);
    return 1;
  }
  std::printf("LibreOffice: %d pages to PDF from our RTF of the same recipes in %.3f s\n", theirPages, theirs);
  std::printf("ratio ours / LibreOffice: %.3f (goal <= 0.5)\n", oursSeconds / theirs);
  fs::remove_all(dir);
  return 0;
}
