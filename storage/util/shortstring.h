// Shortstrings: length-prefixed text of at most 255 CP1252 bytes, and the helpers the
// application uses on them everywhere (caret fields, padding, trimming, centring,
// integer text, a wait).
//
// `ShortString<N>` is the fixed-capacity text field of a stored record. Its memory and
// its byte image are the same N + 1 bytes:
//   offset 0      length byte L (0..N)
//   offset 1..L   the text (CP1252)
//   offset L+1..N unused; assignment zero-fills them, an image read keeps them as stored
// Assigning a longer text keeps its first N bytes. Reading an image whose length byte
// exceeds N keeps N bytes, so a damaged record never reads past its field.
//
// The helpers take and give std::string; a result never exceeds kShortStringMax bytes.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace storage {

inline constexpr std::size_t kShortStringMax = 255;

template <std::size_t N>
class ShortString {
  static_assert(N >= 1 && N <= kShortStringMax, "a shortstring holds 1..255 bytes");

 public:
  static constexpr std::size_t kCapacity = N;
  static constexpr std::size_t kImageSize = N + 1;

  ShortString() = default;
  ShortString(std::string_view s) { assign(s); }  // NOLINT: text converts implicitly
  ShortString(const char* s) : ShortString(std::string_view(s)) {}
  ShortString(const std::string& s) : ShortString(std::string_view(s)) {}

  ShortString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  ShortString& operator=(const char* s) { return *this = std::string_view(s); }
  ShortString& operator=(const std::string& s) { return *this = std::string_view(s); }

  // Keeps the first N bytes of `s`; the unused tail becomes zeros.
  void assign(std::string_view s) {
    const std::size_t n = std::min(s.size(), N);
    if (n > 0) std::memmove(text_, s.data(), n);
    std::memset(text_ + n, 0, N - n);
    length_ = static_cast<unsigned char>(n);
  }
  void clear() { assign(std::string_view()); }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* data() const { return text_; }
  char operator[](std::size_t i) const { return text_[i]; }

  std::string_view view() const { return std::string_view(text_, length_); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  // Byte-wise (unsigned) comparison of the texts, as a shortstring compare does.
  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const ShortString& a, std::string_view b) {
    return CompareBytes(a.view(), b);
  }

  // The stored form: length byte, then the N bytes of the field.
  std::array<unsigned char, kImageSize> Image() const {
    std::array<unsigned char, kImageSize> image{};
    image[0] = length_;
    std::memcpy(image.data() + 1, text_, N);
    return image;
  }
  void WriteImage(std::span<unsigned char, kImageSize> out) const {
    const auto image = Image();
    std::memcpy(out.data(), image.data(), kImageSize);
  }
  static ShortString FromImage(std::span<const unsigned char, kImageSize> in) {
    ShortString s;
    s.length_ = static_cast<unsigned char>(std::min<std::size_t>(in[0], N));
    std::memcpy(s.text_, in.data() + 1, N);
    return s;
  }

 private:
  static std::strong_ordering CompareBytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);  // char_traits<char>::compare orders bytes as unsigned
    return c < 0 ? std::strong_ordering::less
                 : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }

  unsigned char length_ = 0;
  char text_[N] = {};
};

static_assert(sizeof(ShortString<70>) == 71, "a shortstring is its own byte image");

template <std::size_t N, std::size_t M>
bool operator==(const ShortString<N>& a, const ShortString<M>& b) {
  return a.view() == b.view();
}
template <std::size_t N, std::size_t M>
std::strong_ordering operator<=>(const ShortString<N>& a, const ShortString<M>& b) {
  return a <=> b.view();
}

// Splits `source` at its first '^': `field` gets what stands before it and `source` what
// follows (cut to `capacity`). Without a '^', `field` gets all of `source`, which empties.
void CutCaretField(std::string& source, std::size_t capacity, std::string& field);
template <std::size_t C, std::size_t F>
void CutCaretField(ShortString<C>& source, ShortString<F>& field) {
  std::string s = source.str(), f;
  CutCaretField(s, C, f);
  source = s;
  field = f;
}

// Trailing, then leading characters with codes 0..32.
std::string TrimBlanks(std::string_view s);
// Leading blanks (code 32 only).
std::string TrimLeadBlanks(std::string_view s);
// Cut to `width`, or blanks appended (PadRightTo) / prepended (PadLeftTo) up to it.
std::string PadRightTo(std::string_view s, int width);
std::string PadLeftTo(std::string_view s, int width);
// `fill` appended up to `width`; a text of at least `width` stays as it is.
std::string PadCh(std::string_view s, char fill, int width);
// `s` centred in `width` copies of `fill` when shorter than `width`, else unchanged.
std::string CenterCh(std::string_view s, int width, char fill);
std::string CenterStr(std::string_view s, int width);

// Leading blanks, an optional sign, then decimal digits, or hexadecimal ones after '$'.
// Stops at the first character that is no digit or when the next digit would overflow
// 32 bits; the value read so far is returned with its sign. Never fails.
std::int32_t StrToInteger(std::string_view s);
std::string IntegerToStr(std::int32_t value);

// Sleeps for `seconds` of the program clock's monotonic ticks; 0 or less returns at once.
void DelaySeconds(std::int32_t seconds);

}  // namespace storage
