// Start-up without windows: the splash meter runs through its table in order whatever
// order the forms come in, and the start-up sound is found as given or in the cookbook's
// folder, or start-up goes on in silence.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/load_meter.h"
#include "app/sound.h"
#include "tests/platform/base/scratch_folder.h"

namespace app {
namespace {

// The forms as the program makes them: areas first, in an order of their own.
const std::vector<std::string> kMadeOrder = {
    "Browser", "AboutBox", "tips", "EditCfg", "editdlg", "ingorder", "CatForm", "ColCfg", "HowManyDlg",
    "PrintStatusForm", "StatForm", "msgbox", "AverySetup", "JMSetupF", "JMPreviewForm", "cookbookoptions",
    "FormView", "glossfrm", "cookbooksearch", "ShopLstDlg", "chooserdlg", "mealtype", "CalDialog", "CouponForm",
    "AisleEditor", "NutForm", "USDA", "NutriForm", "Fnutri", "chooserdlg", "PictureBox"};
const std::vector<int> kTable = {3, 6, 12, 18, 21, 23, 30, 36, 39, 42, 45, 48, 51, 54, 57, 66, 69, 72, 78, 81, 87, 93, 96, 98, 100};

TEST(LoadMeterTest, RunsThroughTheTableInItsOrder) {
  std::vector<int> shown;
  LoadMeter meter([&](int percent) { shown.push_back(percent); });
  for (const std::string& name : kMadeOrder) {
    meter.FormMade(name);
    // 100 only once the last form is made.
    if (name != "PictureBox") {
      EXPECT_TRUE(shown.empty() || shown.back() < 100) << name;
    }
  }
  EXPECT_EQ(shown, kTable);
  EXPECT_EQ(meter.Shown(), kTable);
}

TEST(LoadMeterTest, WaitsForAMissingFormAndTakesFormsOfTheTableOnce) {
  std::vector<int> shown;
  LoadMeter meter([&](int percent) { shown.push_back(percent); });
  for (const char* name : {"JMPreviewForm", "JMPreviewForm", "AisleEditor", "Browser"}) meter.FormMade(name);
  EXPECT_EQ(shown, std::vector<int>{3});
  meter.FormMade("JMSetupF");
  EXPECT_EQ(shown, (std::vector<int>{3, 6, 12}));
}

class StartupSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("BRIMVALE_HOME", data.path().c_str(), 1);
    previous = ReplaceSoundPlayer([this](const std::string& path) {
      played.push_back(path);
      if (path.find("throws") != std::string::npos) throw std::runtime_error("no device");
      return true;
    });
  }
  void TearDown() override { ReplaceSoundPlayer(previous); }
  static void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "RIFF"; }

  SavedEnvironment saved{"BRIMVALE_HOME"};
  ScratchFolder data, books;
  SoundPlayer previous;
  std::vector<std::string> played;
};

TEST_F(StartupSoundTest, FoundAsGivenOrInTheCookbooksFolder) {
  Touch(books / "HELLO.WAV");
  Touch(books / "throws.wav");
  Touch(data / "DATA.WAV");
  struct Case {
    std::string name, cookbook, expected;
  };
  const Case cases[] = {
      {books / "HELLO.WAV", "/nowhere/BOOK1.RWZ", books / "HELLO.WAV"},  // as given
      {"HELLO.WAV", books / "BOOK1.RWZ", books / "HELLO.WAV"},           // in the cookbook's folder
      {"DATA.WAV", "BOOK1.RWZ", data / "DATA.WAV"},                      // a bare cookbook is in the data folder
      {"MISSING.WAV", books / "BOOK1.RWZ", ""},                         // in neither: silence
      {"", books / "BOOK1.RWZ", ""},                                    // none configured
      {"throws.wav", books / "BOOK1.RWZ", books / "throws.wav"},        // a failing player is swallowed
  };
  for (const Case& c : cases) {
    played.clear();
    std::string result;
    EXPECT_NO_THROW(result = PlayStartupSound(c.name, c.cookbook)) << c.name;
    EXPECT_EQ(played, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected}) << c.name;
    EXPECT_EQ(result, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace app
