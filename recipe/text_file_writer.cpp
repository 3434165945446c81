// Buffered CR LF text output over the platform's file calls.
#include "recipe/text_file_writer.h"

#include "platform/base/winfile.h"

namespace recipe {

namespace {
constexpr size_t kFlushAt = 64 * 1024;
}

TextFileWriter::~TextFileWriter() { Close(); }

bool TextFileWriter::Open(const std::string& name, bool append) {
  // Closing first flushes and releases any earlier file. The error state is then reset, so an
  // earlier file's failure does not carry over.
  Close();
  failed_ = false;
  error_ = 0;
  if (append && platform::FileExists(name)) {
    handle_ = platform::FileOpen(name, platform::FileAccess::ReadWrite,
                                 platform::FileShare::Exclusive);
    // When seeking to the end fails, the file is closed and Open returns false rather than writing
    // from the file's start.
    if (handle_ >= 0 && !platform::FileSeek(handle_, 0, platform::SeekOrigin::End, nullptr)) {
      platform::FileClose(handle_);
      handle_ = -1;
    }
  } else {
    handle_ = platform::FileCreate(name);
  }
  return handle_ >= 0;
}

// Only the first failure's error number is kept; later failures only leave failed_ set.
void TextFileWriter::Fail() {
  if (!failed_) error_ = platform::GetLastError();
  failed_ = true;
}

void TextFileWriter::WriteLine(std::string_view line) {
  // Writing with no open file marks the writer failed but records no error number.
  if (handle_ < 0) {
    failed_ = true;
    return;
  }
  buffer_.append(line);
  buffer_.append("\r\n");
  if (buffer_.size() >= kFlushAt) Flush();
}

bool TextFileWriter::Flush() {
  if (handle_ >= 0 && !buffer_.empty()) {
    size_t done = 0;
    if (!platform::FileWrite(handle_, buffer_.data(), buffer_.size(), &done) ||
        done != buffer_.size())
      Fail();
  }
  // The buffer is emptied even after a failed or short write; the failure shows only through
  // Failed and the return values.
  buffer_.clear();
  return !failed_;
}

bool TextFileWriter::Close() {
  if (handle_ < 0) return !failed_;
  Flush();
  if (!platform::FileClose(handle_)) Fail();
  handle_ = -1;
  return !failed_;
}

}  // namespace recipe
