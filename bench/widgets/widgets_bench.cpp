// widgets_bench [text file]: opening a megabyte of text in the editor and in the text file
// viewer and paging through it to the end (each page painted into a memory picture),
// against QPlainTextEdit loading the same text and paging the same way, in the same run.
// Without an argument the text is the first megabyte of the shared nutrient file.
// Prints the best of five runs of each and the ratio (ours / QPlainTextEdit).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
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
constexpr int kRuns = 5;
constexpr int kWidth = 640, kHeight = 480;
constexpr size_t kMegabyte = 1 << 20;

double BestMs(const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return best;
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

// Our editor: load, then page down to the end painting every page.
double EditorRun(const std::string& text, int& pages) {
  platform::TForm form(nullptr);
  form.SetBounds(0, 0, kWidth + 20, kHeight + 20);
  new controls::TOvcController(&form);
  auto* editor = new widgets::TOvcEditor(&form);
  editor->SetParent(&form);
  editor->SetBounds(0, 0, kWidth, kHeight);
  form.Show();
  platform::TBitmap picture(kWidth, kHeight);
  return BestMs([&] {
    editor->SetText(text);
    pages = 0;
    const platform::TRect all = editor->ClientRect();
    editor->PaintTo(picture.Canvas(), all);
    for (int32_t last = -1; editor->TopLine() != last; ++pages) {
      last = editor->TopLine();
      editor->DoCommand(controls::ccNextPage, 0);
      editor->PaintTo(picture.Canvas(), all);
    }
  });
}

// Our viewer: open the file, then page down to the end painting every page.
double ViewerRun(const std::string& path) {
  platform::TForm form(nullptr);
  form.SetBounds(0, 0, kWidth + 20, kHeight + 20);
  new controls::TOvcController(&form);
  auto* viewer = new widgets::TOvcTextFileViewer(&form);
  viewer->SetParent(&form);
  viewer->SetBounds(0, 0, kWidth, kHeight);
  form.Show();
  platform::TBitmap picture(kWidth, kHeight);
  return BestMs([&] {
    viewer->SetIsOpen(false);
    viewer->SetFileName(path);
    viewer->SetIsOpen(true);
    const platform::TRect all = viewer->ClientRect();
    viewer->PaintTo(picture.Canvas(), all);
    for (int32_t last = -1; viewer->TopLine() != last;) {
      last = viewer->TopLine();
      viewer->DoCommand(controls::ccNextPage, 0);
      viewer->PaintTo(picture.Canvas(), all);
    }
  });
}

// The peer: the same text in a QPlainTextEdit with the same face and size, no wrapping.
double PlainTextRun(const std::string& text, int& pages) {
  return platform::testing::RunPlainTextPeer(text, kWidth, kHeight, pages, BestMs);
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

  int editorPages = 0, peerPages = 0;
  const double editor = EditorRun(text, editorPages);
  const double viewer = ViewerRun(name);
  const double peer = PlainTextRun(text, peerPages);
  std::remove(name);

  std::printf("text: %zu bytes; pages: editor %d, QPlainTextEdit %d (best of %d runs)\n", text.size(), editorPages,
              peerPages, kRuns);
  std::printf("%-28s %10s %18s %8s\n", "open and page to the end", "ours ms", "QPlainTextEdit ms", "ratio");
  std::printf("%-28s %10.1f %18.1f %7.2fx\n", "editor", editor, peer, editor / peer);
  std::printf("%-28s %10.1f %18.1f %7.2fx\n", "viewer", viewer, peer, viewer / peer);
  return 0;
}
