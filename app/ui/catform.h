// The supporting-list editor: one of six plain-text lists of the data folder (one entry a
// line) edited in a memo; Save writes the list sorted.
//
//   mode  file            caption
//   1     VELL16.CAT      "Categories Editor"
//   2     units.lst       "Units List Editor"
//   3     prep.lst        "Preparations List Editor" (the list in memory written first)
//   4     descr.lst       "Descriptions List Editor"
//   5     SERVINGS.LST    "Servings List Editor"
//   6     brand.lst       "Brand Names Editor"
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace app {

// The lines of a list file of the data folder; `fallback` when it cannot be read.
std::vector<std::string> ReadListFile(const std::string& fileName, const std::vector<std::string>& fallback);
// The list file and caption of a mode (nullptr for another mode).
const char* ListFileOfMode(int mode);
const char* ListCaptionOfMode(int mode);

class TCatForm : public platform::TForm {
 public:
  explicit TCatForm(platform::TComponent* owner);
  ~TCatForm() override;

  platform::TLabel* Label1;
  platform::TLabel* CategoryLabel;
  platform::TMemo* listbox;
  platform::TButton* SaveBtn;
  platform::TButton* CancelBtn;
  platform::TButton* BitBtn1;

  // The list chosen by the caller before showing the form.
  int Mode = 1;
  // Mode 5: the yield box that takes the saved lines as its items.
  std::function<void(const std::vector<std::string>&)> OnYieldsSaved;

  // Shows the form on the list of `mode`; true after Save.
  bool Edit(int mode);

  void FormActivate(platform::TObject* Sender);
  void BitBtn1Click(platform::TObject* Sender);
  void SaveBtnClick(platform::TObject* Sender);

 private:
  std::string FileName() const;
  // Writes the memo's lines, sorted; false when the file could not be written.
  bool WriteSorted();
};

}  // namespace app
