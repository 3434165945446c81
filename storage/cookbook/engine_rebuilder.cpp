// The rebuild seam over storage/engine/rebuild.
#include "storage/cookbook/engine_rebuilder.h"

#include "storage/engine/rebuild.h"

namespace storage {

namespace {

// Installs `hook` as the engine's progress procedure; a false answer leaves a failure
// status, which stops the pass. The previous procedure comes back at the end.
class ScopedProgress {
 public:
  // The engine's current progress procedure is saved before it is replaced, so nested scopes
  // restore their procedures in reverse order.
  explicit ScopedProgress(const RebuildProgressHook& hook) : saved_(RebuildProgress) {
    // Of the five values the engine passes, only the key number and the two record counts reach
    // the hook. The last two are dropped.
    RebuildProgress = [hook](int keyNr, int32_t read, int32_t done, uint16_t, const void*) {
      // Clearing IsamStatus.Ok is how a stop reaches the engine. An empty hook never clears it, so
      // with no hook the pass runs to its end.
      if (hook && !hook(keyNr, read, done)) IsamStatus.Ok = 0;
    };
  }
  // Runs on normal return and during stack unwinding alike, so the engine never keeps a procedure
  // that captures a hook of a finished pass.
  ~ScopedProgress() { RebuildProgress = saved_; }
  // Copying is deleted so that exactly one object restores the saved procedure.
  ScopedProgress(const ScopedProgress&) = delete;
  ScopedProgress& operator=(const ScopedProgress&) = delete;

 private:
  RebuildProgressProc saved_;
};

}  // namespace

bool EngineRebuilder::RebuildDataFile(const std::string& name, int32_t newLength,
                                      int32_t oldLength, const RecordConverter& convert,
                                      int32_t sizeAdjust, bool variable,
                                      const RebuildProgressHook& progress,
                                      const RecordCheck& readable) {
  // The scope lives until after the return value is read, so the hook stays installed for the
  // whole engine call.
  ScopedProgress scope(progress);
  // With no converter given, the engine's default conversion is used.
  const RebuildConverter converter =
      convert ? RebuildConverter(convert) : RebuildConverter(RebuildDefaultConvert);
  storage::RebuildDataFile(name, newLength, oldLength, nullptr, nullptr, converter, sizeAdjust,
                           variable, readable);
  // The engine's status, which also reflects a stop asked for by the hook.
  return IsamStatus.Ok;
}

// These getters keep no state of their own; each forwards to the engine's matching function.
int32_t EngineRebuilder::UnreadableRecords() const { return RebuildUnreadableRecords(); }
std::string EngineRebuilder::KeptFile() const { return RebuildKeptFile(); }
int32_t EngineRebuilder::RecordsWritten() const { return RebuildRecordsWritten(); }
int32_t EngineRebuilder::ListedRecords() const { return RebuildListedRecords(); }
int32_t EngineRebuilder::RecordsPastTheEnd() const { return RebuildRecordsPastTheEnd(); }
std::string EngineRebuilder::KeptIndexFile() const { return RebuildKeptIndexFile(); }

bool EngineRebuilder::RebuildIndexFile(const std::string& name, int keyCount,
                                       const IsamKeyDescrArr& keys, bool& logWritten,
                                       bool deleteUnkeyable, const RecordKeyBuilder& keyBuilder,
                                       bool variable, const RebuildProgressHook& progress) {
  // Installs the progress hook exactly as the data pass does.
  ScopedProgress scope(progress);
  storage::RebuildIndexFile(name, keyCount, keys, nullptr, nullptr, logWritten, deleteUnkeyable,
                            keyBuilder, variable);
  return IsamStatus.Ok;
}

}  // namespace storage
