// Layout text: values of every kind, nesting, and clear errors with line numbers.
#include "platform/ui/form_layout.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Line ends mix CRLF and LF. In the Caption, '' gives one quote, + joins pieces across lines, and
// 'te'#13#10'x' joins with no +. The comment line is not a property, so the root has six: Caption,
// Left, Visible, Font.Style, Anchors and Items.Strings.
TEST(FormLayout, ParsesValuesAndNesting) {
  const char* text =
      "object Form1: TForm1\r\n"
      "  Caption = 'It''s ' + #233 +\r\n"
      "    'te'#13#10'x'\r\n"
      "  Left = -8\r\n"
      "  // a comment line\r\n"
      "  Visible = False\r\n"
      "  Font.Style = [fsBold, fsItalic]\r\n"
      "  Anchors = []\r\n"
      "  Items.Strings = (\r\n"
      "    'a'\r\n"
      "    'b')\r\n"
      "  object Panel1: TPanel\n"
      "    object Button1: TButton\n"
      "      OnClick = Button1Click\n"
      "    end\n"
      "  end\n"
      "end\n";
  TLayoutObject root = ParseFormLayout(text);
  EXPECT_EQ(root.name, "Form1");
  EXPECT_EQ(root.className, "TForm1");
  ASSERT_EQ(root.properties.size(), 6u);
  // #233 becomes the single byte 0xE9 and #13#10 becomes CR LF, so the result is "It's " + 0xE9 +
  // "te" + CR LF + "x".
  EXPECT_EQ(root.properties[0].value.text, "It's \xE9te\r\nx");
  EXPECT_EQ(root.properties[1].value.integer, -8);
  // Lines count from 1: object is 1, Caption takes 2 and 3, so Left is on 4.
  EXPECT_EQ(root.properties[1].line, 4);
  // False is kept as an identifier, not as a separate boolean kind.
  EXPECT_EQ(root.properties[2].value.kind, TLayoutValue::Kind::Ident);
  EXPECT_EQ(root.properties[3].name, "Font.Style");
  EXPECT_EQ(root.properties[3].value.set, (std::vector<std::string>{"fsBold", "fsItalic"}));
  EXPECT_TRUE(root.properties[4].value.set.empty());
  ASSERT_EQ(root.properties[5].value.list.size(), 2u);
  EXPECT_EQ(root.properties[5].value.list[1].text, "b");
  ASSERT_EQ(root.children.size(), 1u);
  ASSERT_EQ(root.children[0].children.size(), 1u);
  EXPECT_EQ(root.children[0].children[0].properties[0].value.text, "Button1Click");
}

// The hex data runs over two lines and holds a zero byte. The collection items are lists of name
// and value pairs.
TEST(FormLayout, ParsesFloatsBinaryValuesAndCollections) {
  const char* text =
      "object Form1: TForm1\n"
      "  Zoom = 1.5\n"
      "  Scale = -2.5E2\n"
      "  Tiny = 3e-1\n"
      "  Glyph.Data = {\n"
      "    424D00ff\n"
      "    7F}\n"
      "  Empty = {}\n"
      "  Panels = <\n"
      "    item\n"
      "      Width = 50\n"
      "    end\n"
      "    item\n"
      "      Text = 'Caps'\n"
      "      Bevel = pbLowered\n"
      "    end>\n"
      "  Columns = <>\n"
      "end\n";
  TLayoutObject root = ParseFormLayout(text);
  ASSERT_EQ(root.properties.size(), 7u);
  EXPECT_EQ(root.properties[0].value.kind, TLayoutValue::Kind::Float);
  EXPECT_DOUBLE_EQ(root.properties[0].value.number, 1.5);
  // -2.5E2 is -2.5 times 100, which is -250. 3e-1 reads as 0.3.
  EXPECT_DOUBLE_EQ(root.properties[1].value.number, -250.0);
  EXPECT_DOUBLE_EQ(root.properties[2].value.number, 0.3);
  EXPECT_EQ(root.properties[3].value.kind, TLayoutValue::Kind::Binary);
  // The hex pairs 42 4D 00 ff 7F give five bytes. The length is passed explicitly because of the
  // 00 byte.
  EXPECT_EQ(root.properties[3].value.text, std::string("\x42\x4D\x00\xFF\x7F", 5));
  EXPECT_TRUE(root.properties[4].value.text.empty());
  const TLayoutValue& panels = root.properties[5].value;
  ASSERT_EQ(panels.kind, TLayoutValue::Kind::Collection);
  ASSERT_EQ(panels.items.size(), 2u);
  EXPECT_EQ(panels.items[0][0].name, "Width");
  EXPECT_EQ(panels.items[0][0].value.integer, 50);
  EXPECT_EQ(panels.items[1][1].value.text, "pbLowered");
  EXPECT_EQ(panels.items[1][1].line, 15);
  EXPECT_TRUE(root.properties[6].value.items.empty());
}

TEST(FormLayout, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"object F: TF\n  Caption = 'open\nend\n", "line 2: string not closed"},
      {"object F: TF\n  Left = ?\nend\n", "line 2: unexpected character '?'"},
      {"object F: TF\n  Left = 1\n", "line 3: 'end' missing for object F"},
      {"object F TF\nend\n", "line 1: ':' expected"},
      {"object F: TF\nend\nend\n", "line 3: text after the last 'end'"},
      {"object F: TF\n  C = #999\nend\n", "line 2: bad character code"},
      {"object F: TF\n  L = 99999999999999999999\nend\n", "line 2: bad number"},
      {"object F: TF\n  S = [a b]\nend\n", "line 2: ']' expected"},
      {"", "line 1: 'object' expected"},
      {"object F: TF\n  Z = 1.\nend\n", "line 2: bad number"},  // digits must follow the point
      {"object F: TF\n  Z = 1.5e\nend\n", "line 2: bad number"},
      {"object F: TF\n  Z = 1e999\nend\n", "line 2: bad number"},
      {"object F: TF\n  Z = 12abc\nend\n", "line 2: bad number"},
      {"object F: TF\n  G = {4\n2}\nend\n", "line 2: bad hex digits"},
      {"object F: TF\n  G = {4G}\nend\n", "line 2: bad hex digits"},
      {"object F: TF\n  G = {42\n", "line 3: '}' missing"},
      {"object F: TF\n  P = <\n    Width = 5\n  end>\nend\n", "line 3: 'item' expected"},
      {"object F: TF\n  P = <\n    item\n      Width = 5\n", "line 5: 'end' missing for item"},
      {"object F: TF\n  P = <\n    item\n    end\n", "line 5: '>' missing"},
  };
  for (const auto& c : cases) {
    try {
      ParseFormLayout(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EFormLayoutError& e) {
      // rfind with a start of 0 matches only at the front, so each message is checked as a prefix
      // and more detail may follow it.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

// 200 nested objects and 500 nested parentheses must be refused with EFormLayoutError rather than
// overflowing the stack. Any depth limit therefore lies below these counts.
TEST(FormLayout, DeepNestingIsRefusedNotOverflowed) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "object A: T\n";
  for (int i = 0; i < 200; ++i) text += "end\n";
  EXPECT_THROW(ParseFormLayout(text), EFormLayoutError);
  std::string lists = "object A: T\n P = " + std::string(500, '(') + std::string(500, ')') + "\nend\n";
  EXPECT_THROW(ParseFormLayout(lists), EFormLayoutError);
}

}  // namespace
}  // namespace platform
