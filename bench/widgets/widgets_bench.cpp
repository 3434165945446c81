// widgets_bench [text file]: opening a megabyte of text in the editor and in the text file
// viewer and paging through it to the end (each page painted into a memory picture),
// against QPlainTextEdit loading the same text and paging the same way, in the same run.
// Without an argument the text is the first megabyte of the shared nutrient file.
//
// Equal work: the peer turns as many pages, of as many lines each, as the side it is
// measured against (our page is a line shorter or longer than Qt's at the same size, so
// each paging to the end would otherwise turn a different number of pages); a first,
// untimed run of each side counts them. The sides then take turns, run by run (the side
// that starts moves on each round), and each figure is the median of its runs; the ratio
// is ours / QPlainTextEdit.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "controls/ui/command_processor.h"
#include "controls/ui/controller.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/testing/plain_text_peer.h"
#include "widgets/ui/editor.h"
#include "widgets/ui/viewer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;
constexpr int kWidth = 640, kHeight = 480;
constexpr size_t kMegabyte = 1 << 20;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string ReadText(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : std::string(BRIMVALE_SHARED_DATA) + "/usda/ABBREV.txt";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  if (argc <= 1 && text.size() > kMegabyte) text.resize(text.rfind('\n', kMegabyte) + 1);
  return text;
}

// The pages one paging to the end turned (the last turn moves no more), and the lines
// of one page.
struct Paging {
  int pages = 0;
  int pageLines = 0;
};

// Pages `control` from its top to the end, painting every page; `top` reads its top line.
template <typename Control>
Paging PageToTheEnd(Control& control, platform::TBitmap& picture) {
  Paging p;
  const platform::TRect all = control.ClientRect();
  control.PaintTo(picture.Canvas(), all);
  const int32_t first = control.TopLine();
  for (int32_t last = -1; control.TopLine() != last; ++p.pages) {
    last = control.TopLine();
    control.DoCommand(controls::ccNextPage, 0);
    if (p.pages == 0) p.pageLines = control.TopLine() - first;
    control.PaintTo(picture.Canvas(), all);
  }
  return p;
}

// A control of ours on a form of its own, with its controller, shown.
template <typename Control>
struct OnAForm {
  OnAForm() {
    form.SetBounds(0, 0, kWidth + 20, kHeight + 20);
    new controls::TOvcController(&form);
    control = new Control(&form);
    control->SetParent(&form);
    control->SetBounds(0, 0, kWidth, kHeight);
    form.Show();
  }
  platform::TForm form{nullptr};
  Control* control = nullptr;
  platform::TBitmap picture{kWidth, kHeight};
};

// One timed run of each side, as a name and its work.
struct Side {
  const char* name;
  std::function<void()> run;
  std::vector<double> ms;
};

void InTurns(std::vector<Side>& sides) {
  for (int round = 0; round < kRuns; ++round) {
    for (size_t i = 0; i < sides.size(); ++i) {
      Side& side = sides[(i + static_cast<size_t>(round)) % sides.size()];
      const auto t0 = Clock::now();
      side.run();
      side.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  platform::TApplication::Initialize(argc, argv);
  const std::string text = ReadText(argc, argv);
  char name[] = "/tmp/widgets_benchXXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 1;
  close(fd);

  OnAForm<widgets::TOvcEditor> editor;
  OnAForm<widgets::TOvcTextFileViewer> viewer;
  platform::testing::PlainTextPeer peer(kWidth, kHeight);
  auto runEditor = [&] {
    editor.control->SetText(text);
    return PageToTheEnd(*editor.control, editor.picture);
  };
  auto runViewer = [&] {
    viewer.control->SetIsOpen(false);
    viewer.control->SetFileName(name);
    viewer.control->SetIsOpen(true);
    return PageToTheEnd(*viewer.control, viewer.picture);
  };
  // The first runs count the pages each of ours turns; the peer turns the same.
  const Paging editorPaging = runEditor(), viewerPaging = runViewer();
  std::vector<Side> sides = {
      {"editor", [&] { runEditor(); }, {}},
      {"viewer", [&] { runViewer(); }, {}},
      {"peer as editor", [&] { peer.Run(text, editorPaging.pageLines, editorPaging.pages); }, {}},
      {"peer as viewer", [&] { peer.Run(text, viewerPaging.pageLines, viewerPaging.pages); }, {}},
  };
  peer.Run(text, editorPaging.pageLines, editorPaging.pages);
  InTurns(sides);
  std::remove(name);

  std::printf("text: %zu bytes; medians of %d runs of each side, taking turns\n", text.size(), kRuns);
  std::printf("pages: editor %d of %d lines, viewer %d of %d lines; QPlainTextEdit turns the same as each\n",
              editorPaging.pages, editorPaging.pageLines, viewerPaging.pages, viewerPaging.pageLines);
  std::printf("%-28s %10s %18s %8s\n", "open and page to the end", "ours ms", "QPlainTextEdit ms", "ratio");
  for (size_t i = 0; i < 2; ++i) {
    const double ours = Median(sides[i].ms), theirs = Median(sides[i + 2].ms);
    std::printf("%-28s %10.1f %18.1f %7.2fx\n", sides[i].name, ours, theirs, ours / theirs);
  }
  return 0;
}
