// The user mask characters '1'..'8' (the characters each accepts and the case it forces)
// and the substitution characters of the literal-substitution codes 241..248, with the
// program-wide default set.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace controls {

using TCharSet = std::bitset<256>;

class TOvcUserData {
 public:
  // Every set holds every character but 0; no case change; each substitution code
  // stands for itself.
  TOvcUserData();

  // The set of mask character '1'..'8' (an empty set for other characters).
  const TCharSet& UserCharSet(char maskChar) const;
  void SetUserCharSet(char maskChar, const TCharSet& set);
  // 0 no change, 1 upper, 2 lower, 3 as mask 'x'; 0 for other characters.
  uint8_t ForceCase(char maskChar) const;
  void SetForceCase(char maskChar, uint8_t code);
  // The character of code 241..248; 0 for other codes.
  char SubstChar(uint8_t code) const;
  void SetSubstChar(uint8_t code, char c);

 private:
  static int MaskIndex(char maskChar);
  std::array<TCharSet, 8> sets_;
  std::array<uint8_t, 8> cases_{};
  std::array<char, 8> subst_{};
};

// The default user data, from start-up to the end of the program.
TOvcUserData& DefaultUserData();

}  // namespace controls
