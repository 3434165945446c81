#include "app/ui/glossfrm.h"

#include <algorithm>

#include "controls/ui/controller.h"
#include "controls/ui/search_list.h"

namespace app {

using namespace platform;

Tglossfrm::Tglossfrm(TComponent* owner) : TTraceForm(owner, "glossfrm") {
  controls::RegisterSearchListClasses();
  Events().Add<TNotifyEvent>("FormCreate", [this](TObject* s) { FormCreate(s); });
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  Events().Add<TNotifyEvent>("SLChange", [this](TObject* s) { SLChange(s); });
  LoadLayout("GLOSSFRM");
}

void Tglossfrm::FormCreate(TObject*) {
  Label1 = Find<TLabel>("Label1");
  Label2 = Find<TLabel>("Label2");
  SL = Find<controls::TOvcSearchList>("SL");
  Memo1 = Find<TMemo>("Memo1");
  OvcController1 = Find<controls::TOvcController>("OvcController1");
  glossary_ = ReadGlossary(GlossaryFilePath());
  SL->Items().Clear();
  for (const std::string& term : glossary_.Terms) SL->Items().Add(term);
}

void Tglossfrm::FormActivate(TObject*) { SL->SetFocus(); }

// The list keeps its items sorted in its own order, which need not be the file's: the
// definition is found by its term rather than by the item's position.
void Tglossfrm::SLChange(TObject*) {
  const int i = SL->ItemIndex();
  if (i < 0 || i >= SL->Items().Count()) return;
  const std::string term = SL->Items()[i];
  const auto at = std::find(glossary_.Terms.begin(), glossary_.Terms.end(), term);
  if (at == glossary_.Terms.end()) return;
  Memo1->Lines().Clear();
  Memo1->SetText(glossary_.Definitions[size_t(at - glossary_.Terms.begin())]);
}

}  // namespace app
