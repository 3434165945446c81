// The shopping list commands (see shop_commands.h).
#include "app/ui/shop_commands.h"

#include <vector>

#include "app/planning_links.h"
#include "app/program_state.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/version.h"
#include "recipe/quantity_context.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"

namespace app {

namespace {

// Captions and hints for the manager's closing button while marked recipes are stepped through:
// "Next" on each but the last.
constexpr const char* kNext = "Next";
constexpr const char* kNextHint = "Bring up the next marked recipe.";
constexpr const char* kDone = "Done";
constexpr const char* kDoneHint = "Leave the shopping list manager";

// The lines go to the manager when the command shows it.
class ManagerTarget : public recipe::ShopListTarget {
 public:
  // Title and lines are only collected here; the manager receives them together when ShowModal is
  // called.
  void ClearSrcList() override { lines_.clear(); }
  void SetSrcLabel(const std::string& caption) override { title_ = caption; }
  void AddSrcLine(const std::string& line) override { lines_.push_back(line); }
  void ShowModal() override { Planning().ShowShoppingList(title_, lines_); }

 private:
  std::string title_;
  std::vector<std::string> lines_;
};

class HookedHowMany : public recipe::HowManyAsker {
 public:
  recipe::ServingsChoice Ask(const std::string& title, const std::string& servings,
                             const std::string& recalcServings) override {
    // Without a HowMany hook the answer is Entered and nothing is asked.
    if (!ShopHooks().HowMany) return recipe::ServingsChoice::Entered;
    return ShopHooks().HowMany(title, servings, recalcServings);
  }
};

// Unpacks through one static buffer. False when the storage read or the unpacking fails, and the
// caller then skips that recipe.
bool ReadMarkedRecipe(int32_t ref, storage::TRecipeRec& recipe) {
  static storage::TPackedRecipeRec buffer;
  uint16_t length = 0;
  storage::BTGetVariableRec(storage::CookbookFileBlock, ref, buffer.data(), uint32_t(buffer.size()), length);
  return storage::IsamStatus.Ok && storage::UnpackRecipeRecord(buffer.data(), length, recipe);
}

void SetDoneButton(const char* caption, const char* hint) {
  if (ShopHooks().SetDoneButton) ShopHooks().SetDoneButton(caption, hint);
}

}  // namespace

ShopCommandHooks& ShopHooks() {
  static ShopCommandHooks hooks;
  return hooks;
}

bool AddRecipeToShopList(const storage::TRecipeRec& recipe) {
  // False and nothing added when no shopping list manager is linked.
  if (!Planning().ShowShoppingList) return false;
  ManagerTarget target;
  HookedHowMany howMany;
  recipe::AddRecipeToShoppingList(recipe, target, howMany, platform::DataDir(), recipe::ProgramQuantityContext());
  return true;
}

bool ShopListFromMainWindow(const storage::TRecipeRec& current) {
  if (!Planning().ShowShoppingList) return false;
  std::vector<int32_t> marked;
  // Zero entries in the mark table are not marks. Nothing is collected when no cookbook is open or
  // nothing is marked.
  if (storage::CookbookFileBlock != nullptr && storage::MarkCount > 0)
    for (int32_t ref : storage::MarkTable)
      if (ref != 0) marked.push_back(ref);
  // The question is asked only when marks exist; "No", or no marks, lists just the current recipe.
  const bool walk = !marked.empty() &&
                    platform::Dialogs().MessageBox("Shoplist all marked recipes?", platform::kProgramName,
                                                   platform::MessageKind::Confirmation,
                                                   platform::MessageButtons::YesNo) == platform::DialogResult::Yes;
  if (!walk) return AddRecipeToShopList(current);
  // ShopListStepping stays set only for the walk, and the button is returned to "Done" after it.
  ShopListStepping = true;
  storage::TRecipeRec recipe;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const bool last = i + 1 == marked.size();
    // Set before each recipe; with three marks the button reads Next, Next, then Done.
    SetDoneButton(last ? kDone : kNext, last ? kDoneHint : kNextHint);
    if (ReadMarkedRecipe(marked[i], recipe)) AddRecipeToShopList(recipe);
  }
  ShopListStepping = false;
  SetDoneButton(kDone, kDoneHint);
  return true;
}

}  // namespace app
