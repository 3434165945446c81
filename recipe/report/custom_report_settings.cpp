// Reading and defaulting "custom.rpt".
#include "recipe/report/custom_report_settings.h"

#include "platform/base/dialogs.h"
#include "platform/base/paths.h"
#include "platform/base/textlines.h"
#include "platform/base/winfile.h"
#include "recipe/text_file_lines.h"
#include "storage/util/shortstring.h"

namespace recipe {
namespace {

// Escapes stop growing before reaching this value, so each one yields a control character.
constexpr int kControlLimit = 32;
constexpr uint32_t kFileMode = 0644;

// Positions of the eight lines in the completed list.
enum Line { kSetupLine, kResetLine, kLppLine, kFormFeedLine, kCompactLine, kEndFeedLine, kPauseLine, kPortLine };

// Only an exact "T" after trimming sets a flag; "t" or "TRUE" does not.
bool Flag(const std::string& line) { return storage::TrimBlanks(line) == "T"; }

// -1 when the text is not a whole number of at most three digits.
int LinesPerPage(const std::string& line) {
  const std::string t = storage::TrimBlanks(line);
  // "-5" and "2.5" give -1 at the first non-digit, and "1000" gives -1 by its length; "999" is
  // returned and then rejected by the caller as above 100.
  if (t.empty() || t.size() > 3) return -1;
  int value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

void Inform(const std::string& text) {
  platform::Dialogs().MessageBox(text, "", platform::MessageKind::Information, platform::MessageButtons::OK);
}

}  // namespace

std::vector<std::string> DefaultCustomReportLines() {
  return {"\\15\\270", "\\27@", "21", "F", "T", "T", "T", "LPT1"};
}

std::vector<std::string> CompleteCustomReportLines(const std::vector<std::string>& given) {
  std::vector<std::string> lines = DefaultCustomReportLines();
  // Lines past the eighth are ignored; missing ones keep their defaults.
  for (std::size_t i = 0; i < given.size() && i < lines.size(); ++i) lines[i] = given[i];
  return lines;
}

std::string ConvertControlEscapes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // A backslash not followed by a digit, including a final one, is copied as it is.
    if (text[i] != '\\' || i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9') {
      out += text[i++];
      continue;
    }
    std::size_t j = i + 1;
    int code = 0;
    // Digits are taken while the value stays below 32: "\32" gives character 3 followed by a
    // literal "2", and "\0" gives character 0.
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && code * 10 + (text[j] - '0') < kControlLimit) {
      code = code * 10 + (text[j] - '0');
      ++j;
    }
    out += static_cast<char>(code);
    i = j;
  }
  return out;
}

CustomReportSettings ParseCustomReportLines(const std::vector<std::string>& given, bool& illegalLpp) {
  const std::vector<std::string> lines = CompleteCustomReportLines(given);
  CustomReportSettings s;
  s.SetupText = ConvertControlEscapes(lines[kSetupLine]);
  s.ResetText = ConvertControlEscapes(lines[kResetLine]);
  s.LinesPerPage = LinesPerPage(lines[kLppLine]);
  illegalLpp = s.LinesPerPage < 0 || s.LinesPerPage > kMaxLinesPerPage;
  if (illegalLpp) s.LinesPerPage = kFallbackLinesPerPage;
  s.FormFeedBetweenPages = Flag(lines[kFormFeedLine]);
  s.Compact = Flag(lines[kCompactLine]);
  s.FormFeedAtEnd = Flag(lines[kEndFeedLine]);
  s.PauseBetweenPages = Flag(lines[kPauseLine]);
  s.Port = storage::TrimBlanks(lines[kPortLine]);
  return s;
}

bool SaveCustomReportLines(const std::string& name, const std::vector<std::string>& given) {
  std::string text;
  // Each value is made a single text line and ended with CR LF; the whole text then replaces the
  // file, with mode 0644.
  for (const std::string& line : CompleteCustomReportLines(given)) text += platform::OneTextLine(line) + "\r\n";
  return platform::ReplaceFileContents(platform::ToOsPath(name), text, kFileMode);
}

CustomReportSettings LoadCustomReportSettings(const std::string& dataDir) {
  std::vector<std::string> lines;
  // When custom.rpt cannot be read, the defaults serve this run even if saving them fails; only
  // the save failure is shown.
  if (!ReadTextFileLines(dataDir + kCustomReportFile, lines)) {
    lines = DefaultCustomReportLines();
    if (!SaveCustomReportLines(dataDir + kCustomReportDefaultsFile, lines)) Inform(kCannotCreateDefaultsMessage);
  }
  bool illegalLpp = false;
  CustomReportSettings settings = ParseCustomReportLines(lines, illegalLpp);
  // The report still runs, with 60 lines per page, after this message.
  if (illegalLpp) Inform(kIllegalLppMessage);
  return settings;
}

}  // namespace recipe
