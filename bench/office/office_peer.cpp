/*
 * Benchmarks our PDF output against LibreOffice run two ways: as a fresh soffice program per
 * conversion (OfficePeer), and as one headless instance kept running and driven through a Python
 * bridge over a pair of pipes (RunningOffice). CompareWithOffice writes the same flat ODT document
 * into two folders and converts each once untimed. It then times ours and both peers in rotating
 * order over kRounds rounds and prints medians, ranges and per-page ratios. Last, it checks each
 * LibreOffice PDF against ours page by page as sorted word lists read with poppler. The bridge
 * protocol is line based: a "ready" greeting, then one input path per request, answered by "ok" or
 * an error line.
 */
#include "bench/office/office_peer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "tests/reports/pdf_tools.h"
#include "tests/reports/private_cups.h"

namespace bench_office {

namespace {

constexpr const char* kSoffice = "/usr/bin/soffice";
constexpr const char* kPython = "/usr/bin/python3";   // Debian's, where python3-uno is
constexpr auto kQuitWait = std::chrono::seconds(30);  // for the instance to end once told

// Starts `args` in a process group of its own (so the whole of it can be stopped), its
// standard input and output `in` and `out` when not -1, its other output dropped.
pid_t Start(const std::vector<std::string>& args, int in, int out) {
  // The parent gets the child's pid, or -1 if fork failed, which Stop ignores since it returns on
  // pid <= 0; only the child runs the lines below.
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Makes the child the leader of a new group whose id is its pid, so Stop's kill(-pid) also
  // reaches every process it spawns.
  setpgid(0, 0);
  if (in != -1) dup2(in, 0);
  if (out != -1) dup2(out, 1);
  const int null = open("/dev/null", O_RDWR);
  if (out == -1) dup2(null, 1);
  dup2(null, 2);
  // Closes every descriptor above standard error, the /dev/null one among them once it has been
  // duplicated, so the program inherits none of the parent's open files.
  for (int fd = 3; fd < 256; ++fd) close(fd);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only if execv failed; _exit skips the parent's atexit handlers and the flushing of
  // stdio buffers copied into the child.
  _exit(127);
}

// Waits up to `wait` for the group led by `pid` to end, then stops it.
void Stop(pid_t pid, std::chrono::seconds wait) {
  if (pid <= 0) return;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so this polls every 50 ms until it
  // ends, errors, or the deadline forces a kill.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Sent even after a clean exit of the leader, because children it left in the group would
  // otherwise outlive the benchmark.
  kill(-pid, SIGKILL);  // whatever the group left behind
}

// Ligatures a PDF's text may hold for their letters.
std::string Unligature(std::string word) {
  static const std::pair<const char*, const char*> kLigatures[] = {{"\xEF\xAC\x80", "ff"},
                                                                   {"\xEF\xAC\x81", "fi"},
                                                                   {"\xEF\xAC\x82", "fl"},
                                                                   {"\xEF\xAC\x83", "ffi"},
                                                                   {"\xEF\xAC\x84", "ffl"}};
  for (const auto& [from, to] : kLigatures)
    for (std::size_t p; (p = word.find(from)) != std::string::npos;) word.replace(p, 3, to);
  return word;
}

constexpr double kGoalRatio = 0.5;  // ours / LibreOffice a page, at most

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // For an even count this takes the upper middle: with 4 values it returns the one at index 2.
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

bool OfficePeer::Installed() { return std::filesystem::exists(kSoffice); }

bool OfficePeer::ToPdf(const std::string& input) const {
  bool ok = false;
  // A profile of its own under folder_ keeps the conversion off the user's profile; --outdir is
  // the input's folder, so the PDF lands beside it with a .pdf extension, as checked below.
  reports::testing::RunProgram(
      {kSoffice, "-env:UserInstallation=file://" + (folder_ / "profile").string(), "--headless", "--norestore",
       "--convert-to", "pdf", "--outdir", std::filesystem::path(input).parent_path().string(), input},
      &ok);
  return ok && std::filesystem::exists(std::filesystem::path(input).replace_extension(".pdf"));
}

RunningOffice::RunningOffice(const std::filesystem::path& folder) {
  // Without this, writing to a bridge that has exited would kill the process; ignored, write fails
  // and ToPdf reports it.
  signal(SIGPIPE, SIG_IGN);  // a bridge gone shows as a failed write
  // The pid in the pipe name keeps two benchmarks running at once from meeting on the same pipe.
  const std::string pipe = "brimvale_bench_" + std::to_string(getpid());
  office_ = Start({kSoffice, "-env:UserInstallation=file://" + (folder / "running-profile").string(), "--headless",
                   "--norestore", "--nologo", "--accept=pipe,name=" + pipe + ";urp;"},
                  -1, -1);
  int down[2], up[2];
  // O_CLOEXEC keeps these ends out of exec'd programs; the dup2 onto standard input and output in
  // Start gives the bridge copies without that flag.
  if (pipe2(down, O_CLOEXEC) != 0 || pipe2(up, O_CLOEXEC) != 0) {
    error_ = "no pipes";
    return;
  }
  bridge_ = Start({kPython, BENCH_OFFICE_SCRIPT, pipe}, down[0], up[1]);
  // The parent drops the bridge's ends, so reading fromBridge_ sees end of file once the bridge
  // exits instead of blocking forever.
  close(down[0]);
  close(up[1]);
  toBridge_ = down[1];
  fromBridge_ = up[0];
  // Blocks until the bridge writes its first line; if it dies first, read returns 0 and the
  // greeting is empty.
  const std::string greeting = ReadLine();
  if (greeting != "ready") error_ = "the Python bridge did not connect (" + greeting + ")";
}

RunningOffice::~RunningOffice() {
  // Closing our end first gives the bridge end of file before it is waited on; the bridge is
  // stopped before the instance it talks to.
  if (toBridge_ != -1) close(toBridge_);  // the bridge tells the instance to quit and ends
  Stop(bridge_, kQuitWait);
  Stop(office_, kQuitWait);
  if (fromBridge_ != -1) close(fromBridge_);
}

std::string RunningOffice::ReadLine() {
  std::string line;
  char c;
  while (read(fromBridge_, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

bool RunningOffice::ToPdf(const std::string& input) {
  if (!Ready()) return false;
  const std::string request = input + "\n";
  // A short write is treated like a failed one: the bridge is taken as gone.
  if (write(toBridge_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    error_ = "the Python bridge is gone";
    return false;
  }
  const std::string answer = ReadLine();
  // An empty answer means the bridge closed its output; any other non-"ok" line is kept as the
  // error text.
  if (answer != "ok") error_ = answer.empty() ? "the Python bridge is gone" : answer;
  return answer == "ok";
}

// Escapes the characters that matter in element text and in attributes quoted with double quotes,
// which is the quoting FlatOdt uses.
std::string Xml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// styles, pageLayout and body are inserted unescaped: pageLayout is raw attribute text for the
// page layout properties, and any text in body must already have passed through Xml.
std::string FlatOdt(const std::string& styles, const std::string& pageLayout, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
         " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
         " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
         " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
         " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
         " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
         " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
         "<office:font-face-decls>"
         "<style:font-face style:name=\"Liberation Serif\" svg:font-family=\"'Liberation Serif'\"/>"
         "<style:font-face style:name=\"Liberation Sans\" svg:font-family=\"'Liberation Sans'\"/>"
         "</office:font-face-decls>\n<office:automatic-styles>" +
         styles + "<style:page-layout style:name=\"page\"><style:page-layout-properties " + pageLayout +
         "/></style:page-layout></office:automatic-styles>\n"
         "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"page\"/>"
         "</office:master-styles>\n<office:body><office:text>\n" +
         body + "</office:text></office:body></office:document>\n";
}

// paragraph and text are raw attribute lists dropped into the two property elements.
std::string ParagraphStyle(const std::string& name, const std::string& paragraph, const std::string& text) {
  return "<style:style style:name=\"" + name + "\" style:family=\"paragraph\"><style:paragraph-properties " +
         paragraph + "/><style:text-properties " + text + "/></style:style>";
}

std::vector<std::vector<std::string>> PageWords(const std::string& pdf) {
  const int pages = reports::testing::PdfPages(pdf);
  // A negative page count from PdfPages gives no pages; words tagged with a page outside 1..pages
  // are dropped.
  std::vector<std::vector<std::string>> out(static_cast<std::size_t>(std::max(pages, 0)));
  for (const auto& w : reports::testing::PdfWords(pdf))
    if (w.page >= 1 && w.page <= pages) out[static_cast<std::size_t>(w.page - 1)].push_back(Unligature(w.text));
  // Sorting lets == compare each page as a multiset of words and lets set_difference work below.
  for (auto& page : out) std::sort(page.begin(), page.end());
  return out;
}

std::string PageDifference(const std::string& ours, const std::string& theirs) {
  const auto a = PageWords(ours), b = PageWords(theirs);
  // No pages on either side means the PDF could not be read or held none, so no per-page
  // comparison is made.
  if (a.empty() || b.empty()) return "poppler's pdftotext read no pages";
  if (a.size() != b.size())
    return "ours has " + std::to_string(a.size()) + " pages, LibreOffice's " + std::to_string(b.size());
  for (std::size_t p = 0; p < a.size(); ++p) {
    if (a[p] == b[p]) continue;
    std::vector<std::string> onlyOurs, onlyTheirs;
    // Duplicates count: "the" three times in ours and twice in theirs leaves one "the" in
    // onlyOurs; only the first differing page and the first word on each side are reported.
    std::set_difference(a[p].begin(), a[p].end(), b[p].begin(), b[p].end(), std::back_inserter(onlyOurs));
    std::set_difference(b[p].begin(), b[p].end(), a[p].begin(), a[p].end(), std::back_inserter(onlyTheirs));
    return "page " + std::to_string(p + 1) + ": " + std::to_string(a[p].size()) + " words in ours, " +
           std::to_string(b[p].size()) + " in LibreOffice's" +
           (onlyOurs.empty() ? "" : "; only in ours: \"" + onlyOurs.front() + "\"") +
           (onlyTheirs.empty() ? "" : "; only in LibreOffice's: \"" + onlyTheirs.front() + "\"");
  }
  // Empty means every page holds the same words.
  return "";
}

std::vector<std::vector<double>> TimesInTurns(int rounds, const std::vector<std::function<bool()>>& steps, bool& ok) {
  std::vector<std::vector<double>> times(steps.size());
  ok = true;
  for (int r = 0; r < rounds && ok; ++r) {
    for (std::size_t i = 0; i < steps.size() && ok; ++i) {
      // Each round starts one step later: with 3 steps, round 0 runs 0,1,2, round 1 runs 1,2,0,
      // and round 2 runs 2,0,1, so each side takes each place in the order.
      const std::size_t s = (i + static_cast<std::size_t>(r)) % steps.size();
      const auto t0 = std::chrono::steady_clock::now();
      ok = steps[s]();
      // The time of a failing step is recorded too; the loops stop after it because ok is false.
      times[s].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  return times;
}

void PrintFigures(const char* ourName, int pages, const std::vector<double>& ours, const std::vector<double>& program,
                  const std::vector<double>& running) {
  auto range = [](const std::vector<double>& v) {
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.3f-%.3f", *low, *high);
    return std::string(text);
  };
  // Medians are seconds for the whole document; dividing by pages gives seconds a page, printed as
  // milliseconds.
  const double ourPage = Median(ours) / pages, withStart = Median(program) / pages, without = Median(running) / pages;
  std::printf("%s: %d pages to PDF in %.3f s (%s), %.2f ms a page\n", ourName, pages, Median(ours), range(ours).c_str(),
              1000 * ourPage);
  std::printf("LibreOffice, running instance: the same pages in %.3f s (%s), %.2f ms a page\n", Median(running),
              range(running).c_str(), 1000 * without);
  std::printf("LibreOffice, program per conversion (start-up included): %.3f s (%s), %.2f ms a page\n", Median(program),
              range(program).c_str(), 1000 * withStart);
  std::printf("ratio ours / LibreOffice a page: %.3f against the running instance, %.3f with its start-up\n",
              ourPage / without, ourPage / withStart);
  // Which of the two is faster depends on the machine; the goal is held against that one.
  const bool runningFaster = without <= withStart;
  // The goal ratio uses the lower time a page of the two LibreOffice ways.
  const double goalRatio = ourPage / std::min(without, withStart);
  std::printf("goal (<= %.1f) against the faster peer, LibreOffice %s: %.3f, %s\n", kGoalRatio,
              runningFaster ? "in its running instance" : "as a program per conversion", goalRatio,
              goalRatio <= kGoalRatio ? "met" : "NOT met");
}

namespace {

constexpr int kRounds = 5;

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // flush returns the stream, whose state turns false if opening or writing failed.
  return static_cast<bool>(out.flush());
}

int Fail(const char* tag, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", tag, why.c_str());
  return 1;
}

}  // namespace

int CompareWithOffice(const char* tag, const char* ourName, const std::filesystem::path& folder, int pages,
                      const std::string& ourPdf, const std::string& document, const std::function<bool()>& printOurs) {
  if (!OfficePeer::Installed()) return Fail(tag, std::string("LibreOffice is not installed (") + kSoffice + ")");
  if (!reports::testing::PopplerInstalled()) return Fail(tag, "poppler's tools are not installed");
  // Each way converts its own copy, so each PDF is checked.
  const std::filesystem::path byProgram = folder / "program" / "same.fodt",
                              byRunning = folder / "running" / "same.fodt";
  std::error_code ec;
  // Errors here are not checked directly; a folder that could not be made shows up as a failed
  // WriteFile.
  std::filesystem::create_directories(byProgram.parent_path(), ec);
  std::filesystem::create_directories(byRunning.parent_path(), ec);
  if (!WriteFile(byProgram, document) || !WriteFile(byRunning, document))
    return Fail(tag, "cannot write LibreOffice's documents in " + folder.string());

  const OfficePeer program(folder);
  // This untimed first conversion of each way keeps one-time set-up out of the timed rounds.
  if (!program.ToPdf(byProgram.string())) return Fail(tag, "LibreOffice's conversion failed");  // makes the profile
  RunningOffice running(folder);
  if (!running.ToPdf(byRunning.string())) return Fail(tag, "LibreOffice's running instance failed: " + running.Error());
  bool ok = false;
  // Steps are ours, program, running in that order, which is the order PrintFigures takes them in.
  const auto times = TimesInTurns(
      kRounds,
      {printOurs, [&] { return program.ToPdf(byProgram.string()); }, [&] { return running.ToPdf(byRunning.string()); }},
      ok);
  if (!ok) return Fail(tag, "a conversion failed (" + running.Error() + "), or our pages changed between rounds");
  std::printf("%d rounds taken in turns\n", kRounds);
  PrintFigures(ourName, pages, times[0], times[1], times[2]);
  for (const auto& pdf : {byProgram, byRunning}) {
    // The PDFs compared are the ones the last timed round wrote, each beside its own copy of the
    // document.
    const std::string difference = PageDifference(ourPdf, std::filesystem::path(pdf).replace_extension(".pdf"));
    if (!difference.empty()) return Fail(tag, "MISMATCH: the two sides' pages differ: " + difference);
  }
  std::printf("pages compared: LibreOffice's PDFs hold the same words as ours on each of the %d pages\n", pages);
  return 0;
}

}  // namespace bench_office
