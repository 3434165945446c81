// The forms of filter, find, replace, cookbook search, results and glossary: made at start-up,
// connected to the main window and the editor, freed at the end (see program_areas.h).
#include <memory>

#include "app/ui/browser.h"
#include "app/ui/cookbooksearch.h"
#include "app/ui/editdlg.h"
#include "app/ui/formview.h"
#include "app/ui/glossfrm.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/search_links.h"
#include "app/ui/small_dialogs.h"
#include "platform/base/folders.h"
#include "reports/platform_print_service.h"

namespace app {

namespace {

std::unique_ptr<TFormView> formView;
std::unique_ptr<Tglossfrm> glossary;
std::unique_ptr<Tcookbooksearch> cookbookSearch;

}  // namespace

void CreateSearchForms(Program& program) {
  ResetSearchCommands();
  // The results viewer prints on the system's printers.
  reports::InstallPlatformPrintService();
  formView = std::make_unique<TFormView>(nullptr);
  glossary = std::make_unique<Tglossfrm>(nullptr);
  cookbookSearch = std::make_unique<Tcookbooksearch>(nullptr);

  SearchLinks& links = TheSearchLinks();
  // The status window is made after the areas' forms: it is looked up when a walk starts.
  links.ProgressForm = [&program] { return program.StatForm.get(); };
  links.ShowTextFile = [](const std::string& fileName) { formView->ShowFile(platform::DataDir() + fileName); };
  links.ShowGlossary = [] { glossary->ShowModal(); };
  links.CookbookSearch = [] { cookbookSearch->Open(); };
  cookbookSearch->ProgressForm = links.ProgressForm;
  cookbookSearch->ShowResults = links.ShowTextFile;
  TheEditorLinks().Glossary = links.ShowGlossary;
}

void FreeSearchForms() {
  TheEditorLinks().Glossary = nullptr;
  TheSearchLinks() = SearchLinks{};
  ResetSearchCommands();
  cookbookSearch.reset();
  glossary.reset();
  formView.reset();
}

}  // namespace app
