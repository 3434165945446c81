// The program started headless over a small generated cookbook, for the tests of the
// search area's commands and forms: its own data folders, resources, dialog script, and
// helpers that read the recipes back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/browser.h"
#include "app/ui/program.h"
#include "controls/browser/fvc_browser.h"
#include "platform/testing/ui_testing.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app::testing {

// Dish names cycle with the recipe index, so recipe i is named kSearchDishes[i % 5] plus i; with
// 10 recipes each dish appears twice, e.g. "Bean Soup 1" and "Bean Soup 6".
inline const char* const kSearchDishes[] = {"Apple Pie", "Bean Soup", "Corn Bread", "Pumpkin Pie", "Tomato Soup"};
// Categories cycle with i % 3 independently of the dish, so "Bean Soup 1" falls in "Desserts";
// SetUp writes the same three names to VELL16.CAT.
inline const char* const kSearchCategories[] = {"Soups", "Desserts", "Breads"};

inline storage::TRecipeRec SearchRecipe(int i) {
  // The trailing index keeps every name unique; odd indexes get "Apple" as ingredient, even ones
  // "Tomato".
  return storage::testing::MakeRecipe(std::string(kSearchDishes[i % 5]) + " " + std::to_string(i),
                                      kSearchCategories[i % 3], i % 2 ? "Apple" : "Tomato", 2);
}
// The same count always yields the same recipes, so the helpers below recompute expectations from
// the count alone.
inline std::vector<storage::TRecipeRec> SearchRecipes(int count) {
  std::vector<storage::TRecipeRec> out;
  for (int i = 0; i < count; ++i) out.push_back(SearchRecipe(i));
  return out;
}
// For example, CountInCategory(10, "Soups") counts indexes 0, 3, 6 and 9 and returns 4.
inline int CountInCategory(int count, const std::string& category) {
  int n = 0;
  for (const auto& r : SearchRecipes(count)) n += r.Category.str() == category;
  return n;
}
// Names holding `upperWord` in key-1 order.
inline std::vector<std::string> NamesContaining(int count, const std::string& upperWord) {
  // Each name is paired with its key-1 browser key, so sorting follows that key rather than plain
  // name order.
  std::vector<std::pair<std::string, std::string>> keyed;
  for (const auto& r : SearchRecipes(count)) {
    std::string upper = r.RecipeName.str();
    // Only the name is upper-cased; upperWord is compared as given, so callers pass it upper case,
    // e.g. "SOUP".
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find(upperWord) != std::string::npos)
      keyed.emplace_back(storage::BuildBrowserKey(r, 1), r.RecipeName.str());
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> names;
  for (auto& k : keyed) names.push_back(k.second);
  return names;
}

class SearchProgramTest : public ::testing::Test {
 protected:
  // The resource variable and the two files are set before any Program is made, since StartOn
  // creates the program afterwards.
  void SetUp() override {
    ::setenv("BRIMVALE_RESOURCES", resources.path().c_str(), 1);
    std::ofstream(resources.path() + "/VELL16.CAT", std::ios::binary) << "Soups\r\nDesserts\r\nBreads\r\n";
    std::ofstream(resources.path() + "/SERVINGS.LST", std::ios::binary) << "Servings\r\n";
  }
  void TearDown() override {
    // When no program was started or a test already reset it, only pending events are processed.
    if (program) {
      platform::TCloseAction action = platform::TCloseAction::caHide;
      program->Browser->OnClose(program->Browser.get(), action);
      program->Finish();
    }
    program.reset();
    platform::testing::ProcessPending();
  }
  // Writes the cookbook `name` of `count` recipes into the data folder; its path.
  std::string MakeBook(const std::string& name, const std::vector<storage::TRecipeRec>& recipes) {
    const std::string path = folders.Data(name);
    // The storage engine is initialised only for the write and shut down again before returning.
    storage::IsamInit(0, 16);
    storage::testing::MakeCookbook(path, recipes);
    storage::IsamExit();
    return path;
  }
  void StartWith(const std::vector<storage::TRecipeRec>& recipes, const std::string& name = "SEARCH.RWZ") {
    StartOn(MakeBook(name, recipes));
  }
  // Starts the program on the cookbook `path`.
  void StartOn(const std::string& path) {
    // After Show, pending events are processed so ShownOnce can be checked; focus then goes to the
    // recipe list so pressed keys reach it.
    program = std::make_unique<Program>();
    program->Create({path});
    program->Browser->Show();
    platform::testing::ProcessPending();
    ASSERT_TRUE(program->Browser->ShownOnce());
    program->Browser->FvcBrowser1->SetFocus();
  }
  // The highlighted recipe.
  storage::TRecipeRec CurrentRecipe() const {
    storage::TFvcBrowser* list = program->Browser->FvcBrowser1;
    bool same = false;
    // GetCurrentRec must return 0; it leaves the record in PackedBuf, whose first BytesRead bytes
    // are unpacked.
    EXPECT_EQ(list->GetCurrentRec(same), 0);
    storage::TRecipeRec r{};
    storage::UnpackRecipeRecord(storage::PackedBuf.data(), list->BrowseList()->BytesRead(), r);
    return r;
  }
  // Every recipe of the open cookbook, read back in name order.
  std::vector<storage::TRecipeRec> AllRecipes() const {
    std::vector<storage::TRecipeRec> out;
    // Clearing key 1 makes BTNextKey start at the first key; the loop ends once IsamStatus.Ok is
    // false past the last key.
    storage::BTClearKey(storage::CookbookFileBlock, 1);
    for (;;) {
      int32_t ref = 0;
      std::string key;
      storage::BTNextKey(storage::CookbookFileBlock, 1, ref, key);
      if (!storage::IsamStatus.Ok) break;
      storage::TPackedRecipeRec buf{};
      uint16_t len = 0;
      storage::BTGetVariableRec(storage::CookbookFileBlock, ref, buf.data(), uint32_t(buf.size()), len);
      storage::TRecipeRec r{};
      EXPECT_TRUE(storage::UnpackRecipeRecord(buf.data(), len, r));
      out.push_back(r);
    }
    return out;
  }

  // As the first member it is built before and destroyed after the others, so SetUp's setenv is
  // undone last.
  SavedEnvironment savedResources{"BRIMVALE_RESOURCES"};
  AppFolders folders;
  ScratchFolder resources;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<Program> program;
};

}  // namespace app::testing
