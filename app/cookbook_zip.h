// The cookbook store's zip kit over the program's zip component, and the start-up call
// that hands the store its archive kit and the record engine's whole-file rebuild.
//
// The store sees failures only as exceptions: an item the component could not add,
// freshen or extract (which the component reports through its item-failure event and
// otherwise passes over) raises that item's error from the call, and adding a named
// file that is not there raises "File not found". Changes the store did not save (a
// pack that failed half way) are dropped, never written later by the component, and a
// new archive that a failed pack left empty is removed.
#pragma once

#include <exception>
#include <string>

#include "storage/cookbook/cookbook_services.h"
#include "storage/cookbook/engine_rebuilder.h"
#include "zip/components.h"

namespace app {

// Sets the zip kit up as the main window's: fastest deflation, stored names without
// drive, folders or leading dots, extraction into the base folder only, logging on
// without a log file, `meter` (may be null) as its archive progress meter, and the
// private work folder for the swap files of a save, and ShowItemNotices.
void ConfigureCookbookZipKit(zip::TAbZipKit& kit, zip::TAbMeter* meter);
// Shows what the component tells about an item whose processing goes on (a local
// header that names an entry otherwise) in a warning box.
void ShowItemNotices(zip::TAbBaseBrowser& kit);

class CookbookZip : public storage::CookbookZipKit {
 public:
  // `meter` (may be null) is shown while a cookbook is packed.
  CookbookZip(zip::TAbZipKit& kit, zip::TAbMeter* meter);
  ~CookbookZip() override;
  CookbookZip(const CookbookZip&) = delete;
  CookbookZip& operator=(const CookbookZip&) = delete;

  void SetBaseDirectory(const std::string& folder) override;
  void SetFileName(const std::string& archive) override;
  int Count() const override;
  std::string EntryName(int index) const override;
  void AddFiles(const std::string& name) override;
  void FreshenFiles(const std::string& name) override;
  void ExtractFiles(const std::string& name) override;
  void Save() override;
  bool MatchesWildcard(const std::string& name, const std::string& pattern) const override;
  void SetMeterVisible(bool visible) override;
  // The meter shown while a cookbook is packed (may be null).
  void SetMeter(zip::TAbMeter* meter) { meter_ = meter; }

 private:
  // Runs one call of the kit and raises the first item failure it reported.
  template <class Call>
  void Run(Call&& call);
  void DropUnsavedChanges();
  void ForgetEmptyNewArchive();
  void NoteFailure(zip::TAbArchiveItem* item, zip::TAbErrorClass cls, int code);

  zip::TAbZipKit& kit_;
  zip::TAbMeter* meter_;
  zip::TAbBrowserItemFailureEvent chained_;  // the kit's handler before ours
  std::exception_ptr failure_;
  std::string createdArchive_;  // OS name of a new archive not yet saved
  std::string overlapSaid_;     // the archive last refused for overlapping entries
};

// The main window's zip kit and a meter of its own (used until the window hands over its
// meter, and after the window is gone), the
// adapter over them and the engine rebuilder. Install puts the adapter and the
// rebuilder into the store's services; the destructor takes back what it installed.
class CookbookComponents {
 public:
  CookbookComponents();
  ~CookbookComponents();
  CookbookComponents(const CookbookComponents&) = delete;
  CookbookComponents& operator=(const CookbookComponents&) = delete;

  void Install();
  // Packing moves and shows `meter` (the main window's) from now on; null goes back to
  // the components' own meter, which no window shows.
  void UseMeter(zip::TAbMeter* meter);

  zip::TAbZipKit Kit;
  zip::TAbMeter Meter;
  CookbookZip Zip{Kit, &Meter};
  storage::EngineRebuilder Rebuilder;
};

// The program's set of the above, made on the first call and installed; alive until
// the program ends.
CookbookComponents& InstallCookbookServices();

}  // namespace app
