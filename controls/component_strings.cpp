#include "controls/component_strings.h"

#include <memory>

#include "platform/base/codepage.h"
#include "storage/util/st_base.h"

namespace controls {

namespace {

// A message of the utilities from "ST_STRINGS"; empty when the table cannot be read,
// so that raising a utility error never fails in turn.
std::string StStringsMessage(std::int32_t code) {
  try {
    return StStrings().GetString(code);
  } catch (const ETpsStringResourceError&) {
    return {};
  }
}

// The utilities take their messages through the shared reader from program start.
const bool gStMessagesFromTable = (storage::SetStMessageSource(StStringsMessage), true);

}  // namespace

TpsStringResource& StStrings() {
  static const std::unique_ptr<TpsStringResource> reader =
      std::make_unique<TpsStringResource>(platform::ProgramModule(), "ST_STRINGS");
  return *reader;
}

TpsStringResource& ComponentStrings() {
  static const std::unique_ptr<TpsStringResource> reader =
      std::make_unique<TpsStringResource>(platform::ProgramModule(), "OVC_STRINGS_ENGLISH");
  return *reader;
}

std::string GetComponentString(uint16_t Ident) { return ComponentStrings().GetString(Ident); }

std::string FormatText(std::string_view pattern, std::initializer_list<std::string> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const char kind = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (c == '%' && kind == '%') {
      out += '%';
      ++i;
    } else if (c == '%' && (kind == 's' || kind == 'd') && next != args.end()) {
      out += *next++;
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::bitset<256> BuildAlphaSet() {
  std::bitset<256> set;
  for (unsigned char c : std::string_view(" ,-.")) set.set(c);
  for (int c = 'A'; c <= 'Z'; ++c) set.set(c);
  for (int c = 'a'; c <= 'z'; ++c) set.set(c);
  for (int c = 128; c <= 255; ++c)
    if (platform::AnsiIsAlpha(static_cast<unsigned char>(c))) set.set(c);
  return set;
}

const std::bitset<256> AlphaCharSet = BuildAlphaSet();

}  // namespace controls
