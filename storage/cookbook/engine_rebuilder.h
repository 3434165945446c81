// The store's rebuild seam over the record engine's whole-file rebuild: the data pass and
// the index pass, with the store's progress hook installed as the engine's progress
// procedure for the length of each pass ("Stop" in the window stops the pass).
#pragma once

#include "storage/cookbook/cookbook_services.h"

namespace storage {

class EngineRebuilder : public CookbookRebuilder {
 public:
  bool RebuildDataFile(const std::string& name, int32_t newLength, int32_t oldLength,
                       const RecordConverter& convert, int32_t sizeAdjust, bool variable,
                       const RebuildProgressHook& progress,
                       const RecordCheck& readable = {}) override;
  int32_t UnreadableRecords() const override;
  std::string KeptFile() const override;
  int32_t RecordsWritten() const override;
  int32_t ListedRecords() const override;
  int32_t RecordsPastTheEnd() const override;
  bool RebuildIndexFile(const std::string& name, int keyCount, const IsamKeyDescrArr& keys,
                        bool& logWritten, bool deleteUnkeyable, const RecordKeyBuilder& keyBuilder,
                        bool variable, const RebuildProgressHook& progress) override;
  std::string KeptIndexFile() const override;
};

}  // namespace storage
