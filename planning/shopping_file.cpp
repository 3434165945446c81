// Shopping list files (see shopping_file.h).
#include "planning/shopping_file.h"

#include "platform/base/codepage.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "recipe/text_file_lines.h"

namespace planning {

namespace {

// Permission bits handed to ReplaceFileContents for the written file.
constexpr uint32_t kFileMode = 0644;

bool EndsWithExtension(const std::string& name) {
  const std::string ext = kShopListExtension;
  // The tail is upper-cased before comparing, so "list.shp" counts as ending in ".SHP" and gets no
  // second extension.
  return name.size() >= ext.size() && platform::AnsiUpperCase(name.substr(name.size() - ext.size())) == ext;
}

}  // namespace

std::optional<std::string> ShopListFileName(const std::string& chosen) {
  std::string name = chosen;
  if (!EndsWithExtension(name)) name += kShopListExtension;
  // The length is checked after the extension is added: a 257-character name becomes 261 and is
  // refused.
  if (name.size() > kMaxShopListName) return std::nullopt;
  return name;
}

bool SaveShopList(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return platform::ReplaceFileContents(platform::ToOsPath(name), text, kFileMode);
}

ShopListRead LoadShopList(const std::string& name, std::vector<std::string>& lines) {
  std::vector<std::string> read;
  if (!recipe::ReadTextFileLines(name, read)) return ShopListRead::CannotRead;
  // One zero byte in any line refuses the whole file; the lines were read into a local vector, so
  // the caller's stay as they were.
  for (const std::string& line : read)
    if (line.find('\0') != std::string::npos) return ShopListRead::NotText;
  lines = std::move(read);
  return ShopListRead::Read;
}

}  // namespace planning
