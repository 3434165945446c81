// The lock calls of the multi-user layer, which this single-user engine does not have:
// each only checks the fileblock.
#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

// ---- locks of the absent multi-user layer -------------------------------------------------------

namespace {
void FrameOnly(IsamFileBlock* fb) {
  IsamEnter(fb, 0);
  IsamLeave(fb);
}
}  // namespace

void BTLockFileBlock(IsamFileBlockPtr fb) { FrameOnly(fb); }
void BTUnlockFileBlock(IsamFileBlockPtr fb) { FrameOnly(fb); }
void BTLockRec(IsamFileBlockPtr fb, int32_t) { FrameOnly(fb); }
void BTUnlockRec(IsamFileBlockPtr fb, int32_t) { FrameOnly(fb); }
void BTUnlockAllRecs(IsamFileBlockPtr fb) { FrameOnly(fb); }
void BTReadLockFileBlock(IsamFileBlockPtr fb) { FrameOnly(fb); }
bool BTIsLockedFileBlock(IsamFileBlockPtr fb) {
  FrameOnly(fb);
  return false;
}
bool BTIsLockedRec(IsamFileBlockPtr fb, int32_t) {
  FrameOnly(fb);
  return false;
}

}  // namespace storage
