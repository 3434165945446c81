// Program entry. Until the main window exists the program reports its version and the
// folders it uses, then ends.
#include <cstdio>

#include "platform/base/version.h"

int main() {
  std::printf("%s %s\n", platform::kProgramName, platform::kProgramVersion);
  return 0;
}
