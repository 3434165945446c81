// The glossary window: cooking terms in an incremental-search list, the selected term's
// definition beside it. The glossary file is read once, when the form is made.
#pragma once

#include "app/glossary.h"
#include "app/ui/trace_form.h"
#include "platform/ui/stdctrls.h"

namespace controls {
class TOvcController;
class TOvcSearchList;
}  // namespace controls

namespace app {

class Tglossfrm : public TTraceForm {
 public:
  explicit Tglossfrm(platform::TComponent* owner);

  platform::TLabel* Label1;
  platform::TLabel* Label2;
  controls::TOvcSearchList* SL;
  platform::TMemo* Memo1;
  controls::TOvcController* OvcController1;

  // Reads the glossary file into the list.
  void FormCreate(platform::TObject* Sender);
  void FormActivate(platform::TObject* Sender);
  // Shows the definition of the selected term.
  void SLChange(platform::TObject* Sender);

  bool GlossaryAvailable() const { return glossary_.Available; }

 private:
  Glossary glossary_;
};

}  // namespace app
