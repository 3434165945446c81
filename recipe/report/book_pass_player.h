// Plays a list of pages of a recorded report file as one print job, in the list's order;
// kEmptyPage gives a blank page. One pass of double-sided printing is one such job.
#pragma once

#include <vector>

#include "reports/file_printer.h"

namespace recipe {

class TBookPassPlayer : public reports::TFilePrinter {
 public:
  explicit TBookPassPlayer(platform::TComponent* owner) : reports::TFilePrinter(owner) {}
  // Raises reports::EReportError when the file or the printer fails.
  void PlayPages(const std::vector<int>& pages);
};

}  // namespace recipe
