// The picture-mask alphabet: which mask characters are editable positions, what each one
// accepts and which case it forces on a typed character.
//
//   X any   ! any, upper   L any, lower   x any, upper after a space or '-'
//   a letters   A letters, upper   l letters, lower   n N letters (N upper)
//   9 digit or blank   i also '-'   # also '-' and '.'   E also '+' and 'E', upper
//   K hex digit, upper   O octal digit or blank   b '0', '1' or blank
//   B the true/false characters   Y the yes/no characters (both upper)
//   1..8 the user sets (user_data.h)   D d M m y H h S s digits (dates and times)
//   t any (the AM/PM text)
// Every other character is a literal. '.', ',', '$', 'c', 'C', 'p', 'g' and the
// substitution codes 241..248 are literals with a role in number masks.
#pragma once

#include "controls/intl_sup.h"
#include "controls/user_data.h"

namespace controls {

bool IsEditableMaskChar(char maskChar);

// The case rule of `maskChar` applied to `ch`; `prevChar` is the character before it.
void ForceCase(char maskChar, char prevChar, char& ch, const TOvcUserData& user = DefaultUserData());

// Whether `ch` may stand at a position of `maskChar` (after the case rule when
// `forceCaseFirst`, which then changes `ch`). Code 0 is never accepted.
bool IsValidMaskChar(char maskChar, char& ch, bool forceCaseFirst, char prevChar,
                     const TOvcIntlSup& intl = DefaultIntlSup(),
                     const TOvcUserData& user = DefaultUserData());

}  // namespace controls
