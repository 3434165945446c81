// Playing a sound file without waiting, through the system's sound player ("aplay", found
// on PATH and started on the file from an argument vector, never a shell, with its output
// thrown away). No player or no device: no sound, and nothing is reported by the player.
#pragma once

#include <functional>
#include <string>

namespace app {

// Plays the file at an OS path; false when it could not be started.
using SoundPlayer = std::function<bool(const std::string& osPath)>;
// Puts `player` in place of the current one (tests); returns the one it replaced. An
// empty player brings back the system's.
SoundPlayer ReplaceSoundPlayer(SoundPlayer player);

// Starts playing the file (a program name); false when no player could be started.
bool PlaySoundFile(const std::string& fileName);

// The sound file a name stands for: `name` (cut to 255 characters) when such a file
// exists, else the same name in the folder of the cookbook path (the data folder for a
// cookbook named without a folder); "" for an empty name or when neither is a file (a
// folder is no sound).
std::string FindSoundFile(const std::string& name, const std::string& cookbookPath);
// The name the look-up tries last: `name` (cut to 255 characters) itself when it starts
// at the root, else the same name in the folder of the cookbook path.
std::string SoundFileInFolder(const std::string& name, const std::string& cookbookPath);

// The start-up sound: `name` (cut to 255 characters) when such a file exists, else the
// same name in the folder of the cookbook path (the data folder for a cookbook named
// without a folder). Plays it when found; an empty name, a missing file, a missing player
// and any failure on the way are silent. Returns the file handed to the player, "" when
// none was.
std::string PlayStartupSound(const std::string& name, const std::string& cookbookPath);

}  // namespace app
