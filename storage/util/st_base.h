// Base of the utility classes: their exceptions, which carry a numeric code beside the
// message, and the message table the codes are looked up in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/exception.h"

namespace storage {

// Error codes of the utilities.
inline constexpr std::int32_t stscOutOfMemory = 8;
inline constexpr std::int32_t stscNoCompare = 51;
inline constexpr std::int32_t stscBadSize = 53;
inline constexpr std::int32_t stscBadCompare = 63;
inline constexpr std::int32_t stscTooManyFiles = 71;
inline constexpr std::int32_t stscCreateFileErr = 72;
inline constexpr std::int32_t stscOpenFileErr = 73;
inline constexpr std::int32_t stscWriteFileErr = 74;
inline constexpr std::int32_t stscReadFileErr = 75;
inline constexpr std::int32_t stscBadState = 76;

class EStException : public platform::Exception {
 public:
  EStException(std::int32_t code, const std::string& message)
      : platform::Exception(message), ErrorCode(code) {}
  std::int32_t ErrorCode;
};

class EStSortError : public EStException {
 public:
  using EStException::EStException;
};

// The message of an error code ("" for an unknown code). The controls point the source
// at the "ST_STRINGS" string table when the program starts (controls::StStrings); a
// program without them, and a null source, use the same English texts built in here.
std::string StMessage(std::int32_t code);
void SetStMessageSource(std::function<std::string(std::int32_t)> source);

}  // namespace storage
