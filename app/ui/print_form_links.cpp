// The printing forms' links to the rest of the program.
#include "app/ui/print_form_links.h"

namespace app {

TPrintFormLinks& PrintFormLinks() {
  static TPrintFormLinks links;
  return links;
}

TPaperMode CurrentPaperMode() {
  const TPrintFormLinks& links = PrintFormLinks();
  return links.PaperMode ? links.PaperMode() : TPaperMode::pmPage;
}

bool CardMode() { return CurrentPaperMode() != TPaperMode::pmPage; }

}  // namespace app
