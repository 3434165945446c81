// Runs the current test once more in a private mount namespace where a read-only folder is
// mounted (tests/app/ui/run_readonly_settings.sh): the run finds the folder in
// BRIMVALE_READONLY_SETTINGS. `file`, when given, is put into the folder as BRIMVALE.INI
// before it is made read-only.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace app::testing {

// The run's exit status (77: no read-only mount can be made here).
inline int RunThisTestOnReadOnlyFolder(const std::string& file) {
  if (!file.empty()) ::setenv("READONLY_INI", file.c_str(), 1);
  const ::testing::TestInfo* me = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string command = std::string("bash ") + BRIMVALE_SOURCE_DIR + "/tests/app/ui/run_readonly_settings.sh " +
                              "/proc/" + std::to_string(::getpid()) + "/exe --gtest_filter=" +
                              me->test_suite_name() + "." + me->name();
  const int status = std::system(command.c_str());
  ::unsetenv("READONLY_INI");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace app::testing
