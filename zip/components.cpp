// The zip components and the progress meter's state and layout.
#include "zip/components.h"

#include "platform/base/paths.h"
#include "zip/compress.h"
#include "zip/extract.h"
#include "zip/messages.h"

namespace zip {

// ---------------- meter ----------------

void TAbMeter::Progress(int value) {
  // Values above 99 and below 0 both reset to 0, so 100 shows an empty meter rather than a full
  // one. An unchanged value returns early to avoid a repaint. Otherwise the repaint is followed by
  // a message pump, so the meter is redrawn while a long operation is still running.
  if (value > 99) value = 0;
  if (value < 0) value = 0;
  if (value == position_) return;
  position_ = value;
  if (OnRepaint) OnRepaint();
  if (OnProcessMessages) OnProcessMessages();
}

std::vector<platform::TRect> TAbMeter::UsedBlocks() const {
  std::vector<platform::TRect> blocks;
  // There is one block per full ten percent: 0–9 gives none and 95 gives 9. Because Progress never
  // stores more than 99, at most nine blocks are drawn.
  const int count = position_ / 10;
  if (Orientation == moHorizontal) {
    // Example: Width 120 gives size (100)/10+1 = 11. Block i then spans x from 3+11i to 3+11i+9,
    // so block 0 is 3..12 and block 1 is 14..23, with a gap between them.
    const int size = (Width - 20) / 10 + 1;
    for (int i = 0; i < count; ++i) {
      int left = 3 + i * size;
      blocks.push_back(platform::Rect(left, 3, left + size - 2, Height - 3));
    }
  } else {
    // Blocks stack upward from Height-3. Example: Height 111 gives size 11, so block i has its
    // bottom at 108-11i and its top at that bottom minus 9.
    const int size = (Height - 11) / 10 + 1;
    for (int i = 0; i < count; ++i) {
      int bottom = Height - 3 - i * size;
      blocks.push_back(platform::Rect(3, bottom - (size - 2), Width - 3, bottom));
    }
  }
  return blocks;
}

void TAbMeter::Paint(platform::TCanvas& canvas) const {
  const platform::TRect client = platform::Rect(0, 0, Width, Height);
  canvas.Brush.Style = platform::TBrushStyle::bsSolid;
  canvas.Brush.Color = UnusedColor;
  // The whole client is filled with the unused colour first, so blocks from a higher earlier
  // position are erased before the current blocks are drawn over it.
  canvas.FillRect(client);
  canvas.Brush.Color = UsedColor;
  for (const platform::TRect& r : UsedBlocks()) canvas.FillRect(r);
  // The border is drawn only when BorderSingle is set. Ctl3D selects the two-tone sunken edge;
  // otherwise the border is a plain black frame.
  if (!BorderSingle) return;
  if (Ctl3D) {
    // Sunken: shadow on the top and left, highlight on the bottom and right.
    canvas.Pen.Color = platform::clBtnShadow;
    canvas.MoveTo(0, Height - 1);
    canvas.LineTo(0, 0);
    canvas.LineTo(Width - 1, 0);
    canvas.Pen.Color = platform::clBtnHighlight;
    canvas.LineTo(Width - 1, Height - 1);
    canvas.LineTo(0, Height - 1);
  } else {
    canvas.Brush.Color = platform::clBlack;
    canvas.FrameRect(client);
  }
}

// ---------------- base browser ----------------

TAbBaseBrowser::~TAbBaseBrowser() {
  // Closing saves the archive, which can throw. Exceptions are swallowed here so the destructor
  // never throws.
  try {
    CloseArchive();
  } catch (...) {
  }
}

TAbZipArchive& TAbBaseBrowser::RequireArchive() const {
  if (!archive_) throw EAbNoArchive();
  return *archive_;
}

void TAbBaseBrowser::CloseArchive() {
  if (!archive_) return;
  // The archive is taken out of archive_ before saving, so the browser holds none even when Save
  // throws. The old archive is destroyed when this function returns, and an invalid archive is
  // dropped without a save.
  std::unique_ptr<TAbZipArchive> old = std::move(archive_);
  if (old->Status() != asInvalid) old->Save();
}

void TAbBaseBrowser::SetBaseDirectory(const std::string& dir) {
  // With an archive open, the archive checks the folder (EAbNoSuchDirectory) and the stored value
  // is read back from it. Without one, the value is kept unchecked until InitArchive applies it.
  if (archive_) {
    archive_->SetBaseDirectory(dir);
    baseDirectory_ = archive_->BaseDirectory();
  } else {
    baseDirectory_ = dir;
  }
}

void TAbBaseBrowser::SetLogFile(const std::string& name) {
  logFile_ = name;
  // While loading_ is set only the name is kept; Loaded applies it later. Otherwise an empty name
  // turns logging off and any other name turns it on.
  if (loading_) return;
  if (archive_) archive_->SetLogFile(name);
  SetLogging(!name.empty());
}

void TAbBaseBrowser::SetLogging(bool on) {
  logging_ = on;
  if (archive_) archive_->SetLogging(on);
}

void TAbBaseBrowser::SetSpanningThreshold(int64_t v) {
  spanningThreshold_ = v;
  if (archive_) archive_->SetSpanningThreshold(v);
}

void TAbBaseBrowser::Loaded() {
  loading_ = false;
  // The file name stored during loading now opens the archive, which SetFileName skipped while
  // loading_ was set.
  if (!fileName_.empty()) SetFileName(fileName_);
  DoChange();
}

void TAbBaseBrowser::Notification(TAbMeter* removed) {
  // Dropping a removed meter stops later progress calls from using it.
  if (ArchiveProgressMeter == removed) ArchiveProgressMeter = nullptr;
  if (ItemProgressMeter == removed) ItemProgressMeter = nullptr;
}

void TAbBaseBrowser::DoArchiveItemProgress(TAbArchiveItem* item, uint8_t progress, bool& abort) {
  if (ItemProgressMeter) ItemProgressMeter->Progress(progress);
  if (OnArchiveItemProgress) OnArchiveItemProgress(*this, item, progress, abort);
}

void TAbBaseBrowser::DoArchiveProgress(uint8_t progress, bool& abort) {
  if (ArchiveProgressMeter) ArchiveProgressMeter->Progress(progress);
  if (OnArchiveProgress) OnArchiveProgress(*this, progress, abort);
}

void TAbBaseBrowser::DoChange() {
  if (OnChange) OnChange(*this);
}

void TAbBaseBrowser::DoConfirmProcessItem(TAbArchiveItem* item, TAbProcessType type, bool& confirm) {
  // The item meter restarts for each item before its confirmation is asked.
  if (ItemProgressMeter) ItemProgressMeter->Reset();
  if (OnConfirmProcessItem) OnConfirmProcessItem(*this, item, type, confirm);
}

void TAbBaseBrowser::DoLoad() {
  if (OnLoad) OnLoad(*this);
}

void TAbBaseBrowser::DoProcessItemFailure(TAbArchiveItem* item, TAbProcessType type, TAbErrorClass cls, int code) {
  if (OnProcessItemFailure) OnProcessItemFailure(*this, item, type, cls, code);
}

// This must run after archive_ is created and before Load, so the load already sees these settings
// and routes its events to this browser.
void TAbBaseBrowser::InitArchive() {
  TAbZipArchive& a = *archive_;
  a.SetSpanningThreshold(spanningThreshold_);
  a.SetLogFile(logFile_);
  a.SetLogging(logging_);
  a.TempDirectory = TempDirectory;
  // An empty base directory keeps the archive's own default, which is then copied back into the
  // browser.
  if (!baseDirectory_.empty()) a.SetBaseDirectory(baseDirectory_);
  baseDirectory_ = a.BaseDirectory();
  a.OnArchiveProgress = [this](TAbArchive&, uint8_t p, bool& abort) { DoArchiveProgress(p, abort); };
  a.OnArchiveItemProgress = [this](TAbArchive&, TAbArchiveItem* i, uint8_t p, bool& abort) {
    DoArchiveItemProgress(i, p, abort);
  };
  a.OnConfirmProcessItem = [this](TAbArchive&, TAbArchiveItem* i, TAbProcessType t, bool& c) {
    DoConfirmProcessItem(i, t, c);
  };
  a.OnLoad = [this](TAbArchive&) { DoLoad(); };
  a.OnProcessItemFailure = [this](TAbArchive&, TAbArchiveItem* i, TAbProcessType t, TAbErrorClass c, int code) {
    DoProcessItemFailure(i, t, c, code);
  };
  a.OnRequestImage = [this](TAbZipArchive&, int n, std::string& name, bool& abort) {
    if (OnRequestImage) OnRequestImage(*this, n, name, abort);
  };
  a.OnItemNotice = [this](TAbArchive&, TAbArchiveItem* i, const std::string& text) {
    if (OnItemNotice) OnItemNotice(*this, i, text);
  };
}

// ---------------- zip browser ----------------

void TAbCustomZipBrowser::SetPassword(const std::string& pw) {
  password_ = pw;
  if (archive_) archive_->Password = pw;
}

void TAbCustomZipBrowser::InitArchive() {
  TAbBaseBrowser::InitArchive();
  TAbZipArchive& a = *archive_;
  a.Password = password_;
  // These disk-request handlers are installed only when the browser has one at this call. A
  // handler set later does not reach the already open archive.
  if (OnRequestLastDisk) a.OnRequestLastDisk = [this](TAbZipArchive&, bool& abort) { OnRequestLastDisk(*this, abort); };
  if (OnRequestNthDisk)
    a.OnRequestNthDisk = [this](TAbZipArchive&, int n, bool& abort) { OnRequestNthDisk(*this, n, abort); };
}

void TAbCustomZipBrowser::SetFileName(const std::string& name) {
  fileName_ = name;
  if (loading_) return;
  CloseArchive();
  // The browser opens only existing files, read-only. A missing or empty name leaves no archive
  // open, but change listeners are still notified.
  if (!name.empty() && AbFileExists(platform::ToOsPath(name))) {
    archive_ = std::make_unique<TAbZipArchive>(name, fmOpenRead);
    InitArchive();
    try {
      archive_->Load();
    } catch (...) {
      // A failed load discards the half-built archive before rethrowing, so the browser never
      // holds an unloaded archive.
      archive_.reset();
      throw;
    }
  }
  DoChange();
}

// ---------------- zipper ----------------

TAbCustomZipper::~TAbCustomZipper() {
  try {
    CloseArchive();
  } catch (...) {
  }
}

void TAbCustomZipper::SetAutoSave(bool v) {
  autoSave_ = v;
  if (archive_) archive_->AutoSave = v;
}
void TAbCustomZipper::SetCompressionMethodToUse(TAbZipSupportedMethod v) {
  method_ = v;
  if (archive_) archive_->CompressionMethodToUse = v;
}
void TAbCustomZipper::SetDeflationOption(TAbZipDeflationOption v) {
  deflation_ = v;
  if (archive_) archive_->DeflationOption = v;
}
void TAbCustomZipper::SetDOSMode(bool v) {
  dosMode_ = v;
  if (archive_) archive_->DOSMode = v;
}
void TAbCustomZipper::SetStoreOptions(TAbStoreOptions v) {
  storeOptions_ = v;
  if (archive_) archive_->StoreOptions = v;
}

// Reading the comment without an archive gives an empty string, while setting one requires an open
// archive.
std::string TAbCustomZipper::ZipfileComment() const { return archive_ ? archive_->ZipfileComment() : ""; }

void TAbCustomZipper::SetZipfileComment(const std::string& comment) { RequireArchive().SetZipfileComment(comment); }

void TAbCustomZipper::InitArchive() {
  TAbCustomZipBrowser::InitArchive();
  TAbZipArchive& a = *archive_;
  a.AutoSave = autoSave_;
  a.CompressionMethodToUse = method_;
  a.DeflationOption = deflation_;
  a.DOSMode = dosMode_;
  a.StoreOptions = storeOptions_;
  a.OnConfirmSave = [this](TAbArchive&, bool& confirm) {
    if (OnConfirmSave) OnConfirmSave(*this, confirm);
  };
  a.OnSave = [this](TAbArchive&) {
    if (OnSave) OnSave(*this);
  };
  if (OnRequestBlankDisk)
    a.OnRequestBlankDisk = [this](TAbZipArchive&, bool& abort) { OnRequestBlankDisk(*this, abort); };
  // Installing these helpers is what allows adding items; the archive refuses inserts without
  // them.
  a.InsertHelper = AbZipFromFile;
  a.InsertFromStreamHelper = AbZipFromStream;
}

void TAbCustomZipper::SetFileName(const std::string& name) {
  fileName_ = name;
  if (loading_) return;
  CloseArchive();
  if (!name.empty()) {
    bool exists = AbFileExists(platform::ToOsPath(name));
    // An existing file is opened read-write and loaded. A missing one becomes a new archive under
    // fmCreate with nothing to load.
    archive_ = std::make_unique<TAbZipArchive>(name, exists ? fmOpenReadWrite : fmCreate);
    InitArchive();
    if (exists) {
      try {
        archive_->Load();
      } catch (...) {
        archive_.reset();
        throw;
      }
    }
  }
  DoChange();
}

void TAbCustomZipper::AddFiles(const std::string& fileMask, unsigned searchAttr) {
  RequireArchive().AddFiles(fileMask, searchAttr);
  DoChange();
}

void TAbCustomZipper::FreshenFiles(const std::string& fileMask) {
  RequireArchive().FreshenFiles(fileMask);
  DoChange();
}

void TAbCustomZipper::DeleteFiles(const std::string& fileMask) {
  RequireArchive().DeleteFiles(fileMask);
  DoChange();
}

void TAbCustomZipper::Save() {
  // Saving with no archive open does nothing and sends no change notice.
  if (!archive_) return;
  archive_->Save();
  DoChange();
}

// ---------------- extraction ----------------

template <class Base>
void TAbExtracting<Base>::InitArchive() {
  // The base settings and events are applied first; extraction options and helpers are added on
  // top.
  Base::InitArchive();
  TAbZipArchive& a = *this->archive_;
  a.ExtractOptions = extractOptions_;
  a.PasswordRetries = passwordRetries_;
  a.OnConfirmOverwrite = [this](std::string& name, bool& confirm) {
    if (OnConfirmOverwrite) OnConfirmOverwrite(name, confirm);
  };
  // Without a handler a wrong password fails at once.
  if (OnNeedPassword) a.OnNeedPassword = [this](TAbZipArchive&, std::string& pw) { OnNeedPassword(*this, pw); };
  // These helpers are what allow extracting and testing items; the archive refuses both without
  // them.
  a.ExtractHelper = AbUnzipToFile;
  a.ExtractToStreamHelper = AbUnzipToStream;
  a.TestHelper = AbTestZipItem;
}

// Explicit instantiation provides the extracting layer over both the zipper and the read-only
// browser.
template class TAbExtracting<TAbCustomZipper>;
template class TAbExtracting<TAbCustomZipBrowser>;

}  // namespace zip
