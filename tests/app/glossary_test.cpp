// The glossary file: coded bytes, ascending terms, every entry kept; and its writer.
#include "app/glossary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Adds kGlossaryCodeOffset to each byte, taken as unsigned and wrapped back into a char, and ends
// the line with CRLF, which gives a line in the coded form DecodeGlossary reads.
std::string Code(const std::string& line) {
  std::string out;
  for (char c : line) out += char(static_cast<unsigned char>(c) + app::kGlossaryCodeOffset);
  return out + "\r\n";
}

// A tab splits term from definition. An entry is kept only when its term is not blank and sorts
// after the last kept term. Here "Al dente" (below "Bake"), the second "Bake" and the blank term
// are dropped, which leaves Bake and Braise with their own definitions.
TEST(Glossary, KeepsAscendingTermsWithTheirDefinitions) {
  std::string file = Code("Bake\tTo cook in an oven.") + Code("Al dente\tout of order") +
                     Code("Bake\trepeated") + Code("   \tblank term") + Code("Braise\tSlowly.");
  app::Glossary g;
  app::DecodeGlossary(file, g);
  ASSERT_EQ(g.Terms, (std::vector<std::string>{"Bake", "Braise"}));
  EXPECT_EQ(g.Definitions[0], "To cook in an oven.");
  EXPECT_EQ(g.Definitions[1], "Slowly.");
}

// The zero-padded "T%05d" terms sort in the order they are written, so all 3000 ascend and all are
// kept.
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
  // A missing file gives a glossary marked unavailable with no terms, not an exception.
  const app::Glossary missing = app::ReadGlossary("/nonexistent/gloss.txt");
  EXPECT_FALSE(missing.Available);
  EXPECT_TRUE(missing.Terms.empty());
}

// What the writer stores reads back entry for entry; what the reader would drop, cut or
// split is refused and nothing is written for it.
TEST(Glossary, WrittenEntriesReadBackAndTheOthersAreRefused) {
  const std::vector<app::GlossaryEntry> entries = {
      {"Al dente", "Cooked until just firm to the bite."}, {"Bain-marie", "A pan of hot water."},
      {"Cr\xE8me", "Accents other than the three coded as line ends are kept."}, {"Zest", ""}};
  app::Glossary g;
  // Encoding and then decoding must give back every entry unchanged, including an empty definition
  // and a byte above 127 that the offset does not turn into a line end.
  app::DecodeGlossary(app::EncodeGlossary(entries), g);
  ASSERT_EQ(g.Terms.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(g.Terms[i], entries[i].Term);
    EXPECT_EQ(g.Definitions[i], entries[i].Definition);
  }
  // Each list holds something the reader would lose: a blank term, a repeated or descending term,
  // a tab, a byte that the offset turns into a line end, a NUL, or a term longer than
  // kGlossaryTermMax.
  const std::vector<std::vector<app::GlossaryEntry>> refused = {
      {{"  ", "a blank term"}},
      {{"Bake", "first"}, {"Bake", "the same term again"}},
      {{"Braise", "first"}, {"Bake", "out of order"}},
      {{"Tab\tin term", "x"}},
      {{"Stew", "a tab\tinside"}},
      {{"Voil\xE0", "coded as a line feed"}},
      {{"Pur\xE3o", "coded as a carriage return"}},
      {{"Fry", std::string("a NUL \0 inside", 15)}},
      {{std::string(app::kGlossaryTermMax + 1, 'A'), "a term the reader would cut"}}};
  // The last entry's term labels the list, since it is the entry that causes the refusal.
  for (const auto& list : refused)
    EXPECT_THROW(app::EncodeGlossary(list), app::EGlossaryNotStorable) << list.back().Term;
}

}  // namespace
