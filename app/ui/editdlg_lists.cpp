// The recipe editor's ingredient grid and the supporting lists: completion of the name and
// preparation cells while typing, the nutrient link taken from the aisle list when a name
// cell is left, and preparations remembered in their list.
#include <algorithm>

#include "app/editor_completion.h"
#include "app/editor_lines.h"
#include "app/support_lists.h"
#include "app/ui/editdlg.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table_cells.h"
#include "planning/nutrient_links.h"
#include "platform/ui/messaging.h"
#include "storage/util/shortstring.h"

namespace app {

using namespace platform;

namespace {

constexpr int kToggledBit = 1;

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void Teditdlg::CellEditorKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  // A Ctrl+letter is a command (Ctrl+Z gives the text back as it stood), not typing: what
  // it leaves in the cell is not completed, unless the letter is one the editor types as
  // a character of its own.
  if ((Shift & ssCtrl) && !(Shift & ssAlt) && !TypesOwnCharacter(Key)) {
    noAutoComplete_ = true;
    return;
  }
  switch (ClassifyCompletionKey(Key)) {
    case CompletionKey::Printable: noAutoComplete_ = false; break;
    case CompletionKey::Other: noAutoComplete_ = true; break;
    case CompletionKey::Moving: break;
  }
}

void Teditdlg::IngredientNameChange(TObject*) {
  CompleteCell(OvcTCPictureField2->EditField(), AisleList.Lines, true);
}

void Teditdlg::PreparationChange(TObject*) {
  CompleteCell(OvcTCPictureField5->EditField(), PrepList.Lines, false);
}

void Teditdlg::CompleteCell(controls::TOvcPictureField& field, const std::vector<std::string>& list, bool aisle) {
  if (completing_ || list.empty() || !autoguess->Checked() || noAutoComplete_) return;
  // Only typing at the end of the text completes it; the typed text is what stands before
  // the caret (a blank typed last belongs to it).
  const std::string text = field.GetEditText();
  const size_t caret = std::min(static_cast<size_t>(std::max(field.SelStart(), 0)), text.size());
  if (field.SelLength() != 0 || !TrimRight(text.substr(caret)).empty()) return;
  const std::string typed = text.substr(0, caret);
  const std::optional<std::string> entry =
      FindCompletion(list, typed, aisle ? ListKind::Aisle : ListKind::Preparation);
  if (!entry) return;
  TypedCase typedCase = TypedCase::Lower;
  if (GetKeyState(VK_CAPITAL) & kToggledBit) typedCase = TypedCase::Upper;
  else if (Menucapword->Checked()) typedCase = TypedCase::EachWord;
  const std::string completed = InTypedCase(*entry, typedCase);
  completing_ = true;
  field.SetEditText(completed);
  field.SetSelection(static_cast<int>(typed.size()), static_cast<int>(completed.size()));
  completing_ = false;
}

void Teditdlg::LinkLineByName(int line) {
  if (!storage::TrimBlanks(EditLink[line].str()).empty()) return;
  const std::string name = LinkLookupName(EditIngName[line].str());
  if (noAutoComplete_ || name.empty()) return;
  std::vector<std::string>& aisle = AisleList.Lines;
  std::vector<std::string> withName = aisle;
  planning::RememberAisleLink(withName, name, "");
  if (withName.size() == aisle.size()) {  // the item is listed
    if (!noAutoConnect_) EditLink[line] = planning::AisleLinkFor(aisle, name);
    IngredientTable->InvalidateCell(line, 1);
    return;
  }
  aisle = std::move(withName);
  AisleList.Changed = true;
  // A failed write leaves the list marked changed: the main window writes it at the end.
  SaveSupportList(AisleList);
}

void Teditdlg::RememberLinePreparation(int line) {
  if (RememberPreparation(PrepList.Lines, EditPrep[line].str())) PrepList.Changed = true;
}

}  // namespace app
