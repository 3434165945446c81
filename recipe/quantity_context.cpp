// The program's quantity context, operation scopes and stored-real rounding.
#include "recipe/quantity_context.h"

#include "platform/base/program_hook.h"
#include "platform/base/real48.h"

namespace recipe {

// The context and both checks are function-local statics, built once on the first call. Each check
// gets a lambda that reports whether the matching hook has been set.
QuantityContext& ProgramQuantityContext() {
  static QuantityContext context;
  // The program's context is the one whose notice and switches the program must hand in.
  static const platform::ProgramHookCheck notice("recipe::ProgramQuantityContext::ShowNotice",
                                                 [] { return static_cast<bool>(context.ShowNotice); });
  static const platform::ProgramHookCheck switches("recipe::ProgramQuantityContext::TakeSwitches",
                                                   [] { return static_cast<bool>(context.TakeSwitches); });
  return context;
}

QuantityOperation::QuantityOperation(QuantityContext& ctx) : ctx_(ctx) {
  // Only the outermost scope refreshes the switches; it is the one that raises the depth from 0.
  // Nested scopes run with the switches already taken.
  if (ctx_.operationDepth++ == 0 && ctx_.TakeSwitches) ctx_.TakeSwitches(ctx_);
}

QuantityOperation::~QuantityOperation() {
  // The notice waits until the outermost scope ends and something was noted. The flag is cleared
  // before the hook runs, so each pending notice is shown at most once.
  if (--ctx_.operationDepth > 0 || !ctx_.qtyLimitPending) return;
  ctx_.qtyLimitPending = false;
  if (ctx_.ShowNotice) ctx_.ShowNotice(kQtyLimitNotice);
}

QuantityDisplay::QuantityDisplay(QuantityContext& ctx) : ctx_(ctx), pendingBefore_(ctx.qtyLimitPending) {
  if (ctx_.operationDepth++ == 0 && ctx_.TakeSwitches) ctx_.TakeSwitches(ctx_);
}

QuantityDisplay::~QuantityDisplay() {
  --ctx_.operationDepth;
  // Restoring the flag drops any limit noted while only displaying. A notice already pending for
  // an enclosing operation still survives.
  ctx_.qtyLimitPending = pendingBefore_;
}

void NoteQtyLimitExceeded(QuantityContext& ctx) {
  ctx.qtyLimitPending = true;
  ++ctx.qtyLimitCount;
}

double StoredReal(double value) {
  platform::Real48Bytes bytes;
  // When the value does not fit the 6-byte form, it comes back unrounded.
  if (!platform::DoubleToReal48(value, bytes)) return value;
  return platform::Real48ToDouble(bytes);
}

}  // namespace recipe
