// Random dialog answers of the monkey run (see monkey_answers.h).
#include "tests/app/monkey/monkey_answers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/ui/printer.h"
#include "platform/ui/qt_internal.h"
#include "tests/app/monkey/monkey_log.h"

namespace app::testing {

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "*.RWZ;*.ZIP" patterns of a "text|patterns|text|patterns" filter, upper case.
std::vector<std::string> FilterPatterns(const std::string& filter) {
  std::vector<std::string> parts, out;
  size_t start = 0;
  for (;;) {
    size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (size_t i = 1; i < parts.size(); i += 2) {
    size_t s = 0;
    for (;;) {
      size_t semi = parts[i].find(';', s);
      out.push_back(Upper(parts[i].substr(s, semi == std::string::npos ? std::string::npos : semi - s)));
      if (semi == std::string::npos) break;
      s = semi + 1;
    }
  }
  return out;
}

// An empty list, "*.*" or "*" matches any name. "*.EXT" matches by suffix. Any other pattern must
// equal the whole upper-case name.
bool Matches(const std::string& upperName, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return true;
  for (const std::string& p : patterns) {
    if (p == "*.*" || p == "*") return true;
    if (p.rfind("*.", 0) == 0) {
      const std::string ext = p.substr(1);
      if (upperName.size() >= ext.size() && upperName.compare(upperName.size() - ext.size(), ext.size(), ext) == 0)
        return true;
    } else if (p == upperName) {
      return true;
    }
  }
  return false;
}

const char* KindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return "warning";
    case MessageKind::Error: return "error";
    case MessageKind::Information: return "information";
    case MessageKind::Confirmation: return "confirmation";
  }
  return "?";
}

// Lists the answers a button set allows; a value outside the switch falls back to Cancel alone.
std::vector<DialogResult> ButtonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OK: return {DialogResult::OK};
    case MessageButtons::OKCancel: return {DialogResult::OK, DialogResult::Cancel};
    case MessageButtons::YesNo: return {DialogResult::Yes, DialogResult::No};
    case MessageButtons::YesNoCancel: return {DialogResult::Yes, DialogResult::No, DialogResult::Cancel};
    case MessageButtons::RetryCancel: return {DialogResult::Retry, DialogResult::Cancel};
    case MessageButtons::AbortRetryIgnore: return {DialogResult::Abort, DialogResult::Retry, DialogResult::Ignore};
  }
  return {DialogResult::Cancel};
}

}  // namespace

// random and log are held by reference and must outlive this object. The dialog service installed
// before is kept so the destructor can put it back, which means answer objects must be destroyed
// in reverse order of creation.
MonkeyAnswers::MonkeyAnswers(std::mt19937& random, MonkeyLog& log, std::string dataFolder, std::string outFolder,
                             std::string workFolder)
    : random_(random),
      log_(log),
      dataFolder_(std::move(dataFolder)),
      outFolder_(std::move(outFolder)),
      workFolder_(std::move(workFolder)),
      previous_(&Dialogs()) {
  SetDialogService(this);
}

MonkeyAnswers::~MonkeyAnswers() { SetDialogService(previous_); }

// random_() % 100 gives 0..99, so Chance(30) holds for 30 of the 100 values.
bool MonkeyAnswers::Chance(int percent) { return int(random_() % 100) < percent; }

// The length runs from 0 to maxLength inclusive. The character set includes quotes, a backslash
// and three bytes above 127, to test handling beyond plain ASCII.
std::string MonkeyAnswers::RandomText(size_t maxLength) {
  static const std::string kChars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ./-,:;'\"()&%*?\\\xE9\xFC\xBD";
  const size_t length = random_() % (maxLength + 1);
  std::string s;
  for (size_t i = 0; i < length; ++i) s += kChars[random_() % kChars.size()];
  return s;
}

DialogResult MonkeyAnswers::MessageBox(const std::string& text, const std::string& caption, MessageKind kind,
                                       MessageButtons buttons) {
  ++counts_[std::string("message ") + KindName(kind)];
  // Error texts are tallied by their first 120 characters, so repeats of one error collapse into
  // one key.
  if (kind == MessageKind::Error) ++errors_[text.substr(0, 120)];
  const std::vector<DialogResult> choices = ButtonsOf(buttons);
  const bool offer = text.find("Create a new ") != std::string::npos ||
                     text.find("pick a different cookbook") != std::string::npos;
  // While missingBook_ is set, offers to create a cookbook or pick another one are always
  // declined, and every other message gets a random allowed button.
  const DialogResult answer =
      offer && !missingBook_.empty() ? DialogResult::No : choices[random_() % choices.size()];
  log_.Add("message " + std::string(KindName(kind)) + " [" + caption + "] " + text.substr(0, 100) + " -> " +
           std::to_string(int(answer)));
  return answer;
}

std::optional<std::string> MonkeyAnswers::InputBox(const std::string& caption, const std::string& prompt,
                                                   const std::string& value) {
  ++counts_["input"];
  std::optional<std::string> answer;
  // Five equally likely answers: cancel, the offered value unchanged, a number from -100 to 1899,
  // an empty string, or random text of up to 40 characters.
  switch (random_() % 5) {
    case 0: break;  // cancelled
    case 1: answer = value; break;
    case 2: answer = std::to_string(int(random_() % 2000) - 100); break;
    case 3: answer = ""; break;
    default: answer = RandomText(40); break;
  }
  log_.Add("input [" + caption + "] " + prompt.substr(0, 60) + " -> " + (answer ? "'" + *answer + "'" : "cancel"));
  return answer;
}

std::string MonkeyAnswers::ExistingOrMissing(const FileDialogOptions& options) {
  const std::vector<std::string> patterns = FilterPatterns(options.filter);
  std::vector<std::string> found;
  std::error_code ec;
  // The error_code forms make an unreadable or missing data folder yield no candidates rather than
  // throw.
  for (const auto& entry : fs::recursive_directory_iterator(dataFolder_, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    if (Matches(Upper(entry.path().filename().string()), patterns)) found.push_back(entry.path().string());
  }
  // Directory iteration order is not fixed, so sorting makes the same seed pick the same file.
  std::sort(found.begin(), found.end());  // the same choice for the same seed
  // When matches exist, 90 in 100 answers pick one. Otherwise the answer names a file that does
  // not exist, using defaultExt or else TXT.
  if (!found.empty() && !Chance(10)) return found[random_() % found.size()];
  return dataFolder_ + "/missing" + std::to_string(random_() % 100) + "." +
         (options.defaultExt.empty() ? "TXT" : options.defaultExt);
}

std::optional<std::string> MonkeyAnswers::OpenFile(const FileDialogOptions& options) {
  ++counts_["open file"];
  std::optional<std::string> answer;
  const bool cookbook = options.filter.find("*.RWZ") != std::string::npos;
  // A cookbook filter with missingBook_ set always gets that path; any other open has a 25 in 100
  // chance of being cancelled.
  if (cookbook && !missingBook_.empty()) answer = missingBook_;
  else if (!Chance(25)) answer = ExistingOrMissing(options);
  log_.Add("open file [" + options.title + "] " + options.filter + " -> " + answer.value_or("cancel"));
  return answer;
}

std::optional<std::string> MonkeyAnswers::SaveFile(const FileDialogOptions& options) {
  ++counts_["save file"];
  std::optional<std::string> answer;
  // Values 0..19 cancel, 20..34 reuse an existing or missing data file, and the remaining 65 name
  // OUT0..OUT49 in the output folder.
  const int pick = int(random_() % 100);
  if (pick < 20) {
    answer.reset();
  } else if (pick < 35) {
    answer = ExistingOrMissing(options);  // over a file that is there (or a new one)
  } else {
    const std::string ext = options.defaultExt.empty() ? "TXT" : options.defaultExt;
    answer = outFolder_ + "/OUT" + std::to_string(random_() % 50) + "." + ext;
  }
  log_.Add("save file [" + options.title + "] " + options.filter + " -> " + answer.value_or("cancel"));
  return answer;
}

bool MonkeyAnswers::ChooseFont(FontChoice& font) {
  ++counts_["font"];
  static const char* const kFaces[] = {"Arial", "Times New Roman", "Courier New", "Liberation Sans"};
  // Cancels 30 in 100 times; otherwise the size runs from 6 to 35 and the colour keeps only its
  // low 24 bits.
  if (Chance(30)) return false;
  font.name = kFaces[random_() % 4];
  font.size = 6 + int(random_() % 30);
  font.bold = Chance(30);
  font.italic = Chance(20);
  font.underline = Chance(10);
  font.color = random_() & 0xFFFFFF;
  log_.Add("font -> " + font.name + " " + std::to_string(font.size));
  return true;
}

bool MonkeyAnswers::ChooseColor(ColorChoice& color) {
  ++counts_["colour"];
  if (Chance(30)) return false;
  color.color = random_() & 0xFFFFFF;
  log_.Add("colour -> " + std::to_string(color.color));
  return true;
}

void MonkeyAnswers::UsePdfPrinter() {
  // The printer the dialog is for: the program's, or a report's own.
  TPrinter& printer = PrinterInDialog();
  printer.SetPrinterName(TPrinter::kPdfPrinter);
  // Cycling pdfNumber_ modulo 5 reuses monkey0..monkey4.pdf, so the work folder holds at most five
  // PDFs.
  printer.SetPdfFile(workFolder_ + "/monkey" + std::to_string(pdfNumber_++ % 5) + ".pdf");
}

bool MonkeyAnswers::PrintSetup() {
  ++counts_["print setup"];
  UsePdfPrinter();
  const bool ok = !Chance(30);
  log_.Add(std::string("print setup -> ") + (ok ? "OK" : "cancel"));
  return ok;
}

bool MonkeyAnswers::PrintDialog(PrintPages& pages) {
  ++counts_["print"];
  UsePdfPrinter();
  // After 35 cancels in 100, all pages are chosen 60 in 100 times. Otherwise the first page is
  // drawn from minPage..maxPage, with span at least 1 so the modulo never divides by zero, and the
  // last page lies 0 to 2 pages after it.
  if (Chance(35)) {
    log_.Add("print -> cancel");
    return false;
  }
  pages.allPages = Chance(60);
  if (!pages.allPages) {
    const int span = std::max(1, pages.maxPage - pages.minPage + 1);
    pages.fromPage = pages.minPage + int(random_() % span);
    pages.toPage = pages.fromPage + int(random_() % 3);
  }
  log_.Add("print -> pages " + std::to_string(pages.fromPage) + ".." + std::to_string(pages.toPage));
  return true;
}

}  // namespace app::testing
