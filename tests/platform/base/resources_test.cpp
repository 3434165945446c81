/*
 * Checks resource lookup in the program's compiled tables and the rescomp tool, which is run as a
 * separate process. Lookup matches names without regard to case but must match the type. The
 * compiler test feeds it a bitmap and string tables and checks the generated C++ arrays. It also
 * checks that bad input gives a nonzero exit status and an error on stderr.
 */
#include "platform/base/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "scratch_folder.h"

namespace platform {
namespace {

TEST(Resources, ProgramTablesAreFoundByNameWithoutCaseAndByType) {
  const auto blob = FindProgramResource("Srmgr_Strings", kResourceRcData);
  ASSERT_GE(blob.size(), 8u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.data()), 4), "STR0");
  // The same name under a different type is not found.
  EXPECT_TRUE(FindProgramResource("SRMGR_STRINGS", kResourceBitmap).empty());
  EXPECT_TRUE(FindProgramResource("NO_SUCH_TABLE", kResourceRcData).empty());
}

// The resource compiler: binary files pass through whole; a faulty string table stops
// the build with the file and line named.
TEST(Resources, CompilerOutputAndRefusals) {
  ScratchFolder dir;
  const std::string rescomp = BRIMVALE_BINARY_DIR "/tools/rescomp/rescomp";
  // The five bytes include a NUL, hence the explicit length and binary mode.
  std::ofstream(dir / "Arrow.bmp", std::ios::binary) << std::string("BM\0\x01\xFF", 5);
  std::ofstream(dir / "good.txt") << "# ok\n2 \"b\\u00E9\"\n-1 \"a\\n\\\"q\\\"\"\n";
  std::ofstream(dir / "bad.txt") << "1 \"one\"\n\n1 \"again\"\n";
  std::ofstream(dir / "open.txt") << "5 \"unterminated\n";

  const auto run = [&](const std::string& args) {
    // stderr goes to err.txt so that failures can print it; std::system returns nonzero when
    // rescomp fails.
    return std::system((rescomp + " " + dir / "out.cpp " + args + " 2>" + dir / "err.txt").c_str());
  };
  const auto slurp = [&](const std::string& name) { return ReadWholeFile(dir / name); };
  ASSERT_EQ(run("bitmap:" + dir / "Arrow.bmp" + " strings:" + dir / "good.txt"), 0) << slurp("err.txt");
  const std::string out = slurp("out.cpp");
  // The bitmap's five bytes appear in decimal, unchanged.
  EXPECT_NE(out.find("66,77,0,1,255,"), std::string::npos);
  EXPECT_NE(out.find("{\"Arrow\", 2, kData0, 5}"), std::string::npos);
  // Ids sorted signed (-1 first); texts in UTF-16: "a\n\"q\"" then "b\u00E9".
  const size_t from = out.find("kData1[] = {");
  ASSERT_NE(from, std::string::npos);
  // 12 is the length of "kData1[] = {", so the substring holds just the array body.
  std::string bytes = out.substr(from + 12, out.find("};", from) - from - 12);
  std::erase_if(bytes, [](char c) { return c == ' ' || c == '\n'; });
  // An 8-byte header plus one 12-byte entry per string (id, offset, unit count) puts the first
  // text at 8 + 2 × 12 = 32; its 5 UTF-16 units take 10 bytes, so the second starts at 42.
  EXPECT_EQ(bytes,
            "83,84,82,48,2,0,0,0,"                  // "STR0", 2 strings
            "255,255,255,255,32,0,0,0,5,0,0,0,"     // id -1 at 32, 5 units
            "2,0,0,0,42,0,0,0,2,0,0,0,"             // id 2 at 42, 2 units
            "97,0,10,0,34,0,113,0,34,0,98,0,233,0,");

  EXPECT_NE(run("strings:" + dir / "bad.txt"), 0);
  EXPECT_NE(slurp("err.txt").find("bad.txt: line 3: id 1 given twice"), std::string::npos) << slurp("err.txt");
  EXPECT_NE(run("strings:" + dir / "open.txt"), 0);
  EXPECT_NE(slurp("err.txt").find("line 1: missing closing quote"), std::string::npos);
  // Names are compared without case, so good and GOOD collide.
  EXPECT_NE(run("strings:" + dir / "good.txt" + " rcdata:" + dir / "GOOD.txt"), 0);  // same name and type twice
  // An unknown resource kind is refused.
  EXPECT_NE(run("picture:" + dir / "Arrow.bmp"), 0);
}

}  // namespace
}  // namespace platform
