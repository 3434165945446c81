// What the main window's list, maintenance and help commands reach of the forms the
// program block makes: the supporting-list editor and the progress window. Filled by
// CreateListForms (program_lists.cpp); an empty entry makes its command say it is not there.
#pragma once

#include <functional>

namespace app {

class TStatForm;

struct ListLinks {
  // The supporting-list editor on the list of `mode` (2..6); true after Save.
  std::function<bool(int mode)> EditSupportList;
  std::function<TStatForm*()> ProgressForm;
};
ListLinks& TheListLinks();

}  // namespace app
