/*
 * Works out which recorded pages each pass of double-sided printing plays, and plays them through
 * callbacks. BookPassOrder builds the lists from helpers that step two pages at a time.
 * PrintBookPasses runs the first list; only when the second list is non-empty does it show the
 * reinsert message and run the second, turning kEmptyPage into a `blank` call. RecordedPageCount
 * supplies the page count through the report engine's file player.
 */
#include "recipe/report/book_passes.h"

namespace recipe {

namespace {

// Every second page from `from` up to `to`: Ascending(2, 7) gives 2, 4, 6.
std::vector<int> Ascending(int from, int to) {
  std::vector<int> out;
  for (int p = from; p <= to; p += 2) out.push_back(p);
  return out;
}

std::vector<int> Descending(int from) {
  std::vector<int> out;
  for (int p = from; p >= 1; p -= 2) out.push_back(p);
  return out;
}

// Even pages from the top of the stack: the back of an odd last page is an empty page.
std::vector<int> EvenDescending(int pages) {
  std::vector<int> out;
  // With 5 pages this gives kEmptyPage, 4, 2; with 4 pages it gives 4, 2.
  if (pages % 2 == 1) out.push_back(kEmptyPage);
  for (int p = pages % 2 == 0 ? pages : pages - 1; p >= 2; p -= 2) out.push_back(p);
  return out;
}

}  // namespace

BookPasses BookPassOrder(PrinterDefinition definition, int pages) {
  BookPasses passes;
  if (pages <= 0) return passes;
  const int highestOdd = pages % 2 == 1 ? pages : pages - 1;
  switch (definition) {
    case PrinterDefinition::SingleSided:
      for (int p = 1; p <= pages; ++p) passes.First.push_back(p);
      break;
    case PrinterDefinition::BottomFaceUpRev:
      passes.First = Descending(highestOdd);
      passes.Second = Ascending(2, pages);
      break;
    case PrinterDefinition::TopFaceUpRev:
      passes.First = EvenDescending(pages);
      passes.Second = Descending(highestOdd);
      break;
    case PrinterDefinition::BottomFaceDownCorrect:
      passes.First = Ascending(2, pages);
      passes.Second = Ascending(1, pages);
      break;
    case PrinterDefinition::TopFaceDownCorrect:
      passes.First = EvenDescending(pages);
      passes.Second = Ascending(1, pages);
      break;
  }
  return passes;
}

void PrintBookPasses(PrinterDefinition definition, int pages, const std::function<void(int page)>& play,
                     const std::function<void()>& blank, const std::function<void(const std::string&)>& between) {
  const BookPasses passes = BookPassOrder(definition, pages);
  auto run = [&](const std::vector<int>& list) {
    for (int page : list) {
      if (page == kEmptyPage) blank();
      else play(page);
    }
  };
  run(passes.First);
  // A one-page book leaves Second empty in BottomFaceUpRev (Ascending(2, 1) is empty), so no
  // reinsert message is shown.
  if (passes.Second.empty()) return;
  if (between) between(kMsgReinsertStack);
  run(passes.Second);
}

}  // namespace recipe

#include "reports/file_printer.h"
#include "reports/report_error.h"

namespace recipe {

int RecordedPageCount(const std::string& reportFile) {
  try {
    reports::TFilePrinter player(nullptr);
    player.FileName = reportFile;
    player.StreamMode = reports::smFile;
    return player.Pages();
  } catch (const reports::EReportError&) {
    // Any EReportError gives 0, and BookPassOrder turns 0 pages into empty passes, so nothing is
    // played.
    return 0;
  }
}

}  // namespace recipe
