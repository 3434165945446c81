// The supporting-list editor.
#include "app/ui/catform.h"

#include "platform/base/folders.h"
#include "platform/ui/stringlist.h"

namespace app {

std::vector<std::string> ReadListFile(const std::string& fileName, const std::vector<std::string>& fallback) {
  platform::TStringList list;
  if (!list.LoadFromFile(platform::DataDir() + fileName)) return fallback;
  return list.Items();
}

}  // namespace app
