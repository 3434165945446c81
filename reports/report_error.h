// The bottom of the report engine: its exception, the routine that raises it, the silent
// abort that ends a report's current operation once the job was aborted, the colour
// shading of tab cells and boxes, and the root component with its version text.
#pragma once

#include <string>

#include "platform/base/exception.h"
#include "platform/ui/classes.h"
#include "platform/ui/wintypes.h"

namespace reports {

class EReportError : public platform::Exception {
 public:
  explicit EReportError(const std::string& message) : platform::Exception(message) {}
};

// Raised by a report operation after the job was aborted; ends the operation silently (the
// report's Execute swallows it once the job is closed).
class EReportAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Report aborted"; }
};

[[noreturn]] void RaiseReportError(const std::string& message);

// `color` lightened towards white: shade 100 keeps it, 0 gives white (shade above 100 is 100).
platform::TColor ShadeToColor(platform::TColor color, int shade);

inline constexpr const char* kReportVersion = "3.00A (D2)";

class TRPComponent : public platform::TComponent {
 public:
  explicit TRPComponent(platform::TComponent* owner) : platform::TComponent(owner) {}
  const std::string& Version() const { return version_; }
  // The version stays what the constructor set.
  void SetVersion(const std::string&) {}

 private:
  std::string version_ = kReportVersion;
};

// Lets pending window messages run (status texts, abort buttons). The window side installs
// its message pump; without one this does nothing.
void ProcessReportMessages();
void SetReportMessagePump(void (*pump)());

}  // namespace reports
