// The scratch folder of one fuzz run: made inside the temporary folder the test gives the
// run ($TMPDIR, see brimvale_fuzz in cmake/Brimvale.cmake), never under a fixed name, and
// removed with everything in it when the run ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace fuzzing {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brimvale-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) abort();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The run's folder, made on first use.
inline const std::string& RunFolder() {
  static const ScratchFolder folder;
  return folder.Path();
}

}  // namespace fuzzing
