// [intl] settings held in a map, for tests that inject international settings.
#pragma once

#include <map>
#include <string>

#include "platform/base/profile.h"
#include "storage/util/intl_profile.h"

namespace testing_util {

// Answers IntlProfile lookups from a map. Keys match exactly and case sensitively, as std::map
// compares std::string.
class MapIntlProfile : public storage::IntlProfile {
 public:
  // The default is an empty map, so every lookup returns the caller's default.
  MapIntlProfile(std::map<std::string, std::string> values = {}) : values_(std::move(values)) {}
  std::string GetString(std::string_view key, std::string_view def) const override {
    auto it = values_.find(std::string(key));
    return it == values_.end() ? std::string(def) : it->second;
  }
  std::int32_t GetInt(std::string_view key, std::int32_t def) const override {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return def;
    // A value that ParseProfileInt cannot read gives def, the same as a missing key.
    return platform::ParseProfileInt(it->second).value_or(def);
  }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace testing_util
