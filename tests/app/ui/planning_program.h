// The running program for the tests of the coupon manager, store aisle editor and meal
// planner: its own folders, the resources it reads at start-up, a start cookbook of the
// test's recipes, scripted dialogs, and the program made, shown and finished.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/browser.h"
#include "app/ui/program.h"
#include "platform/testing/ui_testing.h"
#include "platform/testing/x11_input.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app::testing {

class PlanningProgramTest : public ::testing::Test {
 protected:
  PlanningProgramTest() {
    ::setenv("BRIMVALE_RESOURCES", resources.path().c_str(), 1);
    std::ofstream(resources.path() + "/VELL16.CAT", std::ios::binary) << "Soup\r\n";
    std::ofstream(resources.path() + "/SERVINGS.LST", std::ios::binary) << "Servings\r\n";
  }
  void TearDown() override {
    if (program) program->Finish();
    program.reset();
    platform::testing::ProcessPending();
  }
  // The start cookbook "BOOK1.RWZ" holding `recipes`.
  void MakeBook(const std::vector<storage::TRecipeRec>& recipes) {
    storage::IsamInit(0, 16);
    storage::testing::MakeCookbook(folders.Data("BOOK1.RWZ"), recipes);
    storage::IsamExit();
  }
  void WriteData(const std::string& name, const std::string& text) {
    std::ofstream(folders.Data(name), std::ios::binary) << text;
  }
  // Creates the forms and shows the main window over the start cookbook. Under a window
  // manager the main window is framed and active before the test goes on: an activation
  // of it still on its way would otherwise come after a form the test opens over it, and
  // take that form's keys.
  void StartProgram() {
    program = std::make_unique<Program>();
    program->Create({});
    program->Browser->Show();
    platform::testing::ProcessPending();
    if (platform::testing::WindowManagerRuns()) {
      ASSERT_TRUE(platform::testing::WaitForActivation(program->Browser->Widget()));
    }
  }

  SavedEnvironment savedResources{"BRIMVALE_RESOURCES"};
  AppFolders folders;
  ScratchFolder resources;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<Program> program;
};

}  // namespace app::testing
