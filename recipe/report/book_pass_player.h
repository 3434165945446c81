// Plays a list of pages of a recorded report file as one print job, in the list's order;
// kEmptyPage gives a blank page. One pass of double-sided printing is one such job.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "recipe/report/book_passes.h"
#include "reports/file_printer.h"

namespace recipe {

class TBookPassPlayer : public reports::TFilePrinter {
 public:
  explicit TBookPassPlayer(platform::TComponent* owner) : reports::TFilePrinter(owner) {}
  // Raises reports::EReportError when the file or the printer fails.
  void PlayPages(const std::vector<int>& pages);
};

// Prints a recorded book on the chosen printer: every page in order when single-sided,
// else the definition's two passes (one job each) with `between` shown between them. The
// page count is the file's own, contents pages included. Raises reports::EReportError.
void PrintRecordedBook(const std::string& reportFile, PrinterDefinition definition,
                       const std::function<void(const std::string&)>& between);

}  // namespace recipe
