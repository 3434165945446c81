// The text file form of a command table (see command_processor.h):
//
//   Default                      the table's name
//     37   0   0   0    46       Key1 Shift1 Key2 Shift2 (4 columns each), command (6)
//     81   4  83 128    42       a two-key sequence: Ctrl+Q, then S with any or no Ctrl
//
// Lines end in CR LF when written; reading accepts LF too and stops at a Ctrl-Z. Blank
// lines are skipped. Every number must fit its field (keys and shifts 0..255, commands
// 0..65535) or the file is refused as a whole.
#include <charconv>
#include <cstdio>
#include <sstream>

#include "controls/ui/command_processor.h"
#include "controls/ovc_exceptions.h"
#include "platform/base/exception.h"
#include "platform/base/paths.h"
#include "platform/base/textlines.h"
#include "platform/base/winfile.h"

namespace controls {

namespace {

constexpr uint32_t kFileMode = 0644;
constexpr int kFieldsPerEntry = 5;
constexpr long kMaxByte = 255, kMaxCommand = 65535;

std::string ReadWholeFile(const std::string& fileName) {
  const int h = platform::FileOpen(fileName, platform::FileAccess::ReadOnly, platform::FileShare::Shared);
  if (h < 0) throw platform::Exception("Cannot open file " + fileName);
  std::string bytes;
  const int64_t size = platform::FileSize(h);
  size_t done = 0;
  bool ok = size >= 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = platform::FileRead(h, bytes.data(), bytes.size(), &done);
  }
  platform::FileClose(h);
  if (!ok) throw platform::Exception("Cannot read file " + fileName);
  bytes.resize(done);
  return bytes;
}

[[noreturn]] void Malformed(const std::string& fileName, size_t line, const std::string& why) {
  throw ECmdProcessorError(fileName + ", line " + std::to_string(line) + ": " + why);
}

TOvcCmdRec ParseEntry(const std::string& text, const std::string& fileName, size_t line) {
  std::istringstream in(text);
  long v[kFieldsPerEntry];
  for (int i = 0; i < kFieldsPerEntry; ++i) {
    std::string word;
    if (!(in >> word)) Malformed(fileName, line, "five numbers expected");
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v[i]);
    if (ec != std::errc() || end != word.data() + word.size()) Malformed(fileName, line, "not a number: " + word);
    const long limit = i < kFieldsPerEntry - 1 ? kMaxByte : kMaxCommand;
    if (v[i] < 0 || v[i] > limit) Malformed(fileName, line, "number out of range: " + word);
  }
  std::string rest;
  if (in >> rest) Malformed(fileName, line, "more than five numbers");
  TOvcCmdRec e;
  e.Key1 = static_cast<uint8_t>(v[0]);
  e.Shift1 = static_cast<uint8_t>(v[1]);
  e.Key2 = static_cast<uint8_t>(v[2]);
  e.Shift2 = static_cast<uint8_t>(v[3]);
  e.Cmd = static_cast<uint16_t>(v[4]);
  return e;
}

}  // namespace

void TOvcCommandTable::LoadFromFile(const std::string& fileName) {
  const std::vector<std::string> lines = platform::SplitTextLines(ReadWholeFile(fileName));
  if (lines.empty()) Malformed(fileName, 1, "the table's name is missing");
  std::vector<TOvcCmdRec> entries;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].find_first_not_of(" \t") == std::string::npos) continue;
    entries.push_back(ParseEntry(lines[i], fileName, i + 1));
  }
  TableName = lines[0];
  entries_ = std::move(entries);
}

void TOvcCommandTable::SaveToFile(const std::string& fileName) const {
  std::string text = TableName + "\r\n";
  for (const TOvcCmdRec& e : entries_) {
    char line[48];
    std::snprintf(line, sizeof line, "%4u%4u%4u%4u%6u\r\n", e.Key1, e.Shift1, e.Key2, e.Shift2, e.Cmd);
    text += line;
  }
  if (!platform::ReplaceFileContents(platform::ToOsPath(fileName), text, kFileMode))
    throw platform::Exception("Cannot write file " + fileName);
}

void TOvcCommandProcessor::LoadCommandTable(const std::string& fileName) {
  auto table = std::make_unique<TOvcCommandTable>();
  table->LoadFromFile(fileName);
  AddTable(std::move(table));
}

void TOvcCommandProcessor::SaveCommandTable(const std::string& tableName, const std::string& fileName) const {
  if (const TOvcCommandTable* t = GetTable(tableName)) t->SaveToFile(fileName);
}

}  // namespace controls
