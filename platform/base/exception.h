// The program's base exception: a message in 1252 text. Exceptions raised with the
// fixed texts of the program derive from it; the message loop shows Message().
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

}  // namespace platform
