// TStringList: sorted insertion, finding without 1252 letter case, and its text files.
#include "platform/ui/stringlist.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

TEST(StringList, SortedListKeepsOrderAndFindsWithoutCase) {
  TStringList list;
  list.SetSorted(true);
  for (const char* s : {"soup", "Bread", "\xC9pices", "appetizer", "Soup"}) list.Add(s);
  // The order ignores letter case, so Bread sits between appetizer and Soup. The two soups that
  // differ only in case end with the capitalised one first, although it was added last.
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"appetizer", "Bread", "Soup", "soup", "\xC9pices"}));
  EXPECT_EQ(list.IndexOf("BREAD"), 1);
  EXPECT_EQ(list.IndexOf("\xE9pices"), 4);  // é matches É
  EXPECT_EQ(list.IndexOf("cake"), -1);
  list.Duplicates = TStringList::TDuplicates::dupIgnore;
  // With dupIgnore, a duplicate that differs only in case is not added and Add returns -1.
  EXPECT_EQ(list.Add("BREAD"), -1);
  list.Duplicates = TStringList::TDuplicates::dupError;
  EXPECT_THROW(list.Add("bread"), std::runtime_error);
  // Inserting at a chosen index is refused on a sorted list, as is adding a duplicate under
  // dupError.
  EXPECT_THROW(list.Insert(0, "x"), std::runtime_error);
  // Index 9 is past the five items.
  EXPECT_THROW(list.Delete(9), std::out_of_range);
}

TEST(StringList, ChangeNotificationFollowsEveryEdit) {
  TStringList list;
  int changes = 0;
  list.OnChange = [&] { ++changes; };
  list.Add("a");
  list.Insert(0, "b");
  list.Exchange(0, 1);
  list.Delete(0);
  list.SetText("x\r\ny");
  list.Clear();
  // Six edits give six notifications, one each, including SetText replacing every line and Clear.
  EXPECT_EQ(changes, 6);
}

TEST(StringList, TextFilesReadAnyLineEndAndWriteCrLf) {
  char dir[] = "/tmp/brimvale-sl-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/aisle.lst";
  {
    std::ofstream out(path, std::ios::binary);
    // CR LF, lone LF and lone CR each end a line. The \x1A byte ends the text, so the words after
    // it are never read.
    out << "one\r\ntwo\nthree\rfour\x1Ahidden after end of file\r\n";
  }
  TStringList list;
  // The upper-case name still finds the lower-case file.
  ASSERT_TRUE(list.LoadFromFile(std::string(dir) + "/AISLE.LST"));  // found without case
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"one", "two", "three", "four"}));
  // An empty last line is still written with its CR LF, so the file ends with two of them.
  list.Add("");
  ASSERT_TRUE(list.SaveToFile(path));
  std::ifstream in(path, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "one\r\ntwo\r\nthree\r\nfour\r\n\r\n");
  TStringList missing;
  missing.Add("kept");
  // A load that fails returns false and keeps the items the list already had.
  EXPECT_FALSE(missing.LoadFromFile(std::string(dir) + "/none.lst"));
  EXPECT_EQ(missing.Count(), 1);
  // Saving into a folder that does not exist returns false instead of throwing.
  EXPECT_FALSE(list.SaveToFile(std::string(dir) + "/no/such/folder/x.lst"));
  std::remove(path.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace platform
