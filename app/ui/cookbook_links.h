// The cookbook commands' forms as the main window reaches them: the cookbook information
// dialog. The entry is filled when the forms are made (program_cookbooks.cpp) and stays
// empty without them; the command then says it is not available.
#pragma once

#include <functional>

namespace app {

struct CookbookLinks {
  // Shows the information dialog of the open cookbook modally; true when closed with OK.
  std::function<bool()> ShowCookbookInfo;
};
CookbookLinks& TheCookbookLinks();

}  // namespace app
