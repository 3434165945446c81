// Connects the supporting-list, maintenance and help commands to the forms the program
// block makes (the list editor, the progress window) and fills the editor's help, about
// and options entries.
#include "app/ui/browser.h"
#include "app/ui/catform.h"
#include "app/ui/editdlg.h"
#include "app/ui/help.h"
#include "app/ui/list_links.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/small_dialogs.h"

namespace app {

void CreateListForms(Program& program) {
  ListLinks& links = TheListLinks();
  links.EditSupportList = [&program](int mode) { return program.CatForm->Edit(mode); };
  // The status window is made after the areas' forms: it is looked up when a run starts.
  links.ProgressForm = [&program] { return program.StatForm.get(); };
  EditorLinks& editor = TheEditorLinks();
  editor.Help = [] { ShowHelpContents(); };
  editor.HelpIndex = [] { ShowHelpIndex(); };
  editor.HelpTopic = [](const std::string& topic) { ShowHelpTopic(topic); };
  editor.About = [&program] { program.Browser->About1Click(program.Browser.get()); };
  editor.Options = [&program] { program.Browser->configuration1click(program.Browser.get()); };
}

void FreeListForms() {
  EditorLinks& editor = TheEditorLinks();
  editor.Help = nullptr;
  editor.HelpIndex = nullptr;
  editor.HelpTopic = nullptr;
  editor.About = nullptr;
  editor.Options = nullptr;
  TheListLinks() = ListLinks{};
}

}  // namespace app
