// The main window's filter, find, replace, cookbook search and glossary commands.
#include <string>

#include "app/ui/browser.h"

namespace app {

void TBrowser::Search1Click(TObject*) { CommandNotBuilt("Find"); }
void TBrowser::Replace1Click(TObject*) { CommandNotBuilt("Replace"); }
void TBrowser::FindNext1Click(TObject*) { CommandNotBuilt("Find Next"); }
void TBrowser::Filter1Click(TObject*) { CommandNotBuilt("Filter"); }
void TBrowser::FilterOffClick(TObject*) { CommandNotBuilt("Turn Filter Off"); }
void TBrowser::CookbookSearch1Click(TObject*) { CommandNotBuilt("Cookbook Search"); }
void TBrowser::mslrClick(TObject*) { CommandNotBuilt("Last Book Search Results"); }
void TBrowser::Glossary1Click(TObject*) { CommandNotBuilt("Glossary"); }

}  // namespace app
