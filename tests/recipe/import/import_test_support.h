// Helpers of the import and export tests: a scratch data folder with the record engine
// started and a fresh cookbook open, a fixed clock, fixed answers to the import's
// questions, and readers of what an import left behind (the cookbook's recipes in name
// order and "REJECTED.TXT").
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "recipe/import/import_host.h"
#include "recipe/import/import_session.h"
#include "storage/cookbook/recipe_record.h"
#include "tests/storage/engine/test_support.h"

namespace recipe::testing {

// The real test data, or "" (and a printed reason) when the folder is missing.
std::string SharedData(const std::string& relative);
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& bytes);

// Answers every question No except the no-ingredients question (Yes, so such recipes
// are stored) and gives the layout "2" (down then across).
class QuietHost : public FixedAnswersHost {
 public:
  QuietHost();
};

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `text` to a file of that name in the data folder and imports it.
  ImportSummary ImportText(const std::string& text, const std::string& name = "IMPORT.TXT");
  ImportSummary ImportFile(const std::string& path);
  // The stored recipes in the order of key 1 (name).
  std::vector<storage::TRecipeRec> Stored() const;
  // The stored records as the cookbook holds them, in the same order.
  std::vector<std::string> StoredBytes() const;
  storage::TRecipeRec StoredOne() const;
  std::string Rejected() const;
  std::string Data(const std::string& name) const { return dir_.File(name); }
  // Closes the cookbook and opens a new empty one (for round trips).
  void FreshCookbook(const std::string& name);

  storage::testing::ScratchDir dir_;
  platform::FakeClock clock_{155000, 43200};
  std::unique_ptr<platform::ScopedClock> clockScope_;
  QuietHost host_;
};

// A recipe in the form the editor leaves it (see NormalizeAsEditor).
storage::TRecipeRec Recipe(const std::string& name, const std::string& category,
                           const std::string& mainIng,
                           const std::vector<std::vector<std::string>>& lines,
                           const std::string& note, const std::string& directions);

// A recipe with a line of every kind that the writers once changed: ranges, units
// without a Meal-Master code, names and preparations holding "," or ";", a line with
// only a preparation, headings that are no centred name, a name starting with "-", a
// note holding "]", directions wrapped at hyphens and after full stops.
storage::TRecipeRec EveryKindOfLine();

std::string DirectionsOf(const storage::TRecipeRec& r);
// The words of a text joined by one blank, whatever blanks and line ends stood between.
std::string Words(const std::string& text);
std::string NoteOf(const storage::TRecipeRec& r);
// Ingredient lines 1..count as "qty|name|prep".
std::vector<std::string> LinesOf(const storage::TRecipeRec& r);

}  // namespace recipe::testing
