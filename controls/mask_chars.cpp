// Picture-mask characters (see mask_chars.h).
#include "controls/mask_chars.h"

#include <string_view>

#include "controls/component_strings.h"
#include "controls/str_util.h"

namespace controls {

namespace {

// Mask characters at which the user types; every other mask character is a literal.
constexpr std::string_view kEditable = "!#123456789ABDEHKLMNOSXYabdhilmnstxy";
// Values of user.ForceCase for the user mask characters '1' to '8'.
enum : uint8_t { kUserNone = 0, kUserUpper = 1, kUserLower = 2, kUserAsX = 3 };

bool IsDigitOrBlank(char c) { return c == ' ' || (c >= '0' && c <= '9'); }
bool IsSignedDecimal(char c) { return IsDigitOrBlank(c) || c == '-' || c == '.'; }

}  // namespace

bool IsEditableMaskChar(char maskChar) { return maskChar != 0 && kEditable.find(maskChar) != std::string_view::npos; }

void ForceCase(char maskChar, char prevChar, char& ch, const TOvcUserData& user) {
  switch (maskChar) {
    case 'L': case 'l': ch = LowerChar(ch); break;
    case '!': case 'A': case 'B': case 'E': case 'K': case 'N': case 'Y': ch = UpperChar(ch); break;
    case 'x':
      // Capitalizes only after a blank or hyphen, so each word of "mary-ann" can start in upper
      // case.
      if (prevChar == ' ' || prevChar == '-') ch = UpperChar(ch);
      break;
    default:
      if (maskChar >= '1' && maskChar <= '8') {
        switch (user.ForceCase(maskChar)) {
          case kUserUpper: ch = UpperChar(ch); break;
          case kUserLower: ch = LowerChar(ch); break;
          case kUserAsX:
            if (prevChar == ' ' || prevChar == '-') ch = UpperChar(ch);
            break;
          default: break;
        }
      }
  }
}

bool IsValidMaskChar(char maskChar, char& ch, bool forceCaseFirst, char prevChar, const TOvcIntlSup& intl,
                     const TOvcUserData& user) {
  // A zero character is rejected before any case forcing.
  if (ch == 0) return false;
  // Forcing comes before the test, so 'a' typed at a 'K' position becomes 'A' and passes. Without
  // forcing, a lower-case 't' fails a 'B' position whose TrueChar is 'T'.
  if (forceCaseFirst) ForceCase(maskChar, prevChar, ch, user);
  const uint8_t u = static_cast<uint8_t>(ch);
  switch (maskChar) {
    case 'a': case 'A': case 'l': case 'n': case 'N': return AlphaCharSet.test(u);
    case '9': case 'D': case 'd': case 'M': case 'm': case 'y': case 'H': case 'h': case 'S': case 's':
      return IsDigitOrBlank(ch);
    case 'i': return ch == '-' || IsDigitOrBlank(ch);
    case '#': return IsSignedDecimal(ch);
    case 'E': return ch == '+' || ch == 'E' || IsSignedDecimal(ch);
    case 'K': return (ch >= 'A' && ch <= 'F') || IsDigitOrBlank(ch);
    case 'O': return ch == ' ' || (ch >= '0' && ch <= '7');
    case 'b': return ch == ' ' || ch == '0' || ch == '1';
    case 'B': return ch == intl.TrueChar || ch == intl.FalseChar;
    case 'Y': return ch == intl.YesChar || ch == intl.NoChar;
    default:
      if (maskChar >= '1' && maskChar <= '8') return user.UserCharSet(maskChar).test(u);
      // Any other mask character, 'X' and 'x' included, accepts every character.
      return true;
  }
}

}  // namespace controls
