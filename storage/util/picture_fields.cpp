// Fields of date and time picture masks.
#include "storage/util/picture_fields.h"

#include <algorithm>

#include "platform/base/codepage.h"

namespace storage {

namespace {

unsigned char Upper(char c) { return platform::AnsiUpper(static_cast<unsigned char>(c)); }

// ASCII capitals only. The case of a picture letter picks the padding and whether names are in
// capitals.
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

PictureRun FindPictureRun(std::string_view picture, char letter) {
  // Both sides go through AnsiUpper, so 'M' and 'm' match, and a mixed run such as 'mM' counts as
  // one field.
  const unsigned char want = Upper(letter);
  PictureRun run;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    if (Upper(picture[i]) != want) continue;
    run.pos = i;
    while (i < picture.size() && Upper(picture[i]) == want) ++i;
    run.len = i - run.pos;
    break;
  }
  return run;
}

void FillNumberRun(std::string& out, std::string_view picture, PictureRun run, std::uint32_t value) {
  const std::string digits = std::to_string(value);
  std::size_t d = digits.size();
  // Digits are written from the right. Once they run out, each position pads by the case of its
  // own picture letter: 7 in 'dd' gives '07', in 'DD' ' 7'. 2024 in 'yy' gives '24'.
  for (std::size_t k = run.len; k-- > 0;) {
    const std::size_t i = run.pos + k;
    if (d > 0)
      out[i] = digits[--d];
    else
      out[i] = IsUpperLetter(picture[i]) ? ' ' : '0';
  }
}

void FillNameRun(std::string& out, std::string_view picture, PictureRun run, std::string_view name) {
  // Case is taken from the run's first letter only; a missing run writes nothing.
  const bool capitals = run.found() && IsUpperLetter(picture[run.pos]);
  FillTextRun(out, run, capitals ? platform::AnsiUpperCase(name) : std::string(name));
}

void FillTextRun(std::string& out, PictureRun run, std::string_view text) {
  // A text longer than the run is cut and a shorter one is blank-padded; a run of length 0 writes
  // nothing.
  for (std::size_t k = 0; k < run.len; ++k) out[run.pos + k] = k < text.size() ? text[k] : ' ';
}

void FillBlankRun(std::string& out, PictureRun run) { FillTextRun(out, run, {}); }

void RemovePackedBlanks(std::string& out, std::string_view picture, std::string_view letters) {
  std::string packed;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Letters are matched exactly, without case folding. Positions past the picture's end are
    // always kept.
    const bool packedPosition = i < picture.size() && letters.find(picture[i]) != std::string_view::npos;
    if (!(packedPosition && out[i] == ' ')) packed += out[i];
  }
  out = packed;
}

std::string_view LongMonthName(std::int32_t month) {
  static constexpr std::string_view kNames[] = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // An out-of-range number, such as month 0 from an invalid date, gives an empty name, which
  // FillTextRun shows as blanks.
  return month >= 1 && month <= 12 ? kNames[month - 1] : std::string_view();
}

std::string_view LongDayName(std::int32_t day) {
  static constexpr std::string_view kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
  return day >= 0 && day <= 6 ? kNames[day] : std::string_view();
}

}  // namespace storage
