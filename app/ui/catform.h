// The supporting-list editor: one of six plain-text lists of the data folder (one entry a
// line) edited in a memo; Save writes the list sorted.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace app {

// The lines of a list file of the data folder; `fallback` when it cannot be read.
std::vector<std::string> ReadListFile(const std::string& fileName, const std::vector<std::string>& fallback);

}  // namespace app
