// Parser of text form layouts (see form_layout.h for the format).
#include "platform/ui/form_layout.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace platform {

namespace {

// One limit covers objects and values together. Each child object and each property value adds one
// level, which keeps the recursion bounded however the text nests.
constexpr int kMaxDepth = 64;

// Parser reads one layout text by recursive descent. pos_ is the cursor and line_ the current
// line. Only SkipSpace advances line_, so every error reports the line where the cursor stands.
class Parser {
 public:
  // The parser keeps a view of the text, not a copy, so the text must outlive the parser.
  explicit Parser(std::string_view text) : s_(text) {}

  TLayoutObject ParseRoot() {
    SkipSpace();
    TLayoutObject root = ParseObject(0);
    SkipSpace();
    // Only blanks and comments may follow the root's 'end', so a second root object is refused.
    if (pos_ < s_.size()) Fail("text after the last 'end'");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EFormLayoutError("line " + std::to_string(line_) + ": " + what);
  }

  void SkipSpace() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\x1A') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // The casts to unsigned char keep bytes above 127 out of negative values, which the <cctype>
  // functions do not accept.
  static bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  std::string Ident() {
    SkipSpace();
    if (pos_ >= s_.size() || !IsIdentStart(s_[pos_])) Fail("name expected");
    size_t start = pos_;
    while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  // Property name: identifiers joined by dots.
  std::string DottedName() {
    std::string name = Ident();
    // A dot must follow the previous name directly. "Font. Style" is read, since Ident skips
    // blanks first, but "Font .Style" stops before the dot.
    while (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      name += '.';
      name += Ident();
    }
    return name;
  }

  void Expect(char c) {
    SkipSpace();
    if (pos_ >= s_.size() || s_[pos_] != c) Fail(std::string("'") + c + "' expected");
    ++pos_;
  }

  // Only a whole word matches, so "objects" or "ending" is not taken for a keyword. Nothing is
  // consumed but blanks, and callers advance pos_ by the word's length themselves: 6, 3 or 4.
  bool PeekWord(std::string_view w) {
    SkipSpace();
    if (s_.substr(pos_, w.size()) != w) return false;
    size_t after = pos_ + w.size();
    return after >= s_.size() || !IsIdentChar(s_[after]);
  }

  TLayoutObject ParseObject(int depth) {
    if (depth >= kMaxDepth) Fail("objects nested too deeply");
    if (!PeekWord("object")) Fail("'object' expected");
    TLayoutObject obj;
    // The line is read after PeekWord's SkipSpace, so it is the line of the 'object' keyword.
    obj.line = line_;
    pos_ += 6;
    obj.name = Ident();
    Expect(':');
    obj.className = Ident();
    for (;;) {
      SkipSpace();
      if (pos_ >= s_.size()) Fail("'end' missing for object " + obj.name);
      // 'end' closes the object, 'object' opens a child, and anything else must be "name = value".
      // A property can therefore not be named end or object.
      if (PeekWord("end")) {
        pos_ += 3;
        return obj;
      }
      if (PeekWord("object")) {
        obj.children.push_back(ParseObject(depth + 1));
        continue;
      }
      TLayoutProperty prop;
      prop.line = line_;
      prop.name = DottedName();
      Expect('=');
      // Values count one level deeper than the object holding them, against the same kMaxDepth.
      prop.value = ParseValue(depth + 1);
      obj.properties.push_back(std::move(prop));
    }
  }

  TLayoutValue ParseValue(int depth) {
    if (depth >= kMaxDepth) Fail("values nested too deeply");
    SkipSpace();
    if (pos_ >= s_.size()) Fail("value expected");
    char c = s_[pos_];
    TLayoutValue v;
    // The first character alone picks the kind: a quote or '#' for a string, a sign or digit for a
    // number, then '{', '<', '[', '(' or a letter.
    if (c == '\'' || c == '#') {
      v.kind = TLayoutValue::Kind::String;
      v.text = StringValue();
    } else if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c))) {
      NumberValue(v);
    } else if (c == '{') {
      v.kind = TLayoutValue::Kind::Binary;
      v.text = BinaryValue();
    } else if (c == '<') {
      v.kind = TLayoutValue::Kind::Collection;
      ++pos_;
      CollectionItems(v, depth);
    } else if (c == '[') {
      v.kind = TLayoutValue::Kind::Set;
      ++pos_;
      SkipSpace();
      // "[]" is an empty set. Otherwise identifiers are separated by commas, and a trailing comma
      // fails because Ident then meets ']'.
      if (pos_ < s_.size() && s_[pos_] == ']') {
        ++pos_;
        return v;
      }
      for (;;) {
        v.set.push_back(Ident());
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        Expect(']');
        break;
      }
    } else if (c == '(') {
      v.kind = TLayoutValue::Kind::List;
      ++pos_;
      // Items have no separators. Each is a full value, so lists may hold lists.
      for (;;) {
        SkipSpace();
        if (pos_ >= s_.size()) Fail("')' missing");
        if (s_[pos_] == ')') {
          ++pos_;
          break;
        }
        v.list.push_back(ParseValue(depth + 1));
      }
    } else if (IsIdentStart(c)) {
      v.kind = TLayoutValue::Kind::Ident;
      v.text = DottedName();
    } else {
      Fail(std::string("unexpected character '") + c + "'");
    }
    return v;
  }

  bool Digit() const { return pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])); }
  void Digits() {
    while (Digit()) ++pos_;
  }

  // An integer, or a float when a fraction or an exponent follows the digits.
  void NumberValue(TLayoutValue& v) {
    size_t start = pos_;
    // For example, "-2.5E3" takes the sign, "2", ".5" and "E3" and becomes a Float of -2500, while
    // "12" stays an Integer. "1." fails because a digit must follow the point.
    if (s_[pos_] == '-' || s_[pos_] == '+') ++pos_;
    if (!Digit()) Fail("bad number");
    Digits();
    bool isFloat = false;
    if (pos_ < s_.size() && s_[pos_] == '.') {
      isFloat = true;
      ++pos_;
      if (!Digit()) Fail("bad number");
      Digits();
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      isFloat = true;
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
      if (!Digit()) Fail("bad number");
      Digits();
    }
    // A letter or '_' right after the digits, as in "12px", fails instead of being read as a
    // number and a name.
    if (pos_ < s_.size() && IsIdentChar(s_[pos_])) Fail("bad number");
    // from_chars takes no leading '+'.
    size_t from = s_[start] == '+' ? start + 1 : start;
    const char* first = s_.data() + from;
    const char* last = s_.data() + pos_;
    if (isFloat) {
      v.kind = TLayoutValue::Kind::Float;
      auto [ptr, ec] = std::from_chars(first, last, v.number);
      // The whole run must be consumed. A result that is out of range sets ec, and a non-finite
      // double is refused as well.
      if (ec != std::errc() || ptr != last || !std::isfinite(v.number)) Fail("bad number");
    } else {
      v.kind = TLayoutValue::Kind::Integer;
      auto [ptr, ec] = std::from_chars(first, last, v.integer);
      // An integer beyond int64 gives result_out_of_range and fails.
      if (ec != std::errc() || ptr != last) Fail("bad number");
    }
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  // '{' hex pairs '}': the bytes. Blanks and line breaks may stand between pairs.
  std::string BinaryValue() {
    ++pos_;  // '{'
    std::string out;
    for (;;) {
      SkipSpace();
      if (pos_ >= s_.size()) Fail("'}' missing");
      if (s_[pos_] == '}') {
        ++pos_;
        return out;
      }
      // Both digits of a pair must stand together. For example, "4D" gives 4*16+13 = 77, while a
      // lone digit before a blank fails.
      int high = HexDigit(s_[pos_]);
      int low = pos_ + 1 < s_.size() ? HexDigit(s_[pos_ + 1]) : -1;
      if (high < 0 || low < 0) Fail("bad hex digits in binary value");
      out += static_cast<char>(high * 16 + low);
      pos_ += 2;
    }
  }

  // After '<': "item" property... "end", repeated, then '>'.
  void CollectionItems(TLayoutValue& v, int depth) {
    for (;;) {
      SkipSpace();
      if (pos_ >= s_.size()) Fail("'>' missing");
      // A '>' right after '<' yields a collection with no items.
      if (s_[pos_] == '>') {
        ++pos_;
        return;
      }
      if (!PeekWord("item")) Fail("'item' expected");
      // An item's body follows the rules of an object's properties but may hold no child objects.
      pos_ += 4;
      std::vector<TLayoutProperty> item;
      for (;;) {
        SkipSpace();
        if (pos_ >= s_.size()) Fail("'end' missing for item");
        if (PeekWord("end")) {
          pos_ += 3;
          break;
        }
        TLayoutProperty prop;
        prop.line = line_;
        prop.name = DottedName();
        Expect('=');
        prop.value = ParseValue(depth + 1);
        item.push_back(std::move(prop));
      }
      v.items.push_back(std::move(item));
    }
  }

  // One string: quoted runs and #codes back to back, pieces joined by '+'.
  std::string StringValue() {
    std::string out;
    for (;;) {
      SkipSpace();
      bool any = false;
      // Quoted runs and codes must touch, as in 'a'#13'b'. A blank ends the piece, and only a '+'
      // after it continues the string.
      while (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) {
        any = true;
        if (s_[pos_] == '#') {
          ++pos_;
          size_t start = pos_;
          while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
          int code = 0;
          auto [ptr, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, code);
          // "#13" gives byte 13. A '#' without digits, or a code above 255, fails.
          if (ec != std::errc() || ptr == s_.data() + start || code > 255) Fail("bad character code");
          out += static_cast<char>(code);
        } else {
          ++pos_;
          for (;;) {
            // A quoted run cannot cross a line, so longer text is joined with '+'. A doubled quote
            // inside gives one quote.
            if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r') Fail("string not closed");
            if (s_[pos_] == '\'') {
              if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                out += '\'';
                pos_ += 2;
                continue;
              }
              ++pos_;
              break;
            }
            out += s_[pos_++];
          }
        }
      }
      if (!any) Fail("string expected");
      SkipSpace();
      // A line break may follow the '+', because the next round starts with SkipSpace.
      if (pos_ < s_.size() && s_[pos_] == '+') {
        ++pos_;
        continue;
      }
      return out;
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
  // Counting starts at 1 and only '\n' counts, so CR LF advances the line once.
  int line_ = 1;
};

}  // namespace

// Each call builds a fresh parser, so separate parses share no state.
TLayoutObject ParseFormLayout(std::string_view text) { return Parser(text).ParseRoot(); }

}  // namespace platform
