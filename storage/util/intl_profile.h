// The international settings source: the [intl] section of the settings folder's
// WIN.INI, read key by key as GetProfileString / GetProfileInt read it on Windows.
// Nothing reads the process locale, so the same settings give the same texts on every
// machine. Tests hand their own settings to the readers through this interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace storage {

class IntlProfile {
 public:
  virtual ~IntlProfile() = default;
  // The value of `key`, or `def` when the key is missing.
  virtual std::string GetString(std::string_view key, std::string_view def) const = 0;
  // The value of `key` as an integer, or `def` when it is missing or no number.
  virtual std::int32_t GetInt(std::string_view key, std::int32_t def) const = 0;
};

// The program's [intl] settings.
const IntlProfile& ProgramIntlProfile();

}  // namespace storage
