// The tips file "VELLDICT.TIP" in the data folder and the tip counter "TIPNUM.TXT".
//
// Tips file: one tip per line, lines ending in CR LF. Each byte of a tip is stored as
// its value plus 42, modulo 256, so every byte reads back as written. The three bytes
// whose stored value would end a line or the text (0xE0 -> LF, 0xE3 -> CR, 0xF0 ->
// Ctrl-Z) cannot be stored; the writer refuses a tip that holds one.
// Counter file: the number of the next tip as one decimal line.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr const char* kTipsFile = "VELLDICT.TIP";
inline constexpr const char* kTipNumberFile = "TIPNUM.TXT";
inline constexpr uint8_t kTipShift = 42;

class ETipNotStorable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string DecodeTipLine(std::string_view stored);
// Nothing when the tip holds a byte that cannot be stored.
std::optional<std::string> EncodeTipLine(std::string_view tip);
// The whole tips file for these tips; raises ETipNotStorable naming the first tip that
// cannot be stored.
std::string EncodeTipsFile(const std::vector<std::string>& tips);

// Reads tip n of the tips file (n below 1 counts as 1; past the end the tips start again
// from 1) and sets TipNumber to the tip after it. When the file cannot be read: tips are
// switched off, TipNumber becomes 0 and the result is "".
std::string ReadTip(int32_t n);

// TIPNUM.TXT: the tip number read at start-up (1 when the file cannot be read or holds
// no number) and written at the end.
int32_t LoadTipNumber();
bool SaveTipNumber(int32_t n);

}  // namespace app
