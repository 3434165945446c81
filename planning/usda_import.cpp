/*
 * Imports nutrient records from the ABBREV.TXT text file in two phases. ReadWholeFile parses and
 * checks every line before the database is touched, so a bad line, a read error or an empty file
 * stops the import with nothing changed. Then every record with Locked == 0 is deleted, the
 * nutrient files are rebuilt when a rebuilder is given, and the parsed records are added one by
 * one, duplicates counted and skipped. Prompts are optional callbacks: Say and Status do nothing
 * when one is empty. Ok is set only when every parsed record was added or skipped.
 */
#include "planning/usda_import.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "planning/usda_layout.h"

namespace planning {
namespace {

// A status line is shown after every 50 deletes or entries.
constexpr int kStatusEvery = 50;
const char* const kAbbrevFileName = "abbrev.txt";

void Say(const NutrientPrompts& p, const std::string& text) {
  if (p.ShowMessage) p.ShowMessage(text);
}
void Status(const NutrientPrompts& p, const std::string& text) {
  if (p.ShowStatus) p.ShowStatus(text);
}

struct ParsedFile {
  std::vector<std::string> lines;
  std::vector<TNutrientRecord> items;
};

// Lines of blanks only are skipped and do not count as items.
bool IsBlankLine(const std::string& line) { return storage::TrimBlanks(line).empty(); }

// Reads and checks every line; the stream closes when this returns.
bool ReadWholeFile(std::ifstream& in, ParsedFile& parsed, std::string& error) {
  std::string line;
  const UsdaLayout* layout = nullptr;
  int lineNr = 0;
  while (std::getline(in, line)) {
    ++lineNr;
    if (IsBlankLine(line)) continue;
    if (!layout) {
      // The layout is picked once, from the field count of the first non-blank line, and used for
      // every later line.
      int count = static_cast<int>(SplitAbbrevLine(line).size());
      layout = FindUsdaLayout(count);
      if (!layout) {
        error = "ABBREV.TXT line 1 has " + std::to_string(count) +
                " fields; a USDA file has 38, 51 or 53.\rNothing was imported.";
        return false;
      }
    }
    std::string why;
    std::optional<TNutrientRecord> rec = ParseAbbrevLine(line, *layout, why);
    if (!rec) {
      // lineNr counts blank lines too, so it matches the line's place in the file.
      error = "ABBREV.TXT line " + std::to_string(lineNr) + " cannot be imported: " + why +
              ".\rNothing was imported.";
      return false;
    }
    parsed.items.push_back(*rec);
    parsed.lines.push_back(line);
  }
  if (in.bad()) {
    error = "Unable to read ABBREV.TXT.\rNothing was imported.";
    return false;
  }
  // An empty file (a failed download) would otherwise delete every unlocked item.
  if (parsed.items.empty()) {
    error = "ABBREV.TXT holds no food items.\rNothing was imported.";
    return false;
  }
  return true;
}

}  // namespace

// Finds the file in `dataDir` by a case-insensitive name match and returns it in its own case;
// without a match, the lower-case name. `dataDir` is joined by plain concatenation, so it must end
// with a separator.
std::string AbbrevFilePath(const std::string& dataDir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec)) {
    std::string name = entry.path().filename().string();
    std::string lower = name;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == kAbbrevFileName) return dataDir + name;
  }
  return dataDir + kAbbrevFileName;
}

bool DeleteUnlockedNutrients(NutrientDatabase& db, const NutrientPrompts& prompts, int& deleted) {
  // Collect first: deleting while walking the key would move the walk's position.
  std::vector<std::pair<int32_t, TNutrientRecord>> unlocked;
  storage::IsamFileBlockPtr fb = db.FileBlock();
  // Starts the walk before the first key; the loop ends when BTNextKey leaves IsamStatus not Ok.
  storage::BTClearKey(fb, kDescriptionKey);
  for (;;) {
    int32_t ref = 0;
    std::string key;
    storage::BTNextKey(fb, kDescriptionKey, ref, key);
    if (!storage::IsamStatus.Ok) break;
    TNutrientRecord rec;
    if (!db.GetNutrient(ref, rec)) {
      Say(prompts, "Unable to continue...");
      return false;
    }
    if (rec.Locked == 0) unlocked.emplace_back(ref, rec);
  }
  deleted = 0;
  for (const auto& [ref, rec] : unlocked) {
    db.CurNutrient = rec;
    if (!db.DeleteNutrient(ref, rec)) {
      Say(prompts, "Unable to continue...");
      return false;
    }
    if (++deleted % kStatusEvery == 0)
      Status(prompts, "Unlocked Delete Count=" + std::to_string(deleted));
  }
  return true;
}

UsdaImportResult ImportAbbrevFile(NutrientDatabase& db, const std::string& path,
                                  const std::string& dataDir, const NutrientPrompts& prompts,
                                  storage::CookbookRebuilder* rebuilder) {
  UsdaImportResult result;
  ParsedFile parsed;
  {
    // The stream lives in this block, so the file is closed before the database is touched.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      Say(prompts, "Unable to open ABBREV.TXT\rMake sure it's in the " + dataDir + " folder" +
                       "\r" + "and try again...");
      return result;
    }
    // An empty AskYesNo counts as No.
    if (!prompts.AskYesNo ||
        !prompts.AskYesNo("This will import nutritional data from the USDA\rdownloaded file "
                          "\"ABBREV.TXT\" into the\rBrimvale nutritional database, OK?"))
      return result;
    std::string error;
    if (!ReadWholeFile(in, parsed, error)) {
      Say(prompts, error);
      return result;
    }
  }
  result.LinesRead = static_cast<int>(parsed.items.size());
  if (!db.IsOpen() && !db.OpenNutrientDatabase()) return result;
  if (!DeleteUnlockedNutrients(db, prompts, result.Deleted)) return result;
  // With a rebuilder the emptied files are rebuilt while closed, then reopened; a failed reopen
  // ends the import with Ok false.
  if (rebuilder) {
    db.Close();
    db.RebuildNutrientFiles(*rebuilder, storage::StoreServices().Progress);
    if (!db.OpenNutrientDatabase()) return result;
  }
  for (std::size_t i = 0; i < parsed.items.size(); ++i) {
    db.CurNutrient = parsed.items[i];
    if (db.AddNutrient(db.CurNutrient)) {
      ++result.Added;
    } else if (db.DuplicateKeyFlag) {
      ++result.SkippedCount;
    } else {
      Say(prompts, "There was an unrecoverable error importing\ra record. The next screen "
                   "will display the\roffending record. Edit the ABBREV.TXT file,\rfix the "
                   "record and try the import again.");
      Say(prompts, parsed.lines[i]);
      return result;
    }
    int32_t entries = db.ItemCount();
    // Progress shows at every 50th entry and after each duplicate.
    if (entries % kStatusEvery == 0 || db.DuplicateKeyFlag)
      Status(prompts, "Entries: " + std::to_string(entries) + "  Dups skipped " +
                          std::to_string(result.SkippedCount));
  }
  result.Ok = true;
  return result;
}

}  // namespace planning
