// A test's own data, settings and work folders ($BRIMVALE_HOME, $BRIMVALE_CONFIG,
// $XDG_RUNTIME_DIR), the program's and the store's state reset, and a dialog script
// that every test step fills and that must be used up at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/program_state.h"
#include "platform/base/dialogs.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/platform/base/scratch_folder.h"

namespace app::testing {

class AppFolders {
 public:
  AppFolders() {
    ::setenv("BRIMVALE_HOME", data.path().c_str(), 1);
    ::setenv("BRIMVALE_CONFIG", config.path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", work.path().c_str(), 1);
    ResetProgramState();
    storage::ResetCookbookState();
  }
  ~AppFolders() {
    ResetProgramState();
    storage::ResetCookbookState();
  }
  // The data folder as the program writes names in it (ends with '/').
  std::string Data(const std::string& name = "") const { return data.path() + "/" + name; }
  std::string Ini() const { return config.path() + "/BRIMVALE.INI"; }

  SavedEnvironment saved{"BRIMVALE_HOME", "BRIMVALE_CONFIG", "XDG_RUNTIME_DIR"};
  ScratchFolder data, config, work;
};

}  // namespace app::testing
