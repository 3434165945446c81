// Hooks the program sets. A library that calls out to the program (to ask, to tell, to show
// a window of its own) keeps the call in a ProgramHook: a std::function that is listed
// under its name for as long as it exists, set or not. The program's start-up sets each;
// LiveProgramHooks() lists those that exist now, so a check after start-up finds every hook
// left unset, also one added to a library later.
//
// Hooks the program may leave empty (a control's events, a test's override, a hook with a
// built-in default) stay plain std::functions.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

class ProgramHookBase {
 public:
  virtual ~ProgramHookBase();
  // "namespace::Holder::Member".
  const char* Name() const { return name_; }
  virtual bool IsSet() const = 0;

 protected:
  explicit ProgramHookBase(const char* name);
  // A copy is a hook of its own under the same name; assignment keeps the name.
  ProgramHookBase(const ProgramHookBase& other);
  ProgramHookBase& operator=(const ProgramHookBase&) { return *this; }

 private:
  const char* name_;
};

template <class Signature>
class ProgramHook : public std::function<Signature>, public ProgramHookBase {
 public:
  using Function = std::function<Signature>;
  explicit ProgramHook(const char* name) : ProgramHookBase(name) {}
  ProgramHook(const ProgramHook& other) = default;
  ProgramHook& operator=(const ProgramHook& other) {
    Function::operator=(static_cast<const Function&>(other));
    return *this;
  }
  template <class F>
    requires(!std::is_base_of_v<ProgramHookBase, std::remove_cvref_t<F>>)
  ProgramHook& operator=(F&& f) {
    Function::operator=(std::forward<F>(f));
    return *this;
  }
  bool IsSet() const override { return static_cast<bool>(AsFunction()); }
  // The call itself, to hand on as a plain std::function.
  const Function& AsFunction() const { return *this; }
};

// A hook kept in another form (a pointer to a service the program installs): listed under
// its name with the test whether it is set.
class ProgramHookCheck : public ProgramHookBase {
 public:
  ProgramHookCheck(const char* name, std::function<bool()> isSet)
      : ProgramHookBase(name), isSet_(std::move(isSet)) {}
  bool IsSet() const override { return isSet_ && isSet_(); }

 private:
  std::function<bool()> isSet_;
};

// The hooks that exist now, in the order they were made.
std::vector<const ProgramHookBase*> LiveProgramHooks();
// The names of those that are not set.
std::vector<std::string> UnsetProgramHooks();

}  // namespace platform
