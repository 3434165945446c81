/*
 * Opens one line of the search results: the line is split at the separator, a cookbook name
 * without a folder is taken from the open cookbook's folder, the cookbook is switched when it is
 * another one, and the recipe is looked up by key 1 and read into CurRecipe. SwitchCookbook works
 * on the global storage state (CookbookPath, the marks, CookbookFileBlock, QuietOpen) that the
 * rest of the program shares, so a failed switch must leave the old cookbook open again. Every
 * exit fills ResultTarget, with a message for each outcome except Opened.
 */
#include "app/search_result_open.h"

#include <cctype>
#include <filesystem>

#include "app/cookbook_search.h"
#include "platform/base/paths.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr int kKeyName = 1;

// Every byte at or below a blank counts as blank, so tabs and line breaks are trimmed too.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A dot counts as an extension only after the last slash: "BOOK1.RWZ" with ".ZIP" gives
// "BOOK1.ZIP", while "dir.v2/BOOK" gives "dir.v2/BOOK.RWZ".
std::string WithExtension(const std::string& name, const std::string& ext) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? name.substr(0, dot) : name) + ext;
}

bool Exists(const std::string& programName) {
  // The error_code overload reports a file system error as "not there" instead of throwing.
  std::error_code ec;
  return fs::exists(platform::ToOsPath(programName), ec);
}

// Closes the open cookbook and opens `path`; on failure the old one is opened again.
bool SwitchCookbook(const std::string& path, const std::function<void()>& beforeSwitch) {
  const std::string old = storage::CookbookPath;
  // Marks are cleared before the switch, even when the new cookbook then fails to open.
  if (storage::MarkCount > 0) {
    storage::MarkTable.fill(0);
    storage::MarkCount = 0;
  }
  if (storage::CookbookFileBlock) {
    // beforeSwitch runs only when a cookbook is actually open.
    if (beforeSwitch) beforeSwitch();
    storage::CloseCookbook();
  }
  storage::CookbookPath = path;
  storage::QuietOpen = true;
  // Success needs both the Opened outcome and a file block.
  const bool opened = storage::OpenCookbook() == storage::OpenOutcome::Opened &&
                      storage::CookbookFileBlock != nullptr;
  if (!opened) {
    storage::CookbookPath = old;
    storage::OpenCookbook();
  }
  // QuietOpen is cleared whatever the outcome, so it covers both the open and the reopen.
  storage::QuietOpen = false;
  return opened;
}

}  // namespace

bool ParseResultLine(const std::string& line, ResultLine& out) {
  const size_t at = line.find(kResultSeparator);
  if (at == std::string::npos) return false;
  out.Book = Trim(line.substr(0, at));
  out.Recipe = Trim(line.substr(at + std::string(kResultSeparator).size()));
  return !out.Book.empty();
}

ResultTarget OpenResultLine(const std::string& line, const std::function<void()>& beforeSwitch) {
  ResultTarget t;
  ResultLine parsed;
  if (!ParseResultLine(line, parsed)) {
    t.Message = kMsgNotRecipeLine;
    return t;
  }
  std::string book = parsed.Book;
  // With no '/' in the name, the folder part of the open cookbook's resolved name is put in front;
  // when that name has no '/' either, rfind gives npos, npos + 1 wraps to 0 and the name is kept
  // as it is.
  if (book.find('/') == std::string::npos) {
    const std::string open = storage::ResolveCookbookName(storage::CookbookPath);
    book = open.substr(0, open.rfind('/') + 1) + book;
  }
  t.BookPath = book;
  if (storage::IsNutrientTableName(book)) {
    t.Outcome = ResultOpen::NutrientBook;
    t.Message = kMsgNutrientBook;
    return t;
  }
  // Either the .RWZ or the .ZIP file is enough to go on.
  if (!Exists(WithExtension(book, ".RWZ")) && !Exists(WithExtension(book, ".ZIP"))) {
    t.Outcome = ResultOpen::BookMissing;
    t.Message = "Unable to find " + book;
    return t;
  }
  const std::string open = storage::ResolveCookbookName(storage::CookbookPath);
  // Names are compared in capitals, so the same cookbook typed in another letter case causes no
  // switch.
  if (Upper(open) != Upper(book) && !SwitchCookbook(book, beforeSwitch)) {
    t.Outcome = ResultOpen::ReopenFailed;
    t.Message = "Unable to re-open " + book + "\rTry re-starting Brimvale.";
    return t;
  }
  // Key 1 begins with the name padded or cut to its 35 characters.
  std::string key = parsed.Recipe.substr(0, kResultNameKeyLength);
  key.resize(kResultNameKeyLength, ' ');
  int32_t ref = 0;
  std::string found = key;
  storage::BTClearKey(storage::CookbookFileBlock, kKeyName);
  storage::BTSearchKey(storage::CookbookFileBlock, kKeyName, ref, found);
  // RecipeGone is set first so that every early return in the loop below reports it.
  t.Outcome = ResultOpen::RecipeGone;
  t.Message = parsed.Recipe + kMsgRecipeGone;
  storage::TRecipeRec recipe{};
  // Names that agree in their first 35 characters share the key's start: the one whose
  // whole name is on the line is taken.
  for (;;) {
    // The walk goes on after an engine error only when its class is 1.
    if (ref == 0 || (!storage::IsamStatus.Ok && storage::IsamErrorClass() != 1)) return t;
    // Key 1 is in name order, so once a key no longer starts with the 35 characters no later entry
    // can match.
    if (found.compare(0, kResultNameKeyLength, key) != 0) return t;
    uint16_t length = 0;
    storage::BTGetVariableRec(storage::CookbookFileBlock, ref, storage::PackedBuf.data(),
                              uint32_t(storage::PackedBuf.size()), length);
    if (!storage::IsamStatus.Ok ||
        !storage::UnpackRecipeRecord(storage::PackedBuf.data(), length, recipe)) {
      t.Outcome = ResultOpen::FormatError;
      t.Message = kMsgFormatError;
      return t;
    }
    // The whole stored name must equal the line's name, letter case kept: two names that agree in
    // their first 35 characters share a key start, and only the one on the line is taken.
    if (Trim(recipe.RecipeName.str()) == parsed.Recipe) break;
    // The reference is reset before each BTNextKey call.
    ref = 0;
    storage::BTNextKey(storage::CookbookFileBlock, kKeyName, ref, found);
    if (!storage::IsamStatus.Ok) return t;
  }
  storage::CurRecipe = recipe;
  t.Outcome = ResultOpen::Opened;
  t.Reference = ref;
  t.Message.clear();
  return t;
}

}  // namespace app
