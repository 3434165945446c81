// The editor's spell checking (program_spell.cpp): the recipe or its preparation text
// checked through the editor's spell-check component.
#pragma once

namespace spell {
class TOvcSpellDlg;
}

namespace app {

void SpellCheckRecipe();
void SpellCheckPreparation();
// The editor's component while the spelling forms exist, else null.
spell::TOvcSpellDlg* EditorSpellCheck();

}  // namespace app
