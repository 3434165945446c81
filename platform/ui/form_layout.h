// Text form layouts: one per form, loaded by name when the form is created.
//
// Layout text (Windows-1252, CR LF or LF):
//   object Form1: TForm1            root object: the form, named, with its class
//     Caption = 'Edit Record'       string: '...' with '' for a quote, #13 for a byte code,
//                                   pieces joined by '+', also across lines
//     Left = 8                      integer (optionally negative)
//     Visible = False               identifier: True/False, enum names, colours, handler names
//     Font.Style = [fsBold]         set of identifiers; dotted names reach sub-properties
//     Items.Strings = (             list of values, one after another, closed by ')'
//       'Cake(s)'
//       'Dozen')
//     Zoom = 1.5                    floating-point number: digits with a '.' and/or an
//                                   exponent ("-2.5E3"); a number without either is integer
//     Glyph.Data = {                binary: pairs of hex digits, blanks and line breaks
//       424D3E000000}               between pairs allowed (picture files: BMP, ICO, PNG)
//     Panels = <                    collection: items, each a run of properties closed by
//       item                        'end'; '<>' is an empty collection
//         Width = 50
//       end>
//     object Button1: TButton       child component, nested to any depth (at most 64)
//       OnClick = Button1Click      events name a handler of the form's handler table
//     end
//   end
// Blank lines and lines whose first non-blank characters are "//" are ignored.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class EFormLayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TLayoutProperty;

struct TLayoutValue {
  enum class Kind { Integer, String, Ident, Set, List, Float, Binary, Collection };
  Kind kind = Kind::Integer;
  std::int64_t integer = 0;
  double number = 0;               // Float
  std::string text;                // String and Ident; the bytes of a Binary value
  std::vector<std::string> set;    // Set
  std::vector<TLayoutValue> list;  // List
  // Collection: one property run per item.
  std::vector<std::vector<TLayoutProperty>> items;
};

struct TLayoutProperty {
  std::string name;
  TLayoutValue value;
  int line = 0;
};

struct TLayoutObject {
  std::string name;
  std::string className;
  std::vector<TLayoutProperty> properties;
  std::vector<TLayoutObject> children;
  int line = 0;
};

// Parses one layout; throws EFormLayoutError("line N: ...") on any fault.
TLayoutObject ParseFormLayout(std::string_view text);

}  // namespace platform
