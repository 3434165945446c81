// Scratch body and output of the RTF and HTML writers (see export_body.h).
#include "reports/export_body.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/base/file_mode.h"
#include "platform/base/folders.h"
#include "reports/report_error.h"

namespace reports {

namespace {

constexpr std::size_t kSpillAt = 1 << 16;
constexpr std::size_t kCopyChunk = 1 << 16;

constexpr const char* kScratchPrefix = "RP";

// A new empty file "RPxxxxxx" in the work folder; its name, or empty on failure.
std::string MakeScratch() {
  std::string path;
  const int fd = platform::MakeTempFile(kScratchPrefix, path);
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

}  // namespace

TExportBody::TExportBody(const std::string& failure) {
  path_ = MakeScratch();
  // "w+b" truncates the scratch file and also allows reading, which CopyTo needs to read the body
  // back.
  if (!path_.empty()) file_ = std::fopen(path_.c_str(), "w+b");
  if (file_ == nullptr) {
    // On failure the empty scratch file is removed before the error is raised, so a failed
    // constructor leaves no file behind.
    if (!path_.empty()) std::remove(path_.c_str());
    RaiseReportError(failure);
  }
}

TExportBody::~TExportBody() {
  if (file_) std::fclose(file_);
  // The scratch file lives only as long as this object: destroying the body removes it.
  if (!path_.empty()) std::remove(path_.c_str());
}

void TExportBody::Write(std::string_view text) {
  // Text gathers in memory and reaches the file in one fwrite once 64 KiB is pending; for example,
  // a thousand 100-byte writes cost one spill, not a thousand.
  pending_.append(text);
  if (pending_.size() >= kSpillAt) Spill();
}

void TExportBody::Spill() {
  if (pending_.empty()) return;
  if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size())
    RaiseReportError("Cannot write the work file " + path_);
  pending_.clear();
}

void TExportBody::CopyTo(zip::TStream& out) {
  // Spill first so the pending tail is in the file before the file is read back.
  Spill();
  if (std::fflush(file_) != 0) RaiseReportError("Cannot write the work file " + path_);
  std::rewind(file_);
  std::vector<char> chunk(kCopyChunk);
  for (;;) {
    std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file_);
    if (n > 0) out.WriteBuffer(chunk.data(), static_cast<std::int64_t>(n));
    // A short read means end of file or an error; ferror below tells the two apart.
    if (n < chunk.size()) break;
  }
  if (std::ferror(file_)) RaiseReportError("Cannot read the work file " + path_);
  // Back to the end, so any later Write appends instead of overwriting the body.
  std::fseek(file_, 0, SEEK_END);
}

namespace {

void WriteFileInPlace(const std::string& name, const std::function<void(zip::TStream&)>& write) {
  const std::string tmp = name + ".tmp";
  try {
    zip::TAbFileStream file(tmp, zip::fmCreate);
    write(file);
    file.Sync();
  } catch (const EReportError&) {
    std::remove(tmp.c_str());
    throw;
  } catch (const std::exception& e) {
    std::remove(tmp.c_str());
    RaiseReportError("Cannot write " + name + ": " + e.what());
  }
  // An export that overwrites a file keeps that file's permission bits.
  if (!platform::TakeModeOf(name, tmp) || std::rename(tmp.c_str(), name.c_str()) != 0) {
    std::remove(tmp.c_str());
    RaiseReportError("Cannot write " + name);
  }
}

}  // namespace

void WriteExport(const TExportTarget& t, const std::function<void(zip::TStream&)>& write) {
  switch (t.Mode) {
    case smUser:
      if (t.Stream == nullptr) RaiseReportError(kStreamNil);
      // The caller's stream is emptied first, so a shorter document leaves no tail of an earlier
      // one.
      t.Stream->SetPosition(0);
      t.Stream->SetSize(0);
      write(*t.Stream);
      return;
    case smMemory: {
      zip::TAbMemoryStream memory;
      write(memory);
      // The document always stays in memory; a non-empty file name also gets a copy written in
      // place.
      if (t.Memory) *t.Memory = memory.Data();
      if (t.FileName && !t.FileName->empty()) WriteFileInPlace(*t.FileName, [&](zip::TStream& out) {
          out.WriteBuffer(memory.Data().data(), static_cast<std::int64_t>(memory.Data().size()));
        });
      return;
    }
    case smTempFile: {
      std::string made = MakeScratch();
      if (made.empty()) RaiseReportError("Cannot create a temporary file in " + platform::WorkFolder());
      if (t.FileName) *t.FileName = made;
      // The document is written beside the new empty scratch file and renamed over it.
      WriteFileInPlace(made, write);
      return;
    }
    case smFile:
      if (t.FileName == nullptr || t.FileName->empty()) RaiseReportError("No output file name");
      WriteFileInPlace(*t.FileName, write);
      return;
  }
}

}  // namespace reports
