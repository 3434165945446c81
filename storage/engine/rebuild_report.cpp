// The loss report a rebuild keeps beside the book until its index pass has finished
// ("<data part>.LOS", CR LF text lines "Listed=<n>", "Unreadable=<n>", "PastTheEnd=<n>",
// "Kept=<name>", "Slots=<the new data file's highest slot>"): the data pass writes and
// flushes it before the old data file goes (moved to ".DMG" or deleted), so that a rebuild
// killed after that point still has the counts of the index and data file it replaced,
// which the next run can no longer read.
#include <charconv>

#include "storage/engine/internal.h"
#include "storage/engine/rebuild.h"

namespace storage {

using namespace engine_detail;

namespace {

constexpr const char* kReportExtension = "LOS";
constexpr const char* kLineBreak = "\r\n";
constexpr uint32_t kMaxReportBytes = 4096;

std::string ReportName(const std::string& name) {
  return ForceExtension(SplitName(name).data, kReportExtension);
}

int32_t NumberOf(const std::string& text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

bool RebuildSavePendingReport(const std::string& name, const RebuildReport& report) {
  const std::string text = "Listed=" + std::to_string(report.Listed) + kLineBreak +
                           "Unreadable=" + std::to_string(report.Unreadable) + kLineBreak +
                           "PastTheEnd=" + std::to_string(report.PastTheEnd) + kLineBreak +
                           "Kept=" + report.KeptFile + kLineBreak +
                           "Slots=" + std::to_string(report.Slots) + kLineBreak;
  IsamFileRec file{-1, ReportName(name)};
  const bool ok = OsCreate(file) && OsWrite(file, text.data(), uint32_t(text.size())) &&
                  OsFlush(file) && OsClose(file);
  if (!ok) CloseQuietly(file);
  return ok;
}

std::optional<RebuildReport> RebuildPendingReport(const std::string& name) {
  IsamSavedStatus saved;
  IsamSaveStatus(saved);
  IsamFileRec file{-1, ReportName(name)};
  uint64_t size = 0;
  std::string text;
  if (OsOpen(file, true, false) && OsSize(file, size)) {
    text.resize(size_t(std::min<uint64_t>(size, kMaxReportBytes)));
    if (!text.empty() && !ReadAt(file, 0, text.data(), uint32_t(text.size()))) text.clear();
  }
  CloseQuietly(file);
  IsamRestoreStatus(saved);
  if (text.empty()) return std::nullopt;
  RebuildReport report;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string field = line.substr(0, equals), value = line.substr(equals + 1);
    if (field == "Listed") report.Listed = NumberOf(value);
    else if (field == "Unreadable") report.Unreadable = NumberOf(value);
    else if (field == "PastTheEnd") report.PastTheEnd = NumberOf(value);
    else if (field == "Kept") report.KeptFile = value;
    else if (field == "Slots") report.Slots = NumberOf(value);
  }
  return report;
}

void RebuildForgetPendingReport(const std::string& name) { DeleteQuietly(ReportName(name)); }

}  // namespace storage
