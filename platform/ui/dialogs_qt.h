// The dialog service of the program: Qt message, input, file, font, colour and print-setup
// dialogs. InstallQtDialogs puts it in place (platform/base/dialogs.h).
#pragma once

#include "platform/base/dialogs.h"

namespace platform {

class QtDialogs : public DialogService {
 public:
  DialogResult MessageBox(const std::string& text, const std::string& caption, MessageKind kind,
                          MessageButtons buttons) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& value) override;
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override;
  bool ChooseFont(FontChoice& font) override;
  bool ChooseColor(ColorChoice& color) override;
  bool PrintSetup() override;
  bool PrintDialog(PrintPages& pages) override;
};

void InstallQtDialogs();

// "Cookbooks|*.RWZ;*.ZIP|All files|*.*" as a Qt name filter list
// "Cookbooks (*.RWZ *.ZIP);;All files (*.*)".
std::string QtNameFilters(const std::string& filter);

}  // namespace platform
