// What the RTF and HTML writers share: the body of the document, gathered while the report
// runs in a scratch file of the private work folder ("RP" and six characters), and the
// output it is copied into at the end by the writer's stream mode. A file output is written
// beside its final name and put in place only when it is complete, so a failed or
// cancelled export never leaves half a document under the chosen name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/report_filer.h"
#include "zip/streams.h"

namespace reports {

inline constexpr const char* kStreamNil = "StreamMode is smUser but Stream is nil";

class TExportBody {
 public:
  // Makes the scratch file; raises `failure` as a report error when it cannot be made.
  explicit TExportBody(const std::string& failure);
  ~TExportBody();
  TExportBody(const TExportBody&) = delete;
  TExportBody& operator=(const TExportBody&) = delete;

  void Write(std::string_view text);
  // Copies everything written so far into `out`.
  void CopyTo(zip::TStream& out);
  const std::string& Path() const { return path_; }

 private:
  void Spill();
  std::string path_;
  std::FILE* file_ = nullptr;
  std::string pending_;
};

// Where an export's document goes.
struct TExportTarget {
  TStreamMode Mode = smMemory;
  std::string* FileName = nullptr;        // smFile: the file; smTempFile: set to the file made
  zip::TStream* Stream = nullptr;         // smUser
  std::vector<std::uint8_t>* Memory = nullptr;  // smMemory: receives the document
};

// Opens the target, lets `write` fill it and closes it; raises report errors.
void WriteExport(const TExportTarget& target, const std::function<void(zip::TStream&)>& write);

}  // namespace reports
