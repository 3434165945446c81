// The scratch folder of one fuzz run: made inside the temporary folder the test gives the
// run ($TMPDIR, see brimvale_fuzz in cmake/Brimvale.cmake), never under a fixed name, and
// removed with everything in it when the run ends.
#pragma once

#include <string>

#include "tests/platform/base/scratch_folder.h"

namespace fuzzing {

// The run's folder, made on first use.
inline const std::string& RunFolder() {
  static const ScratchFolder folder;
  return folder.path();
}

}  // namespace fuzzing
