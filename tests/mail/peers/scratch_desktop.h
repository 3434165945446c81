// A scratch desktop for the mail hand-off: XDG folders whose mailto: handler is a test
// mail program that records its arguments, one a line, in argv.txt; the environment is
// put back as it was when the object goes.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "peers.h"

namespace mailtest {

namespace fs = std::filesystem;

// Environment variables put back as they were when the test ends.
class SavedVariables {
 public:
  explicit SavedVariables(std::vector<std::string> names) {
    for (const std::string& n : names) {
      const char* v = std::getenv(n.c_str());
      saved_.push_back({n, v != nullptr, v != nullptr ? v : ""});
    }
  }
  ~SavedVariables() {
    for (const auto& s : saved_) s.set ? ::setenv(s.name.c_str(), s.value.c_str(), 1) : ::unsetenv(s.name.c_str());
  }

 private:
  struct Saved {
    std::string name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

// A desktop whose mail program records its arguments, one a line, in argv.txt.
class ScratchDesktop {
 public:
  ScratchDesktop()
      : saved_({"HOME", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                "XDG_RUNTIME_DIR", "BROWSER", "PATH"}) {
    const std::string dir = folder_.Path();
    fs::create_directories(dir + "/config");
    fs::create_directories(dir + "/data/applications");
    fs::create_directories(dir + "/runtime");
    mailtest::WriteFileText(dir + "/record.sh",
                            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir + "/argv.txt'\n");
    fs::permissions(dir + "/record.sh", fs::perms::owner_all);
    mailtest::WriteFileText(dir + "/data/applications/brimvale-test-mail.desktop",
                            "[Desktop Entry]\nType=Application\nName=Test Mail\nExec=" + dir +
                                "/record.sh %u\nMimeType=x-scheme-handler/mailto;\n");
    mailtest::WriteFileText(dir + "/config/mimeapps.list",
                            "[Default Applications]\nx-scheme-handler/mailto=brimvale-test-mail.desktop\n");
    for (const char* n : {"WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                          "GNOME_DESKTOP_SESSION_ID"})
      ::unsetenv(n);
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("DISPLAY", ":brimvale-test", 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir + "/none").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir + "/runtime").c_str(), 1);
    ::setenv("BROWSER", "/bin/false", 1);
    ::setenv("PATH", "/usr/bin:/bin", 1);
  }
  const std::string& Path() const { return folder_.Path(); }
  bool Ran() const { return fs::exists(Path() + "/argv.txt"); }
  std::vector<std::string> Arguments() const {
    std::vector<std::string> args;
    std::string text = mailtest::ReadFileText(Path() + "/argv.txt"), line;
    for (char c : text) {
      if (c == '\n') {
        args.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return args;
  }

 private:
  SavedVariables saved_;
  mailtest::ScratchFolder folder_;
};

}  // namespace mailtest
