// The store and row commands on the aisle grid (see aisle_commands.h).
#include "planning/aisle_commands.h"

#include <optional>
#include <string>

#include "platform/base/dialogs.h"
#include "platform/base/version.h"
#include "storage/util/shortstring.h"

namespace planning {

namespace {

using platform::Dialogs;
using platform::MessageButtons;
using platform::MessageKind;

// The input box starts empty; an empty optional is treated by every command as no answer, and the
// command then changes nothing.
std::optional<std::string> Ask(const std::string& prompt) {
  return Dialogs().InputBox(platform::kProgramName, prompt, "");
}

void Tell(const std::string& text, MessageKind kind) {
  Dialogs().MessageBox(text, platform::kProgramName, kind, MessageButtons::OK);
}

// The store the person names, or 0 after telling that there is none by that name.
int AskForStore(const AisleGrid& grid, const std::string& prompt, std::string& answer) {
  const std::optional<std::string> name = Ask(prompt);
  // Without an answer this returns 0 with no message, and `answer` keeps whatever it held.
  if (!name) return 0;
  answer = *name;
  const int store = grid.FindStore(answer);
  // FindStore compares names trimmed, cut to 15 characters and without regard to case, so "
  // corner mart " finds the store "Corner Mart".
  if (store == 0) Tell(answer + " not found.", MessageKind::Information);
  return store;
}

}  // namespace

bool AddStoreCommand(AisleGrid& grid) {
  // Checked before asking, so a grid with all five stores named never shows the input box.
  const int store = grid.FreeStore();
  if (store == 0) {
    Tell("No more store slots available.", MessageKind::Warning);
    return false;
  }
  const std::optional<std::string> name = Ask("Add what store? (15 char max) ");
  // A cancelled or all-blank answer changes nothing; PutStore itself trims, capitalises and cuts
  // the name.
  if (!name || storage::TrimBlanks(*name).empty()) return false;
  grid.PutStore(store, *name);
  return true;
}

bool DeleteStoreCommand(AisleGrid& grid) {
  std::string answer;
  const int store = AskForStore(grid, "Delete which store? ", answer);
  if (store == 0) return false;
  grid.DeleteStore(store);
  return true;
}

bool RenameStoreCommand(AisleGrid& grid) {
  std::string answer;
  const int store = AskForStore(grid, "Rename which store? ", answer);
  if (store == 0) return false;
  // The prompt shows the stored spelling of the name, not the typed answer, so "corner mart" asks
  // "Rename Corner Mart to what? ".
  const std::optional<std::string> name = Ask("Rename " + grid.StoreName(store) + " to what? ");
  if (!name || storage::TrimBlanks(*name).empty()) return false;
  grid.PutStore(store, *name);
  return true;
}

bool DeleteRowCommand(AisleGrid& grid, int row) {
  // Row 0 is the heading row and is refused here, like any row past the end.
  if (row < 1 || row >= grid.RowCount()) return false;
  const std::string& item = grid.Cell(kItemColumn, row);
  const std::string& link = grid.Cell(kLinkColumn, row);
  // A row whose item and link are both blank is removed without asking, even if it still holds
  // aisles or prices.
  if (!storage::TrimBlanks(item).empty() || !storage::TrimBlanks(link).empty()) {
    const auto answer = Dialogs().MessageBox("Delete " + item + " " + link + "?", platform::kProgramName,
                                             MessageKind::Confirmation, MessageButtons::YesNo);
    if (answer != platform::DialogResult::Yes) return false;
  }
  grid.DeleteRow(row);
  return true;
}

}  // namespace planning
