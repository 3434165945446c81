// The nutrient database: the fileblock "USDA" in the data folder (data file "USDA.RWZ"
// and its index beside it) with the item records of nutrient_record.h and two keys
// (1 description, duplicates allowed; 2 item number, unique).
//
// Every change takes the fileblock lock first and releases it on every path; every engine
// call is repeated while it fails with a lock conflict and the user does not abort. A
// failed addition removes what it already added, so no record stays without its keys.
#pragma once

#include <functional>
#include <string>

#include "planning/nutrient_record.h"
#include "storage/cookbook/cookbook_services.h"
#include "storage/engine/isam.h"

namespace planning {

// The questions and messages of the database; the window installs boxes, tests scripts.
struct NutrientPrompts {
  std::function<bool(const std::string&)> AskYesNo;    // true for Yes
  std::function<void(const std::string&)> ShowMessage;
  std::function<void(const std::string&)> ShowStatus;  // the window's status line
};

inline constexpr const char* kNutrientFileBlockName = "USDA";

class NutrientDatabase {
 public:
  // `dataDir` ends with its path separator.
  NutrientDatabase(std::string dataDir, NutrientPrompts prompts);
  ~NutrientDatabase();
  NutrientDatabase(const NutrientDatabase&) = delete;
  NutrientDatabase& operator=(const NutrientDatabase&) = delete;

  bool OpenNutrientDatabase();
  void Close();
  bool IsOpen() const { return fileBlock_ != nullptr; }
  bool CreateNutrientFiles();
  // Compacts both files through `rebuilder`, with `progress` as the status window (may be
  // null). The fileblock must be closed.
  bool RebuildNutrientFiles(storage::CookbookRebuilder& rebuilder,
                            storage::RebuildProgressView* progress);

  bool AddNutrient(const TNutrientRecord& rec, int32_t* refOut = nullptr);
  bool ModifyNutrient(int32_t ref, const TNutrientRecord& before, const TNutrientRecord& after);
  bool DeleteNutrient(int32_t ref, const TNutrientRecord& rec);

  bool GetNutrient(int32_t ref, TNutrientRecord& rec);
  // The description of the item of that number (it goes to CurNutrient), "" when there is
  // none or while `SuppressNutrientLookup` is set.
  std::string FindNutrientByNumber(const std::string& itemNumber);
  // The description of the first item whose description begins with `prefix`, "" when none.
  std::string FindNutrientByName(const std::string& prefix);
  // The highest item number in use ("" when empty) and the number for a new item.
  std::string LastItemNumber();
  int32_t ItemCount();

  const std::string& FileName() const { return fileName_; }
  storage::IsamFileBlockPtr FileBlock() const { return fileBlock_; }

  TNutrientRecord CurNutrient;
  bool DuplicateKeyFlag = false;
  bool LockErrorFlag = false;
  bool SuppressNutrientLookup = false;

 private:
  bool AskLockAbort();
  bool TakeLock();
  void ReleaseLock();
  bool NutAddRec(const NutrientImage& image, int32_t& ref);
  bool NutPutRec(int32_t ref, const NutrientImage& image);
  bool NutDeleteRec(int32_t ref);
  bool NutAddKey(int keyNr, int32_t ref, const std::string& key);
  bool NutDeleteKey(int keyNr, int32_t ref, const std::string& key);
  bool ReplaceNutrientKey(int keyNr, int32_t ref, const std::string& oldKey,
                          const std::string& newKey);
  template <typename Call>
  bool Retry(Call call);
  bool Ask(const std::string& question) const;
  void Show(const std::string& message) const;

  std::string fileName_;
  NutrientPrompts prompts_;
  storage::IsamFileBlockPtr fileBlock_ = nullptr;
};

// The two key descriptions of the fileblock.
storage::IsamKeyDescrArr NutrientKeyDescriptions();

}  // namespace planning
