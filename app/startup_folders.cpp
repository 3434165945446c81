// The private folders at start-up (see startup_folders.h).
#include "app/startup_folders.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

#include "app/program_state.h"
#include "platform/base/codepage.h"
#include "platform/base/datadir_fill.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/scratch.h"
#include "platform/base/winfile.h"

namespace app {

// Each folder getter may throw. The first exception stops the look-up before any scratch is
// removed, so a folder is cleaned only once all three have been obtained.
bool CheckStartupFolders(platform::DialogService* dialogs) {
  std::string folders[3];
  try {
    folders[0] = platform::SettingsFolder();
    folders[1] = platform::WorkFolder();
    folders[2] = platform::DataFolder();
  } catch (const std::exception& e) {
    // The reason always goes to stderr, because the window system may not be up yet; the box is
    // added only when `dialogs` is given.
    std::fprintf(stderr, "Brimvale could not start: %s\n", e.what());
    if (dialogs != nullptr)
      dialogs->MessageBox(e.what(), kStartupFailureCaption, platform::MessageKind::Error,
                          platform::MessageButtons::OK);
    return false;
  }
  // This runs only after all three folders resolved.
  for (const std::string& folder : folders) platform::RemoveAbandonedScratch(folder);
  return true;
}

namespace {

// Makes and removes an empty file in the data folder; the error, or 0. Its name is a
// scratch name, so that one left by a killed copy is cleaned away at the next start.
uint32_t NewFileRefusal() {
  // mkostemp replaces the trailing "XXXXXX" in place, so the string must end with exactly those
  // six characters. The scratch prefix lets RemoveAbandonedScratch remove a probe that a killed
  // run left behind.
  std::string probe = platform::DataFolder() + "/" + std::string(platform::kReplaceScratchPrefix) + "XXXXXX";
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  // errno is turned into a Windows error number so that the result fits ErrorCauseEnding and the
  // dialogs, like the filling's errors do.
  if (fd < 0) return platform::WindowsErrorFromErrno(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return 0;
}

}  // namespace

uint32_t DataFolderWriteError(const std::vector<platform::DataFillProblem>& problems) {
  // A problem at the ListInstalled step is passed over. The first problem of any other step gives
  // the error, and the probe runs only when there is none.
  for (const platform::DataFillProblem& problem : problems)
    if (problem.step != platform::DataFillProblem::Step::ListInstalled) return problem.error;
  return NewFileRefusal();
}

std::string ErrorCauseEnding(uint32_t error) {
  std::string why = platform::WindowsErrorText(error);
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();  // it ends the sentence here
  return why.empty() ? std::string(".") : " (" + why + ").";
}

void TellDataFolderNotWritable(uint32_t error) {
  // DataFolderFailureTold is shared program state, so a second call in the same run shows nothing.
  if (DataFolderFailureTold) return;
  DataFolderFailureTold = true;
  // The folder name is converted from UTF-8 to code page 1252 for the box; "\r" breaks the message
  // into two lines.
  platform::Dialogs().MessageBox("The data folder " + platform::Utf8ToCp1252(platform::DataFolder()) +
                                     " cannot be written" + ErrorCauseEnding(error) +
                                     "\rFiles missing there (glossary, tips, dictionary) cannot be added, and the "
                                     "lists and the tip number are not saved when Brimvale ends.",
                                 "", platform::MessageKind::Warning, platform::MessageButtons::OK);
}

}  // namespace app
