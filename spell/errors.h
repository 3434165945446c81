// Exceptions of the spelling engine. Each carries its fixed message text.
#pragma once

#include <stdexcept>
#include <string>

namespace spell {

// A second dictionary engine was asked for while one exists.
class TEDictionaryInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A main dictionary file is not in the expected layout ("Dictionary Corrupt.").
class TEDictionaryCorrupt : public std::runtime_error {
 public:
  TEDictionaryCorrupt() : std::runtime_error("Dictionary Corrupt.") {}
};

// A file could not be opened ("Dictionary not found : " and the name).
class EFOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read or write failed after the file was opened.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(const std::string& message, int code)
      : std::runtime_error(message), ErrorCode(code) {}
  int ErrorCode;
};

// The user dictionary could not be written (raised once per file name).
class TEUserDictionarySave : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace spell
