// What an import needs from around it, as one interface: the questions and notices, the
// preview of each recipe, the progress shown while it runs, the abort button, storing a
// recipe, and the recipe editor's normal form. The main window implements it with its
// forms; `DialogImportHost` asks through the program's dialog service; tests, the
// benchmark and the fuzz target run the importers headless through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/dialogs.h"
#include "storage/cookbook/recipe_record.h"

namespace recipe {

enum class PreviewAnswer { Accept, Reject, Abort };

class ImportHost {
 public:
  virtual ~ImportHost() = default;

  // A question with Yes and No; true for Yes.
  virtual bool Confirm(const std::string& text, platform::MessageKind kind) = 0;
  // An input box; nothing when it was left with Escape.
  virtual std::optional<std::string> Input(const std::string& caption,
                                           const std::string& prompt) = 0;
  // A notice with OK only.
  virtual void Tell(const std::string& text, platform::MessageKind kind) = 0;

  // Switches the recipe editor's buttons into preview use and back.
  virtual void SetPreviewButtons(bool /*preview*/) {}
  // Shows the recipe for acceptance; the host may change it (the user's edits are
  // imported).
  virtual PreviewAnswer Preview(storage::TRecipeRec& /*recipe*/) { return PreviewAnswer::Accept; }

  // Shows or hides the borrowed "Abort Import" button.
  virtual void ShowAbortButton(bool /*shown*/) {}
  // Called once per line read: lets the window process pending messages; true when the
  // abort button was pressed since the last call.
  virtual bool AbortPressed() { return false; }
  // The running counts, as "A-3 R-1 U-0": a few times a second while the import runs,
  // and once more with the final counts.
  virtual void ShowProgress(const std::string& /*status*/) {}

  // Brings the recipe into the recipe editor's normal form (loaded into the editor and
  // read back). The default does the same without a window.
  virtual void NormalizeRecipe(storage::TRecipeRec& recipe);
  // Adds the recipe and its keys 1-3 to the open cookbook. Empty when stored (`ref` gets
  // the record reference), else why it could not be stored. The default uses the
  // cookbook store.
  virtual std::string StoreRecipe(storage::TRecipeRec& recipe, int32_t& ref);
  // Run after an import that stored recipes: the main window's duplicate check.
  virtual void AfterImport() {}

  // The preparation words ("prep.lst") that may be moved out of ingredient names.
  virtual const std::vector<std::string>& PreparationWords() const;

  // False reads every line as it stands, without deciding its character set: only the
  // benchmark asks for that, to measure what deciding costs.
  virtual bool PlanCharacterSets() const { return true; }
};

// Questions, input and notices through the program's dialog service; everything else as
// the defaults above.
class DialogImportHost : public ImportHost {
 public:
  bool Confirm(const std::string& text, platform::MessageKind kind) override;
  std::optional<std::string> Input(const std::string& caption, const std::string& prompt) override;
  void Tell(const std::string& text, platform::MessageKind kind) override;
};

// Fixed answers, for imports without a user (tests, the benchmark, the fuzz target):
// Yes to every question named in `yes`, No to the others; the layout answer for
// two-column ingredients; notices are collected.
class FixedAnswersHost : public ImportHost {
 public:
  bool Confirm(const std::string& text, platform::MessageKind kind) override;
  std::optional<std::string> Input(const std::string& caption, const std::string& prompt) override;
  void Tell(const std::string& text, platform::MessageKind kind) override;
  const std::vector<std::string>& PreparationWords() const override { return prepWords; }

  std::vector<std::string> yes;          // the questions answered Yes
  std::optional<std::string> layout = "2";
  std::vector<std::string> told;         // notices shown
  std::vector<std::string> asked;        // questions and prompts, in order
  std::vector<std::string> prepWords;
};

}  // namespace recipe
