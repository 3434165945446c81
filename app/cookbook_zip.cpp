// The cookbook store's zip kit over zip::TAbZipKit, and the program's cookbook services.
#include "app/cookbook_zip.h"

#include <stdexcept>
#include <utility>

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
}

// ---- the adapter -------------------------------------------------------------------------

CookbookZip::CookbookZip(zip::TAbZipKit& kit, zip::TAbMeter* meter)
    : kit_(kit), meter_(meter), chained_(std::move(kit.OnProcessItemFailure)) {
  kit_.OnProcessItemFailure = [this](zip::TAbBaseBrowser& sender, zip::TAbArchiveItem* item,
                                     zip::TAbProcessType type, zip::TAbErrorClass cls, int code) {
    NoteFailure(item, code);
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
void CookbookZip::NoteFailure(zip::TAbArchiveItem* item, int code) {
  if (failure_) return;
  failure_ = std::current_exception();
  if (failure_) return;
  if (code != 0) {
    failure_ = std::make_exception_ptr(zip::EAbException(code));
  } else {
    const std::string name = item ? item->FileName() : std::string();
    failure_ = std::make_exception_ptr(std::runtime_error("Unable to process " + name));
  }
}

template <class Call>
void CookbookZip::Run(Call&& call) {
  failure_ = nullptr;
  call();
  if (std::exception_ptr failed = std::exchange(failure_, nullptr)) std::rethrow_exception(failed);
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
  Run([&] { kit_.SetFileName(archive); });
}

int CookbookZip::Count() const { return kit_.Count(); }

std::string CookbookZip::EntryName(int index) const {
  if (index < 0 || index >= kit_.Count()) throw std::out_of_range("archive entry " + std::to_string(index));
  return kit_.Items(index)->FileName();
}

void CookbookZip::AddFiles(const std::string& name) {
  const int before = kit_.Count();
  Run([&] { kit_.AddFiles(name); });
  if (!HasWildcards(name) && kit_.Count() == before) throw zip::EAbFileNotFound();
}

void CookbookZip::FreshenFiles(const std::string& name) {
  Run([&] { kit_.FreshenFiles(name); });
}

void CookbookZip::ExtractFiles(const std::string& name) {
  Run([&] { kit_.ExtractFiles(name); });
}

void CookbookZip::Save() {
  Run([&] { kit_.Save(); });
}

bool CookbookZip::MatchesWildcard(const std::string& name, const std::string& pattern) const {
  return zip::AbFileMatch(name, pattern);
}

void CookbookZip::SetMeterVisible(bool visible) {
  if (meter_) meter_->Visible = visible;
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
