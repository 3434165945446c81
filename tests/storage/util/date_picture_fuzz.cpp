// Fuzzes what the user's settings and stored records feed the utilities: date formats
// from [intl], pictures, day numbers, integer texts and shortstring images.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "storage/util/date_picture.h"
#include "storage/util/shortstring.h"
#include "tests/storage/util/map_intl_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::int32_t date;
  std::memcpy(&date, data, 4);
  const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  // Fields separated by '\n': long format, short format, separator, picture.
  std::string parts[4];
  std::size_t at = 0;
  for (std::string& part : parts) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (at <= text.size()) part = text.substr(at, end - at);
    at = end + 1;
  }
  const testing_util::MapIntlProfile profile(
      {{"sLongDate", parts[0]}, {"sShortDate", parts[1]}, {"sDate", parts[2]}});
  const storage::StDateSettings settings = storage::ReadStDateSettings(profile, date);
  if (settings.longDatePicture.size() > storage::kStLongDateMax) __builtin_trap();
  if (settings.shortDatePicture.size() > storage::kStShortDateMax) __builtin_trap();
  for (bool pack : {false, true}) {
    storage::DateToPictureStr(parts[3], date, pack, settings);
    storage::DateToPictureStr(settings.longDatePicture, date, pack, settings);
  }
  storage::StrToInteger(text);
  std::array<unsigned char, 11> image{};
  std::memcpy(image.data(), data, std::min<std::size_t>(size, image.size()));
  const auto s = storage::ShortString<10>::FromImage(image);
  if (s.size() > 10) __builtin_trap();
  return 0;
}
