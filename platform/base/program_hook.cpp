// The list of the program's hooks (see program_hook.h).
#include "platform/base/program_hook.h"

#include <algorithm>

namespace platform {

namespace {

// Made on the first hook's making, so it outlives every hook.
std::vector<const ProgramHookBase*>& Live() {
  static std::vector<const ProgramHookBase*> live;
  return live;
}

}  // namespace

ProgramHookBase::ProgramHookBase(const char* name) : name_(name) { Live().push_back(this); }

ProgramHookBase::ProgramHookBase(const ProgramHookBase& other) : name_(other.name_) { Live().push_back(this); }

ProgramHookBase::~ProgramHookBase() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::vector<const ProgramHookBase*> LiveProgramHooks() { return Live(); }

std::vector<std::string> UnsetProgramHooks() {
  std::vector<std::string> unset;
  for (const ProgramHookBase* hook : Live())
    if (!hook->IsSet()) unset.emplace_back(hook->Name());
  return unset;
}

}  // namespace platform
