// A nutrient database in a scratch folder with scripted answers, for the nutrition tests.
#pragma once

#include <string>
#include <vector>

#include "planning/nutrient_database.h"
#include "tests/storage/engine/test_support.h"

namespace planning::testing {

// Gives each test EngineTest's scratch folder, prompt callbacks that log what the database asks or
// shows, and a record builder.
class NutritionTest : public storage::testing::EngineTest {
 protected:
  NutrientPrompts Prompts(bool answer = true) {
    NutrientPrompts p;
    // The answer is captured by value, so every question through this Prompts object gets the same
    // reply.
    p.AskYesNo = [this, answer](const std::string& q) {
      questions.push_back(q);
      return answer;
    };
    p.ShowMessage = [this](const std::string& m) { messages.push_back(m); };
    p.ShowStatus = [this](const std::string& s) { statuses.push_back(s); };
    return p;
  }
  std::string DataDir() const { return dir_.path() + "/"; }
  // Defaults give 100 g per 1 cup and no alternate measure.
  static TNutrientRecord Item(const std::string& number, const std::string& description,
                              float gramWeight = 100, const std::string& household = "1 cup",
                              float altGrams = 0, const std::string& alt = "") {
    TNutrientRecord r;
    r.ItemNumber = number;
    r.Description = description;
    r.GramWeight = gramWeight;
    r.HouseholdEquivalent = household;
    r.AltGrams = altGrams;
    r.AltEquivalent = alt;
    return r;
  }

  // Logs kept in call order, read by the tests after the calls.
  std::vector<std::string> questions, messages, statuses;
};

}  // namespace planning::testing
