// The common dialogs as components placed on a form: TOpenDialog, TSaveDialog, TFontDialog,
// TColorDialog, TPrintDialog and TPrinterSetupDialog. Execute shows the dialog through the
// dialog service (platform/base/dialogs.h: Qt's dialogs in the program, a script in tests)
// and answers true when the person confirmed; the component then holds the choice.
//
// Layout properties:
//   TOpenDialog, TSaveDialog  Title, Filter ('Cookbooks|*.RWZ|All files|*.*'), FilterIndex,
//                             InitialDir, FileName, DefaultExt, Options (ofOverwritePrompt,
//                             ofPathMustExist, ofFileMustExist, ofHideReadOnly,
//                             ofNoReadOnlyReturn, ofNoChangeDir, ofEnableSizing)
//   TFontDialog               Font.*, Options (fdFixedPitchOnly, fdEffects, fdForceFontExist)
//   TColorDialog              Color, Options (cdFullOpen)
//   TPrintDialog              Copies, Collate, FromPage, ToPage, MinPage, MaxPage, PrintRange
//                             (prAllPages, prSelection, prPageNums), Options (poPageNums,
//                             poSelection, poWarning)
//   TPrinterSetupDialog       none of its own
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/base/dialogs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/classes.h"
#include "platform/ui/printer.h"

namespace platform {

class TCommonDialog : public TComponent {
 public:
  using TComponent::TComponent;
  virtual bool Execute() = 0;
};

class TOpenDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
  std::string Title;
  std::string Filter;
  int FilterIndex = 1;
  std::string InitialDir;
  std::string FileName;
  std::string DefaultExt;
  bool OverwritePrompt = false;
  bool PathMustExist = false;
  bool FileMustExist = false;
  bool Execute() override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 protected:
  FileDialogOptions DialogOptions() const;
};

class TSaveDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
  bool Execute() override;
};

class TFontDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
  TFont Font;
  bool FixedPitchOnly = false;
  bool Execute() override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
};

class TColorDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
  TColor Color = clBlack;
  bool FullOpen = false;
  // The dialog's sixteen custom colours (0x00BBGGRR), given to it and taken back on OK.
  std::array<uint32_t, 16> CustomColors{};
  bool Execute() override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
};

// Shows the program's printer (Printer()): Copies and Collate go to it and come back with
// the choice; the pages between MinPage and MaxPage are offered.
class TPrintDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
  int Copies = 1;
  bool Collate = false;
  int FromPage = 0, ToPage = 0, MinPage = 0, MaxPage = 0;
  TPrintRange PrintRange = TPrintRange::prAllPages;
  bool Execute() override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
};

class TPrinterSetupDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
  bool Execute() override { return Printer().PrinterSetupDialog(); }
};

// Registers the classes of this header (done with the standard classes).
void RegisterDialogClasses();

}  // namespace platform
