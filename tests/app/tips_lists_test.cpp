// Tips: the +42 coding for every byte, stepping with wrap-around, a missing file; the
// tip counter; and the supporting lists, written back always, also when empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/support_lists.h"
#include "app/tips.h"
#include "tests/app/app_folders.h"

namespace app {
namespace {

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(TipCodingTest, EveryStorableByteReadsBackAsWritten) {
  int refused = 0;
  for (int b = 0; b < 256; ++b) {
    const std::string tip(1, char(b));
    const std::optional<std::string> stored = EncodeTipLine(tip);
    if (!stored) {
      ++refused;
      EXPECT_TRUE(b == 0xE0 || b == 0xE3 || b == 0xF0) << b;
      continue;
    }
    EXPECT_EQ(uint8_t((*stored)[0]), uint8_t(b + 42)) << b;  // wraps past 255
    EXPECT_EQ(DecodeTipLine(*stored), tip) << b;
  }
  EXPECT_EQ(refused, 3);
  EXPECT_THROW(EncodeTipsFile({"Fine", "Voil\xE0"}), ETipNotStorable);
}

class TipsTest : public ::testing::Test {
 protected:
  void WriteTips(const std::vector<std::string>& tips) {
    WriteText(folders.Data("VELLDICT.TIP"), EncodeTipsFile(tips));
  }
  testing::AppFolders folders;
};

TEST_F(TipsTest, TipsStepAndWrapAround) {
  WriteTips({"First \xE9t\xE9", "Second", "Third"});
  struct Step {
    int32_t ask;
    const char* tip;
    int32_t next;
  };
  const Step steps[] = {{3, "Third", 4}, {4, "First \xE9t\xE9", 2}, {0, "First \xE9t\xE9", 2},
                        {-5, "First \xE9t\xE9", 2}, {2, "Second", 3}};
  for (const Step& s : steps) {
    EXPECT_EQ(ReadTip(s.ask), s.tip) << s.ask;
    EXPECT_EQ(TipNumber, s.next) << s.ask;
  }
  EXPECT_TRUE(Options.TipsOn);
}

TEST_F(TipsTest, MissingTipsFileSwitchesTipsOff) {
  EXPECT_EQ(ReadTip(1), "");
  EXPECT_EQ(TipNumber, 0);
  EXPECT_FALSE(Options.TipsOn);
}

TEST_F(TipsTest, TipNumberFile) {
  EXPECT_EQ(LoadTipNumber(), 1);
  ASSERT_TRUE(SaveTipNumber(12));
  EXPECT_EQ(ReadWholeFile(folders.Data("TIPNUM.TXT")), "12\r\n");
  EXPECT_EQ(LoadTipNumber(), 12);
  WriteText(folders.Data("TIPNUM.TXT"), "twelve\r\n");
  EXPECT_EQ(LoadTipNumber(), 1);
}

class SupportListTest : public ::testing::Test {
 protected:
  testing::AppFolders folders;
};

// A row whose item name was cleared keeps its link, aisle and price through a start; the
// scan stops at it, so an empty line below it stays too.
TEST(DropBlankAisleLine, KeepsARowThatHoldsMoreThanSeparators) {
  std::vector<std::string> lines{"Item^Link^Shop^Price", " ^01077^12^2.49", "^^^", "Milk^^3"};
  const std::vector<std::string> before = lines;
  DropBlankAisleLine(lines);
  EXPECT_EQ(lines, before);
}

TEST_F(SupportListTest, ListsAreWrittenBackAlsoWhenEmptyOrMissing) {
  WriteText(folders.Data("aisle.lst"), "Dairy^1^x\r\n ^^ ^\r\n^3\r\nBakery^4\n");
  WriteText(folders.Data("prep.lst"), "chopped\r\ndiced\r\n");
  LoadSupportLists();
  // The first line with an empty first field goes when it holds nothing; the scan stops there.
  EXPECT_EQ(AisleList.Lines, (std::vector<std::string>{"Dairy^1^x", "^3", "Bakery^4"}));
  EXPECT_TRUE(PrepList.Loaded);
  EXPECT_FALSE(CouponList.Loaded);
  PrepList.Lines.push_back("minced");
  ASSERT_TRUE(SaveSupportLists());
  EXPECT_EQ(ReadWholeFile(folders.Data("aisle.lst")), "Dairy^1^x\r\n^3\r\nBakery^4\r\n");
  EXPECT_EQ(ReadWholeFile(folders.Data("prep.lst")), "chopped\r\ndiced\r\nminced\r\n");
  // A list without a file is written fresh, empty.
  ASSERT_TRUE(std::filesystem::exists(folders.Data("coupon.lst")));
  EXPECT_EQ(ReadWholeFile(folders.Data("coupon.lst")), "");
  CouponList.Lines = {"Flour^0.50"};
  CouponList.Changed = true;
  ASSERT_TRUE(SaveSupportLists());
  EXPECT_EQ(ReadWholeFile(folders.Data("coupon.lst")), "Flour^0.50\r\n");
  // A list emptied is written empty and reads back empty.
  AisleList.Lines.clear();
  AisleList.Changed = true;
  ASSERT_TRUE(SaveSupportLists());
  EXPECT_EQ(ReadWholeFile(folders.Data("aisle.lst")), "");
  LoadSupportLists();
  EXPECT_TRUE(AisleList.Loaded);
  EXPECT_TRUE(AisleList.Lines.empty());
  EXPECT_EQ(CouponList.Lines, (std::vector<std::string>{"Flour^0.50"}));
  // Nothing but the lists is left in the folder (no temporary files).
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folders.data.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 3);
}

// An entry holding line breaks or a Ctrl-Z (text pasted into a name) is written as one line:
// the entries after it keep their lines and are all read back.
TEST_F(SupportListTest, AnEntryWithALineBreakStaysOneLine) {
  AisleList.Lines = {"RICOTTA\r\nCHEESE^19335", "EGGS^1\x1A", "MILK\n\n^2", "FLOUR\r^3"};
  AisleList.Changed = true;
  ASSERT_TRUE(SaveSupportList(AisleList));
  EXPECT_EQ(ReadWholeFile(folders.Data("aisle.lst")), "RICOTTA CHEESE^19335\r\nEGGS^1 \r\nMILK  ^2\r\nFLOUR ^3\r\n");
  LoadSupportList(AisleList);
  EXPECT_EQ(AisleList.Lines, (std::vector<std::string>{"RICOTTA CHEESE^19335", "EGGS^1 ", "MILK  ^2", "FLOUR ^3"}));
}

}  // namespace
}  // namespace app
