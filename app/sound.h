// Playing a sound file without waiting: "aplay" is started on it (an argument vector,
// never a shell) and left to finish on its own. No sound player, no sound: nothing is
// reported.
#pragma once

#include <string>

namespace app {

// Starts playing the file (a program name); false when no player could be started.
bool PlaySoundFile(const std::string& fileName);

}  // namespace app
