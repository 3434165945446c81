// The cookbook store's zip kit over zip::TAbZipKit, and the program's cookbook services.
#include "app/cookbook_zip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/scratch.h"
#include "zip/messages.h"
#include "zip/utils.h"

namespace app {

namespace {

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

void ConfigureCookbookZipKit(zip::TAbZipKit& kit, zip::TAbMeter* meter) {
  kit.SetDeflationOption(zip::doSuperFast);
  kit.SetStoreOptions(zip::soStripDrive | zip::soStripPath | zip::soRemoveDots);
  kit.SetExtractOptions(0);
  kit.SetLogFile("");
  kit.SetLogging(true);
  kit.ArchiveProgressMeter = meter;
  kit.TempDirectory = platform::WorkFolder();  // swap files of large saves stay private
  ShowItemNotices(kit);
}

void ShowItemNotices(zip::TAbBaseBrowser& kit) {
  kit.OnItemNotice = [](zip::TAbBaseBrowser&, zip::TAbArchiveItem*, const std::string& text) {
    platform::Dialogs().MessageBox(text, "", platform::MessageKind::Warning, platform::MessageButtons::OK);
  };
}

// ---- the adapter -------------------------------------------------------------------------

CookbookZip::CookbookZip(zip::TAbZipKit& kit, zip::TAbMeter* meter)
    : kit_(kit), meter_(meter), chained_(std::move(kit.OnProcessItemFailure)) {
  kit_.OnProcessItemFailure = [this](zip::TAbBaseBrowser& sender, zip::TAbArchiveItem* item,
                                     zip::TAbProcessType type, zip::TAbErrorClass cls, int code) {
    NoteFailure(item, cls, code);
    if (chained_) chained_(sender, item, type, cls, code);
  };
}

CookbookZip::~CookbookZip() {
  DropUnsavedChanges();
  kit_.OnProcessItemFailure = std::move(chained_);
}

// The component reports an item failure from inside its handler of the item's error,
// so that error is the one raised; a failure it found without one (a name already in
// the archive) raises the component's error of that number.
void CookbookZip::NoteFailure(zip::TAbArchiveItem* item, zip::TAbErrorClass cls, int code) {
  if (failure_) return;
  failure_ = std::current_exception();
  if (failure_) return;
  if (cls == zip::ecDuplicateName) {
    failure_ = std::make_exception_ptr(zip::EAbException(zip::AbZipDupeName));
  } else if (code != 0) {
    failure_ = std::make_exception_ptr(zip::EAbException(code));
  } else {
    const std::string name = item ? item->FileName() : std::string();
    failure_ = std::make_exception_ptr(std::runtime_error("Unable to process " + name));
  }
}

template <class Call>
void CookbookZip::Run(Call&& call) {
  failure_ = nullptr;
  try {
    call();
  } catch (...) {
    ForgetEmptyNewArchive();
    throw;
  }
  if (std::exception_ptr failed = std::exchange(failure_, nullptr)) {
    ForgetEmptyNewArchive();
    std::rethrow_exception(failed);
  }
}

// A new archive's file appears with its first save; when packing into it fails before
// then, the kit lets the unsaved archive go (and an empty file of that name, which a
// later open would take for the book's archive, goes too).
void CookbookZip::ForgetEmptyNewArchive() {
  const std::string created = std::exchange(createdArchive_, std::string());
  if (created.empty()) return;
  struct stat st {};
  const bool there = ::stat(created.c_str(), &st) == 0;
  if (there && st.st_size != 0) return;
  DropUnsavedChanges();
  try {
    kit_.SetFileName("");
  } catch (...) {
  }
  if (there) ::unlink(created.c_str());
}

void CookbookZip::DropUnsavedChanges() {
  if (zip::TAbZipArchive* archive = kit_.Archive()) archive->SetDirty(false);
}

void CookbookZip::SetBaseDirectory(const std::string& folder) {
  Run([&] { kit_.SetBaseDirectory(folder); });
}

void CookbookZip::SetFileName(const std::string& archive) {
  // The store saves what it means to keep; anything still pending is a failed pack.
  DropUnsavedChanges();
  const std::string disk = platform::ToOsPath(archive);
  createdArchive_ = !archive.empty() && !zip::AbFileExists(disk) ? disk : std::string();
  try {
    Run([&] { kit_.SetFileName(archive); });
  } catch (const zip::EAbZipOverlap& e) {
    // The store only says that the file holds no cookbook: why comes first, once for the
    // steps of one command that name the same archive.
    std::error_code ec;
    const std::string same = std::filesystem::weakly_canonical(disk, ec).string();
    if (std::exchange(overlapSaid_, same) != same)
      platform::Dialogs().MessageBox(e.what(), "", platform::MessageKind::Error, platform::MessageButtons::OK);
    throw;
  }
  if (!archive.empty()) overlapSaid_.clear();
}

int CookbookZip::Count() const { return kit_.Count(); }

std::string CookbookZip::EntryName(int index) const {
  if (index < 0 || index >= kit_.Count()) throw std::out_of_range("archive entry " + std::to_string(index));
  return kit_.Items(index)->FileName();
}

void CookbookZip::AddFiles(const std::string& name) {
  Run([&] {
    const int before = kit_.Count();
    kit_.AddFiles(name);
    if (!failure_ && !HasWildcards(name) && kit_.Count() == before) throw zip::EAbFileNotFound();
  });
}

// The kit freshens an entry only when the file's two-second time stamp differs from
// the entry's, so a book changed within two seconds of its last packing would stay
// behind unnoticed; the store asks for the entry to be replaced, so every matching entry
// whose file is there is replaced.
void CookbookZip::FreshenFiles(const std::string& name) {
  Run([&] { kit_.FreshenFiles(name); });
  zip::TAbZipArchive* archive = kit_.Archive();
  for (int i = 0; archive && i < archive->Count(); ++i) {
    zip::TAbArchiveItem* item = archive->Items(i);
    if (item->Action != zip::aaNone || !item->MatchesMask(name)) continue;
    if (item->DiskFileName.empty() || !zip::AbFileExists(zip::AbNativePath(item->DiskFileName))) continue;
    Run([&] { archive->ReplaceAt(i); });
  }
}

namespace {

// The folder a person knows for `folder`: the store unpacks a book into a private scratch
// folder beside it, which stands on the same file system as the book's own folder.
std::string FolderAPersonKnows(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const size_t slash = folder.find_last_of('/');
  const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
  if (slash != std::string::npos && slash > 0 && last.rfind(platform::kUnpackScratchPrefix, 0) == 0)
    folder.erase(slash);
  return folder;
}

}  // namespace

// A book that does not fit where it is unpacked is refused before anything is written,
// and an entry that cannot be read stops the unpacking; either way the reason is shown
// here, in the component's words.
void CookbookZip::ExtractFiles(const std::string& name) {
  try {
    Run([&] { kit_.ExtractFiles(name); });
  } catch (const zip::EAbZipNoRoom& e) {
    const zip::EAbZipNoRoom said(e.What, e.Needed, FolderAPersonKnows(e.Folder), e.Free);
    platform::Dialogs().MessageBox(said.what(), "", platform::MessageKind::Error, platform::MessageButtons::OK);
    throw;
  } catch (const std::exception& e) {
    // The store only says that the book could not be unpacked: the component's own text
    // tells why (a damaged entry, a password, a method it cannot read, the disk).
    platform::Dialogs().MessageBox(e.what(), "", platform::MessageKind::Error, platform::MessageButtons::OK);
    throw;
  }
}

void CookbookZip::Save() {
  Run([&] { kit_.Save(); });
}

bool CookbookZip::MatchesWildcard(const std::string& name, const std::string& pattern) const {
  return zip::AbFileMatch(name, pattern);
}

void CookbookZip::SetMeterVisible(bool visible) {
  if (meter_) meter_->SetVisible(visible);
}

// ---- the program's services ------------------------------------------------------------------

CookbookComponents::CookbookComponents() {
  Meter.Visible = false;
  ConfigureCookbookZipKit(Kit, &Meter);
}

CookbookComponents::~CookbookComponents() {
  storage::CookbookServices& services = storage::StoreServices();
  if (services.Zip == &Zip) services.Zip = nullptr;
  if (services.Rebuilder == &Rebuilder) services.Rebuilder = nullptr;
  Kit.Notification(&Meter);
}

void CookbookComponents::UseMeter(zip::TAbMeter* meter) {
  zip::TAbMeter* used = meter ? meter : &Meter;
  Kit.ArchiveProgressMeter = used;
  Zip.SetMeter(used);
}

void CookbookComponents::Install() {
  storage::CookbookServices& services = storage::StoreServices();
  services.Zip = &Zip;
  services.Rebuilder = &Rebuilder;
}

CookbookComponents& InstallCookbookServices() {
  storage::StoreServices();  // made first so that it outlives the components
  static CookbookComponents components;
  components.Install();
  return components;
}

}  // namespace app
