// Writing the report file's primitives and header.
#include "reports/report_file.h"

#include <cstring>

#include "reports/report_error.h"

namespace reports {

namespace {
constexpr int kLongStringFlag = 0xC000;
}

// Low byte first; only the low 16 bits of w are written.
void TRecordWriter::Word(int w) {
  Byte(w & 0xFF);
  Byte((w >> 8) & 0xFF);
}

void TRecordWriter::Longint(std::int32_t l) {
  auto u = static_cast<std::uint32_t>(l);
  for (int i = 0; i < 4; ++i) Byte((u >> (8 * i)) & 0xFF);
}

void TRecordWriter::Single(double d) {
  // Narrowed to a 32-bit float and written through its bit pattern as a longint, so doubles lose
  // precision in the file.
  float f = static_cast<float>(d);
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  Longint(static_cast<std::int32_t>(u));
}

void TRecordWriter::String(const std::string& s) {
  std::size_t n = s.size();
  if (n > kStringMax)
    RaiseReportError("Text of " + std::to_string(n) + " characters is too long for a report file (at most " +
                     std::to_string(kStringMax) + ").");
  if (n <= kShortStringMax) {
    Byte(static_cast<int>(n));
  } else {
    // The first byte is always at least 0xC0, which marks a two-byte length: n = 200 gives 0xC0
    // then 0xC8, and n = 16383 gives 0xFF then 0xFF.
    Byte(static_cast<int>((n + kLongStringFlag) >> 8));
    Byte(static_cast<int>(n & 0xFF));
  }
  bytes_.insert(bytes_.end(), s.begin(), s.end());
}

std::size_t PageCountOffset(const std::string& title) {
  // The code byte and the version word take 3 bytes, then the title's 1- or 2-byte length and its
  // characters: the title "Sales" gives 3 + 1 + 5 = 9.
  return 3 + (title.size() <= kShortStringMax ? 1 : 2) + title.size();
}

std::vector<std::uint8_t> HeaderBytes(const TReportFileHeader& h) {
  TRecordWriter w;
  w.Byte(kHeaderCode);
  w.Word(kFileVersion);
  w.String(h.Title);
  w.Word(h.Pages);
  w.Word(h.FirstPage);
  w.Word(h.LastPage);
  w.Single(h.PageWidth);
  w.Single(h.PageHeight);
  w.Single(h.WasteLeft);
  w.Single(h.WasteRight);
  w.Single(h.WasteTop);
  w.Single(h.WasteBottom);
  w.Byte(h.Orientation);
  w.Word(h.PaperSource);
  w.Byte(h.Collate);
  w.Byte(h.Duplex);
  w.Word(h.Copies);
  w.Word(h.PaperSize);
  w.Word(h.PaperWidth);
  w.Word(h.PaperLength);
  w.String(h.OutputFileName);
  // The page count is written as given; the filer overwrites it at PageCountOffset when the report
  // ends.
  return std::move(w.Bytes());
}

}  // namespace reports
