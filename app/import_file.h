// Getting a file ready for the recipe importer: the pre-scan that looks for a recipe
// format's marker, a saved mail decoded into the text the importer reads, and a ".ZIP"
// archive whose files are taken out one at a time into a private scratch folder.
//
// Markers, tested in this order on each line (at most its first 255 characters,
// upper-cased); the first line that holds one decides:
//   "*****BRIMVALE" with "IMPORT FILE", "*****MARROWBRIDGE" with "IMPORT FILE",
//   "RECIPE MANAGEMENT SYSTEM", "MICROCOOK", "MEAL-MASTER", "MASTERCOOK", "@@@@@",
//   and "MULTIPART MIME MESSAGE" for a saved mail.
// A name holding ".TXR" needs no marker.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zip {
class TAbUnZipper;
}

namespace app {

enum class ImportScan { Recognised, Mail, NoFormat, CannotOpen };

// Scans the file (a program name). With `mailAllowed` false the mail marker is passed
// over, so a decoded mail is never decoded again.
ImportScan ScanImportFile(const std::string& fileName, bool mailAllowed = true);

// The name with its extension replaced by ".MMD" (added when it has none).
std::string DecodedMailName(const std::string& fileName);

// Decodes the saved mail `fileName` into `target`: every decoded part line, with CR LF
// after each line that ended in the data and at the end of each part. The target is
// written whole or not at all. Empty when done, else why not.
std::string DecodeMailFile(const std::string& fileName, const std::string& target);

// A ".ZIP" import file. Its files are listed by base name (folders, and names with no
// usable base name, left out) and taken out under that base name only, never into
// another folder; the scratch folder goes with everything in it when this does.
class ImportArchive {
 public:
  ImportArchive();
  ~ImportArchive();
  ImportArchive(const ImportArchive&) = delete;
  ImportArchive& operator=(const ImportArchive&) = delete;

  // Opens the archive (a program name). Empty when done, else why not.
  std::string Open(const std::string& archive);
  // The base names of the archive's files, in archive order.
  const std::vector<std::string>& Files() const { return names_; }
  // Takes file `index` of Files() out; its program name, or "" and `error` set.
  std::string Extract(size_t index, std::string& error);

 private:
  std::unique_ptr<zip::TAbUnZipper> kit_;
  std::vector<int> entries_;  // the archive's item index of each name
  std::vector<std::string> names_;
  std::string scratch_;  // OS path, made on the first extraction
};

}  // namespace app
