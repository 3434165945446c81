// The zip message tables, read by number from the program's "STR0" string tables
// "AB_STRINGS_ENGLISH" and "ABSRMGR_STRINGS" (resources/strings/).
#include "zip/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "controls/string_resource.h"
#include "platform/base/resources.h"

namespace zip {

struct TAbStringResource::Reader {
  explicit Reader(const std::string& name) : table(platform::ProgramModule(), name) {}
  controls::TpsStringResource table;
};

TAbStringResource::TAbStringResource(std::string name)
    : name_(std::move(name)), reader_(std::make_unique<Reader>(name_)) {}

TAbStringResource::~TAbStringResource() = default;

std::string TAbStringResource::GetString(int id) const { return reader_->table.GetString(id); }

void TAbStringResource::GetString(int id, char* buffer, std::size_t size) const {
  if (size == 0) return;
  std::string text = GetString(id);
  std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

const TAbStringResource& AbStrings() {
  static const TAbStringResource table("AB_STRINGS_ENGLISH");
  return table;
}

const TAbStringResource& AbSrmStrings() {
  static const TAbStringResource table("ABSRMGR_STRINGS");
  return table;
}

std::string AbStrRes(int id) { return AbStrings().GetString(id); }

std::string AbFormatInt(std::string text, long long n) {
  auto at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}

std::string AbFormatStr(std::string text, const std::string& s) {
  auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, s);
  return text;
}

namespace {

// Why a folder took no new file, in the person's words rather than the C library's.
std::string CannotWriteReason(int systemError) {
  switch (systemError) {
    case EROFS: return "the folder is read-only";
    case EACCES:
    case EPERM: return "permission denied";
    case ENOENT:
    case ENOTDIR: return "the folder does not exist";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    default: return "system error " + std::to_string(systemError);
  }
}

}  // namespace

std::string AbCannotWriteInText(const std::string& folder, int systemError) {
  // The reason goes in first, so that a "%s" inside the folder's name stays as it is.
  std::string text = AbStrRes(AbCannotWriteIn);
  const auto last = text.rfind("%s");
  if (last != std::string::npos) text.replace(last, 2, CannotWriteReason(systemError));
  return AbFormatStr(std::move(text), folder);
}

}  // namespace zip
