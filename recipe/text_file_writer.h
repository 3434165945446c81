// A text file the program writes line by line: 1252 text, each line ended by CR LF,
// buffered and written through the platform's file calls. The export files and the
// import's rejection file are written through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace recipe {

class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Creates (empties) the file, or opens it for appending when `append` and it exists.
  // False when it cannot be opened; the platform's last error tells why.
  bool Open(const std::string& name, bool append);
  bool IsOpen() const { return handle_ >= 0; }
  // Queues the line and its CR LF; a full buffer is written out.
  void WriteLine(std::string_view line);
  // Writes what is buffered; false when any write so far failed.
  bool Flush();
  // Flushes and closes; false when any write failed.
  bool Close();
  bool Failed() const { return failed_; }
  // The platform's error number of the first failed write or close (0 when none).
  uint32_t Error() const { return error_; }

 private:
  void Fail();

  int handle_ = -1;
  bool failed_ = false;
  uint32_t error_ = 0;
  std::string buffer_;
};

}  // namespace recipe
