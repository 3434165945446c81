// The "Multiple Cookbook Search" dialog: "Search" takes the criteria through the recipe
// editor and searches every cookbook in the folder of the open cookbook (the zipped ones
// too when "Zipped" is checked), then shows the results or says there are none.
#pragma once

#include <string>

#include "app/ui/trace_form.h"
#include "platform/base/program_hook.h"
#include "platform/ui/stdctrls.h"

namespace app {

class TStatForm;

class Tcookbooksearch : public TTraceForm {
 public:
  explicit Tcookbooksearch(platform::TComponent* owner);

  platform::TMemo* Memo1;
  platform::TButton* OKBtn;
  platform::TButton* CancelBtn;

  // Shows the dialog modally with the focus on "Search", so that Return searches.
  void Open();
  // The whole search; closes the dialog afterwards.
  void OKBtnClick(platform::TObject* Sender);
  void CancelBtnClick(platform::TObject* Sender);

  bool Cancelled() const { return cancelled_; }

  // The progress window and where the results go (set by whoever makes the dialog).
  platform::ProgramHook<TStatForm*()> ProgressForm{"app::Tcookbooksearch::ProgressForm"};
  platform::ProgramHook<void(const std::string& fileName)> ShowResults{"app::Tcookbooksearch::ShowResults"};

 private:
  bool cancelled_ = false;
  bool zippedToo_ = false;  // "Zipped": the packed cookbooks are searched too
};

}  // namespace app
