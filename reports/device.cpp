// The shared printer device.
#include "reports/device.h"

#include <algorithm>

#include "platform/base/codepage.h"
#include "platform/base/program_hook.h"
#include "reports/report_error.h"

namespace reports {

namespace {

// Texts passed to RaiseReportError by the state checks and by Canvas.
constexpr const char* kNotPrinting = "Invalid method call.  Device is not printing.";
constexpr const char* kAlreadyPrinting = "Invalid method call.  Device already printing.";
constexpr const char* kCanvasNotActive = "Error!  Canvas not yet active.";
constexpr const char* kJoin = " on ";

// The service of a machine without printers.
class TNoPrinterService : public TRPPrintService {
 public:
  std::vector<TRPPrinterInfo> ListPrinters() override { return {}; }
  TRPPrinterInfo DefaultPrinter() override { return {}; }
  bool OpenPrinter(const TRPPrinterInfo&, TRPDevMode&) override { return false; }
  TRPNamedCodes Bins() override { return {}; }
  TRPNamedCodes Papers() override { return {}; }
  int MaxCopies() override { return 1; }
  bool CanDuplex() override { return false; }
  bool CanCollate() override { return false; }
  bool IsMonochrome() override { return false; }
  TRPPageInfo PageInfo(const TRPDevMode&) override { return {}; }
  bool SetupDialog(TRPPrinterInfo&, TRPDevMode&) override { return false; }
  bool BeginDoc(const std::string&, const std::string&, const TRPDevMode&) override { return false; }
  void NewPage(const TRPDevMode&) override {}
  bool EndDoc() override { return false; }
  void AbortDoc() override {}
  platform::TCanvas& Canvas() override { RaiseReportError(kCanvasNotActive); }
  platform::TCanvas& MeasureCanvas() override { RaiseReportError(kCanvasNotActive); }
};

// The platform's print service: the program installs it (platform_print_service.h).
platform::ProgramHook<std::unique_ptr<TRPPrintService>()>& Factory() {
  // A named program hook, built on first use, holds the function that creates the service.
  static platform::ProgramHook<std::unique_ptr<TRPPrintService>()> factory{"reports::PrintServiceFactory"};
  return factory;
}
// Listed from the start, installed or not.
[[maybe_unused]] const bool kFactoryListed = (Factory(), true);

std::unique_ptr<TRPDevice>& Shared() {
  // The one device that RPDev creates lazily and ResetRPDev destroys.
  static std::unique_ptr<TRPDevice> device;
  return device;
}

bool Contains(const std::string& text, const std::string& part) {
  // Case-insensitive substring test, with both sides upper-cased by AnsiUpperCase.
  return platform::AnsiUpperCase(text).find(platform::AnsiUpperCase(part)) != std::string::npos;
}

}  // namespace

TRPDevice::TRPDevice(std::unique_ptr<TRPPrintService> service)
    : service_(service ? std::move(service) : std::make_unique<TNoPrinterService>()) {}

TRPDevice::~TRPDevice() {
  // A device destroyed during a document aborts that document at the service.
  if (printing_) service_->AbortDoc();
}

void TRPDevice::CheckNotPrinting() const {
  if (printing_) RaiseReportError(kAlreadyPrinting);
}

void TRPDevice::CheckPrinting() const {
  if (!printing_) RaiseReportError(kNotPrinting);
}

void TRPDevice::BuildPrinters() {
  // The printer list is read only once. `printers_` holds "Device on Port" texts in the same order
  // as `items_`, so an index means the same printer in both.
  if (printersBuilt_) return;
  printersBuilt_ = true;
  items_ = service_->ListPrinters();
  for (const auto& p : items_) printers_.Add(p.Device + kJoin + p.Port);
}

const platform::TStringList& TRPDevice::Printers() {
  BuildPrinters();
  return printers_;
}

int TRPDevice::PrinterCount() { return Printers().Count(); }

int TRPDevice::DeviceIndex() {
  // The default printer is selected on first use.
  if (deviceIndex_ == kDeviceNotSelected) SelectIndex(kDefaultDevice);
  return deviceIndex_;
}

void TRPDevice::SetDeviceIndex(int index) {
  CheckNotPrinting();
  // Indexes below kDefaultDevice are ignored.
  if (index < kDefaultDevice) return;
  SelectIndex(index);
}

void TRPDevice::ClosePrinter() {
  if (!keepDevMode_) devMode_.reset();
  bins_.reset();
  papers_.reset();
  binCodes_.clear();
  paperCodes_.clear();
  item_ = TRPPrinterInfo{};
  state_ = dsNone;
}

void TRPDevice::SelectIndex(int index) {
  BuildPrinters();
  int count = static_cast<int>(items_.size());
  // Requests are ignored when the index is already current, is past the end, or there are no
  // printers. A negative index means the default printer, matched by device and port, and falls
  // back to index 0 when not found.
  if (index == deviceIndex_ || index >= count || count == 0) return;
  if (index < 0) {
    TRPPrinterInfo def = service_->DefaultPrinter();
    index = 0;
    for (int i = 0; i < count; ++i) {
      if (items_[i].Device == def.Device && items_[i].Port == def.Port) {
        index = i;
        break;
      }
    }
    if (index == deviceIndex_) return;
  }
  // The old printer's cached lists and settings are cleared before switching. While keepDevMode_
  // is set, the current settings survive both ClosePrinter and the OpenPrinter result.
  ClosePrinter();
  deviceIndex_ = index;
  item_ = items_[index];
  TRPDevMode settings;
  bool opened = service_->OpenPrinter(item_, settings);
  if (!keepDevMode_) {
    if (opened) devMode_ = settings;
    else devMode_.reset();
  }
  keepDevMode_ = false;
}

bool TRPDevice::SelectPrinter(const std::string& name, bool exact) {
  CheckNotPrinting();
  BuildPrinters();
  bool withPort = name.find(kJoin) != std::string::npos;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const auto& p = items_[i];
    std::string line = p.Device + kJoin + p.Port;
    // An exact name containing " on " must match the whole "Device on Port" text; other exact
    // names match the device only. Inexact names match any case-insensitive substring. The first
    // match wins.
    bool match = exact ? (withPort ? line == name : p.Device == name) : Contains(line, name);
    if (match) {
      SelectIndex(i);
      return true;
    }
  }
  return false;
}

bool TRPDevice::PrinterSetupDialog() {
  CheckNotPrinting();
  DeviceIndex();
  TRPPrinterInfo printer = item_;
  TRPDevMode settings = devMode_.value_or(TRPDevMode{});
  // On OK, the dialog's settings are kept and the printer is selected again with keepDevMode_ set,
  // so those settings are not replaced by OpenPrinter's. devModeChanged_ is set even when the
  // dialog is cancelled.
  bool ok = service_->SetupDialog(printer, settings);
  if (ok) {
    devMode_ = settings;
    keepDevMode_ = true;
    SelectPrinter(printer.Device + kJoin + printer.Port, true);
    keepDevMode_ = false;
  }
  devModeChanged_ = true;
  return ok;
}

const TRPDevMode* TRPDevice::DevMode() {
  DeviceIndex();
  return devMode_ ? &*devMode_ : nullptr;
}

void TRPDevice::SetOutputFile(const std::string& file) {
  CheckNotPrinting();
  outputFile_ = file;
}

std::string TRPDevice::InvalidPrinterText() const {
  return "Invalid Printer - " + item_.Device + kJoin + item_.Port + " (" + item_.Driver + ")";
}

void TRPDevice::BeginDoc() {
  CheckNotPrinting();
  DeviceIndex();
  // Needs settings for the selected printer, and the title is cut to kTitleMax. On failure the
  // error is raised before any state changes.
  if (!devMode_ || !service_->BeginDoc(Title.substr(0, kTitleMax), outputFile_, *devMode_))
    RaiseReportError(InvalidPrinterText());
  printing_ = true;
  aborted_ = false;
  pageStarted_ = false;
  // The first started page uses the page BeginDoc opened, so the service's NewPage is called from
  // the second started page on.
  firstPageOpen_ = true;
  devModeChanged_ = false;
  state_ = dsPrinting;
}

void TRPDevice::NewPage(bool start) {
  CheckPrinting();
  pageStarted_ = false;
  // A page started with `start` false is recorded as not started and asks nothing of the service.
  if (start) {
    if (firstPageOpen_) firstPageOpen_ = false;
    else service_->NewPage(*devMode_);
    devModeChanged_ = false;
  }
  pageStarted_ = start;
}

void TRPDevice::EndDoc() {
  CheckPrinting();
  // An aborted document skips the service's EndDoc. All state is cleared before any error is
  // raised, so a new BeginDoc can follow.
  bool ok = aborted_ || service_->EndDoc();
  printing_ = aborted_ = pageStarted_ = false;
  state_ = dsNone;
  if (!ok) RaiseReportError(InvalidPrinterText());
}

void TRPDevice::Abort() {
  CheckPrinting();
  service_->AbortDoc();
  aborted_ = true;
  EndDoc();
}

platform::TCanvas& TRPDevice::Canvas() {
  if (!printing_) RaiseReportError(kCanvasNotActive);
  return service_->Canvas();
}

namespace {
void FillList(platform::TStringList& list, std::vector<int>& codes, const TRPNamedCodes& named) {
  for (const auto& [name, code] : named) {
    list.Add(name);
    codes.push_back(code);
  }
}
}  // namespace

const platform::TStringList& TRPDevice::Bins() {
  DeviceIndex();
  // The list is built once per selected printer. Names and codes are filled side by side, so name
  // i has code i. Without settings an empty list is cached until ClosePrinter clears it.
  if (!bins_) {
    bins_.emplace();
    if (devMode_) FillList(*bins_, binCodes_, service_->Bins());
  }
  return *bins_;
}

const platform::TStringList& TRPDevice::Papers() {
  DeviceIndex();
  if (!papers_) {
    papers_.emplace();
    if (devMode_) FillList(*papers_, paperCodes_, service_->Papers());
  }
  return *papers_;
}

bool TRPDevice::ChangeSetting(int TRPDevMode::*field, int value, unsigned mask) {
  DeviceIndex();
  // Returns false when there are no settings or the value is already set. Otherwise it stores the
  // value, marks the field with `mask` in Fields and flags the change.
  if (!devMode_ || (*devMode_).*field == value) return false;
  (*devMode_).*field = value;
  devMode_->Fields |= mask;
  devModeChanged_ = true;
  return true;
}

int TRPDevice::IndexOfNamed(const platform::TStringList& list, const std::string& name, bool exact) {
  for (int i = 0; i < list.Count(); ++i)
    if (exact ? list[i] == name : Contains(list[i], name)) return i;
  return -1;
}

bool TRPDevice::SelectNamed(const platform::TStringList& list, const std::string& name, bool exact,
                            int TRPDevMode::*field, unsigned mask) {
  // The codes are chosen by comparing the list's address with `bins_`; any other list uses the
  // paper codes.
  const std::vector<int>& codes = (&list == &*bins_) ? binCodes_ : paperCodes_;
  const int i = IndexOfNamed(list, name, exact);
  return i >= 0 && ChangeSetting(field, codes[i], mask);
}

bool TRPDevice::SelectBin(const std::string& name, bool exact) {
  return SelectNamed(Bins(), name, exact, &TRPDevMode::DefaultSource, dmDefaultSource);
}

void TRPDevice::SetDefaultSource(int code) {
  Bins();
  if (std::find(binCodes_.begin(), binCodes_.end(), code) != binCodes_.end())
    ChangeSetting(&TRPDevMode::DefaultSource, code, dmDefaultSource);
}

int TRPDevice::DefaultSource() {
  const TRPDevMode* dm = DevMode();
  return dm ? dm->DefaultSource : 0;
}

bool TRPDevice::SelectPaper(const std::string& name, bool exact) {
  // A paper chosen by name gives up a custom size, also when it is the paper code in force.
  const bool dropped = IndexOfNamed(Papers(), name, exact) >= 0 && DropCustomPaperSize();
  return SelectNamed(Papers(), name, exact, &TRPDevMode::PaperSize, dmPaperSize) || dropped;
}

void TRPDevice::SetPaperSize(int code) {
  // Codes of zero or less are ignored. Any custom width and length are reset to 0 so that the
  // paper code applies.
  if (code <= 0) return;
  ChangeSetting(&TRPDevMode::PaperSize, code, dmPaperSize);
  DropCustomPaperSize();
}

void TRPDevice::SetCustomPaperSize(int width, int length) {
  if (width <= 0 || length <= 0) return;
  ChangeSetting(&TRPDevMode::PaperWidth, width, dmPaperWidth);
  ChangeSetting(&TRPDevMode::PaperLength, length, dmPaperLength);
}

bool TRPDevice::DropCustomPaperSize() {
  const bool width = ChangeSetting(&TRPDevMode::PaperWidth, 0, dmPaperWidth);
  const bool length = ChangeSetting(&TRPDevMode::PaperLength, 0, dmPaperLength);
  return width || length;
}

int TRPDevice::PaperSize() {
  const TRPDevMode* dm = DevMode();
  return dm ? dm->PaperSize : 0;
}

int TRPDevice::Orientation() {
  const TRPDevMode* dm = DevMode();
  // Only the landscape value reads as 1; every other value, or no settings, reads as 0.
  return dm && dm->Orientation == kDmLandscape ? 1 : 0;
}

void TRPDevice::SetOrientation(int orientation) {
  if (orientation != 0 && orientation != 1) return;
  // 0 is stored as 1 and 1 as 2.
  ChangeSetting(&TRPDevMode::Orientation, orientation + 1, dmOrientation);
}

int TRPDevice::MaxCopies() { return DevMode() ? service_->MaxCopies() : 1; }

int TRPDevice::Copies() {
  const TRPDevMode* dm = DevMode();
  return dm ? dm->Copies : 1;
}

void TRPDevice::SetCopies(int copies) {
  if (copies >= 1 && copies < MaxCopies()) ChangeSetting(&TRPDevMode::Copies, copies, dmCopies);
}

bool TRPDevice::CanDuplex() { return DevMode() && service_->CanDuplex(); }

int TRPDevice::Duplex() {
  const TRPDevMode* dm = DevMode();
  // Stored values are reported minus one; values outside simplex to short edge, or no settings,
  // read as 0. SetDuplex stores its value plus one.
  if (!dm || dm->Duplex < kDmSimplex || dm->Duplex > kDmDuplexShortEdge) return 0;
  return dm->Duplex - 1;
}

void TRPDevice::SetDuplex(int duplex) {
  if (duplex >= 0 && duplex <= 2 && CanDuplex()) ChangeSetting(&TRPDevMode::Duplex, duplex + 1, dmDuplex);
}

bool TRPDevice::CanCollate() { return DevMode() && service_->CanCollate(); }

bool TRPDevice::Collate() {
  const TRPDevMode* dm = DevMode();
  return dm && dm->Collate;
}

void TRPDevice::SetCollate(bool collate) {
  // CanCollate requires settings, so devMode_ holds a value when the next lines run.
  if (!CanCollate() || devMode_->Collate == collate) return;
  devMode_->Collate = collate;
  devMode_->Fields |= dmCollate;
  devModeChanged_ = true;
}

void TRPDevice::SetResolution(int dpi) {
  CheckNotPrinting();
  // The mask is 0, so no Fields bit is set for resolution.
  if (dpi >= 0) ChangeSetting(&TRPDevMode::Resolution, dpi, 0);
}

bool TRPDevice::IsMonochrome() { return DevMode() && service_->IsMonochrome(); }

TRPPageInfo TRPDevice::PageInfo() {
  const TRPDevMode* dm = DevMode();
  return dm ? service_->PageInfo(*dm) : TRPPageInfo{};
}

TRPDevice& RPDev() {
  auto& device = Shared();
  // The device is created on first call with the installed factory's service. Without a factory it
  // gets the no-printer service.
  if (!device) device = std::make_unique<TRPDevice>(Factory() ? Factory()() : nullptr);
  return *device;
}

// Reports false without creating the device.
bool RPDevPrinting() { return Shared() != nullptr && Shared()->Printing(); }

void SetPrintServiceFactory(std::function<std::unique_ptr<TRPPrintService>()> factory) {
  Factory() = std::move(factory);
}

// The next RPDev builds a new device and picks up whatever factory is installed at that time.
void ResetRPDev() { Shared().reset(); }

}  // namespace reports
