// Random answers to every dialog the program shows during a monkey run: message boxes get
// one of their buttons, input boxes random text or numbers or a cancel, file dialogs names
// inside the run's own folders only, font and colour dialogs random choices, and the print
// dialogs always "Print to PDF" into the run's work folder (never a real printer).
#pragma once

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/dialogs.h"

namespace app::testing {

class MonkeyLog;

class MonkeyAnswers : public platform::DialogService {
 public:
  // `dataFolder` holds the files an open dialog may choose; new files go to `outFolder`;
  // PDFs to `workFolder`.
  MonkeyAnswers(std::mt19937& random, MonkeyLog& log, std::string dataFolder, std::string outFolder,
                std::string workFolder);
  ~MonkeyAnswers() override;

  platform::DialogResult MessageBox(const std::string& text, const std::string& caption,
                                    platform::MessageKind kind, platform::MessageButtons buttons) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& value) override;
  std::optional<std::string> OpenFile(const platform::FileDialogOptions& options) override;
  std::optional<std::string> SaveFile(const platform::FileDialogOptions& options) override;
  bool ChooseFont(platform::FontChoice& font) override;
  bool ChooseColor(platform::ColorChoice& color) override;
  bool PrintSetup() override;
  bool PrintDialog(platform::PrintPages& pages) override;

  // While a path is set, a person keeps the program without a cookbook: every cookbook
  // file asked for is that missing one, and making it or picking another is declined.
  void KeepNoCookbook(std::string missingBook) { missingBook_ = std::move(missingBook); }

  // How often each kind of dialog came up, and the error boxes' texts with their counts.
  const std::map<std::string, int>& Counts() const { return counts_; }
  const std::map<std::string, int>& Errors() const { return errors_; }

 private:
  bool Chance(int percent);
  std::string RandomText(size_t maxLength);
  // A file of the data folder whose extension the filter allows, or a name that is not there.
  std::string ExistingOrMissing(const platform::FileDialogOptions& options);
  void UsePdfPrinter();

  std::mt19937& random_;
  MonkeyLog& log_;
  std::string dataFolder_, outFolder_, workFolder_;
  std::map<std::string, int> counts_;
  std::map<std::string, int> errors_;
  int pdfNumber_ = 0;
  std::string missingBook_;
  platform::DialogService* previous_;
};

}  // namespace app::testing
