// Fuzz target: random text through the whole import driver into a scratch cookbook,
// headless. An input starting with byte 1 is imported under a ".TXR" name (the rest is
// the file), so the .TXR reader is reached as well as the marker-detected ones. Its files
// live in the run's own scratch folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/folders.h"
#include "recipe/import/import_host.h"
#include "recipe/import/import_session.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "tests/fuzz_scratch.h"

namespace {

using namespace storage;

std::string& Folder() {
  static std::string folder = [] {
    const std::string made = fuzzing::RunFolder();
    setenv("BRIMVALE_HOME", made.c_str(), 1);
    IsamUnitInit();
    IsamInit(0, 64);
    // One scratch cookbook for the whole run: each input's recipes are added to it.
    const std::string book = std::string(made) + "/FUZZ.RWZ";
    BTCreateFileBlock(book, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
    BTOpenFileBlock(CookbookFileBlock, book, false, false, false, false);
    if (!IsamStatus.Ok) abort();
    BTSetVariableRecBuffer(CookbookFileBlock);
    return made;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = Folder();
  const bool txr = size > 0 && data[0] == 1;
  const std::string file = folder + (txr ? "/FUZZ.TXR" : "/FUZZ.TXT");
  if (txr) ++data, --size;
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  const int32_t keysBefore = BTUsedKeys(CookbookFileBlock, 1);
  recipe::FixedAnswersHost host;
  host.yes = {"Do you want to accept recipes with no ingredients?\r(might indicate a formatting "
              "error)",
              "Force the note & preparations text to mixed case?",
              "Do you want the preparations text structure reformatted?",
              "Do you want the imported recipes marked?"};
  host.prepWords = {"chopped", "diced"};
  const recipe::ImportSummary s = recipe::ImportRecipes(file, host);
  if (BTUsedKeys(CookbookFileBlock, 1) - keysBefore != s.Accepted) abort();  // stored = keyed
  return 0;
}
