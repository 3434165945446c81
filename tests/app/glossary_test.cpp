// The glossary file: coded bytes, ascending terms, every entry kept.
#include "app/glossary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Code(const std::string& line) {
  std::string out;
  for (char c : line) out += char(static_cast<unsigned char>(c) + app::kGlossaryCodeOffset);
  return out + "\r\n";
}

TEST(Glossary, KeepsAscendingTermsWithTheirDefinitions) {
  std::string file = Code("Bake\tTo cook in an oven.") + Code("Al dente\tout of order") +
                     Code("Bake\trepeated") + Code("   \tblank term") + Code("Braise\tSlowly.");
  app::Glossary g;
  app::DecodeGlossary(file, g);
  ASSERT_EQ(g.Terms, (std::vector<std::string>{"Bake", "Braise"}));
  EXPECT_EQ(g.Definitions[0], "To cook in an oven.");
  EXPECT_EQ(g.Definitions[1], "Slowly.");
}

TEST(Glossary, MoreThanTwoThousandEntriesAndMissingFile) {
  std::string file;
  for (int i = 0; i < 3000; ++i) {
    char term[16];
    std::snprintf(term, sizeof term, "T%05d", i);
    file += Code(std::string(term) + "\tdef " + std::to_string(i));
  }
  app::Glossary g;
  app::DecodeGlossary(file, g);
  ASSERT_EQ(g.Terms.size(), 3000u);
  EXPECT_EQ(g.Definitions[2999], "def 2999");
  const app::Glossary missing = app::ReadGlossary("/nonexistent/gloss.txt");
  EXPECT_FALSE(missing.Available);
  EXPECT_TRUE(missing.Terms.empty());
}

}  // namespace
