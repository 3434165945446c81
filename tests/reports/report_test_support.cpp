/*
 * Helpers for reading back what tests recorded. TextCalls parses recorded "TextOut" strings into
 * position, text and font, and PageWords joins that text. PlainOf and FormatAt walk coded text
 * piece by piece through SplitCoded: a piece carrying codes only changes the format, and plain
 * pieces count characters.
 */
#include "tests/reports/report_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace reports::testing {

bool PeerMissing(const std::string& program, const std::string& what) {
  if (std::filesystem::exists(program)) return false;
  // Still returns true in CI, so the caller can skip after the failure is logged.
  if (std::getenv("CI")) ADD_FAILURE() << what << " is not installed";
  return true;
}

std::vector<TextCall> TextCalls(const std::vector<std::string>& page) {
  std::vector<TextCall> out;
  for (const auto& c : page) {
    if (c.rfind("TextOut ", 0) != 0) continue;
    TextCall t;
    std::size_t comma = c.find(',');
    std::size_t space = c.find(' ', comma);
    // Offset 8 is the length of "TextOut ". For "TextOut 10,20 ...", x is 10 and y is 20.
    t.x = std::stoi(c.substr(8, comma - 8));
    t.y = std::stoi(c.substr(comma + 1, space - comma - 1));
    std::size_t open = c.find('"', space);
    // Searching from the end keeps quote marks inside the text from cutting it short.
    std::size_t close = c.rfind("\" font=");
    t.text = c.substr(open + 1, close - open - 1);
    std::size_t fontEnd = c.find(" brush=", close + 2);
    // The +2 skips the closing quote and the blank, so the field starts at "font=".
    t.font = c.substr(close + 2, fontEnd - close - 2);
    out.push_back(t);
  }
  return out;
}

std::string PageWords(const std::vector<std::string>& page) {
  std::string out;
  for (const auto& t : TextCalls(page)) {
    if (!out.empty()) out += ' ';
    out += t.text;
  }
  return out;
}

std::vector<std::string> CallsOf(const std::vector<std::string>& page, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& c : page)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

std::string PlainOf(const std::string& coded) {
  std::string out;
  std::size_t pos = 0;
  std::string plain, codes;
  while (SplitCoded(coded, pos, plain, codes)) out += plain;
  return out;
}

TRunFormat FormatAt(const std::string& coded, std::size_t index) {
  TRunFormat f;
  std::size_t pos = 0, seen = 0;
  std::string plain, codes;
  while (SplitCoded(coded, pos, plain, codes)) {
    if (!codes.empty()) {
      ApplyCodesToRecord(f, codes);
      continue;
    }
    // A format block before a run applies to all of its characters. With plain runs of 3 then 4
    // characters, index 5 falls in the second run.
    if (index < seen + plain.size()) return f;
    seen += plain.size();
  }
  // An index past the end answers the format after every code has been applied.
  return f;
}

}  // namespace reports::testing
