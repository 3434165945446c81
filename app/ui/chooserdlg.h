// The chooser: the caller names the ingredient, may replace the three texts around it,
// gives up to ten candidates as the captions of r1..r10 (a blank caption leaves a button
// out), shows it modally and reads which button is checked. OK needs a choice; "Skip"
// ends with Ignore.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace app {

class Tchooserdlg : public platform::TForm {
 public:
  explicit Tchooserdlg(platform::TComponent* owner);
  ~Tchooserdlg() override;

  platform::TLabel* Label1;
  platform::TLabel* ingname;
  platform::TLabel* Label2;
  platform::TLabel* Label3;
  std::array<platform::TRadioButton*, 10> Choices{};  // r1 .. r10
  platform::TButton* OKBtn;
  platform::TButton* CancelBtn;
  platform::TBitBtn* BitBtn1;

  // The candidates' captions for r1..r10 (missing ones blank).
  void SetChoices(const std::vector<std::string>& captions);
  // The checked button (1..10), 0 when none is.
  int Chosen() const;

  void FormActivate(platform::TObject* Sender);
  void OKBtnClick(platform::TObject* Sender);
};

}  // namespace app
