// The export file of the Export command and of mail: recipes appended one at a time in
// the own letter-tagged form or as Meal-Master text, with the count of recipes written.
#pragma once

#include <string>
#include <vector>

#include "recipe/text_file_writer.h"
#include "storage/cookbook/recipe_record.h"

namespace recipe {

class RecipeExportFile {
 public:
  // Creates the file, or appends to it when `append`. False when it cannot be opened.
  bool Open(const std::string& name, bool append) { return file_.Open(name, append); }
  void ExportOwnFile(const storage::TRecipeRec& recipe);
  void ExportMealMaster(const storage::TRecipeRec& recipe);
  // False when any write failed (the caller reports it).
  bool Close() { return file_.Close(); }
  int Exported() const { return exported_; }
  // For the closing message: the recipes whose Meal-Master text does not read back as
  // they are, each named with the field that changes; "" when there are none.
  std::string NotKeptText() const;

 private:
  TextFileWriter file_;
  int exported_ = 0;
  std::vector<std::string> notKept_;
};

}  // namespace recipe
