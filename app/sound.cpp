// Sound through aplay (see sound.h).
#include "app/sound.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/paths.h"

namespace app {

bool PlaySoundFile(const std::string& fileName) {
  const std::string path = platform::ToOsPath(fileName);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The grandchild plays; the child ends at once so that nothing waits for the sound.
    if (fork() == 0) {
      execlp("aplay", "aplay", "-q", path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace app
