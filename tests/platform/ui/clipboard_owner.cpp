// A small program that puts text on the clipboard as another program on the desktop would,
// started as a process of its own by the paste tests under Xvfb. It reads the text (UTF-8)
// from the file named by its argument, takes the clipboard, prints "owned" and then serves
// the text to whoever asks until it is killed.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {
constexpr int kUsageError = 2;
constexpr int kReadError = 3;
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: clipboard_owner <file with the text>\n");
    return kUsageError;
  }
  QGuiApplication app(argc, argv);
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "clipboard_owner: cannot read %s\n", argv[1]);
    return kReadError;
  }
  QGuiApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));
  std::printf("owned\n");
  std::fflush(stdout);
  return app.exec();
}
