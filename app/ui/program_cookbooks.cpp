// Makes and frees the cookbook commands' form (the cookbook information dialog) and connects it to the main window.
#include <memory>

#include "app/ui/cookbook_links.h"
#include "app/ui/cookbookform.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"

namespace app {

namespace {

std::unique_ptr<Tcookbookform> cookbookInfo;

}  // namespace

// The comparison's results are shown by the search area's text viewer (search_links.h).
void CreateCookbookForms(Program&) {
  cookbookInfo = std::make_unique<Tcookbookform>(nullptr);
  TheCookbookLinks().ShowCookbookInfo = [] { return cookbookInfo->ShowModal() == platform::mrOk; };
}

void FreeCookbookForms() {
  TheCookbookLinks() = CookbookLinks{};
  cookbookInfo.reset();
}

}  // namespace app
