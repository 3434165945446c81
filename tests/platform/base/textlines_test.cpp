// Splitting text file bytes into lines.
#include "platform/base/textlines.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct SplitCase {
  std::string_view bytes;
  std::vector<std::string> lines;
};

TEST(TextLines, SplitsOnLfAndCrLfAndStopsAtCtrlZ) {
  using namespace std::string_view_literals;
  const SplitCase cases[] = {
      {""sv, {}},
      {"one"sv, {"one"}},
      {"one\r\ntwo\r\n"sv, {"one", "two"}},
      {"one\ntwo"sv, {"one", "two"}},
      {"one\r\n\r\nthree\n"sv, {"one", "", "three"}},
      {"\n"sv, {""}},
      {"\r\n\n"sv, {"", ""}},
      {"lone\rcr\r\n"sv, {"lone\rcr"}},        // only the CR before LF goes
      {"cr at end\r"sv, {"cr at end"}},        // a final line's CR goes too
      {"two cr\r\r\n"sv, {"two cr\r"}},        // just one CR is dropped
      {"one\r\ntwo\x1A" "three\r\n"sv, {"one", "two"}},
      {"\x1A" "hidden\n"sv, {}},
      {"nul\0inside\n"sv, {std::string("nul\0inside", 10)}},
      {"\xE9t\xE9\r\n"sv, {"\xE9t\xE9"}},      // 1252 bytes pass untouched
  };
  for (const SplitCase& c : cases)
    EXPECT_EQ(SplitTextLines(c.bytes), c.lines) << "bytes: " << testing::PrintToString(std::string(c.bytes));
}

// A list file's line keeps its tabs; an entry field's line takes them as blanks too.
TEST(TextLines, OneLineFoldsBreaksAndCtrlZAndAnEntryAlsoTabs) {
  struct FoldCase {
    std::string_view text, fileLine, entryLine;
  };
  using namespace std::string_view_literals;
  const FoldCase cases[] = {
      {"Alpha one\r\nBeta two\nGamma three\rDelta"sv, "Alpha one Beta two Gamma three Delta"sv,
       "Alpha one Beta two Gamma three Delta"sv},
      {"a\tb"sv, "a\tb"sv, "a b"sv},
      {"\r\n\r\n"sv, "  "sv, "  "sv},        // each break one blank, CR LF once
      {"\n\r"sv, "  "sv, "  "sv},              // LF CR is two breaks
      {"x\x1Ay"sv, "x y"sv, "x y"sv},
      {"\xE9t\xE9\t"sv, "\xE9t\xE9\t"sv, "\xE9t\xE9 "sv},
  };
  for (const FoldCase& c : cases) {
    EXPECT_EQ(OneTextLine(c.text), c.fileLine) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(OneEntryLine(c.text), c.entryLine) << testing::PrintToString(std::string(c.text));
  }
}

}  // namespace
}  // namespace platform
