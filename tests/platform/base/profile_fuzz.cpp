// Fuzz target: any bytes as a whole settings file. Reading any key must work; writing a
// key must read back as written and leave every other key reading as before.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/profile.h"
#include "tests/fuzz_scratch.h"

namespace {

struct Probe {
  const char* section;
  const char* key;
};

// Names the seeds use, and names with blanks, quotes and odd case.
const Probe kProbes[] = {{"Configuration", "Subtitle"}, {"EMailer", "Password"}, {"intl", "sShortDate"},
                         {"WINDOW", "browseleft"},      {" Other ", "name"},     {"S", "K"},
                         {"Settings", "Number"},        {"", "Orphan"}};

std::vector<std::string> ReadAll(const std::string& file) {
  std::vector<std::string> values;
  for (const Probe& p : kProbes) {
    values.push_back(platform::GetPrivateProfileString(p.section, p.key, "(none)", file));
    values.push_back(std::to_string(platform::GetPrivateProfileInt(p.section, p.key, -12345, file)));
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzzing::RunFolder() + "/FUZZ.INI";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  std::vector<std::string> before = ReadAll(file);
  // Writing the probe at index 1 ("EMailer", "Password") changes only its two readings.
  const std::string value = "written value";
  if (!platform::WritePrivateProfileString("EMailer", "Password", value, file)) __builtin_trap();
  if (platform::GetPrivateProfileString("EMailer", "Password", "", file) != value) __builtin_trap();
  std::vector<std::string> after = ReadAll(file);
  before[2] = after[2];
  before[3] = after[3];
  if (after != before) __builtin_trap();
  platform::EraseProfileSection("Configuration", file);
  ReadAll(file);
  return 0;
}
