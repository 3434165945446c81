// Sound through the system's player (see sound.h).
#include "app/sound.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"

namespace app {

namespace {

constexpr char kPlayer[] = "aplay";
constexpr size_t kSoundNameMax = 255;
constexpr int kExecFailed = 127;

// The player's full path from PATH, "" when it is not there.
std::string FindPlayer() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty()) continue;
    std::string candidate = std::string(folder) + "/" + kPlayer;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The system's player: everything the child needs is ready before the fork, so that the
// child only duplicates descriptors and starts the player. The grandchild plays; the
// child ends at once so that nothing waits for the sound.
bool SystemPlayer(const std::string& osPath) {
  const std::string player = FindPlayer();
  if (player.empty()) return false;
  const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (quiet < 0) return false;
  const char* argv[] = {kPlayer, "-q", osPath.c_str(), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    if (fork() == 0) {
      dup2(quiet, STDIN_FILENO);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      execv(player.c_str(), const_cast<char* const*>(argv));
      _exit(kExecFailed);
    }
    _exit(0);
  }
  close(quiet);
  if (child < 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

SoundPlayer& CurrentPlayer() {
  static SoundPlayer player = SystemPlayer;
  return player;
}

}  // namespace

SoundPlayer ReplaceSoundPlayer(SoundPlayer player) {
  SoundPlayer previous = std::move(CurrentPlayer());
  CurrentPlayer() = player ? std::move(player) : SoundPlayer(SystemPlayer);
  return previous;
}

bool PlaySoundFile(const std::string& fileName) { return CurrentPlayer()(platform::ToOsPath(fileName)); }

namespace {

bool IsFile(const std::string& name) {
  const std::uint32_t attributes = platform::FileGetAttributes(name);
  return attributes != platform::kInvalidFileAttributes && (attributes & platform::kFileAttributeDirectory) == 0;
}

}  // namespace

std::string SoundFileInFolder(const std::string& name, const std::string& cookbookPath) {
  const std::string file = name.substr(0, kSoundNameMax);
  // A name from the root names its file wherever the cookbook is.
  if (!file.empty() && (file.front() == '/' || file.front() == '\\')) return file;
  std::string folder = platform::ExtractFolder(cookbookPath);
  if (folder.empty()) folder = platform::DataDir();
  return platform::JoinPath(folder, file);
}

std::string FindSoundFile(const std::string& name, const std::string& cookbookPath) {
  const std::string file = name.substr(0, kSoundNameMax);
  if (file.empty()) return "";
  if (IsFile(file)) return file;
  const std::string inFolder = SoundFileInFolder(file, cookbookPath);
  return IsFile(inFolder) ? inFolder : "";
}

std::string PlayStartupSound(const std::string& name, const std::string& cookbookPath) {
  try {
    const std::string file = FindSoundFile(name, cookbookPath);
    if (file.empty()) return "";
    try {
      PlaySoundFile(file);
    } catch (...) {
      // A failing player is as silent as a missing one.
    }
    return file;
  } catch (...) {
    return "";
  }
}

}  // namespace app
