// The machine's locale and the program's numbers: the toolkit copies the locale of the
// environment into the C library when the application starts; the application start
// must leave number formatting and reading in their plain form all the same.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/forms.h"

namespace platform::test {
namespace {

// A German locale built into a private folder (LOCPATH), taken into the C library as the
// toolkit does for LC_ALL=de_DE.UTF-8; the C locale and the environment come back after.
class GermanMachineLocale {
 public:
  GermanMachineLocale() {
    char tmpl[] = "/tmp/brimvale-locale-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    dir_ = tmpl;
    const std::string cmd = "localedef -i de_DE -f UTF-8 " + dir_ + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return;
    setenv("LOCPATH", dir_.c_str(), 1);
    ready_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~GermanMachineLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  bool Ready() const { return ready_; }

 private:
  std::string dir_;
  bool ready_ = false;
};

std::string Formatted(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

TEST(ApplicationStart, NumbersKeepTheirPointUnderADecimalCommaLocale) {
  GermanMachineLocale german;
  if (!german.Ready()) GTEST_SKIP() << "localedef could not build de_DE.UTF-8 (package locales missing)";
  ASSERT_EQ(Formatted(1.5), "1,5000");  // the machine's locale is in force
  int argc = 1;
  char name[] = "brimvale";
  char* argv[] = {name, nullptr};
  TApplication::Initialize(argc, argv);
  EXPECT_EQ(Formatted(1.5), "1.5000");
  EXPECT_EQ(std::strtod("2.25", nullptr), 2.25);
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

}  // namespace
}  // namespace platform::test
