// Fuzz target: any bytes as the whole USDA table file imported into a nutrient database.
// A file that is refused changes nothing; one that is taken leaves as many items as it
// added beside the locked one that was there before.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "planning/nutrient_database.h"
#include "planning/usda_import.h"
#include "storage/engine/isam.h"
#include "tests/fuzz_scratch.h"

namespace {

using namespace planning;

NutrientPrompts Answers() {
  NutrientPrompts p;
  p.AskYesNo = [](const std::string&) { return true; };
  p.ShowMessage = [](const std::string&) {};
  p.ShowStatus = [](const std::string&) {};
  return p;
}

// One database for the whole run, holding one locked item of the user's own.
NutrientDatabase& Database() {
  static NutrientDatabase* db = [] {
    storage::IsamUnitInit();
    storage::IsamInit(0, 16);
    auto* made = new NutrientDatabase(fuzzing::RunFolder() + "/", Answers());
    if (!made->OpenNutrientDatabase()) __builtin_trap();
    TNutrientRecord mine;
    mine.ItemNumber = "00002";
    mine.Description = "my own flour";
    mine.Locked = 1;
    if (!made->AddNutrient(mine)) __builtin_trap();
    return made;
  }();
  return *db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NutrientDatabase& db = Database();
  const std::string file = fuzzing::RunFolder() + "/abbrev.txt";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  const int32_t before = db.ItemCount();
  const UsdaImportResult r = ImportAbbrevFile(db, file, fuzzing::RunFolder() + "/", Answers());
  if (!r.Ok && db.ItemCount() != before) __builtin_trap();
  if (r.Ok && db.ItemCount() != r.Added + 1) __builtin_trap();
  if (db.FindNutrientByNumber("00002") != "my own flour") __builtin_trap();
  return 0;
}
