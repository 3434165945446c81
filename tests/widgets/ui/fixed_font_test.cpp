// The fixed font holder: the face a new holder takes.
#include <gtest/gtest.h>

#include "platform/ui/fonts.h"
#include "widgets/ui/fixed_font.h"

namespace widgets::test {
namespace {

// The first family the screen reports as fixed pitch, in the font system's own order.
std::string FirstFixedFamilyListed() {
  for (const platform::TFontFamily& f : platform::ScreenFontFamilies())
    if (f.FixedPitch) return f.Name;
  return {};
}

TEST(FixedFont, ANewHolderTakesTheFirstFixedFamilyListed) {
  const std::string first = FirstFixedFamilyListed();
  if (first.empty()) GTEST_SKIP() << "the screen lists no fixed-pitch family";
  ASSERT_FALSE(FixedFontList().empty());
  EXPECT_EQ(FixedFontList().front(), first);
  TOvcFixedFont holder;
  EXPECT_EQ(holder.Name(), first);
}

}  // namespace
}  // namespace widgets::test
