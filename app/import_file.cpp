/*
 * Prepares a file for the recipe importer. ScanImportFile reads the file a line at a time and asks
 * ScanLine for a verdict, and the first line that gives one ends the scan. DecodeMailFile lets the
 * mail decoder call back with each part's lines, gathers them in memory and writes the target in
 * one step. ImportArchive lists the archive's usable entries in Open, keeping names_ and entries_
 * side by side, and Extract takes them out one at a time into a scratch folder made on first use.
 */
#include "app/import_file.h"

#include <sys/stat.h>

#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>

#include "app/cookbook_zip.h"
#include "mail/mimedecode.h"
#include "platform/base/codepage.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "zip/components.h"
#include "zip/messages.h"

namespace app {

namespace {

constexpr size_t kScanLineLength = 255;
constexpr const char* kTxrMark = ".TXR";
constexpr const char* kMailMark = "MULTIPART MIME MESSAGE";
constexpr const char* kMailExtension = ".MMD";
constexpr const char* kScratchPrefix = "import";
constexpr uint32_t kDocumentMode = 0666;

struct Marker {
  const char* Text;
  const char* Also;  // a second text the line must hold too, or null
};
constexpr std::array<Marker, 7> kMarkers = {{{"*****BRIMVALE", "IMPORT FILE"},
                                             {"*****MARROWBRIDGE", "IMPORT FILE"},
                                             {"RECIPE MANAGEMENT SYSTEM", nullptr},
                                             {"MICROCOOK", nullptr},
                                             {"MEAL-MASTER", nullptr},
                                             {"MASTERCOOK", nullptr},
                                             {"@@@@@", nullptr}}};

bool Holds(std::string_view line, const char* text) { return line.find(text) != std::string_view::npos; }

// The table is tried in its order and the mail mark only after it, so a line holding both a marker
// and the mail mark counts as recognised.
ImportScan ScanLine(const std::string& upper, bool mailAllowed) {
  for (const Marker& m : kMarkers)
    if (Holds(upper, m.Text) && (m.Also == nullptr || Holds(upper, m.Also))) return ImportScan::Recognised;
  if (mailAllowed && Holds(upper, kMailMark)) return ImportScan::Mail;
  return ImportScan::NoFormat;
}

// The last part of a stored name; empty for a folder or a name that names no file.
std::string UsableBaseName(const std::string& stored) {
  // Either slash separates, so "docs\\a.txt" and "docs/a.txt" both give "a.txt", while "docs/"
  // gives "" and is left out as a folder.
  const size_t slash = stored.find_last_of("/\\");
  std::string base = slash == std::string::npos ? stored : stored.substr(slash + 1);
  if (base == "." || base == "..") base.clear();
  for (char c : base)
    if (static_cast<unsigned char>(c) < ' ') return "";
  return base;
}

// The text of the exception being handled, "" outside a handler.
std::string CurrentErrorText() {
  // Rethrowing the active exception is the only way to read its text; anything not derived from
  // std::exception gives "".
  const std::exception_ptr current = std::current_exception();
  if (!current) return "";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "";
}

}  // namespace

ImportScan ScanImportFile(const std::string& fileName, bool mailAllowed) {
  std::ifstream in(platform::ToOsPath(fileName), std::ios::binary);
  if (!in) return ImportScan::CannotOpen;
  // The file is opened first, so a ".TXR" name that cannot be opened still gives CannotOpen; the
  // mark may stand anywhere in the upper-cased name.
  if (Holds(platform::AnsiUpperCase(fileName), kTxrMark)) return ImportScan::Recognised;
  std::array<char, kScanLineLength + 1> buffer{};
  for (;;) {
    // The buffer holds 255 characters and the NUL, so a longer line stops getline with failbit set
    // but not eofbit, which is how longLine is told.
    in.getline(buffer.data(), buffer.size());
    if (in.bad()) return ImportScan::CannotOpen;
    if (in.gcount() == 0 && in.eof()) break;
    const bool longLine = in.fail() && !in.eof();
    // The length is taken up to the first NUL, so characters after a NUL byte in a line are not
    // scanned.
    const size_t length = std::char_traits<char>::length(buffer.data());
    const ImportScan found = ScanLine(platform::AnsiUpperCase(std::string(buffer.data(), length)), mailAllowed);
    if (found != ImportScan::NoFormat) return found;
    // A last line with no line end is scanned before the loop stops here.
    if (in.eof()) break;
    if (longLine) {
      // Only the first characters of a long line count; the rest of it is passed over.
      in.clear();
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
  }
  return ImportScan::NoFormat;
}

std::string DecodedMailName(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  const size_t dot = fileName.rfind('.');
  // A dot counts only when it follows the last slash: "mail.eml" gives "mail.MMD", "dir.v2/mail"
  // gives "dir.v2/mail.MMD".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName + kMailExtension;
  return fileName.substr(0, dot) + kMailExtension;
}

std::string DecodeMailFile(const std::string& fileName, const std::string& target) {
  std::string decoded;
  mail::TMimeDecode decoder;
  // Only a hard line end gets CR LF; the other kind joins the line to the next one.
  decoder.OnPartLine = [&decoded](const char* data, size_t length, mail::TPartLineEnd end) {
    decoded.append(data, length);
    if (end == mail::TPartLineEnd::Hard) decoded += "\r\n";
  };
  // A part's last line end belongs to the boundary after it; the next part starts on a
  // line of its own all the same.
  decoder.OnPartEnd = [&decoded] {
    if (!decoded.empty() && decoded.back() != '\n') decoded += "\r\n";
  };
  try {
    decoder.DecodeFile(fileName);
  } catch (const std::exception& e) {
    // When the decoder throws, its text is the result and the target is not written.
    return e.what();
  }
  if (!platform::ReplaceFileContents(platform::ToOsPath(target), decoded, kDocumentMode))
    return "Unable to write " + target + ".";
  return "";
}

ImportArchive::ImportArchive() : kit_(std::make_unique<zip::TAbUnZipper>()) {
  kit_->SetExtractOptions(0);
  kit_->TempDirectory = platform::WorkFolder();
  ShowItemNotices(*kit_);
}

ImportArchive::~ImportArchive() {
  kit_.reset();  // the archive is closed before its scratch files go
  std::error_code ec;
  // The error code keeps a failed removal from throwing in the destructor; the folder is then left
  // behind.
  if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
}

std::string ImportArchive::Open(const std::string& archive) {
  try {
    kit_->SetFileName(archive);
    // Any exception the component throws while opening or listing is returned as text rather than
    // passed on.
    if (kit_->Archive() == nullptr) return "Unable to open " + archive + ".";
    for (int i = 0; i < kit_->Count(); ++i) {
      const std::string base = UsableBaseName(kit_->Items(i)->FileName());
      if (base.empty()) continue;
      entries_.push_back(i);
      names_.push_back(base);
    }
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string ImportArchive::Extract(size_t index, std::string& error) {
  if (index >= names_.size()) {
    error = "No such file in the archive.";
    return "";
  }
  // The folder made on the first call is kept for the ones after it; if making it fails, a later
  // call tries again.
  if (scratch_.empty()) scratch_ = platform::MakeTempFolder(kScratchPrefix);
  if (scratch_.empty()) {
    error = "Unable to make a scratch folder for the archive's files.";
    return "";
  }
  const std::string target = platform::FromOsPath(scratch_) + "/" + names_[index];
  // Stays -1 unless the failure callback runs, so any code it reports, 0 included, counts as a
  // failure.
  int failure = -1;
  std::string why;  // the text of the error the component met, when it met one
  // The callback captures locals of this call by reference, which is why it is cleared on both the
  // exception path and the normal path before they go out of scope.
  kit_->OnProcessItemFailure = [&failure, &why](zip::TAbBaseBrowser&, zip::TAbArchiveItem*, zip::TAbProcessType,
                                                zip::TAbErrorClass, int code) {
    failure = code;
    why = CurrentErrorText();
  };
  try {
    kit_->SetBaseDirectory(platform::FromOsPath(scratch_));
    kit_->Archive()->ExtractAt(entries_[index], target);
  } catch (const std::exception& e) {
    kit_->OnProcessItemFailure = nullptr;
    error = e.what();
    return "";
  }
  kit_->OnProcessItemFailure = nullptr;
  struct stat st {};
  // The component can end without reporting a failure and still write nothing, so the target must
  // also exist as a regular file.
  if (failure >= 0 || ::stat(platform::ToOsPath(target).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    // Exception text is preferred, then the component's message for a positive code; a code of 0
    // with no text falls back to the generic message.
    error = !why.empty() ? why : failure > 0 ? zip::AbStrRes(failure) : "Unable to unzip " + names_[index] + ".";
    return "";
  }
  return target;
}

}  // namespace app
