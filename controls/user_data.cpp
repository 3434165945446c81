// User mask characters and substitution characters (see user_data.h).
#include "controls/user_data.h"

namespace controls {

namespace {
// Eight consecutive codes, one for each slot of subst_.
constexpr uint8_t kFirstSubst = 241, kLastSubst = 248;
}

TOvcUserData::TOvcUserData() {
  for (TCharSet& s : sets_) {
    s.set();
    s.reset(0);
  }
  // Each slot starts as its own code, so code 241 stands for character 241 until it is changed.
  for (int i = 0; i < 8; ++i) subst_[static_cast<size_t>(i)] = static_cast<char>(kFirstSubst + i);
}

// Maps '1'..'8' to slots 0..7; any other character gives -1.
int TOvcUserData::MaskIndex(char maskChar) { return maskChar >= '1' && maskChar <= '8' ? maskChar - '1' : -1; }

const TCharSet& TOvcUserData::UserCharSet(char maskChar) const {
  // A static empty set lets callers receive a reference that stays valid for unknown characters.
  static const TCharSet kEmpty;
  int i = MaskIndex(maskChar);
  return i < 0 ? kEmpty : sets_[static_cast<size_t>(i)];
}

void TOvcUserData::SetUserCharSet(char maskChar, const TCharSet& set) {
  if (int i = MaskIndex(maskChar); i >= 0) sets_[static_cast<size_t>(i)] = set;
}

uint8_t TOvcUserData::ForceCase(char maskChar) const {
  int i = MaskIndex(maskChar);
  return i < 0 ? 0 : cases_[static_cast<size_t>(i)];
}

void TOvcUserData::SetForceCase(char maskChar, uint8_t code) {
  // Codes above 3 are ignored, and the old value stays.
  if (int i = MaskIndex(maskChar); i >= 0 && code <= 3) cases_[static_cast<size_t>(i)] = code;
}

char TOvcUserData::SubstChar(uint8_t code) const {
  return code >= kFirstSubst && code <= kLastSubst ? subst_[code - kFirstSubst] : '\0';
}

void TOvcUserData::SetSubstChar(uint8_t code, char c) {
  if (code >= kFirstSubst && code <= kLastSubst) subst_[code - kFirstSubst] = c;
}

TOvcUserData& DefaultUserData() {
  // A function-local static is built on the first call and lives until the program ends.
  static TOvcUserData data;
  return data;
}

}  // namespace controls
