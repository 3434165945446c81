// The printing forms' links to the rest of the program.
#include "app/ui/print_form_links.h"

namespace app {

TPrintFormLinks& PrintFormLinks() {
  static TPrintFormLinks links;
  return links;
}

recipe::PaperMode CurrentPaperMode() {
  const TPrintFormLinks& links = PrintFormLinks();
  return links.PaperMode ? links.PaperMode() : recipe::PaperMode::Page;
}

bool CardMode() { return CurrentPaperMode() != recipe::PaperMode::Page; }

}  // namespace app
