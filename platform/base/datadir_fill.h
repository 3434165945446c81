// Filling the data folder on start from the installed resources.
//
// The installed data folder holds the files a new data folder starts with (dictionary,
// tips, glossary, default lists, sample cookbook ...). It is
//   $BRIMVALE_RESOURCES                      when set (an empty variable counts as unset),
//   <folder of the executable>/../share/brimvale   when that folder exists (installed),
//   <folder of the executable>/../data       otherwise (the build tree).
// On each start every regular file of it that the data folder lacks is copied in; a file
// the user already has — whatever the letter case of its name — is never touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Folder of the running executable (OS path, UTF-8); "" when it cannot be told.
std::string ExecutableFolder();

// The installed data folder (OS path, UTF-8) as above; it need not exist.
std::string InstalledDataFolder();

// One thing that went wrong while filling the data folder.
struct DataFillProblem {
  enum class Step {
    MakeDataFolder,   // the data folder is missing and cannot be made
    ListInstalled,    // the installed folder exists but cannot be listed
    CopyFile,         // one installed file cannot be copied
  };
  Step step;
  std::string path;  // OS path of the folder or of the installed file
  uint32_t error;    // Windows error number (see winfile.h)
};

struct DataFillResult {
  std::vector<std::string> copied;  // names (UTF-8) of the files copied, sorted
  std::vector<DataFillProblem> problems;
};

// Makes the data folder when missing and copies into it every regular file of the
// installed data folder that it lacks. A missing installed folder copies nothing and is
// no problem. Failures are collected, never thrown; one file failing does not stop the rest.
DataFillResult FillDataFolder();

// One line (no newline) telling what went wrong, for the start-up report.
std::string DescribeDataFillProblem(const DataFillProblem& problem);

}  // namespace platform
