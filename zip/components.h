// The zip components: the zip kit (browse, add, freshen, save, extract), the unzipper
// (browse, extract) and the ten-block progress meter. Each component owns at most one
// open archive, made when FileName is set, and hands it its settings and events.
//
// The meter paints through the window layer's canvas; the window that shows it calls
// Paint and wires OnRepaint and OnProcessMessages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "zip/ziparchive.h"

namespace zip {

// ---------------- meter ----------------

enum TAbMeterOrientation { moHorizontal, moVertical };

class TAbMeter {
 public:
  TAbMeterOrientation Orientation = moHorizontal;
  platform::TColor UsedColor = platform::clNavy;
  platform::TColor UnusedColor = platform::clBtnFace;
  bool BorderSingle = true;
  bool Ctl3D = true;
  bool Visible = true;
  int Width = 150, Height = 16;
  // Shows or hides the meter (and its window, when it has one).
  void SetVisible(bool visible) {
    Visible = visible;
    if (OnVisibleChange) OnVisibleChange(visible);
  }
  std::string Version() const { return "2.01"; }
  void SetVersion(const std::string&) {}

  // A new position (a value above 99 becomes 0): repaints at once and lets the
  // message queue run, so the bar moves during long work.
  void Progress(int value);
  void Reset() { Progress(0); }
  int Position() const { return position_; }
  // The blocks drawn in UsedColor for the current position.
  std::vector<platform::TRect> UsedBlocks() const;
  // Background in UnusedColor, the blocks in UsedColor, then the border.
  void Paint(platform::TCanvas& canvas) const;

  // Set by the window layer: repaint now, and run pending messages.
  std::function<void()> OnRepaint, OnProcessMessages;
  std::function<void(bool)> OnVisibleChange;

 private:
  int position_ = 0;
};

// ---------------- components ----------------

class TAbBaseBrowser;

using TAbBrowserEvent = std::function<void(TAbBaseBrowser& sender)>;
using TAbBrowserConfirmEvent = std::function<void(TAbBaseBrowser& sender, bool& confirm)>;
using TAbBrowserProgressEvent = std::function<void(TAbBaseBrowser& sender, uint8_t progress, bool& abort)>;
using TAbBrowserItemProgressEvent =
    std::function<void(TAbBaseBrowser& sender, TAbArchiveItem* item, uint8_t progress, bool& abort)>;
using TAbBrowserItemConfirmEvent =
    std::function<void(TAbBaseBrowser& sender, TAbArchiveItem* item, TAbProcessType type, bool& confirm)>;
using TAbBrowserItemFailureEvent = std::function<void(TAbBaseBrowser& sender, TAbArchiveItem* item,
                                                      TAbProcessType type, TAbErrorClass cls, int errorCode)>;
using TAbBrowserItemNoticeEvent =
    std::function<void(TAbBaseBrowser& sender, TAbArchiveItem* item, const std::string& text)>;
using TAbRequestDiskEvent = std::function<void(TAbBaseBrowser& sender, bool& abort)>;
using TAbRequestNthDiskEvent = std::function<void(TAbBaseBrowser& sender, int diskNumber, bool& abort)>;
using TAbRequestImageEvent =
    std::function<void(TAbBaseBrowser& sender, int imageNumber, std::string& imageName, bool& abort)>;
using TAbConfirmOverwriteEvent = std::function<void(std::string& name, bool& confirm)>;
using TAbNeedPasswordEvent = std::function<void(TAbBaseBrowser& sender, std::string& newPassword)>;

class TAbBaseComponent {
 public:
  virtual ~TAbBaseComponent() = default;
  std::string Version() const { return "2.01"; }
  void SetVersion(const std::string&) {}
};

class TAbBaseBrowser : public TAbBaseComponent {
 public:
  ~TAbBaseBrowser() override;

  const std::string& FileName() const { return fileName_; }
  virtual void SetFileName(const std::string& name) = 0;
  const std::string& BaseDirectory() const { return baseDirectory_; }
  void SetBaseDirectory(const std::string& dir);
  std::string TempDirectory;
  const std::string& LogFile() const { return logFile_; }
  void SetLogFile(const std::string& name);
  bool Logging() const { return logging_; }
  void SetLogging(bool on);
  int64_t SpanningThreshold() const { return spanningThreshold_; }
  void SetSpanningThreshold(int64_t v);
  TAbMeter* ArchiveProgressMeter = nullptr;
  TAbMeter* ItemProgressMeter = nullptr;

  TAbBrowserProgressEvent OnArchiveProgress;
  TAbBrowserItemProgressEvent OnArchiveItemProgress;
  TAbBrowserEvent OnChange, OnLoad;
  TAbBrowserItemConfirmEvent OnConfirmProcessItem;
  TAbBrowserItemFailureEvent OnProcessItemFailure;
  TAbBrowserItemNoticeEvent OnItemNotice;
  TAbRequestImageEvent OnRequestImage;

  int Count() const { return archive_ ? archive_->Count() : 0; }
  TAbArchiveItem* Items(int index) const { return archive_ ? archive_->Items(index) : nullptr; }
  TAbZipArchive* Archive() const { return archive_.get(); }

  // Form loading: while it runs, setting FileName only stores the name.
  void BeginLoading() { loading_ = true; }
  void Loaded();
  // Another component is going away: drop references to it.
  void Notification(TAbMeter* removed);

 protected:
  virtual void DoArchiveItemProgress(TAbArchiveItem* item, uint8_t progress, bool& abort);
  virtual void DoArchiveProgress(uint8_t progress, bool& abort);
  virtual void DoChange();
  virtual void DoConfirmProcessItem(TAbArchiveItem* item, TAbProcessType type, bool& confirm);
  virtual void DoLoad();
  virtual void DoProcessItemFailure(TAbArchiveItem* item, TAbProcessType type, TAbErrorClass cls, int code);
  virtual void InitArchive();
  // Saves pending changes of the open archive and closes it.
  void CloseArchive();
  TAbZipArchive& RequireArchive() const;

  std::unique_ptr<TAbZipArchive> archive_;
  std::string fileName_, baseDirectory_, logFile_;
  bool logging_ = false, loading_ = false;
  int64_t spanningThreshold_ = 0;
};

class TAbCustomZipBrowser : public TAbBaseBrowser {
 public:
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& pw);
  TAbRequestDiskEvent OnRequestLastDisk;
  TAbRequestNthDiskEvent OnRequestNthDisk;
  // Browsing: an existing file is opened read-only; a missing one leaves no archive.
  void SetFileName(const std::string& name) override;

 protected:
  void InitArchive() override;
  std::string password_;
};

class TAbCustomZipper : public TAbCustomZipBrowser {
 public:
  TAbCustomZipper() { storeOptions_ = soStripDrive | soRemoveDots; }
  // Pending changes are saved while this part of the component (its events) still exists.
  ~TAbCustomZipper() override;
  bool AutoSave() const { return autoSave_; }
  void SetAutoSave(bool v);
  TAbZipSupportedMethod CompressionMethodToUse() const { return method_; }
  void SetCompressionMethodToUse(TAbZipSupportedMethod v);
  TAbZipDeflationOption DeflationOption() const { return deflation_; }
  void SetDeflationOption(TAbZipDeflationOption v);
  bool DOSMode() const { return dosMode_; }
  void SetDOSMode(bool v);
  TAbStoreOptions StoreOptions() const { return storeOptions_; }
  void SetStoreOptions(TAbStoreOptions v);
  std::string ZipfileComment() const;
  void SetZipfileComment(const std::string& comment);
  TAbBrowserConfirmEvent OnConfirmSave;
  TAbBrowserEvent OnSave;
  TAbRequestDiskEvent OnRequestBlankDisk;

  // A missing file becomes a new empty archive; an existing one is opened for update.
  void SetFileName(const std::string& name) override;
  void AddFiles(const std::string& fileMask, unsigned searchAttr = 0);
  void FreshenFiles(const std::string& fileMask);
  void DeleteFiles(const std::string& fileMask);
  void Save();

 protected:
  void InitArchive() override;
  bool autoSave_ = false, dosMode_ = false;
  TAbZipSupportedMethod method_ = smBestMethod;
  TAbZipDeflationOption deflation_ = doNormal;
  TAbStoreOptions storeOptions_;
};

// Extraction, added to a zipper (the zip kit) or to a browser (the unzipper).
template <class Base>
class TAbExtracting : public Base {
 public:
  TAbExtractOptions ExtractOptions() const { return extractOptions_; }
  void SetExtractOptions(TAbExtractOptions v) {
    extractOptions_ = v;
    if (this->archive_) this->archive_->ExtractOptions = v;
  }
  int PasswordRetries() const { return passwordRetries_; }
  void SetPasswordRetries(int v) {
    passwordRetries_ = v;
    if (this->archive_) this->archive_->PasswordRetries = v;
  }
  TAbConfirmOverwriteEvent OnConfirmOverwrite;
  TAbNeedPasswordEvent OnNeedPassword;
  void ExtractFiles(const std::string& fileMask) { this->RequireArchive().ExtractFiles(fileMask); }

 protected:
  void InitArchive() override;
  TAbExtractOptions extractOptions_ = 0;
  int passwordRetries_ = 3;
};

class TAbCustomZipKit : public TAbExtracting<TAbCustomZipper> {};
class TAbZipKit : public TAbCustomZipKit {};

class TAbCustomUnZipper : public TAbExtracting<TAbCustomZipBrowser> {
 public:
  TAbCustomUnZipper() { extractOptions_ = eoCreateDirs; }
};
class TAbUnZipper : public TAbCustomUnZipper {};

}  // namespace zip
