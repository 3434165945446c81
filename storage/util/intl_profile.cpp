// The program's [intl] settings: section "intl" of WIN.INI in the settings folder.
#include "storage/util/intl_profile.h"

#include "platform/base/profile.h"

namespace storage {

namespace {

class ProgramProfile final : public IntlProfile {
 public:
  std::string GetString(std::string_view key, std::string_view def) const override {
    return platform::GetProfileString("intl", key, def);
  }
  std::int32_t GetInt(std::string_view key, std::int32_t def) const override {
    return platform::GetProfileInt("intl", key, def);
  }
};

}  // namespace

const IntlProfile& ProgramIntlProfile() {
  static const ProgramProfile profile;
  return profile;
}

}  // namespace storage
