/*
 * Prints a recorded report file page by page through the report device. PlayPages opens the file's
 * stream, reads its header, applies the recorded paper and title, and begins one device document;
 * it then starts a device page for each listed page and prints the recorded content unless the
 * page is blank. If anything throws, it stops printing, aborts the document only if it was begun,
 * closes the stream and rethrows. PrintRecordedBook splits the pages into one or two passes and
 * plays each with a fresh player. Between the passes it hands `between` a message to reinsert the
 * stack.
 */
#include "recipe/report/book_pass_player.h"

#include "recipe/report/book_passes.h"
#include "reports/device.h"
#include "reports/report_error.h"

namespace recipe {

void TBookPassPlayer::PlayPages(const std::vector<int>& pages) {
  reports::TRPDevice& dev = reports::RPDev();
  // The printer check comes before the empty-list check, so a machine with no printers raises the
  // error even when there is nothing to print.
  if (dev.PrinterCount() == 0) reports::RaiseReportError("No printers are defined, aborting print job.");
  if (pages.empty()) return;
  bool started = false;
  try {
    OpenStream();
    ReadHeader();
    ApplyRecordedPaper();
    SetTitle(Header().Title);
    dev.Title = Title();
    dev.BeginDoc();
    // Set only after BeginDoc succeeds, so a failure while opening or reading the header never
    // calls Abort on a document that was never begun.
    started = true;
    SetPrinting(true);
    ReadPrinterMetrics();
    const int last = Header().Pages;
    for (int page : pages) {
      // A page beyond the file is never replaced by another: it prints blank.
      const bool blank = page == kEmptyPage || page > last || !GotoPage(page);
      BeginPage(page);
      dev.NewPage(true);
      ReadPrinterMetrics();
      reports::ProcessReportMessages();
      if (!blank) PrintPage(page);
    }
  } catch (...) {
    SetPrinting(false);
    if (started && dev.Printing()) dev.Abort();
    CloseStream();
    throw;
  }
  SetPrinting(false);
  if (dev.Printing()) dev.EndDoc();
  CloseStream();
}

void PrintRecordedBook(const std::string& reportFile, PrinterDefinition definition,
                       const std::function<void(const std::string&)>& between) {
  const BookPasses passes = BookPassOrder(definition, RecordedPageCount(reportFile));
  auto play = [&](const std::vector<int>& pages) {
    // Each pass gets its own player, which reopens and rereads the file, because PlayPages closes
    // the stream when it ends.
    TBookPassPlayer player(nullptr);
    player.FileName = reportFile;
    player.StreamMode = reports::smFile;
    player.PlayPages(pages);
  };
  try {
    play(passes.First);
    if (passes.Second.empty()) return;
    if (between) between(kMsgReinsertStack);
    play(passes.Second);
  } catch (const reports::EReportAbort&) {
    // A pass given up before it began (no PDF file chosen) ends the printout quietly.
  }
}

}  // namespace recipe
