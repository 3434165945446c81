// The main window as the importer's host: questions and notices through the dialog
// service, the recipe editor as the preview and as the recipes' normal form, the window's
// "Turn Filter Off" button borrowed as "Abort Import", the running counts on the status
// line, and the duplicate check after an import that stored recipes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/ui/editdlg.h"
#include "platform/ui/controls.h"
#include "recipe/import/import_host.h"

namespace app {

class TBrowser;

class BrowserImportHost : public recipe::DialogImportHost {
 public:
  explicit BrowserImportHost(TBrowser& window);
  ~BrowserImportHost() override;
  BrowserImportHost(const BrowserImportHost&) = delete;
  BrowserImportHost& operator=(const BrowserImportHost&) = delete;

  void SetPreviewButtons(bool preview) override;
  recipe::PreviewAnswer Preview(storage::TRecipeRec& recipe) override;
  void ShowAbortButton(bool shown) override;
  bool AbortPressed() override;
  void ShowProgress(const std::string& status) override;
  void NormalizeRecipe(storage::TRecipeRec& recipe) override;
  void AfterImport() override;
  const std::vector<std::string>& PreparationWords() const override;

 private:
  TBrowser& window_;
  platform::TNotifyEvent filterOffClick_;
  bool borrowed_ = false;
  bool abortPressed_ = false;
  EditorFieldAnswers fieldAnswers_;  // for this import's recipes
  std::chrono::steady_clock::time_point lastMessages_{};
};

}  // namespace app
