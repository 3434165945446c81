// The cookbook commands' forms as the main window reaches them: the cookbook information
// dialog. The entry is filled when the forms are made (program_cookbooks.cpp) and stays
// empty without them; the command then says it is not available.
#pragma once

#include "platform/base/program_hook.h"

namespace app {

struct CookbookLinks {
  // Shows the information dialog of the open cookbook modally; true when closed with OK.
  platform::ProgramHook<bool()> ShowCookbookInfo{"app::CookbookLinks::ShowCookbookInfo"};
};
CookbookLinks& TheCookbookLinks();

}  // namespace app
