// The viewer's line list and the reading of text files into it: line ends, the cut at
// 1023 characters, Ctrl-Z, the empty line after the last, failures, and finding lines
// from the nearest of head, tail and cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "widgets/vwr_stringlist.h"

namespace widgets {
namespace {

class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    char name[] = "/tmp/vwrXXXXXX";
    int fd = mkstemp(name);
    path = name;
    close(fd);
    std::ofstream(path, std::ios::binary) << content;
  }
  ~TempFile() { std::remove(path.c_str()); }
  std::string path;
};

std::vector<std::string> Read(const std::string& content) {
  TempFile f(content);
  TVwrStringList list;
  int64_t size = 0;
  EXPECT_EQ(ReadTextFileLines(f.path, list, size), 0u);
  EXPECT_EQ(size, static_cast<int64_t>(content.size()));
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i) out.emplace_back(list.Line(i));
  return out;
}

TEST(ViewerLines, LineEndsCutsAndTheLastEmptyLine) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Read(""), V{""});
  EXPECT_EQ(Read("a\r\nb\r\n"), (V{"a", "b", ""}));
  EXPECT_EQ(Read("a\nb"), (V{"a", "b", ""}));
  EXPECT_EQ(Read("a\r\n\x1A" "b\r\n"), (V{"a", ""}));
  EXPECT_EQ(Read("tab\there\n"), (V{"tab\there", ""}));
  const std::string longLine(1500, 'x');
  V lines = Read(longLine + "\r\nnext\r\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(1023, 'x'));
  EXPECT_EQ(lines[1], "next");
  // A line longer than the buffer is read across buffer ends.
  lines = Read(std::string(9000, 'y') + "\n" + std::string(8190, 'z') + "\r\nend");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], std::string(1023, 'z'));
  EXPECT_EQ(lines[2], "end");
}

TEST(ViewerLines, MissingFileGivesTheSystemCode) {
  TVwrStringList list;
  int64_t size = 7;
  EXPECT_EQ(ReadTextFileLines("/tmp/no/such/file.txt", list, size), 3u);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ViewerLines, FindsAnyLineInAnyOrder) {
  TVwrStringList list;
  for (int i = 0; i < 1000; ++i) list.Append(std::to_string(i));
  for (int i : {0, 999, 500, 501, 499, 3, 996, 250, 750, 0})
    EXPECT_EQ(list.Line(i), std::to_string(i)) << i;
  EXPECT_EQ(list.Line(1000), "");
  EXPECT_EQ(list.Line(-1), "");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Line(0), "");
}

}  // namespace
}  // namespace widgets
