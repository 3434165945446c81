// LibreOffice as the peer of the printing benchmarks, timed two ways: as its own headless
// program per conversion (soffice --convert-to, start-up included), and in a running
// instance that this process starts and drives through office_convert.py (start-up left
// out). Its input is a flat OpenDocument text (one XML file), written by the benchmark, so
// that each page can be made to hold exactly what our page holds: every page after the
// first starts with a page break, and the pages of the two PDFs are then compared word
// for word.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench_office {

// soffice with a private profile under `folder` (made by the first conversion).
class OfficePeer {
 public:
  explicit OfficePeer(std::filesystem::path folder) : folder_(std::move(folder)) {}
  static bool Installed();
  // Converts `input` to PDF beside it (same name, ".pdf"); false when soffice failed.
  bool ToPdf(const std::string& input) const;

 private:
  std::filesystem::path folder_;
};

// A headless LibreOffice kept running (own profile under `folder`) and the Python bridge
// that converts in it; both are stopped with the object.
class RunningOffice {
 public:
  explicit RunningOffice(const std::filesystem::path& folder);
  ~RunningOffice();
  RunningOffice(const RunningOffice&) = delete;
  RunningOffice& operator=(const RunningOffice&) = delete;
  // Ready to convert; else `Error()` says why.
  bool Ready() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // Converts `input` to PDF beside it; false (and `Error()`) when the conversion failed.
  bool ToPdf(const std::string& input);

 private:
  std::string ReadLine();
  pid_t office_ = -1, bridge_ = -1;
  int toBridge_ = -1, fromBridge_ = -1;
  std::string error_;
};

// Text escaped for XML content.
std::string Xml(const std::string& text);

// A flat OpenDocument text: `styles` are automatic styles (each a <style:...> element),
// the page `pageLayout` properties (attributes of <style:page-layout-properties>), and
// `body` the text's elements.
std::string FlatOdt(const std::string& styles, const std::string& pageLayout, const std::string& body);
// A paragraph style `name` of `family` properties: `paragraph` and `text` are attribute lists.
std::string ParagraphStyle(const std::string& name, const std::string& paragraph, const std::string& text);

// The words of each page of `pdf`, sorted (the order within a page depends on how each
// side places its columns; the page's words do not). Empty when poppler failed.
std::vector<std::vector<std::string>> PageWords(const std::string& pdf);
// The first difference between two PDFs' pages ("" when every page holds the same words).
std::string PageDifference(const std::string& ours, const std::string& theirs);

// Takes turns: each round runs every step once, in order, starting one step further on
// each round (so no step always follows the same one); answers each step's times in
// seconds, a round each. `ok` turns false (and the rounds stop) when a step fails.
std::vector<std::vector<double>> TimesInTurns(int rounds, const std::vector<std::function<bool()>>& steps, bool& ok);

// Prints the figures of one benchmark from the times of its rounds (medians and ranges, a
// page each, and the ratios): ours, and LibreOffice's as a program per conversion and in
// its running instance; the goal (ours at most half of LibreOffice's time a page) is held
// against whichever of the two was faster.
void PrintFigures(const char* ourName, int pages, const std::vector<double>& ours, const std::vector<double>& program,
                  const std::vector<double>& running);

// The rounds and checks of a benchmark: LibreOffice converts `document` (a flat
// OpenDocument text of our pages) as a program and in a running instance, each round in
// turn with `printOurs` printing ours again to `ourPdf` (false when our pages changed).
// Prints the figures, then compares both of LibreOffice's PDFs with ours page by page;
// answers the exit status (1 on any failure or difference, said on standard error as
// "`tag`: ...").
int CompareWithOffice(const char* tag, const char* ourName, const std::filesystem::path& folder, int pages,
                      const std::string& ourPdf, const std::string& document, const std::function<bool()>& printOurs);

}  // namespace bench_office
