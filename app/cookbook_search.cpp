/*
 * Runs one set of criteria over every cookbook in a folder and writes one results line per match
 * or per book that could not be searched. SearchCookbookFolder writes the heading and then lets a
 * FolderSearch visit the loose .RWZ books in name order. When asked, it then visits the .ZIP
 * archives that have no loose book of the same base name, extracting each archive's book and index
 * into a scratch folder first. Each book's name key is walked and its records are read in file
 * order through a read-ahead reader, with a fallback to a key-order walk on any read or format
 * failure. The shared CookbookSearchResult collects the match count, the searched names and the
 * Stop flag, and SearchAcrossCookbooks closes the open cookbook around the whole search and
 * reopens it quietly.
 */
#include "app/cookbook_search.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "storage/engine/readahead.h"

namespace app {

namespace fs = std::filesystem;
using storage::TRecipeRec;

namespace {

// The name key: records are reported in its order.
constexpr int kKeyName = 1;
constexpr const char* kCrLf = "\r\n";
constexpr const char* kBookExt = ".RWZ";
constexpr const char* kIndexExt = ".IX";
constexpr const char* kZipExt = ".ZIP";
// A file name holding these letters right before a dot, in any case, is skipped by both passes.
constexpr const char* kNutrientBook = "USDA.";
// A record whose format level differs from this is reported as needing conversion and is never
// matched.
constexpr const char* kRecordFormat = "e";
constexpr const char* kScratchPrefix = "booksearch";

// Each byte goes through unsigned char before toupper, so bytes above 127 are not passed as
// negative values.
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Takes the text from the last dot on, so "a.b.rwz" gives ".RWZ"; a name without a dot gives an
// empty string.
std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : Upper(name.substr(dot));
}

// Strips from the last dot, so "Pies.Old.ZIP" gives "Pies.Old"; a name without a dot is returned
// whole.
std::string BaseName(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The folder's files with the extension (letter case ignored), sorted by name.
std::vector<std::string> FilesWithExtension(const std::string& folder, const std::string& ext) {
  std::vector<std::string> names;
  std::error_code ec;
  // Any error ends the listing quietly, and a folder that cannot be opened gives an empty list.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && Extension(name) == ext) names.push_back(name);
  }
  // Sorted by byte value, so upper case comes before lower case; this is the order in which books
  // are searched and listed.
  std::sort(names.begin(), names.end());
  return names;
}

// Base names are compared ignoring case, so "pies.rwz" keeps "PIES.ZIP" out of the archive pass.
bool LooseBookExists(const std::string& folder, const std::string& base) {
  for (const std::string& n : FilesWithExtension(folder, kBookExt))
    if (Upper(BaseName(n)) == Upper(base)) return true;
  return false;
}

// The private folder packed cookbooks are taken out into, removed with everything in it.
class ScratchFolder {
 public:
  // The error-code form of remove_all does not throw from the destructor, and a folder never made
  // is left alone.
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // Made on first use only, so a search that extracts nothing makes no folder; an empty path is
  // tried again on the next call and checked by SearchArchive.
  const std::string& Path() {
    if (path_.empty()) path_ = platform::MakeTempFolder(kScratchPrefix);
    return path_;
  }

 private:
  std::string path_;
};

class FolderSearch {
 public:
  // out, meter and result are held by reference and must outlive the search, which
  // SearchCookbookFolder ensures by scoping it; the criteria are copied.
  FolderSearch(const SearchCriteria& criteria, const std::string& folder, std::ofstream& out,
               storage::RebuildProgressView* progress, const SearchMeter& meter, CookbookSearchResult& result)
      : matcher_(WithoutMarks(criteria)), folder_(folder), out_(out), progress_(progress), meter_(meter),
        result_(result) {}

  void SearchBooks() {
    for (const std::string& name : FilesWithExtension(folder_, kBookExt)) {
      // A Stop pressed during one book ends the pass before the next book.
      if (result_.Stopped) return;
      if (Skipped(name)) continue;
      SearchOne(folder_ + "/" + name, platform::FromOsPath(name));
    }
  }

  void SearchArchives() {
    for (const std::string& name : FilesWithExtension(folder_, kZipExt)) {
      if (result_.Stopped) return;
      // Passed over when a loose book of the same base name exists, since SearchBooks already
      // searched that one.
      if (Skipped(name) || LooseBookExists(folder_, BaseName(name))) continue;
      SearchArchive(folder_ + "/" + name, platform::FromOsPath(name));
    }
  }

 private:
  // The search across cookbooks has no marks to look at.
  static SearchCriteria WithoutMarks(SearchCriteria criteria) {
    criteria.IgnoreMarks = true;
    return criteria;
  }

  static bool Skipped(const std::string& name) {
    return Upper(name).find(kNutrientBook) != std::string::npos;
  }

  void Label(const std::string& text) {
    // The second label shows the running match count.
    if (progress_) progress_->SetLabels(text, "Number of matches=" + std::to_string(result_.Matches), "");
  }

  void Fail(const std::string& shownName, const std::string& reason) {
    out_ << shownName << kFailureSeparator << reason << kCrLf;
  }

  // `osPath` is the archive's OS path, `name` its file name as the program writes it.
  void SearchArchive(const std::string& osPath, const std::string& name) {
    storage::CookbookZipKit* zip = storage::StoreServices().Zip;
    // Without a zip service, archives are passed over with no results line.
    if (!zip) return;
    // "Pies.zip" looks for the entries PIES.RWZ and PIES.IX, letter case ignored; when several
    // entries match, the last one wins.
    const std::string wanted = Upper(BaseName(name)) + kBookExt;
    const std::string wantedIndex = Upper(BaseName(name)) + kIndexExt;
    std::string bookEntry, indexEntry;
    try {
      zip->SetFileName(platform::FromOsPath(osPath));
      for (int i = 0; i < zip->Count(); ++i) {
        const std::string entry = zip->EntryName(i);
        if (Upper(entry) == wanted) bookEntry = entry;
        if (Upper(entry) == wantedIndex) indexEntry = entry;
      }
      // An archive without the book entry is skipped with no failure line.
      if (bookEntry.empty()) return;
      Label("Unzipping " + name);
      const std::string& into = scratch_.Path();
      // Throwing here reuses the catch below, so a missing scratch folder is reported like a
      // failed unzip.
      if (into.empty()) throw std::runtime_error("no scratch folder");
      zip->SetBaseDirectory(platform::FromOsPath(into));
      zip->ExtractFiles(bookEntry);
      if (!indexEntry.empty()) zip->ExtractFiles(indexEntry);
    } catch (const std::exception&) {
      Label("Unable to unzip it...");
      Fail(name, "Unable to unzip it...");
      return;
    }
    // The entries' names are program text; the scratch folder's is the system's.
    const std::string into = platform::FromOsPath(scratch_.Path()) + "/";
    const std::string path = platform::ToOsPath(into + bookEntry);
    // The extracted files are removed right after the search, so the next archive's entries do not
    // meet them; removal errors are ignored, and the scratch folder's removal takes any leftovers.
    SearchOne(path, bookEntry);
    std::error_code ec;
    fs::remove(path, ec);
    if (!indexEntry.empty()) fs::remove(platform::ToOsPath(into + indexEntry), ec);
  }

  void Meter(size_t visited, size_t total) {
    // An integer percent: 37 of 120 visited gives 3700 / 120 = 30. A total of 0 gives 0, which
    // also resets the meter before each book.
    if (meter_) meter_(total > 0 ? int(visited * 100 / total) : 0);
  }

  void SearchOne(const std::string& osPath, const std::string& shownName) {
    // Recorded before opening, so a book that cannot be opened is still in Searched.
    result_.Searched.push_back(shownName);
    Meter(0, 0);
    storage::IsamFileBlockPtr fb = nullptr;
    storage::BTOpenFileBlock(fb, platform::FromOsPath(osPath), true, false, false, false);
    if (!storage::IsamStatus.Ok) {
      Fail(shownName, "Unable to open");
      fb = nullptr;
      return;
    }
    if (!storage::BTSetVariableRecBuffer(fb)) {
      Fail(shownName, "GetVariableRec Error");
    } else {
      Walk(fb, shownName);
    }
    storage::BTCloseFileBlock(fb);
    // A block still set after closing is abandoned as well.
    if (fb) storage::BTAbandonFileBlock(fb);
  }

  // What reading one record gave.
  enum class Verdict { NoMatch, Match, FormatError, EarlierFormat };

  // Checks and matches the record in the buffer; `name` gets its recipe name (valid until
  // the next record is read). Criteria on the header alone are matched on the stored
  // bytes, without building the whole recipe.
  Verdict Examine(uint16_t length, int32_t ref, std::string_view& name) {
    // The fast path is taken only when every criterion is on the header and the record is at least
    // header-sized; other records take the full unpack.
    if (matcher_.HeaderOnly() && length >= storage::kRecipeHeaderSize) {
      if (!storage::StoredRecipeUnpacks(buffer_.data())) return Verdict::FormatError;
      const storage::RecipeHeaderView header = storage::StoredRecipeHeader(buffer_.data());
      // Checked before matching, so a record of another format level is never matched.
      if (header.FormatLevel != kRecordFormat) return Verdict::EarlierFormat;
      name = header.RecipeName;
      return matcher_.MatchesHeader(header, ref) ? Verdict::Match : Verdict::NoMatch;
    }
    // recipe_ is reused for each record and unpacked in place.
    if (!storage::UnpackRecipeRecord(buffer_.data(), length, recipe_)) return Verdict::FormatError;
    if (recipe_.FormatLevel.view() != kRecordFormat) return Verdict::EarlierFormat;
    name = recipe_.RecipeName.view();
    return matcher_.Matches(recipe_, ref) ? Verdict::Match : Verdict::NoMatch;
  }

  bool Stop() {
    // Once set, Stopped stays true even when the view no longer reports the press.
    if (progress_ && progress_->StopPressed()) result_.Stopped = true;
    return result_.Stopped;
  }

  void ListMatch(const std::string& shownName, std::string_view recipeName) {
    ++result_.Matches;
    out_ << shownName << kResultSeparator << recipeName << kCrLf;
    Label("Searching " + shownName);
  }

  // Walks the name key, collecting the references, then reads the records in file order
  // through the engine's read-ahead window (large sequential reads instead of one small
  // read per record in name order) and lists the matches in name order. A record that
  // cannot be read or unpacked sends the whole book through the plain walk instead,
  // which reports it where it stands in name order.
  void Walk(storage::IsamFileBlockPtr fb, const std::string& shownName) {
    storage::BTClearKey(fb, kKeyName);
    if (!storage::IsamStatus.Ok) return Fail(shownName, "Unable to clearkey");
    // Only the status is checked here; the count itself is not needed for this walk.
    storage::BTUsedKeys(fb, kKeyName);
    if (!storage::IsamStatus.Ok) return Fail(shownName, "BTUsedKeys error");
    Label("Searching " + shownName);
    std::vector<int32_t> refs;
    bool keyFailed = false;
    for (;;) {
      int32_t ref = 0;
      std::string key;
      storage::BTNextKey(fb, kKeyName, ref, key);
      if (!storage::IsamStatus.Ok) {
        keyFailed = storage::IsamErrorClass() != 1;  // the end of the key is no failure
        break;
      }
      refs.push_back(ref);
    }
    // A permutation of key positions sorted by reference, stable so that equal references keep
    // their key order. References 40, 10 and 25 in key order give 1, 2, 0, read as 10, 25, 40.
    std::vector<uint32_t> fileOrder(refs.size());
    for (uint32_t i = 0; i < fileOrder.size(); ++i) fileOrder[i] = i;
    std::stable_sort(fileOrder.begin(), fileOrder.end(),
                     [&](uint32_t a, uint32_t b) { return refs[a] < refs[b]; });
    // Results are kept by key position, so the listing below restores name order whatever order
    // the records were read in.
    std::vector<std::string> names(refs.size());
    std::vector<uint8_t> matched(refs.size(), 0);
    storage::RecordReadAhead reader(fb);
    size_t visited = 0;
    for (const uint32_t at : fileOrder) {
      uint16_t length = 0;
      // Header criteria need no more than the header: the rest is read and checked only.
      reader.GetVariableRecHead(refs[at], buffer_.data(), uint32_t(buffer_.size()),
                                matcher_.HeaderOnly() ? storage::kRecipeHeaderSize : buffer_.size(), length);
      // Nothing has been listed yet, so restarting the book with the plain walk cannot list a
      // match twice.
      if (!storage::IsamStatus.Ok) return WalkInNameOrder(fb, shownName);
      std::string_view name;
      const Verdict v = Examine(length, refs[at], name);
      if (v == Verdict::FormatError || v == Verdict::EarlierFormat) return WalkInNameOrder(fb, shownName);
      if (v == Verdict::Match) {
        matched[at] = 1;
        names[at] = name;
      }
      Meter(++visited, refs.size());
      // After a Stop, the matches found so far are still listed in name order, and the key error
      // line is left out.
      if (Stop()) break;
    }
    for (size_t i = 0; i < refs.size(); ++i)
      if (matched[i]) ListMatch(shownName, names[i]);
    // Written after the matches, so a key walk that ended early still lists what it found.
    if (keyFailed && !result_.Stopped) Fail(shownName, "BTNextKey Error");
  }

  // The walk in name order, reading each record as its key comes: it stops at the first
  // record that cannot be read and says why.
  void WalkInNameOrder(storage::IsamFileBlockPtr fb, const std::string& shownName) {
    storage::BTClearKey(fb, kKeyName);
    if (!storage::IsamStatus.Ok) return Fail(shownName, "Unable to clearkey");
    // The count only scales the meter; a failed or non-positive count gives total 0, and the meter
    // stays at 0.
    const int32_t used = storage::BTUsedKeys(fb, kKeyName);
    const size_t total = storage::IsamStatus.Ok && used > 0 ? size_t(used) : 0;
    for (size_t visited = 1;; ++visited) {
      int32_t ref = 0;
      std::string key;
      storage::BTNextKey(fb, kKeyName, ref, key);
      if (!storage::IsamStatus.Ok) {
        // The end of the key (also of an empty book) is no failure.
        if (storage::IsamErrorClass() != 1) Fail(shownName, "BTNextKey Error");
        return;
      }
      uint16_t length = 0;
      storage::BTGetVariableRec(fb, ref, buffer_.data(), uint32_t(buffer_.size()), length);
      if (!storage::IsamStatus.Ok) return Fail(shownName, "GetVariableRec Error");
      std::string_view name;
      switch (Examine(length, ref, name)) {
        case Verdict::FormatError:
          return Fail(shownName, "Unable to read, format error");
        case Verdict::EarlierFormat:
          return Fail(shownName, "Earlier format, convert first");
        case Verdict::Match:
          ListMatch(shownName, name);
          break;
        case Verdict::NoMatch:
          break;
      }
      // visited is clamped to total so the meter stays at or below 100 when the key holds more
      // entries than counted.
      Meter(std::min(visited, total), total);
      if (Stop()) return;
    }
  }

  // A copy of the criteria with IgnoreMarks set, used for every book in the folder.
  CriteriaMatcher matcher_;
  std::string folder_;
  std::ofstream& out_;
  storage::RebuildProgressView* progress_;
  const SearchMeter& meter_;
  CookbookSearchResult& result_;
  ScratchFolder scratch_;
  // One packed-record buffer serves all reads; the name view from Examine may point into it or
  // into recipe_, so Walk copies names into strings before the next read.
  storage::TPackedRecipeRec buffer_{};
  TRecipeRec recipe_{};
};

}  // namespace

bool WriteResultsHeading(const std::string& resultsPath) {
  // Truncation replaces any earlier results file with the heading followed by three CR LF line
  // ends; the stream state after close tells whether opening and writing worked.
  std::ofstream out(resultsPath, std::ios::binary | std::ios::trunc);
  out << kResultsHeading << kCrLf << kCrLf << kCrLf;
  out.close();
  return bool(out);
}

std::string ResultsFilePath() { return platform::DataFolder() + "/" + kResultsFileName; }

CookbookSearchResult SearchCookbookFolder(const SearchCriteria& criteria, bool includeZipped,
                                          const std::string& folder,
                                          const std::string& resultsPath,
                                          storage::RebuildProgressView* progress,
                                          const SearchMeter& meter) {
  CookbookSearchResult result;
  // When the results file cannot be created, nothing is searched and ResultsWritten stays false.
  std::ofstream out(resultsPath, std::ios::binary | std::ios::trunc);
  if (!out) return result;
  result.ResultsWritten = true;
  out << kResultsHeading << kCrLf << kCrLf << kCrLf;
  if (progress) progress->Show("Cookbook Search", "");
  {
    // The search lives in this block, so its scratch folder is removed before the progress view is
    // hidden and the file is closed.
    auto search = std::make_unique<FolderSearch>(criteria, folder, out, progress, meter, result);
    search->SearchBooks();
    // Archives are searched only when the loose pass was not stopped.
    if (includeZipped && !result.Stopped) search->SearchArchives();
  }
  if (progress) {
    progress->SetLabels("", "", "");
    progress->Hide();
  }
  out.close();
  // close flushes the stream, so a write error anywhere shows up here.
  if (!out) result.ResultsWritten = false;
  return result;
}

CookbookSearchResult SearchAcrossCookbooks(const SearchCriteria& criteria,
                                           storage::RebuildProgressView* progress,
                                           const SearchMeter& meter) {
  const std::string book = storage::ResolveCookbookName(storage::CookbookPath);
  // The folder searched is the one holding the current cookbook's resolved path.
  const std::string folder = fs::path(platform::ToOsPath(book)).parent_path().string();
  const bool wasOpen = storage::CookbookFileBlock != nullptr;
  // Closed for the whole search, so the walk never opens this book a second time.
  if (wasOpen) storage::CloseCookbook();
  CookbookSearchResult result =
      SearchCookbookFolder(criteria, criteria.MarkedOnly, folder, ResultsFilePath(), progress, meter);
  if (wasOpen) {
    // QuietOpen is set only around the reopening, which happens only when the cookbook was open
    // before.
    storage::QuietOpen = true;
    storage::OpenCookbook();
    storage::QuietOpen = false;
  }
  return result;
}

}  // namespace app
